#include "sys/json_reader.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/json.h"

namespace orvex::sys {
namespace {

// Whether the reader takes `text` as one whole value.
bool skipsWhole(std::string_view text) {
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
    bool read = c.read == 0   ? in.string(text)
                : c.read == 1 ? in.integer(integer)
                : c.read == 2 ? in.number(number)
                : c.read == 3 ? in.boolean(boolean)
                : c.read == 4 ? in.beginObject()
                              : in.beginArray();
    EXPECT_FALSE(read) << c.text;
    EXPECT_FALSE(in.ok());
    EXPECT_FALSE(in.skip());
    EXPECT_FALSE(in.finish());
  }
}

TEST(JSONReader, CountsTheObjectsOfAnArrayAhead) {
  const struct {
    std::string text;
    std::size_t count;
  } cases[] = {
      {"[]", 0},
      {" [ ] ", 0},
      {"[1,{}]", 1},
      {R"([{"a":"}"},{"b":"\"{","c":[{},{}]},{}])", 3},
      {R"([1,"{",[{}],{"k":[4,5]}])", 1},
      {"[{},{}", 0},  // never closed
      {"{}", 0},
  };
  for (const auto& c : cases) {
    JSONReader in(c.text);
    EXPECT_EQ(in.countObjects(), c.count) << c.text;
    if (c.text == "[]") {
      EXPECT_TRUE(in.skip() && in.finish());  // nothing consumed
    }
  }
}

}  // namespace
}  // namespace orvex::sys
