// Feeds arbitrary bytes to the response-header reader and checks that what it accepts reads back
// the same through its own text form.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string_view>

#include "runtime_base/loader/response_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  runtime_base::ResponseHeaders headers;
  if (!headers.Parse(text)) return 0;
  runtime_base::ResponseHeaders again;
  if (!again.Parse(headers.ToText())) std::abort();
  if (again.status_code() != headers.status_code() || again.headers() != headers.headers()) {
    std::abort();
  }
  headers.MimeType();
  headers.ContentLength();
  return 0;
}
