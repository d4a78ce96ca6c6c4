// LinkRelTokens and ParseLinkRelTokens: what a link element's rel attribute declares, parsed once
// per change of the attribute: the icon kind it offers, the link types that pick the link's
// resource (a style sheet, an import, the notifying kind, a kind the frame's client makes) and
// the further types the link loader and the document's icon and manifest queries read.
//
//   engine::LinkRelTokens rel = engine::ParseLinkRelTokens(text("alternate stylesheet"));
//   rel.IsStyleSheet() && rel.IsAlternate();   // true
//
// Keywords are the rel value's tokens split at ASCII whitespace and compared ignoring ASCII case;
// an unknown token is ignored, so any text parses. A value type; any thread.

#ifndef ENGINE_HTML_ELEMENTS_LINK_REL_TOKENS_H_
#define ENGINE_HTML_ELEMENTS_LINK_REL_TOKENS_H_

#include <stdint.h>

#include <string_view>

#include "engine/dom/names/icon_url.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The first flag byte: the style sheet bit (it also lets a link work inside a shadow tree), the
// alternate bit and six further link types, among them the node tree's manifest bit
// (kLinkRelManifest, icon_url.h).
inline constexpr uint8_t kLinkRelStyleSheet = 0x01;
inline constexpr uint8_t kLinkRelAlternate = 0x02;
inline constexpr uint8_t kLinkRelDnsPrefetch = 0x08;
inline constexpr uint8_t kLinkRelPreconnect = 0x10;
inline constexpr uint8_t kLinkRelPrefetch = 0x20;
inline constexpr uint8_t kLinkRelPreload = 0x40;
inline constexpr uint8_t kLinkRelModulePreload = 0x80;
// The second flag byte: the kinds of resource a link makes other than a style sheet.
inline constexpr uint8_t kLinkKindImport = 0x01;
inline constexpr uint8_t kLinkKindNotify = 0x02;
inline constexpr uint8_t kLinkKindClient = 0x04;

struct LinkRelTokens {
  // 0 none, else kFaviconIcon, kTouchIcon or kTouchPrecomposedIcon.
  int32_t icon_kind = 0;
  uint8_t type_flags = 0;
  uint8_t kind_flags = 0;

  bool IsStyleSheet() const { return (type_flags & kLinkRelStyleSheet) != 0; }
  bool IsAlternate() const { return (type_flags & kLinkRelAlternate) != 0; }
  bool IsImport() const { return (kind_flags & kLinkKindImport) != 0; }
  // A link may make its resource inside a shadow tree only as a style sheet.
  bool AllowedInShadowTree() const { return IsStyleSheet(); }
  bool operator==(const LinkRelTokens&) const = default;
};

LinkRelTokens ParseLinkRelTokens(const RefString& rel);
LinkRelTokens ParseLinkRelTokens(std::string_view rel);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_REL_TOKENS_H_
