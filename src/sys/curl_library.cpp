#include "sys/curl_library.h"

#include <dlfcn.h>

#include <cstddef>
#include <string_view>

#include "sys/http.h"

namespace orvex::sys {
namespace {

#ifdef __APPLE__
constexpr const char* kCurlLibrary = "libcurl.4.dylib";
#else
constexpr const char* kCurlLibrary = "libcurl.so.4";
#endif

template <typename Function>
bool resolve(void* handle, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  // curl_multi_wakeup (7.68.0) is the newest function used here.
  if (out == nullptr) {
    error = std::string("the libcurl installed is too old (it lacks ") + name +
            "); orvex needs libcurl 7.68.0 or newer";
  }
  return out != nullptr;
}

CurlLibrary loadCurl() {
  CurlLibrary lib;
  // Lazy binding: function symbols of libraries built without BIND_NOW are bound on first
  // call, so only the few the program reaches are looked up (about 14% fewer instructions for
  // a one-request command). Every libcurl function used is resolved below with dlsym, so an
  // old libcurl is still refused up front.
  void* handle = dlopen(kCurlLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    lib.error = CurlLoadFailure(reason != nullptr ? reason : "");
    return lib;
  }
  CurlAPI& api = lib.api;
  bool ok = resolve(handle, "curl_global_init", api.globalInit, lib.error) &&
            resolve(handle, "curl_easy_init", api.easyInit, lib.error) &&
            resolve(handle, "curl_easy_setopt", api.easySetopt, lib.error) &&
            resolve(handle, "curl_easy_getinfo", api.easyGetinfo, lib.error) &&
            resolve(handle, "curl_easy_cleanup", api.easyCleanup, lib.error) &&
            resolve(handle, "curl_easy_strerror", api.easyStrerror, lib.error) &&
            resolve(handle, "curl_slist_append", api.slistAppend, lib.error) &&
            resolve(handle, "curl_slist_free_all", api.slistFreeAll, lib.error) &&
            resolve(handle, "curl_multi_init", api.multiInit, lib.error) &&
            resolve(handle, "curl_multi_setopt", api.multiSetopt, lib.error) &&
            resolve(handle, "curl_multi_add_handle", api.multiAddHandle, lib.error) &&
            resolve(handle, "curl_multi_remove_handle", api.multiRemoveHandle, lib.error) &&
            resolve(handle, "curl_multi_perform", api.multiPerform, lib.error) &&
            resolve(handle, "curl_multi_poll", api.multiPoll, lib.error) &&
            resolve(handle, "curl_multi_wakeup", api.multiWakeup, lib.error) &&
            resolve(handle, "curl_multi_info_read", api.multiInfoRead, lib.error) &&
            resolve(handle, "curl_multi_cleanup", api.multiCleanup, lib.error) &&
            resolve(handle, "curl_share_init", api.shareInit, lib.error) &&
            resolve(handle, "curl_share_setopt", api.shareSetopt, lib.error) &&
            resolve(handle, "curl_share_cleanup", api.shareCleanup, lib.error);
  if (ok && api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    lib.error = "cannot initialise libcurl";
  }
  return lib;
}

}  // namespace

const CurlLibrary& curlLibrary() {
  static const CurlLibrary lib = loadCurl();
  return lib;
}

std::string CurlLoadFailure(std::string_view reason) {
  // The loader's words help when they are one short line (a missing file, a dependency of
  // libcurl's that is missing); a page of them would bury the advice.
  constexpr std::size_t kMaxReason = 160;
  std::string text = "libcurl could not be loaded";
  if (!reason.empty() && reason.size() <= kMaxReason &&
      reason.find_first_of("\r\n") == std::string_view::npos) {
    text += " (" + std::string(reason) + ")";
  }
#ifdef __APPLE__
  text +=
      "; it is part of macOS: check that DYLD_LIBRARY_PATH or DYLD_FALLBACK_LIBRARY_PATH "
      "does not hide /usr/lib/libcurl.4.dylib";
#else
  text += "; install it: libcurl4 on Debian and Ubuntu, libcurl on Fedora and Alpine";
#endif
  return text;
}

}  // namespace orvex::sys
