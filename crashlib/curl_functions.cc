/*
 * Fills a table of function pointers from the shared library and starts the library, once per
 * process. LoadCurl keeps the outcome of LoadOnce, and Curl builds on LoadCurl.
 */
#include "crashlib/curl_functions.h"

#include "base/check/check.h"
#include "base/files/system_library.h"
#include "base/process/logging.h"

namespace crashlib {
namespace {

// The library's run-time name: its major version names the ABI the headers describe.
constexpr char kLibraryName[] = "libcurl.so.4";

bool ResolveCurl(base::NativeLibrary library, CurlFunctions* functions) {
  bool complete = true;
// Expands to one lookup per listed function; after the first missing name the && skips the
// remaining lookups.
#define KILN_RESOLVE_CURL_FUNCTION(name) \
  complete = complete && base::ResolveLibraryFunction(library, "curl_" #name, &functions->name);
  KILN_CURL_FUNCTIONS(KILN_RESOLVE_CURL_FUNCTION)
#undef KILN_RESOLVE_CURL_FUNCTION
  return complete;
}

const CurlFunctions* LoadOnce() {
  static CurlFunctions table;
  const CurlFunctions* loaded = base::LoadSystemLibraryTable(kLibraryName, &table, &ResolveCurl);
  if (loaded == nullptr) return nullptr;
  if (loaded->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    KILN_LOG(base::kLogError) << "the transfer library did not start";
    return nullptr;
  }
  return loaded;
}

}  // namespace

const CurlFunctions* LoadCurl() {
  // The language runs this initialiser once and makes concurrent first callers wait. A null result
  // is kept too, so a failed load is not retried.
  static const CurlFunctions* const table = LoadOnce();
  return table;
}

const CurlFunctions& Curl() {
  const CurlFunctions* functions = LoadCurl();
  KILN_CHECK(functions != nullptr, "the transfer library is used before it was loaded");
  return *functions;
}

}  // namespace crashlib
