#include "sys/json_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/json.h"
#include "sys/json_scan.h"

namespace orvex::sys {
namespace {

// Whether the reader takes `text` as one whole value.
bool skipsWhole(std::string_view text) {
  // skip() passes over one value and finish() refuses whatever follows it except whitespace: in
  // "{}{}" the first object is complete, and the second makes the text fail.
  JSONReader in(text);
  return in.skip() && in.finish();
}

TEST(JSONReader, AcceptsOnlyWhatTheFullDecoderTakesAsItIs) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::vector<std::string> accepted = {
      R"({"a":{"b":[1,"x",null,true,false]},"c":[],"d":{}})",
      " \t\r\n[ 1 , -0 , 0.5 , -1.5e-3 , 2E+2 , 18446744073709551615 , 1e308 ] ",
      R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00 é 😀")",
      R"({"":0,"k\u0065y":1})",
      "123456789012345678901234567890",  // past 64 bits: a double, as the decoder reads it
      nested(kMaxJSONDepth),
  };
  for (const std::string& text : accepted) {
    EXPECT_TRUE(skipsWhole(text)) << text;
    EXPECT_TRUE(decodeJSON(text)) << text;
  }
  // Refused by the full decoder, or taken only after repair or with a special rule: the
  // reader leaves all of them to it.
  const std::vector<std::string> declined = {
      "",
      "{} x",
      "{}{}",
      std::string("{}\0", 3),
      std::string("\"a\0b\"", 5),
      "\"tab\there\"",
      "\xEF\xBB\xBF{}",     // a byte order mark
      "\"\xFF\"",           // not UTF-8
      "\"\xC0\xAF\"",       // overlong
      "\"\xED\xA0\x80\"",   // an encoded surrogate
      "\"\xE2\x82\"",       // cut short
      R"("\ud83d")",        // a lone high surrogate
      R"("\ude00x")",       // a lone low surrogate
      R"("\ud83d\u0041")",  // a high surrogate not followed by a low one
      R"("\x")",
      R"("\u12G4")",
      "\"open",
      "[1,]",
      "[,1]",
      "[1 2]",
      R"({"a":1,})",
      R"({"a" 1})",
      R"({a:1})",
      R"({"a":})",
      "[01]",
      "[1.]",
      "[.5]",
      "[1e]",
      "[+1]",
      "[-]",
      "[nul]",
      "[True]",
      "[NaN]",
      "[1]]",
      "[[1]",
      nested(kMaxJSONDepth + 1),
      std::string(100000, '['),
  };
  for (const std::string& text : declined) EXPECT_FALSE(skipsWhole(text)) << text;

