#include "term/keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::term {

// How a failing expectation shows a key: its kind's number and its text.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "Key{" << static_cast<int>(key.kind) << ", " << testing::PrintToString(key.text) << "}";
}

namespace {

// The keys a reader decodes from `bytes`, up to the end of the input (Closed left out), each
// as its kind and text.
std::vector<Key> decode(std::string_view bytes) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  KeyReader reader(fds[0]);
  std::vector<Key> keys;
  for (Key key = reader.next(); key.kind != KeyKind::Closed; key = reader.next()) {
    keys.push_back(key);
    if (keys.size() > bytes.size()) break;  // every key takes a byte at least
  }
  ::close(fds[0]);
  return keys;
}

Key text(std::string t) {
  return {KeyKind::Text, std::move(t)};
}
Key k(KeyKind kind) {
  return {kind, {}};
}

TEST(KeyReaderTest, DecodesEachKeyOfATerminal) {
  struct Case {
    std::string_view bytes;
    std::vector<Key> keys;
  } cases[] = {
      // Editing keys of a line.
      {"a\x15", {text("a"), k(KeyKind::EraseLine)}},  // Ctrl-U
      {"b\x17", {text("b"), k(KeyKind::EraseWord)}},  // Ctrl-W
      {"\x7f\x08", {k(KeyKind::Backspace), k(KeyKind::Backspace)}},
      {"\r\n", {k(KeyKind::Enter), k(KeyKind::Enter)}},
      {"\x01\x05\x02\x06",
       {k(KeyKind::Home), k(KeyKind::End), k(KeyKind::Left), k(KeyKind::Right)}},
      {"\x10\x0e\t", {k(KeyKind::Up), k(KeyKind::Down), k(KeyKind::Tab)}},
      {"\x03\x04", {k(KeyKind::Abort), k(KeyKind::EndOfInput)}},
      {"\x07", {k(KeyKind::Ignored)}},  // another control character
      // Cursor keys in both forms a terminal sends, with and without modifiers.
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {k(KeyKind::Up), k(KeyKind::Down), k(KeyKind::Right), k(KeyKind::Left)}},
      {"\x1bOA\x1bOD\x1bOH\x1bOF",
       {k(KeyKind::Up), k(KeyKind::Left), k(KeyKind::Home), k(KeyKind::End)}},
      {"\x1b[1;5C\x1b[Z", {k(KeyKind::Right), k(KeyKind::Up)}},  // Ctrl-Right, Shift-Tab
      {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~\x1b[3~",
       {k(KeyKind::Home), k(KeyKind::Home), k(KeyKind::End), k(KeyKind::End), k(KeyKind::Delete)}},
      {"\x1b[200~x\x1b[201~", {k(KeyKind::PasteStart), text("x"), k(KeyKind::PasteEnd)}},
      {"\x1b[5~\x1b[Q\x1bx", {k(KeyKind::Ignored), k(KeyKind::Ignored), k(KeyKind::Ignored)}},
      // Esc alone, twice, and before a key.
      {"\x1b", {k(KeyKind::Abort)}},
      {"\x1b\x1b[A", {k(KeyKind::Abort), k(KeyKind::Up)}},
      // A sequence cut short by the end of the input is dropped whole.
      {"\x1b[1;5", {k(KeyKind::Ignored)}},
      {"\x1bO", {k(KeyKind::Ignored)}},
      // UTF-8: each character whole, a malformed byte dropped on its own.
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {text("\xC3\xA9"), text("\xE2\x82\xAC"), text("\xF0\x9F\x98\x80")}},
      {"\xFFz", {k(KeyKind::Ignored), text("z")}},
      {"\x9Bz", {k(KeyKind::Ignored), text("z")}},  // a continuation byte (C1 CSI) alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyReaderTest, AnEscapeSequenceCutShortByTimeIsDroppedAndTheNextKeyRead) {
  using namespace std::chrono;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "\x1b[1", 3), 3);  // and then nothing for a while
  KeyReader reader(fds[0]);
  auto started = steady_clock::now();
  EXPECT_EQ(reader.next(), k(KeyKind::Ignored));
  EXPECT_GE(steady_clock::now() - started, milliseconds(90));
  EXPECT_FALSE(reader.hasMore());
  ASSERT_EQ(::write(fds[1], "q", 1), 1);
  EXPECT_TRUE(reader.hasMore());
  EXPECT_EQ(reader.next(), text("q"));
  ::close(fds[1]);
  EXPECT_EQ(reader.next(), k(KeyKind::Closed));
  EXPECT_EQ(reader.next(), k(KeyKind::Closed));
  ::close(fds[0]);
}

}  // namespace
}  // namespace orvex::term
