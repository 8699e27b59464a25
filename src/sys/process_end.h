// Ending the process once its output is out.
#pragma once

namespace orvex::sys {

// Whether endProcess ends the process itself: not in sanitizer builds, whose leak check needs
// everything freed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kEndsAtOnce = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kEndsAtOnce = false;
#else
inline constexpr bool kEndsAtOnce = true;
#endif
#else
inline constexpr bool kEndsAtOnce = true;
#endif

// Flushes the C library's streams, which hold all the program's output (its std::ostreams
// write through them and keep nothing), and ends the process with `status` at
// once: no destructors, exit handlers or library clean-ups run. The kernel takes back memory,
// descriptors, mappings and threads in one go, faster than freeing records and tearing down
// the command tree and libraries one by one. Anything that must happen before the end
// (restoring the terminal, removing a temporary file, waiting for a child) is done by the
// code that needed it, never left to a destructor at exit. Without kEndsAtOnce it returns
// `status` instead, so that the caller's normal return frees everything.
int endProcess(int status);

}  // namespace orvex::sys