  // A number passed over is not converted: one too large or too small for a double is no
  // reason to refuse a value nobody reads. Read as a number, it still is declined.
  for (const std::string& text :
       {std::string("[1e400]"), std::string("[-1e-400]"), std::string(400, '9')}) {
    EXPECT_TRUE(skipsWhole(text)) << text;
    const std::string number = text.substr(text[0] == '[' ? 1 : 0);
    JSONReader in(number);
    double value = 0;
    EXPECT_FALSE(in.number(value)) << text;
  }
}

TEST(JSONReader, FailsExhaustedPastItsAllowance) {
  JSONReader in("[1,2]");
  in.limitMemory(100);
  EXPECT_TRUE(in.allow(60));
  EXPECT_TRUE(in.allow(40));
  EXPECT_TRUE(in.ok());
  EXPECT_FALSE(in.allow(1));
  EXPECT_TRUE(in.exhausted());
  EXPECT_FALSE(in.skip());  // and stays failed

  JSONReader unlimited("[]");
  EXPECT_TRUE(unlimited.allow(std::size_t{1} << 60));
  EXPECT_FALSE(unlimited.skip() && unlimited.exhausted());
}

TEST(JSONReader, CensusCountsOutsideStrings) {
  const JSONCensus found = census(R"({"a":[1,{},"x,{:"],"b\\":"\\",":":[[]]})");
  EXPECT_EQ(found.containers, 5u);
  EXPECT_EQ(found.separators, 4u);
  EXPECT_EQ(found.members, 3u);
  EXPECT_EQ(found.strings, 5u);
  EXPECT_EQ(census(R"(["open)").strings, 1u);
}

TEST(HugeNumbers, StandInsForNumbersTooLargeForADoubleOnly) {
  const std::string huge(400, '9');
  auto replaced = replaceHugeNumbers(R"({"a":)" + huge + R"(,"b":"1e999","c":[-1e400,1e-400,)" +
                                     R"(0.)" + std::string(400, '0') + R"(1e400,2.5]})");
  ASSERT_TRUE(replaced);
  ASSERT_EQ(replaced->tokens, (std::vector<std::string>{huge, "-1e400"}));
  // The text parses, with the rest as it was; each stand-in names its number.
  Result<Json> tree = decodeJSON(replaced->text);
  ASSERT_TRUE(tree) << replaced->text;
  EXPECT_EQ((*tree)["b"], "1e999");
  EXPECT_EQ((*tree)["c"][1], 0.0);
  EXPECT_EQ((*tree)["c"][2], 1e-1);  // 10^-401 moved 400 places up: not too large
  EXPECT_EQ((*tree)["c"][3], 2.5);
  EXPECT_EQ(*replaced->token((*tree)["a"].get<double>()), huge);
  EXPECT_EQ(*replaced->token((*tree)["c"][0].get<double>()), "-1e400");
  EXPECT_EQ(replaced->token(2.5), nullptr);
  EXPECT_EQ(replaced->token(-0.0), nullptr);

  // Nothing to replace, or a number that could be taken for a stand-in.
  EXPECT_FALSE(replaceHugeNumbers(R"({"a":1e308,"b":"1e999"})"));
  EXPECT_FALSE(replaceHugeNumbers("[1e999,-5e-324]"));
}

TEST(JSONReader, ReadsValuesAsTheFullDecoderDoes) {
  const std::string text =
      R"({"s":"a\"\u00e9\ud83d\ude00\n","n\u0061me":"x","i":-9223372036854775808,)"
      R"("u":18446744073709551615,"z":-0,"f":0.1,"e":1.5e-7,"b":true,"l":[],"o":{}})";
  const Json tree = *decodeJSON(text);
  JSONReader in(text);
  ASSERT_TRUE(in.beginObject());
  std::string_view key;
  std::vector<std::string> keys;
  while (in.nextMember(key)) {
    keys.emplace_back(key);
    const Json& expected = tree.at(std::string(key));
    if (key == "s") {
      std::string value;
      ASSERT_TRUE(in.string(value));
      EXPECT_EQ(value, expected.get<std::string>());
    } else if (key == "name") {
      std::string_view value;
      ASSERT_TRUE(in.text(value));
      EXPECT_EQ(value, expected.get<std::string>());
      EXPECT_GE(value.data(), text.data());  // nothing to unescape: a view into the text
      EXPECT_LT(value.data(), text.data() + text.size());
    } else if (key == "i") {
      std::int64_t value = 0;
      ASSERT_TRUE(in.integer(value));
      EXPECT_EQ(value, expected.get<std::int64_t>());
    } else if (key == "u" || key == "z" || key == "f" || key == "e") {
      double value = 1;
      ASSERT_TRUE(in.number(value));
      EXPECT_EQ(value, expected.get<double>());
      EXPECT_EQ(std::signbit(value), std::signbit(expected.get<double>())) << key;
      if (key == "z") {
        EXPECT_TRUE(std::signbit(value));  // "-0" is a signed zero
      }
    } else if (key == "b") {
      bool value = false;
      ASSERT_TRUE(in.boolean(value));
      EXPECT_TRUE(value);
    } else {
      ASSERT_TRUE(in.skip());
    }
  }
  EXPECT_TRUE(in.finish());
  EXPECT_EQ(keys, (std::vector<std::string>{"s", "name", "i", "u", "z", "f", "e", "b", "l", "o"}));

  // A text with escapes comes unescaped from the reader's buffer.
  JSONReader escaped(R"(["a\"\u00e9\n", "b"])");
  std::string_view first, second;
  ASSERT_TRUE(escaped.beginArray() && escaped.nextElement() && escaped.text(first));
  EXPECT_EQ(first, "a\"\u00e9\n");
  ASSERT_TRUE(escaped.nextElement() && escaped.text(second));
  EXPECT_EQ(second, "b");
  EXPECT_FALSE(escaped.nextElement());
  EXPECT_TRUE(escaped.finish());
}

TEST(JSONReader, DeclinesAValueOfTheWrongKindAndStaysFailed) {
  const struct {
    std::string text;
    int read;  // 0 string, 1 integer, 2 number, 3 boolean, 4 object, 5 array
  } cases[] = {
      {"1", 0},    {"\"1\"", 1}, {"1.5", 1}, {"1e2", 1}, {"9223372036854775808", 1},
      {"true", 2}, {"null", 3},  {"[]", 4},  {"{}", 5},  {"-9223372036854775809", 1},
  };
  for (const auto& c : cases) {
    JSONReader in(c.text);
    std::string text;
    std::int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    // The integer cases include 1e2, refused for its form although it equals 100, and the first
    // values beyond either end of int64.
    bool read = c.read == 0   ? in.string(text)
                : c.read == 1 ? in.integer(integer)
                : c.read == 2 ? in.number(number)
                : c.read == 3 ? in.boolean(boolean)
                : c.read == 4 ? in.beginObject()
                              : in.beginArray();
    EXPECT_FALSE(read) << c.text;
    EXPECT_FALSE(in.ok());
    // Each text is a valid value that a new reader would skip, so false here means the earlier
    // failure stuck.
    EXPECT_FALSE(in.skip());
    EXPECT_FALSE(in.finish());
  }
}

// Each scan against the byte-by-byte reference, on random bodies of every length up to past
// two vectors, starting at every alignment, each in a heap block of exactly its size so that
// a read past its end shows under the address sanitizer.
TEST(JSONScan, FindsTheFirstUnplainByteAsAByteByByteScanDoes) {
  // Mostly plain bytes, with the edges of each class among them.
  const std::string unplain = std::string("\"\\\x1F\x7F\x80\xFF\xC3\n", 8) + std::string(1, '\0');
  const std::string plain = " !#[]~az09";
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 48; ++length) {
    for (std::size_t align = 0; align < 16; ++align) {
      for (int trial = 0; trial < 8; ++trial) {
        const std::size_t size = align + length;
        auto block = std::make_unique<char[]>(size);
        for (std::size_t i = 0; i < size; ++i) {
          block[i] = random() % 8 == 0 ? unplain[random() % unplain.size()]
                                       : plain[random() % plain.size()];
        }
        const char* begin = block.get() + align;
        const char* end = block.get() + size;
        const char* expected = begin;
        while (expected < end && isPlainByte(static_cast<unsigned char>(*expected))) ++expected;
        ASSERT_EQ(findUnplain(begin, end), expected) << length << " at " << align;
        ASSERT_EQ(findUnplainInWords(begin, end), expected) << length << " at " << align;
      }
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool isPlain = byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    EXPECT_EQ(isPlainByte(static_cast<unsigned char>(byte)), isPlain) << byte;
    for (std::size_t at : {0, 7, 8, 15, 16, 31}) {
      std::string body(32, 'a');
      body[at] = c;
      const std::size_t found = isPlain ? body.size() : at;
      EXPECT_EQ(findUnplain(body.data(), body.data() + body.size()) - body.data(), found);
      EXPECT_EQ(findUnplainInWords(body.data(), body.data() + body.size()) - body.data(), found);
    }
  }
}

TEST(JSONScan, ComparesShortKeysAsMemcmpDoes) {
  for (std::size_t n = 0; n <= 40; ++n) {
    auto a = std::make_unique<char[]>(n + 1), b = std::make_unique<char[]>(n + 1);
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i] = static_cast<char>('a' + i % 26);
    EXPECT_TRUE(equalBytes(a.get(), b.get(), n)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = '#';
      EXPECT_FALSE(equalBytes(a.get(), b.get(), n)) << n << " differing at " << i;
      b[i] = a[i];
    }
  }
}

