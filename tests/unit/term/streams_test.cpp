// The standard streams write a ready text past their std::ostream and make it only when asked;
// either way the bytes and their order are those of one stream.
#include "term/streams.h"

#include <unistd.h>

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace orvex::term {
namespace {

// A temporary file behind a fully buffered C stream, and what has reached the file itself.
struct TempFile {
  std::FILE* file = std::tmpfile();
  ~TempFile() { std::fclose(file); }
  std::string written() const {
    std::string text(4096, '\0');
    ssize_t got = pread(fileno(file), text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
  }
};

TEST(StandardOutput, DirectAndStreamWritesKeepTheirOrder) {
  TempFile out;
  ASSERT_NE(out.file, nullptr);
  Output output(out.file, nullptr);
  output << "one " << 'a' << std::string(" two");
  output.stream() << 3 << ' ';
  output << "four\n";
  output.stream() << "five\n";
  output.flush();
  EXPECT_EQ(out.written(), "one a two3 four\nfive\n");
}

TEST(StandardOutput, ErrorTextFollowsWhatOutputPrinted) {
  TempFile out, err;
  ASSERT_NE(out.file, nullptr);
  ASSERT_NE(err.file, nullptr);
  Output output(out.file, nullptr);
  Output error(err.file, out.file);
  output << "printed";
  EXPECT_EQ(out.written(), "");  // still in the C library's buffer
  error << "failed";
  EXPECT_EQ(out.written(), "printed");
  output.stream() << " more";
  error.stream() << "again";
  EXPECT_EQ(out.written(), "printed more");
}

TEST(StandardInput, ReadsNoFurtherThanAsked) {
  TempFile in, out;
  ASSERT_NE(in.file, nullptr);
  ASSERT_NE(out.file, nullptr);
  std::fputs("first line\nsecond line\n", in.file);
  std::rewind(in.file);
  Output output(out.file, nullptr);
  Input input(in.file, output);
  output << "prompt: ";
  std::string line;
  ASSERT_TRUE(std::getline(input.stream(), line));
  EXPECT_EQ(line, "first line");
  EXPECT_EQ(out.written(), "prompt: ");  // the prompt was out before the read
  // The C library's own readers of the stream get the rest.
  char rest[32] = {};
  ASSERT_NE(std::fgets(rest, sizeof rest, in.file), nullptr);
  EXPECT_STREQ(rest, "second line\n");
  EXPECT_FALSE(std::getline(input.stream(), line));
}

TEST(StandardInput, PeekAndPutBack) {
  TempFile in, out;
  ASSERT_NE(in.file, nullptr);
  std::fputs("xy", in.file);
  std::rewind(in.file);
  Output output(out.file, nullptr);
  Input input(in.file, output);
  std::istream& stream = input.stream();
  EXPECT_EQ(stream.peek(), 'x');
  EXPECT_EQ(stream.get(), 'x');
  EXPECT_TRUE(stream.unget());
  char both[3] = {};
  EXPECT_TRUE(stream.read(both, 2));
  EXPECT_STREQ(both, "xy");
  EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

TEST(CallersStreams, AreWrittenAndReadAsGiven) {
  std::ostringstream out;
  std::istringstream in("answer\n");
  Output output(out);
  Input input(in);
  output << "a" << 'b';
  output.stream() << 1;
  EXPECT_EQ(&output.stream(), &out);
  EXPECT_EQ(&input.stream(), &in);
  EXPECT_EQ(out.str(), "ab1");
}

}  // namespace
}  // namespace orvex::term
