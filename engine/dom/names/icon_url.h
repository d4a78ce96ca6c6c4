// IconUrl: an icon a document offers for its page (a favicon or one of the two touch-icon kinds),
// as its head's link elements declare it, or the site's default favicon.
//
//   for (const engine::IconUrl& icon : document->IconUrls(engine::kFaviconIcon)) Fetch(icon.url);

#ifndef ENGINE_DOM_NAMES_ICON_URL_H_
#define ENGINE_DOM_NAMES_ICON_URL_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Icon kinds, one bit each so that a mask can ask for several.
inline constexpr int32_t kFaviconIcon = 1;
inline constexpr int32_t kTouchIcon = 2;
inline constexpr int32_t kTouchPrecomposedIcon = 4;

// The rel flag of a link that names the page's manifest.
inline constexpr uint8_t kLinkRelManifest = 0x4;

struct IconUrl {
  int32_t kind = kFaviconIcon;
  std::vector<int32_t> sizes;
  RefString mime_type;
  runtime_base::ParsedUrl url;
  bool is_default = false;

  // The favicon a site offers at its root when its pages declare none: the document URL's
  // scheme, host and explicit port with the fixed path.
  static IconUrl DefaultForUrl(const runtime_base::ParsedUrl& document_url);
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_ICON_URL_H_