// The key at the cursor matched against an expected name, without reading it first; anything
// else is left for the key to be read the general way.
TEST(JSONReader, MatchesTheExpectedKeyInPlace) {
  const struct {
    std::string text;
    bool matches;
    std::string key;  // as read the general way when it does not match; empty when that fails
  } cases[] = {
      {R"({"name":1})", true, ""},        {"{\"name\" \t\n:1}", true, ""},
      {R"({ "name":1})", true, ""},       {R"({"names":1})", false, "names"},
      {R"({"nam":1})", false, "nam"},     {R"({"na\u006de":1})", false, "name"},
      {R"({"nameX":1})", false, "nameX"}, {R"({"name" 1})", false, ""},
      {R"({"name")", false, ""},          {R"({"name)", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JSONReader in(c.text);
    ASSERT_TRUE(in.beginObject() && in.nextMember());
    EXPECT_EQ(in.memberIs("name"), c.matches);
    EXPECT_TRUE(in.ok());
    if (!c.matches) {
      std::string_view key;
      EXPECT_EQ(in.memberKey(key), !c.key.empty());
      if (!c.key.empty()) {
        EXPECT_EQ(key, c.key);
      }
    }
    if (in.ok()) {
      std::int64_t value = 0;
      EXPECT_TRUE(in.integer(value) && value == 1);
      EXPECT_FALSE(in.nextMember());
      EXPECT_TRUE(in.finish());
    }
  }
  // The first member needs no separator, the next one does.
  JSONReader in(R"({"a":1 "b":2})");
  std::int64_t value = 0;
  ASSERT_TRUE(in.beginObject() && in.nextMember() && in.memberIs("a") && in.integer(value));
  EXPECT_FALSE(in.nextMember());
  EXPECT_FALSE(in.ok());
}

}  // namespace
}  // namespace orvex::sys
