// The string records hold their text in: inline up to its capacity, one heap allocation past it.
#include "sys/inline_string.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvex::sys {
namespace {

constexpr std::size_t kCapacity = InlineString::kInlineCapacity;

// Text of `length` bytes that differs at every position from its neighbours' text.
std::string textOf(std::size_t length, char first = 'a') {
  std::string text;
  // The letters repeat every 26 bytes. A start later than 'a' runs past 'z', so long texts from
  // 'k', 'q' or 'z' also hold bytes outside ASCII.
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

// Holds exactly `expected`, with its NUL after it.
void expectHolds(const InlineString& s, std::string_view expected) {
  EXPECT_EQ(s.size(), expected.size());
  EXPECT_EQ(s.empty(), expected.empty());
  EXPECT_EQ(s.view(), expected);
  EXPECT_EQ(std::string_view(s), expected);
  // Reads one byte past the text, which must exist even when the inline buffer is full.
  EXPECT_EQ(s.c_str()[s.size()], '\0');
  EXPECT_GE(s.capacity(), s.size());
}

// Inline text lies within the object's own bytes, so a data pointer outside them means a heap
// allocation.
bool isInline(const InlineString& s) {
  const auto* self = reinterpret_cast<const char*>(&s);
  return s.data() >= self && s.data() < self + sizeof s;
}

TEST(InlineStringTest, HoldsTextOfEveryLengthUpToPastTheInlineCapacity) {
  EXPECT_GE(kCapacity, 37u);  // RFC 3339 with fraction and offset, UUIDs
  EXPECT_LE(sizeof(InlineString), 40u);
  std::vector<std::size_t> lengths = {200, 1000};
  // Passes the capacity by two, so both sides of the switch to the heap are covered.
  for (std::size_t length = 0; length <= kCapacity + 2; ++length) lengths.push_back(length);
  for (std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::string text = textOf(length);
    InlineString s(text);
    expectHolds(s, text);
    EXPECT_EQ(isInline(s), length <= kCapacity);
    // The heap size counts the NUL: 200 characters take 201 bytes, while text that fits inline
    // takes none.
    EXPECT_EQ(InlineString::heapBytes(length), length <= kCapacity ? 0 : length + 1);
  }
  expectHolds(InlineString(), "");
  expectHolds(InlineString(std::string_view()), "");
  expectHolds(InlineString("2025-01-06T09:00:00.123456+05:30"), "2025-01-06T09:00:00.123456+05:30");
}

TEST(InlineStringTest, KeepsEmbeddedNULs) {
  const std::string text("a\0b", 3);
  expectHolds(InlineString(text), text);
  // The NUL sits at index kCapacity and the text is two bytes over capacity, so this repeats the
  // check for heap text.
  const std::string longText = textOf(kCapacity) + std::string("\0z", 2);
  expectHolds(InlineString(longText), longText);
  // These would be equal if the comparison stopped at the first NUL.
  EXPECT_NE(InlineString(text), InlineString("a"));
}

// Copies and moves between every pair of an inline and a heap text, both ways.
TEST(InlineStringTest, CopiesAndMovesBetweenInlineAndHeapText) {
  const std::string shortText = textOf(5);
  const std::string fullText = textOf(kCapacity, 'k');
  const std::string longText = textOf(kCapacity + 1, 'q');
  // Sizes 0, 5, exactly full, one over and 200: each is assigned over each, itself included, which
  // makes 25 pairs.
  const std::vector<std::string> texts = {"", shortText, fullText, longText, textOf(200, 'z')};
  for (const std::string& from : texts) {
    for (const std::string& to : texts) {
      SCOPED_TRACE(from.size());
      SCOPED_TRACE(to.size());
      InlineString source(from);
      InlineString target(to);
      target = source;
      expectHolds(target, from);
      expectHolds(source, from);

      InlineString moveTarget(to);
      // Noted before the move, because the source gives its allocation away. It stays null for
      // inline text, whose bytes live in the object and cannot be handed over by pointer.
      const char* heapBytes = isInline(source) ? nullptr : source.data();
      moveTarget = std::move(source);
      expectHolds(moveTarget, from);
      expectHolds(source, "");  // NOLINT(bugprone-use-after-move): a moved-from string is empty
      if (heapBytes != nullptr) {
        EXPECT_EQ(moveTarget.data(), heapBytes);  // not copied
      }

      InlineString constructed(std::move(moveTarget));
      expectHolds(constructed, from);
      if (heapBytes != nullptr) {
        EXPECT_EQ(constructed.data(), heapBytes);
      }
      source = constructed;  // a moved-from string takes a value again
      expectHolds(source, from);
    }
  }
}

TEST(InlineStringTest, AssignsOverItself) {
  for (const std::string& text :
       {textOf(7), textOf(30), textOf(kCapacity), textOf(kCapacity + 10)}) {
    SCOPED_TRACE(text.size());
    InlineString s(text);
    const InlineString& alias = s;
    s = alias;
    expectHolds(s, text);
    s = std::move(s);  // NOLINT: the self-move under test
    expectHolds(s, text);
    // The view points into the storage being assigned to, so source and destination overlap,
    // shifted by two bytes. Releasing or overwriting that storage before the text is read would
    // corrupt the result.
    s = s.view().substr(2);  // a part of its own text
    expectHolds(s, std::string_view(text).substr(2));
  }
}

TEST(InlineStringTest, AssigningTextThatFitsKeepsTheStorage) {
  // The object is at most 40 bytes, so 100 characters must be on the heap.
  InlineString s(textOf(100));
  const char* storage = s.data();
  s = std::string_view("short");
  EXPECT_EQ(s.data(), storage);
  expectHolds(s, "short");
  // The size had dropped to 5 but the allocation still has room for 100, so this fits exactly. A
  // string that went back inline for "short" would show another pointer here.
  s = textOf(100, 'b');
  EXPECT_EQ(s.data(), storage);
  expectHolds(s, textOf(100, 'b'));
  s = textOf(101);  // past the storage: a new one
  expectHolds(s, textOf(101));
  s.clear();
  expectHolds(s, "");

  InlineString small("abc");
  small.clear();
  expectHolds(small, "");
  // A default view has a null data pointer, so assigning it must cope with null and length 0.
  small = std::string_view();
  expectHolds(small, "");
  small = textOf(kCapacity);
  EXPECT_TRUE(isInline(small));
  expectHolds(small, textOf(kCapacity));
}

TEST(InlineStringTest, ConvertsFromEveryKindOfText) {
  const std::string owned = textOf(50);
  const char* pointer = "pointer";
  InlineString fromString = owned;
  // No NUL follows the third character of this view, so the length has to come from the view
  // itself.
  InlineString fromView = std::string_view(owned).substr(0, 3);
  InlineString fromPointer = pointer;
  InlineString fromLiteral = "literal";
  expectHolds(fromString, owned);
  expectHolds(fromView, "abc");
  expectHolds(fromPointer, "pointer");
  expectHolds(fromLiteral, "literal");
  fromLiteral = owned;
  expectHolds(fromLiteral, owned);
  EXPECT_EQ(std::string(fromView), "abc");
  EXPECT_EQ(fromView.str(), "abc");
}

TEST(InlineStringTest, ComparesAndOrdersLikeItsText) {
  // Listed in ascending byte order without duplicates, so comparing two indexes gives the expected
  // answer for their texts. The long text starts with "abc": it sorts after its prefix "ab" and
  // before "b", although it is longer than both.
  const std::vector<std::string> ordered = {
      "", std::string("\0", 1), "a", "ab", textOf(kCapacity + 5), "b", "zz"};
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      SCOPED_TRACE(i);
      SCOPED_TRACE(j);
      const InlineString a(ordered[i]);
      const InlineString b(ordered[j]);
      const std::string& other = ordered[j];
      EXPECT_EQ(a == b, i == j);
      EXPECT_EQ(a != b, i != j);
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a == other, i == j);
      EXPECT_EQ(other == a, i == j);
      EXPECT_EQ(a < std::string_view(other), i < j);
      EXPECT_EQ(std::string_view(other) < a, j < i);
    }
  }
  const InlineString name("web");
  EXPECT_TRUE(name == "web");
  EXPECT_TRUE("web" == name);
  EXPECT_TRUE(name != "we");
  EXPECT_TRUE(name > "wea");
  const char* pointer = "web";
  EXPECT_TRUE(name == pointer);
}

TEST(InlineStringTest, WorksAsAKeyAndPrints) {
  std::unordered_set<InlineString> set = {"a", textOf(60)};
  EXPECT_EQ(set.count("a"), 1u);
  EXPECT_EQ(set.count(InlineString(textOf(60))), 1u);
  // Equal text has to hash alike whether it is held inline, on the heap or in a view.
  EXPECT_EQ(std::hash<InlineString>()("key"), std::hash<std::string_view>()("key"));
  std::map<InlineString, int> map = {{"b", 2}, {"a", 1}};
  EXPECT_EQ(map.begin()->first, "a");

  std::ostringstream out;
  out << InlineString("to a stream");
  EXPECT_EQ(out.str(), "to a stream");
  // Width and alignment apply as for other strings: three characters in a width of 6 get three
  // spaces in front.
  EXPECT_EQ(fmt::format("[{:>6}]", InlineString("fmt")), "[   fmt]");
}

}  // namespace
}  // namespace orvex::sys
