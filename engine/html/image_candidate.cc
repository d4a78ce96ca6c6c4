/*
 * Picks one source for an image element out of its srcset and src strings. The srcset text is
 * scanned once from left to right for its first URL and the descriptor behind it; the pixel ratio
 * and source size passed in are not read. The attribute-level function asks srcset first and turns
 * to src only when no URL came of that. Nothing is kept between calls.
 */
#include "engine/html/image_candidate.h"

#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "engine/html/html_names.h"

namespace engine {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

ImageCandidate BestFitSourceForSrcset(const RefString& srcset, float, float) {
  ImageCandidate candidate;
  if (srcset.IsNull() || srcset.IsEmpty()) return candidate;
  const std::string text = Utf8Text(srcset);
  size_t at = 0;
  while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
  // Only white space ends the URL here, so a comma inside it stays part of it: "a,b.png 2x" gives
  // the URL "a,b.png".
  size_t url_end = at;
  while (url_end < text.size() && !IsSpace(text[url_end])) ++url_end;
  std::string url = text.substr(at, url_end - at);
  // A URL that runs into the next candidate's comma ends before it.
  while (!url.empty() && url.back() == ',') url.pop_back();
  if (url.empty()) return candidate;
  // The descriptor after it, up to the comma that ends the candidate.
  size_t descriptor_start = url_end;
  while (descriptor_start < text.size() && IsSpace(text[descriptor_start])) ++descriptor_start;
  size_t descriptor_end = descriptor_start;
  while (descriptor_end < text.size() && text[descriptor_end] != ',' &&
         !IsSpace(text[descriptor_end])) {
    ++descriptor_end;
  }
  const std::string descriptor = text.substr(descriptor_start, descriptor_end - descriptor_start);
  // The shortest usable descriptor is one digit and its unit. "2x" splits into the number "2" and
  // the unit 'x' and sets density to 2; "300w" sets resource_width to 300 and leaves density at
  // its default of 1.
  if (descriptor.size() >= 2) {
    const std::string number = descriptor.substr(0, descriptor.size() - 1);
    char* end = nullptr;
    if (descriptor.back() == 'x') {
      const double density = strtod(number.c_str(), &end);
      // strtod stops at the first character it cannot read, so the whole number was used only if
      // end sits on the terminator. "1.5x" passes; "1ax" stops at 'a', and the density stays 1.
      if (end != nullptr && *end == '\0' && density > 0) {
        candidate.density = static_cast<float>(density);
      }
    } else if (descriptor.back() == 'w') {
      const long width = strtol(number.c_str(), &end, 10);
      // A long can be wider than 32 bits, so the bound has to be tested before the narrowing cast.
      if (end != nullptr && *end == '\0' && width > 0 && width <= INT32_MAX) {
        candidate.resource_width = static_cast<int32_t>(width);
      }
    }
  }
  RefString made;
  MakeRefStringFromUtf8(&made, url.data(), url.size());
  candidate.url = InternedString(made);
  return candidate;
}

ImageCandidate BestFitSourceForImageAttributes(const RefString& src, const RefString& srcset,
                                               float device_pixel_ratio, float source_size) {
  ImageCandidate candidate = BestFitSourceForSrcset(srcset, device_pixel_ratio, source_size);
  if (candidate.HasUrl()) return candidate;
  candidate = ImageCandidate();
  // Only a null src is turned away. An empty one still gets density -1 and the src mark, so
  // callers should test HasUrl() rather than source_type.
  if (src.IsNull()) return candidate;
  candidate.url = InternedString(src);
  candidate.density = -1;
  candidate.source_type = ImageCandidate::kFromSrcAttribute;
  return candidate;
}

}  // namespace engine
