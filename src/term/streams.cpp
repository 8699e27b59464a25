#include "term/streams.h"

#include <istream>
#include <ostream>
#include <streambuf>

namespace orvex::term {

namespace {

// A std::streambuf that holds nothing itself: each character goes to or comes from the C
// library's stream at once, as the standard streams do when they are synchronised with stdio.
class FileBuffer : public std::streambuf {
 public:
  FileBuffer(std::FILE* file, std::FILE* flushFirst) : file_(file), flushFirst_(flushFirst) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (flushFirst_ != nullptr) std::fflush(flushFirst_);
    return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<size_t>(size), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

  // Reading peeks with getc and ungetc, so that nothing read ahead is lost to the C library's
  // own readers of the stream.
  int_type underflow() override {
    int c = std::getc(file_);
    if (c == EOF) return traits_type::eof();
    std::ungetc(c, file_);
    return traits_type::to_int_type(static_cast<char>(c));
  }
  int_type uflow() override {
    int c = std::getc(file_);
    if (c == EOF) return traits_type::eof();
    last_ = traits_type::to_int_type(static_cast<char>(c));
    return last_;
  }
  int_type pbackfail(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) c = last_;
    if (traits_type::eq_int_type(c, traits_type::eof())) return c;
    last_ = traits_type::eof();
    return std::ungetc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsgetn(char* data, std::streamsize size) override {
    std::streamsize got =
        static_cast<std::streamsize>(std::fread(data, 1, static_cast<size_t>(size), file_));
    last_ = got > 0 ? traits_type::to_int_type(data[got - 1]) : traits_type::eof();
    return got;
  }

 private:
  std::FILE* file_;
  std::FILE* flushFirst_;
  int_type last_ = traits_type::eof();
};

}  // namespace

struct Output::Made {
  Made(std::FILE* file, std::FILE* flushFirst) : buffer(file, flushFirst), stream(&buffer) {}
  FileBuffer buffer;
  std::ostream stream;
};

Output::Output(std::ostream& stream) : stream_(&stream) {}

Output::Output(std::FILE* file, std::FILE* flushFirst) : file_(file), flushFirst_(flushFirst) {}

Output::~Output() = default;

std::ostream& Output::stream() const {
  std::call_once(making_, [this] {
    if (stream_ != nullptr) return;
    made_ = std::make_unique<Made>(file_, flushFirst_);
    stream_ = &made_->stream;
  });
  return *stream_;
}

// The standard streams' std::ostream holds nothing, so a text written past it lands where it
// would have.
Output& Output::operator<<(std::string_view text) {
  if (file_ == nullptr) {
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    if (flushFirst_ != nullptr) std::fflush(flushFirst_);
    std::fwrite(text.data(), 1, text.size(), file_);
  }
  return *this;
}

Output& Output::flush() {
  if (file_ == nullptr) {
    stream_->flush();
  } else {
    std::fflush(file_);
  }
  return *this;
}

struct Input::Made {
  Made(std::FILE* file, std::ostream& tied) : buffer(file, nullptr), stream(&buffer) {
    stream.tie(&tied);
  }
  FileBuffer buffer;
  std::istream stream;
};

Input::Input(std::istream& stream) : stream_(&stream) {}

Input::Input(std::FILE* file, Output& tied) : file_(file), tied_(&tied) {}

Input::~Input() = default;

std::istream& Input::stream() const {
  std::call_once(making_, [this] {
    if (stream_ != nullptr) return;
    made_ = std::make_unique<Made>(file_, tied_->stream());
    stream_ = &made_->stream;
  });
  return *stream_;
}

}  // namespace orvex::term
