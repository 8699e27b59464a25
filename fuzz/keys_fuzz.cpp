// Bytes a terminal sends to a form (typed keys, escape sequences, pastes), decoded to keys.
// Each key takes at least one byte, a Text key is one character of one to four bytes, and the
// end of the input ends the decoding.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sys/json_reader.h"
#include "term/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min<std::size_t>(size, 60000);  // within a pipe's buffer, so one write holds it
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  if (::write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fds[1]);
  orvex::term::KeyReader reader(fds[0]);
  std::size_t keys = 0;
  for (orvex::term::Key key = reader.next(); key.kind != orvex::term::KeyKind::Closed;
       key = reader.next()) {
    if (++keys > size) std::abort();
    // A typed character is one valid UTF-8 sequence (or one printable or control byte).
    if (key.kind == orvex::term::KeyKind::Text &&
        (key.text.empty() || key.text.size() > 4 ||
         (static_cast<unsigned char>(key.text[0]) >= 0x80 &&
          orvex::sys::validUTF8Sequence(key.text, 0) != key.text.size()))) {
      std::abort();
    }
  }
  ::close(fds[0]);
  return 0;
}
