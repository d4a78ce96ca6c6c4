// The transfer library's functions (libcurl), loaded into the process at their first use, for
// the crash-report sender and the network stack's HTTP jobs. Processes that never send a report
// or make a request (the script-runtime mode, page processes that load nothing) never map the
// library and the TLS, name-lookup and directory-service libraries it brings with it.
//
//   const crashlib::CurlFunctions* curl = crashlib::LoadCurl();
//   if (curl == nullptr) return Fail();        // the library is missing or incomplete
//   CURL* request = curl->easy_init();
//   curl->easy_setopt(request, CURLOPT_URL, address);
//
// LoadCurl loads the library and initialises it once for the process (any thread may call, and
// the first call does the work); the table it gives stays valid until the process ends. Code
// that holds a handle the library made, so that the library was loaded, uses Curl().

#ifndef CRASHLIB_CURL_FUNCTIONS_H_
#define CRASHLIB_CURL_FUNCTIONS_H_

#include <curl/curl.h>

namespace crashlib {

// The functions used, each by its name without the library's "curl_" prefix.
// clang-format off
#define KILN_CURL_FUNCTIONS(X) \
  X(global_init) \
  X(free) \
  X(easy_init) \
  X(easy_setopt) \
  X(easy_getinfo) \
  X(easy_perform) \
  X(easy_pause) \
  X(easy_cleanup) \
  X(easy_strerror) \
  X(multi_init) \
  X(multi_setopt) \
  X(multi_add_handle) \
  X(multi_remove_handle) \
  X(multi_socket_action) \
  X(multi_info_read) \
  X(multi_cleanup) \
  X(slist_append) \
  X(slist_free_all) \
  X(mime_init) \
  X(mime_addpart) \
  X(mime_name) \
  X(mime_data) \
  X(mime_filedata) \
  X(mime_type) \
  X(mime_free) \
  X(url) \
  X(url_set) \
  X(url_get) \
  X(url_cleanup)
// clang-format on

struct CurlFunctions {
#define KILN_CURL_FUNCTION_ENTRY(name) decltype(&::curl_##name) name;
  KILN_CURL_FUNCTIONS(KILN_CURL_FUNCTION_ENTRY)
#undef KILN_CURL_FUNCTION_ENTRY
};

// The library's functions, loading and initialising it at the first call; null (with the reason
// logged once) when it cannot be loaded or lacks one of them.
const CurlFunctions* LoadCurl();

// The table LoadCurl gives; a fatal trap when there is none.
const CurlFunctions& Curl();

}  // namespace crashlib

#endif  // CRASHLIB_CURL_FUNCTIONS_H_
