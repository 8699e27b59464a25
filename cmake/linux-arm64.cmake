# The linux-arm64 release binary, against the sysroot of linux-sysroot.cmake; on an x64
# machine cross-compiled with Debian's g++-aarch64-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORVEX_TARGET_TRIPLE aarch64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-sysroot.cmake")
