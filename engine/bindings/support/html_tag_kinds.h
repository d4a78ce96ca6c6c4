// The element kinds of HTML tag names: the small integer naming the element interface that an
// HTML element of a local name implements (names that share one interface share a kind), and
// kUnknownHtmlTagKind for names that no element interface claims.
//
//   int32_t kind = engine::LookupHtmlTagKind(InternedString("td"));   // kHtmlTableCellKind
//   bool known = kind != engine::kUnknownHtmlTagKind;
//
// Names are compared as interned records: the table holds the lower-case names, so "TD" is
// unknown. The menu-item name counts only while its switch is on. The table is made on the first
// lookup and kept for the process; lookups and the switch belong to the main thread.

#ifndef ENGINE_BINDINGS_SUPPORT_HTML_TAG_KINDS_H_
#define ENGINE_BINDINGS_SUPPORT_HTML_TAG_KINDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr int32_t kHtmlElementKind = 16;  // elements without an interface of their own
inline constexpr int32_t kHtmlMenuItemKind = 37;
inline constexpr int32_t kHtmlTableCellKind = 65;
inline constexpr int32_t kUnknownHtmlTagKind = 75;
inline constexpr int32_t kHtmlTagKindCount = 78;
inline constexpr int32_t kHtmlTagNameCount = 139;

// The kind of an HTML local name; kUnknownHtmlTagKind for names outside the table (the empty and
// null names too).
int32_t LookupHtmlTagKind(const InternedString& local_name);

// The switch of the menu-item element (on by default); the table is not rebuilt when it changes.
void SetMenuItemElementEnabled(bool enabled);
bool IsMenuItemElementEnabled();

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_HTML_TAG_KINDS_H_
