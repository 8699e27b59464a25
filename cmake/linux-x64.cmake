# The linux-x64 release binary, against the sysroot of linux-sysroot.cmake. It runs here as
# it is, so no emulator.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVEX_TARGET_TRIPLE x86_64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-sysroot.cmake")
