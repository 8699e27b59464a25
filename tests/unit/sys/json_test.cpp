#include "sys/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/json_reference.h"
#include "sys/json_writer.h"

namespace orvex::sys {
namespace {

TEST(DecodeJSON, RefusesTooDeepTrailingAndInvalidText) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(decodeJSON(nested(kMaxJSONDepth)));
  EXPECT_TRUE(decodeJSON(R"({"a":{"b":[1,"x",null]}})"));
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {nested(kMaxJSONDepth + 1), "JSON nested deeper than 256 levels"},
      {std::string(100000, '['), "JSON nested deeper than 256 levels"},  // never closed
      {std::string("{}\0junk", 7), "invalid JSON: NUL byte at offset 2"},
      {"{} junk", "syntax error while parsing value"},
      {"", "syntax error while parsing value"},
  };
  for (const Case& c : cases) {
    Result<Json> decoded = decodeJSON(c.text);
    ASSERT_FALSE(decoded) << c.error;
    EXPECT_NE(decoded.error().message().find(c.error), std::string::npos)
        << decoded.error().message();
    EXPECT_TRUE(parseJSON(c.text).is_discarded());
  }
}

TEST(DecodeJSON, BuildsTheSameTreeAsTheLibrary) {
  // Every kind of value in every kind of place, a repeated key (the last one counts) and
  // member order, which records rely on.
  const std::string text =
      R"({"z":1,"a":[true,false,null,-3,18446744073709551615,2.5e3,"\u00e9\n",[],{}],)"
      R"("o":{"k":"v","k":"w","n":{"deep":[[{"x":[0]}]]}},"e":{},"s":""})";
  Result<Json> decoded = decodeJSON(text);
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(*decoded, Json::parse(text));
  EXPECT_EQ(decoded->dump(), Json::parse(text).dump());
  EXPECT_EQ(decodeJSON("\"top\"").value(), "top");
}

// What the parser refuses inside strings is replaced with U+FFFD, one per invalid byte and
// one per unpaired surrogate escape, as the platform's decoders do; bytes that break the
// JSON itself are still refused, at the byte where they stand.
TEST(DecodeJSON, ReplacesInvalidUTF8AndLoneSurrogatesInStrings) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string value;
  };
  const Case cases[] = {
      {"\"build \xFF ok\"", "build " + fffd + " ok"},
      {"\"\xC0\xAF\"", fffd + fffd},                        // overlong slash
      {"\"\xED\xA0\x80\"", fffd + fffd + fffd},             // a surrogate written in UTF-8
      {"\"\xE2\x82\"", fffd + fffd},                        // cut short
      {"\"\xF4\x90\x80\x80\"", fffd + fffd + fffd + fffd},  // past U+10FFFF
      {R"("a\ud800b")", "a" + fffd + "b"},
      {R"("\udc00\ud83d\ude00")", fffd + "\xF0\x9F\x98\x80"},
      {"\"\\\\\xFF\\\"\"", "\\" + fffd + "\""},  // escapes around the byte
      {"\"\xC3\xA9\"", "\xC3\xA9"},              // valid text is left alone
  };
  for (const Case& c : cases) {
    Result<Json> decoded = decodeJSON(c.text);
    ASSERT_TRUE(decoded) << c.text << ": " << decoded.error().message();
    EXPECT_EQ(decoded->get<std::string>(), c.value) << c.text;
  }
  Result<Json> log = decodeJSON("{\"data\":{\"logs\":[{\"m\":\"a\xFF\"},{\"m\":\"b\"}]}}");
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["data"]["logs"][1]["m"], "b");

  Result<Json> broken = decodeJSON("{\"a\":\"\xFF\" \xFF}");
  ASSERT_FALSE(broken);
  ASSERT_NE(broken.error().detail<JSONSyntaxError>(), nullptr);
  EXPECT_EQ(broken.error().detail<JSONSyntaxError>()->byte, 7u);
}

