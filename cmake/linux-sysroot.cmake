# Included by linux-x64.cmake and linux-arm64.cmake, which set ORVEX_TARGET_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR: builds the release binary with this machine's GCC against an older
# C library, Debian 11's (glibc 2.31), unpacked by scripts/sysroot into ORVEX_SYSROOT. The
# binary then runs on every Linux with that glibc or a newer one.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT ORVEX_SYSROOT)
  set(ORVEX_SYSROOT "$ENV{ORVEX_SYSROOT}")
endif()
if(NOT ORVEX_SYSROOT OR NOT EXISTS "${ORVEX_SYSROOT}/usr/include/stdio.h")
  message(FATAL_ERROR "no sysroot at \"${ORVEX_SYSROOT}\": make one with scripts/sysroot and "
    "pass it as -DORVEX_SYSROOT=DIR (or in the environment)")
endif()
# try_compile projects read this file again: hand them the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVEX_SYSROOT)

set(CMAKE_SYSROOT "${ORVEX_SYSROOT}")
set(CMAKE_CXX_COMPILER "${ORVEX_TARGET_TRIPLE}-g++")
set(CMAKE_STRIP "${ORVEX_TARGET_TRIPLE}-strip")

# Debian's GCC searches its own triple's library folders (/usr/lib/x86_64-linux-gnu,
# /usr/aarch64-linux-gnu/lib) before the sysroot's, whatever --sysroot says, which would link
# this machine's newer C library. The sysroot's start files (-B) and libraries (-L) come first.
set(libdirs "${ORVEX_SYSROOT}/usr/lib/${ORVEX_TARGET_TRIPLE}")
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-B${libdirs} -L${libdirs} -L${ORVEX_SYSROOT}/lib/${ORVEX_TARGET_TRIPLE}")

# Libraries and headers from the sysroot only; programs (the compiler, git) from this machine.
set(CMAKE_FIND_ROOT_PATH "${ORVEX_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Another CPU's build: compiled with Debian's cross compiler, run under qemu-user.
string(REPLACE "amd64" "x86_64" host_processor "${CMAKE_HOST_SYSTEM_PROCESSOR}")
string(REPLACE "arm64" "aarch64" host_processor "${host_processor}")
if(NOT host_processor STREQUAL CMAKE_SYSTEM_PROCESSOR)
  # The cross compiler searches the C headers of its own libc6-dev-*-cross (this machine's
  # newer glibc, in /usr/TRIPLE/include) before the sysroot's. Its search list is given in
  # full instead, with that folder left out: C++ library, compiler, sysroot.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpversion OUTPUT_VARIABLE gcc_version
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(cxx_include "/usr/${ORVEX_TARGET_TRIPLE}/include/c++/${gcc_version}")
  set(CMAKE_CXX_FLAGS_INIT "-nostdinc")
  foreach(dir "${cxx_include}" "${cxx_include}/${ORVEX_TARGET_TRIPLE}" "${cxx_include}/backward"
      "${gcc_include}" "${ORVEX_SYSROOT}/usr/include/${ORVEX_TARGET_TRIPLE}"
      "${ORVEX_SYSROOT}/usr/include")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${dir}")
  endforeach()
  # What the build runs of the program (the manual page). The sysroot is its root, given in
  # the environment rather than as -L, an option that cmake -P (which runs the manual page's
  # command, cmake/write_output.cmake) would take for its own.
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env "QEMU_LD_PREFIX=${ORVEX_SYSROOT}" "qemu-${CMAKE_SYSTEM_PROCESSOR}-static")
endif()
