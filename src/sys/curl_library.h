// libcurl, loaded with dlopen at the first request: the ~38 libraries it pulls in are mapped
// only by commands that make one. For the curl transport alone.
#pragma once

#include <string>

// The bitmask form of the protocol options is deprecated, but libcurl before 7.85 knows only it.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

namespace orvex::sys {

// The libcurl functions the transport uses.
struct CurlAPI {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_setopt) multiSetopt = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
  decltype(&curl_share_init) shareInit = nullptr;
  decltype(&curl_share_setopt) shareSetopt = nullptr;
  decltype(&curl_share_cleanup) shareCleanup = nullptr;
};

// The functions, or why they could not be had.
struct CurlLibrary {
  CurlAPI api;
  std::string error;  // empty when loaded
};

// Loaded once, at the first call, and kept: every libcurl function used is resolved up front,
// so an old libcurl is refused with one clear failure (CurlLoadFailure, sys/http.h, for one that
// cannot be loaded at all). The TLS library registers its exit handler while libcurl is
// initialised, so what is made after this (the transport's engine) is torn down before that
// handler runs.
const CurlLibrary& curlLibrary();

}  // namespace orvex::sys
