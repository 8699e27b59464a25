#include "sys/json.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvex::sys
