// Feeds arbitrary text to the URL parser and the data-URL reader: neither may crash; a URL that
// parses must parse again from its own text to the same text, and data written as a data URL must
// read back as the same bytes.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "base/check/check.h"
#include "runtime_base/media/data_url.h"
#include "runtime_base/url/parsed_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  runtime_base::ParsedUrl url(text);
  if (url.is_valid()) {
    runtime_base::ParsedUrl again(url.text());
    KILN_CHECK(again.is_valid() && again.text() == url.text(), "canonical text does not reparse");
    runtime_base::ParsedUrl resolved = url.Resolve(text);
    (void)resolved;
  }
  std::string media_type, charset, bytes;
  runtime_base::ParseDataUrl(runtime_base::ParsedUrl(std::string("data:") + std::string(text)),
                             &media_type, &charset, &bytes);
  runtime_base::ParseDataUrl(url, &media_type, &charset, &bytes);
  std::string written = runtime_base::MakeDataUrl("application/octet-stream", data, size);
  KILN_CHECK(
      runtime_base::ParseDataUrl(runtime_base::ParsedUrl(written), &media_type, &charset, &bytes) &&
          bytes == text,
      "a written data URL does not read back");
  return 0;
}
