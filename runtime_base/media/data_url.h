// Data URLs (RFC 2397): reading one into its media type, character set and bytes, and writing
// bytes as one.
//
//   std::string type, charset, bytes;
//   if (runtime_base::ParseDataUrl(runtime_base::ParsedUrl(text), &type, &charset, &bytes)) ...
//   std::string url = runtime_base::MakeDataUrl("image/png", png_bytes);
//
// By default the media type is kept as written (no case folding), without its parameters;
// absent, it is "text/plain" with the character set "US-ASCII"; the charset parameter's value is
// given as written, and a media type without '/' refuses the URL. DataUrlReading::kNetwork reads
// the way the network stack serves data URLs instead: type and character set lower-cased, and a
// type without '/' read as the absent one. Data marked ";base64" is decoded as base64 (white space
// ignored, padding optional, any other character refuses the URL); other data is percent-decoded.
// The URL is outside input: every failure is a false answer with the outputs untouched. Any thread.

#ifndef RUNTIME_BASE_MEDIA_DATA_URL_H_
#define RUNTIME_BASE_MEDIA_DATA_URL_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

enum class DataUrlReading { kAsWritten, kNetwork };

// True for a valid URL of the data scheme whose metadata and data read as above.
bool ParseDataUrl(const ParsedUrl& url, std::string* media_type, std::string* charset,
                  std::string* data, DataUrlReading reading = DataUrlReading::kAsWritten);

// "data:<media type>;base64,<the bytes in base64>".
std::string MakeDataUrl(std::string_view media_type, const void* bytes, size_t size);

// The lenient base64 of data URLs: white space ignored, padding optional; false for characters
// outside the alphabet or a bad length. (Writing uses base/text/base64.h.)
bool DecodeBase64(std::string_view text, std::string* out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_DATA_URL_H_
