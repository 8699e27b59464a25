#include "term/prompt.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvex::term {
namespace {

TEST(Confirm, OnlyALoneYConfirms) {
  struct Case {
    std::string input;
    Confirmation expected;
  };
  const Case cases[] = {
      {"y\n", Confirmation::Yes},
      {" Y \n", Confirmation::Yes},
      {"y\r\n", Confirmation::Yes},
      {"\ty\n", Confirmation::Yes},
      {"y", Confirmation::Yes},  // last line without a line feed
      {"y\nmore\n", Confirmation::Yes},
      {"yes\n", Confirmation::No},
      {"n\n", Confirmation::No},
      {"\n", Confirmation::No},
      {"\r\n", Confirmation::No},
      {"y y\n", Confirmation::No},
      {"\ny\n", Confirmation::No},  // only the first line answers
      {"y" + std::string(kMaxAnswerLine, ' ') + "\n", Confirmation::No},  // too long
      {"", Confirmation::NoAnswer},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(confirm(in, out, "Delete project x? [y/N] "), c.expected) << '"' << c.input << '"';
  }
}

TEST(Confirm, WritesPromptAndEndsLineOnlyWithoutAnAnswer) {
  std::istringstream answered("n\n");
  std::ostringstream out;
  confirm(answered, out, "Delete? [y/N] ");
  EXPECT_EQ(out.str(), "Delete? [y/N] ");

  std::istringstream empty("");
  out.str("");
  EXPECT_EQ(confirm(empty, out, "Delete? [y/N] "), Confirmation::NoAnswer);
  EXPECT_EQ(out.str(), "Delete? [y/N] \n");

  std::istringstream unreadable("y\n");  // a read that fails is no answer either
  unreadable.setstate(std::ios::badbit);
  EXPECT_EQ(confirm(unreadable, out, "Delete? [y/N] "), Confirmation::NoAnswer);
}

}  // namespace
}  // namespace orvex::term