// Floats come out with the shortest digits that read back, in plain decimal, with an exponent
// only for magnitudes below 1e-6 or from 1e21 on; integers, strings and "<>&" as before.
TEST(EncodeJSON, WritesFloatsInTheirShortestPlainForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {512.0, "512"},
      {1125899906842624.0, "1125899906842624"},  // 2^50
      {-5.0, "-5"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {1.0 / 3, "0.3333333333333333"},
      {1e20, "100000000000000000000"},
      // Large values keep their shortest digits, padded with zeros, not every binary digit.
      {123456789012345680000.0, "123456789012345680000"},
      {1152921504606846976.0, "1152921504606847000"},  // 2^60
      {9223372036854775807.0, "9223372036854776000"},
      {72057594037927936.0, "72057594037927940"},  // 2^56
      {123456.75, "123456.75"},
      {0.00123, "0.00123"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {9.99e-7, "9.99e-7"},
      {1.5e-10, "1.5e-10"},
      {-2.5e-8, "-2.5e-8"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encodeJSON(Json(c.value)), c.text);
    EXPECT_EQ(encodeJSON(Json::array({c.value})), std::string("[") + c.text + "]");
    std::string direct;
    appendJSONFloat(direct, c.value);
    EXPECT_EQ(direct, c.text);
  }
  Json mixed = {{"f", 512.0},
                {"i", -5},
                {"u", 18446744073709551615u},
                {"s", "1.0 <a&b> \"2.0\" \\ 3e5"},
                {"l", {1.0, 2.5}}};
  EXPECT_EQ(encodeJSON(mixed), R"({"f":512,"i":-5,"u":18446744073709551615,)"
                               R"("s":"1.0 \u003ca\u0026b\u003e \"2.0\" \\ 3e5","l":[1,2.5]})");
  EXPECT_EQ(encodeJSON(mixed["l"], 2), "[\n  1,\n  2.5\n]");
}

// "-0" is a signed zero, as the platform's decoders read it: a float field keeps the sign and
// writes it back, an integer field reads 0.
TEST(DecodeJSON, KeepsTheSignOfMinusZero) {
  Result<Json> decoded = decodeJSON("[-0,0,-0.0,-5]");
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(std::signbit((*decoded)[0].get<double>()));
  EXPECT_FALSE(std::signbit((*decoded)[1].get<double>()));
  EXPECT_EQ((*decoded)[3].get<std::int64_t>(), -5);
  EXPECT_EQ(encodeJSON(*decoded), "[-0,0,-0,-5]");
}

// A list written element by element, as --json writes one.
template <typename Tree>
std::string listed(const std::vector<Tree>& list, int indent) {
  std::ostringstream text;
  JSONWriter writer(text, indent);
  writer.beginArray();
  for (const Tree& element : list) writeJSON(writer, element);
  writer.endArray();
  writer.flush();
  return text.str();
}

// Equal texts, or where they first part: a large document failing prints that, not both.
::testing::AssertionResult sameText(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  return ::testing::AssertionFailure()
         << "the texts part at byte " << at << ": \"" << a.substr(at, 40) << "\" and \""
         << b.substr(at, 40) << "\"";
}

