# The linux-arm64 release binary, cross-compiled with Debian's g++-aarch64-linux-gnu against
# the sysroot of linux-sysroot.cmake. What the build runs of it (the manual page) runs under
# qemu-user with the sysroot as its root, unless this machine is an arm64 one itself.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORVEX_TARGET_TRIPLE aarch64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/linux-sysroot.cmake")

# Debian's cross compiler searches the C headers of its own libc6-dev-arm64-cross (this
# machine's newer glibc, in /usr/aarch64-linux-gnu/include) before the sysroot's. Its search
# list is given in full instead, with that folder left out: C++ library, compiler, sysroot.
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

# The sysroot is given in the environment rather than as -L, an option that cmake -P (which
# runs the manual page's command, cmake/write_output.cmake) would take for its own.
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CMAKE_CROSSCOMPILING_EMULATOR env "QEMU_LD_PREFIX=${ORVEX_SYSROOT}" qemu-aarch64-static)
endif()
