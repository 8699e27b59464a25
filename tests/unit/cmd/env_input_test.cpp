// Env files and --env values: the line format, the 64 KiB limit, and how the flags merge.
#include <sstream>

#include <gtest/gtest.h>

#include "cmd/env_input.h"
#include "cmd/fatal.h"
#include "sdk/records.h"
#include "support/emulator.h"

namespace orvex::cmd {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the records into key and value pairs that EXPECT_EQ can compare, keeping order and
// repeated keys.
Pairs pairsOf(const std::vector<sdk::EnvVar>& vars) {
  Pairs pairs;
  for (const sdk::EnvVar& var : vars) pairs.emplace_back(var.Key, var.Value);
  return pairs;
}

// For input that must parse. A failure is recorded with EXPECT_TRUE, since ASSERT_TRUE cannot be
// used in a function that returns a value, and empty pairs come back so that the caller can go on.
Pairs parse(const std::string& text) {
  std::istringstream in(text);
  Result<std::vector<sdk::EnvVar>> vars = parseEnvReader(in);
  EXPECT_TRUE(vars) << vars.error().message();
  return vars ? pairsOf(*vars) : Pairs{};
}

TEST(EnvInputTest, LineFormat) {
  struct Case {
    const char* label;
    std::string text;
    Pairs expected;
  };
  // Byte escapes stand in string pieces of their own: a hex escape takes in every hex digit after
  // it, so "\xBF" directly followed by the A of the key would be read as one longer escape.
  const Case cases[] = {
      {"repeated keys stay, in order", "A=1\nA=2\n", {{"A", "1"}, {"A", "2"}}},
      {"blanks around the equals sign", "KEY = value\n", {{"KEY", "value"}}},
      {"matching double quotes, inner blanks kept", "A=\" x y \"", {{"A", " x y "}}},
      {"matching single quotes", "A='x'", {{"A", "x"}}},
      {"a quote at one end stays", "A=\"x\nB=x'", {{"A", "\"x"}, {"B", "x'"}}},
      {"two quotes alone become empty", "A=\"\"", {{"A", ""}}},
      {"mixed quotes stay", "A='x\"", {{"A", "'x\""}}},
      {"first equals sign splits", "X=a=b", {{"X", "a=b"}}},
      {"skipped lines", "  \n# c\n   # c\nKEY\n\tA=1\n", {{"A", "1"}}},
      {"no export keyword, no trailing comments", "export A=b # c", {{"export A", "b # c"}}},
      {"empty key taken as it is", "=x", {{"", "x"}}},
      {"byte-order mark stays in the key",
       "\xEF\xBB\xBF"
       "A=1",
       {{"\xEF\xBB\xBF"
         "A",
         "1"}}},
      {"Unicode white space trimmed",
       "\xC2\xA0"
       "A=1\xE3\x80\x80",
       {{"A", "1"}}},
      {"last line without line feed", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"lone carriage return inside a value stays", "A=x\ry\n", {{"A", "x\ry"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parse(c.text), c.expected);
  }
  // The quoted value shows that the carriage return has to go before the quotes are matched:
  // otherwise B would end in "\r", not in a quote, and keep both quotes.
  const std::string unixText = "A=1\n# c\nB=\"two words\"\n\nC=3";
  std::string windowsText;
  for (char ch : unixText) windowsText += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(parse(windowsText), parse(unixText));
}

TEST(EnvInputTest, LinesUpTo64KiBWithTheirLineEnd) {
  const std::string longest = "A=" + std::string(65536 - 3, 'x');  // plus "\n": 65,536
  EXPECT_EQ(parse(longest + "\nB=1\n").size(), 2u);
  // The added "y" takes the place of the line feed, so this last line is again 65,536 bytes.
  EXPECT_EQ(parse("B=1\n" + longest + "y").size(), 2u);  // no line end: the byte fits

  // With "y" and the line feed the second line is 65,537 bytes, one too many. The good lines
  // around it do not save the parse, and lines count from 1.
  std::istringstream in("B=1\n" + longest + "y\nC=1\n");
  Result<std::vector<sdk::EnvVar>> vars = parseEnvReader(in);
  ASSERT_FALSE(vars);
  EXPECT_EQ(vars.error().message(), "line 2 is longer than 64 KiB");

  testsupport::TempDir dir;
  std::string path = dir.write("big.env", std::string(200000, 'x')).string();
  vars = parseEnvFile(path);
  ASSERT_FALSE(vars);
  EXPECT_EQ(vars.error().message(), "env file " + path + ": line 1 is longer than 64 KiB");
}

TEST(EnvInputTest, FilesThatCannotBeRead) {
  testsupport::TempDir dir;
  Result<std::vector<sdk::EnvVar>> vars = parseEnvFile(dir.str() + "/missing.env");
  ASSERT_FALSE(vars);
  EXPECT_EQ(vars.error().message(),
            "cannot read env file " + dir.str() + "/missing.env: No such file or directory");
  // A folder opens but cannot be read: that is an error too, not an empty file.
  vars = parseEnvFile(dir.str());
  ASSERT_FALSE(vars);
  EXPECT_EQ(vars.error().message(), "cannot read env file " + dir.str() + ": Is a directory");
}

TEST(EnvInputTest, FlagsMergeFilesThenValuesLaterWins) {
  testsupport::TempDir dir;
  std::string a = dir.write("a.env", "A=1\nA=2\nB=file\n").string();
  std::string b = dir.write("b.env", "A=3\nC = c\n").string();
  cli::Command command;
  command.flags().addTextList("env-file", 0, "");
  command.flags().addTextList("env", 'e', "");
  // Flags without values give no list at all, which differs from an empty one.
  EXPECT_FALSE(collectEnvVars(command).has_value());

  command.flags().lookup("env-file")->values = {a, b};
  // Unlike in a file, blanks around the equals sign stay in the key and value. "NOEQUALS" is
  // dropped without an error.
  command.flags().lookup("env")->values = {"B=flag", "NOEQUALS", "D = d", "X=a=b"};
  std::optional<std::vector<sdk::EnvVar>> vars = collectEnvVars(command);
  ASSERT_TRUE(vars.has_value());
  Pairs pairs = pairsOf(*vars);
  // Sorted so that the test does not depend on the order of the merged list.
  std::sort(pairs.begin(), pairs.end());
  // A goes 1, 2, then 3 from the second file; B from --env replaces "file".
  EXPECT_EQ(pairs, (Pairs{{"A", "3"}, {"B", "flag"}, {"C", "c"}, {"D ", " d"}, {"X", "a=b"}}));

  command.flags().lookup("env-file")->values = {dir.str() + "/missing.env"};
  EXPECT_THROW(collectEnvVars(command), Failure);
}

}  // namespace
}  // namespace orvex::cmd
