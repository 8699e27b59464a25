// What GCC's static libstdc++ and libgcc ask of the C library beyond glibc 2.31, for release builds
// made against an older glibc (cmake/linux-sysroot.cmake). This machine's libstdc++.a and
// libgcc_eh.a were built against a newer glibc and refer to its additions; against glibc 2.31
// headers what the program links of them is defined here, against newer ones this file is empty. A
// definition here is the program's own, not exported: the C library keeps its own where it has one.
// Whatever else of libstdc++ comes to need a newer glibc (std::random_device's arc4random, say)
// fails the release build's link, and the packaging checks read the highest version it asks for.
#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)

#if !__GLIBC_PREREQ(2, 35)
#include <link.h>

#include <cstdint>
#endif

extern "C" {

#if !__GLIBC_PREREQ(2, 32)
// Tells libstdc++ that no second thread can exist, so its reference counts may skip atomic
// instructions. Always 0, "there may be threads": correct everywhere, at the cost of those
// instructions in a program that never starts a thread.
char __libc_single_threaded = 0;
#endif

#if !__GLIBC_PREREQ(2, 35)
// The static unwinder (libgcc_eh, linked so that no libgcc_s is loaded at every start) finds a
// frame's unwind table by asking the C library which object holds the address and where that
// object's PT_GNU_EH_FRAME segment is. Older C libraries answer the same question through
// dl_iterate_phdr. The layout is the C library's, for the CPUs whose unwinder reads no data base
// from it (x86-64, arm64).
struct dl_find_object {
  unsigned long long dlfo_flags;
  void* dlfo_map_start;
  void* dlfo_map_end;
  struct link_map* dlfo_link_map;
  void* dlfo_eh_frame;
  unsigned long long dlfo_reserved[7];
};

int _dl_find_object(void* address, dl_find_object* result) {
  struct Search {
    std::uintptr_t address;
    dl_find_object* result;
  } search{reinterpret_cast<std::uintptr_t>(address), result};
  auto holds = [](dl_phdr_info* info, size_t, void* data) -> int {
    auto& search = *static_cast<Search*>(data);
    std::uintptr_t start = UINTPTR_MAX, end = 0;
    bool found = false;
    void* ehFrame = nullptr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
      const ElfW(Phdr)& segment = info->dlpi_phdr[i];
      std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
      if (segment.p_type == PT_GNU_EH_FRAME) ehFrame = reinterpret_cast<void*>(begin);
      if (segment.p_type != PT_LOAD) continue;
      start = begin < start ? begin : start;
      end = begin + segment.p_memsz > end ? begin + segment.p_memsz : end;
      found = found || (search.address >= begin && search.address < begin + segment.p_memsz);
    }
    if (!found) return 0;
    *search.result = {};
    search.result->dlfo_map_start = reinterpret_cast<void*>(start);
    search.result->dlfo_map_end = reinterpret_cast<void*>(end);
    search.result->dlfo_eh_frame = ehFrame;
    return 1;
  };
  return dl_iterate_phdr(holds, &search) != 0 ? 0 : -1;
}
#endif
}
#endif
