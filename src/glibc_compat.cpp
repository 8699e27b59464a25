// What GCC's static libstdc++ asks of the C library beyond glibc 2.31, for release builds made
// against an older glibc (cmake/linux-sysroot.cmake). This machine's libstdc++.a was built
// against a newer glibc and refers to its additions; against glibc 2.31 headers what the program
// links of them is defined here, against newer ones this file is empty. A definition here is
// the program's own, not exported: the C library keeps its own where it has one. Whatever
// else of libstdc++ comes to need a newer glibc (std::random_device's arc4random, say) fails
// the release build's link, and the packaging checks read the highest version it asks for.
#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)

extern "C" {

#if !__GLIBC_PREREQ(2, 32)
// Tells libstdc++ that no second thread can exist, so its reference counts may skip atomic
// instructions. Always 0, "there may be threads": correct everywhere, at the cost of those
// instructions in a program that never starts a thread.
char __libc_single_threaded = 0;
#endif
}
#endif
