// The cascade: applies a matched declaration list to the style being built, by application
// order. Later applications overwrite earlier ones, so the passes encode origin, importance,
// scope and property priority:
//   custom properties (author entries, normal then important), then their references resolved;
//   the animation and transition properties (3-14), normal then important;
//   the font and writing properties (15-36): normal over every entry, important over the author
//   scopes from the last to the first, then important over the default origin; the font is built;
//   every other property (37-423): normal over the default origin, then the author entries, then
//   important author scopes from the last to the first, then important default origin.
// A group and importance that no declaration used is never walked. The matched style cache
// finishes a style whose list and parent match a stored one (full hit) or supplies its
// non-inherited part (then only inherited declarations are applied).
//
//   ApplyMatchedDeclarations(&cache, state, list);
//
// Main thread only.

#ifndef ENGINE_CSS_RESOLVER_STYLE_CASCADE_H_
#define ENGINE_CSS_RESOLVER_STYLE_CASCADE_H_

#include <stdint.h>

#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/matched_style_cache.h"
#include "engine/css/resolver/style_resolution_state.h"

namespace engine {

class Document;

struct MatchedStyleCacheInfo {
  bool full_hit = false;
  bool hit = false;
  uint32_t hash = 0;  // 0: not cacheable
  const MatchedStyleCacheEntry* entry = nullptr;
};

// How the last ApplyMatchedDeclarations used the cache (for tests and statistics).
enum class CascadeCacheUse : uint8_t { kNone, kStored, kInheritedOnly, kFullHit };

// `cache` may be null (nothing is looked up or stored).
CascadeCacheUse ApplyMatchedDeclarations(MatchedStyleCache* cache, StyleResolutionState& state,
                                         const MatchedDeclarationList& list);

// The cascade of a printed page's style: the normal declarations of `list` only (the first
// group, then the font and writing properties, the font built, then every other property), with
// no important pass and no cache; then the images that survived load.
void ApplyPageDeclarations(StyleResolutionState& state, const MatchedDeclarationList& list);

// The border and background a control with a native appearance has from the default style
// sheets, kept in the state before the author's declarations apply; nothing for other styles.
void SnapshotDefaultBorderAndBackground(StyleResolutionState& state);
// Whether the style's background differs from the snapshot's, its repeat values aside (false
// without a snapshot).
bool BackgroundDiffersFromDefault(const StyleResolutionState& state);
// Equal edge colours, widths and styles, the same or equal border images and equal radii.
bool BorderDataEquals(const runtime_base::EdgeSet& a, const runtime_base::EdgeSet& b);
bool BorderRadiiEqual(const runtime_base::EdgeSet& a, const runtime_base::EdgeSet& b);
// A copy that holds the image and the calculated lengths of `border` again.
runtime_base::EdgeSet CopyBorderData(const runtime_base::EdgeSet& border);

// Whether the page's settings give the displayed cue text its own colours, font or shadow:
// declarations of the first restricted kind are then not applied at all. False without a frame
// or settings.
bool SettingsOverrideRestrictedStyles(const Document* document);

// The deepest nesting of named property sets applied inside one another.
inline constexpr int kMaximumNamedSetDepth = 8;

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_STYLE_CASCADE_H_