// The text is written as it is made, in chunks of 64 KiB: escapes, strings and floats that
// straddle a chunk's end come out as they do alone, a list written element by element is the
// list encoded whole, and all of it is the library's own layout and escaping (the reference)
// but for the writer's two documented differences.
TEST(EncodeJSON, WritesTheLibrarysLayoutInChunks) {
  Json list = Json::array();
  for (int i = 0; i < 3000; ++i) {
    list.push_back({{"name", std::string(static_cast<std::size_t>(i % 40), 'x') + "<&>\"\\"},
                    {"ratio", i / 7.0},
                    {"tiny", 1.5e-9 * i},
                    {"count", -i},
                    {"big", std::uint64_t{18446744073709551615u} - static_cast<unsigned>(i)},
                    {"nested", {{"l", Json::array({0.25, "a>b", nullptr, true})}}}});
  }
  const std::string compact = encodeJSON(list);
  ASSERT_GT(compact.size(), 3 * 65536u);
  EXPECT_NE(compact.find(R"("name":"xxx\u003c\u0026\u003e\"\\")"), std::string::npos);
  EXPECT_NE(compact.find(R"("ratio":0.14285714285714285)"), std::string::npos);
  EXPECT_NE(compact.find(R"("tiny":1.5e-9)"), std::string::npos);
  EXPECT_NE(compact.find(R"("big":18446744073709551614)"), std::string::npos);
  EXPECT_EQ(Json::parse(compact), list);
  const Json odd =
      Json::parse(R"({"":{},"a":[[],[{}]],"k<&>":[null,false,-0.0,1e300,"\u0001\u007f"]})");
  const nlohmann::json sorted = {{"z", {{"y", 1}, {"b", 2}}}, {"a", Json::array()}};
  // Deeper than the margins the writer keeps ready (63 spaces), objects and lists in turn.
  Json deep = "floor";
  for (int level = 0; level < 40; ++level) {
    deep = level % 2 == 0 ? Json::array({deep, level}) : Json{{"k", deep}, {"n", level}};
  }
  for (int indent : {-1, 2}) {
    SCOPED_TRACE(indent);
    EXPECT_TRUE(sameText(encodeJSON(list, indent), testsupport::referenceJSON(list, indent)));
    EXPECT_TRUE(sameText(listed(list.get<std::vector<Json>>(), indent), encodeJSON(list, indent)));
    for (const Json& small : {Json::array(), Json::array({Json::object()}), Json::array({1.5, 2}),
                              odd, deep, Json(-0.0), Json(nullptr)}) {
      EXPECT_EQ(encodeJSON(small, indent), testsupport::referenceJSON(small, indent));
      EXPECT_EQ(listed(std::vector<Json>{small, small}, indent),
                encodeJSON(Json::array({small, small}), indent));
    }
    EXPECT_EQ(encodeJSON(sorted, indent), testsupport::referenceJSON(sorted, indent));
  }
  EXPECT_EQ(encodeJSON(sorted), R"({"a":[],"z":{"b":2,"y":1}})");
  EXPECT_EQ(encodeJSON(Json(Json::value_t::discarded)), "null");
}

// Plain text is checked a block at a time: at any length and offset, in a key as in a value,
// the first byte to escape or check is found where it is and the text around it is copied.
TEST(EncodeJSON, EscapesAtEveryOffsetOfShortAndLongStrings) {
  struct Intruder {
    std::string text;
    std::string written;
  };
  const Intruder intruders[] = {
      {"\"", "\\\""},           {"\\", "\\\\"},           {"<", "\\u003c"},
      {">", "\\u003e"},         {"&", "\\u0026"},         {"\n", "\\n"},
      {"\x01", "\\u0001"},      {"\x1f", "\\u001f"},      {"\x7f", "\x7f"},
      {"\xC3\xA9", "\xC3\xA9"}, {"\xFF", "\xEF\xBF\xBD"},
  };
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string plain;
    for (std::size_t i = 0; i < length; ++i) plain += " ~az09!#%'()*+,-./:;=?@[]^_`{|}"[i % 31];
    EXPECT_EQ(encodeJSON(Json(plain)), "\"" + plain + "\"");
    for (std::size_t at = 0; at <= length; ++at) {
      for (const Intruder& intruder : intruders) {
        SCOPED_TRACE(testing::Message()
                     << "length " << length << " at " << at << " " << intruder.written);
        const std::string text = plain.substr(0, at) + intruder.text + plain.substr(at);
        const std::string quoted =
            "\"" + plain.substr(0, at) + intruder.written + plain.substr(at) + "\"";
        ASSERT_EQ(encodeJSON(Json(text)), quoted);
        ASSERT_EQ(encodeJSON(Json::object({{text, 1}}), 2), "{\n  " + quoted + ": 1\n}");
      }
    }
  }
}

// Invalid UTF-8 is written as it is read: one U+FFFD per byte that is not part of a valid
// sequence, in values and keys alike, by every way of writing.
TEST(EncodeJSON, ReplacesEachInvalidByteWithOneReplacement) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"w\xE2\x82x", "w" + fffd + fffd + "x"},  // a sequence cut short
      {"\xE2\x82", fffd + fffd},                // cut short by the end
      {"\xF0\x9F\x98<", fffd + fffd + fffd + "\\u003c"},
      {"\xFF", fffd},
      {"\xC0\xAF", fffd + fffd},             // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string quoted = "\"" + c.written + "\"";
    EXPECT_EQ(encodeJSON(Json(c.text)), quoted);
    EXPECT_EQ(encodeJSON(nlohmann::json(c.text)), quoted);
    EXPECT_EQ(encodeJSON(Json::object({{c.text, {c.text}}})), "{" + quoted + ":[" + quoted + "]}");
    EXPECT_EQ(listed(std::vector<Json>{Json(c.text)}, -1), "[" + quoted + "]");
    std::string repaired;
    appendValidUTF8(repaired, c.text);
    EXPECT_EQ(decodeJSON("\"" + c.text + "\"").value(), repaired);
  }
}

}  // namespace
}  // namespace orvex::sys
