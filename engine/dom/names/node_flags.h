// NodeFlags: the 32-bit word every node carries, which tells its kind, its tree state and every
// dirty mark, so that kind and dirty tests are single bit tests; and the construction values of
// each node kind.
//
//   if (node->HasFlag(engine::kNodeIsElement)) ...
//   node->SetFlag(engine::kNodeChildNeedsStyleRecalc);
//
// Bits (meaning, who keeps them): 0x1 the data word points to extra data (never cleared once
// set); 0x2 text; 0x4 container (the record is a ParentNode); 0x8 element; 0x10 HTML element;
// 0x20 element of the second element kind (vector graphics); 0x40 document fragment (shadow
// roots too); 0x80 insertion point; 0x100 link; 0x200 the element has an entry in its document's
// element state map; 0x400 connected; 0x800 in a shadow tree; 0x1000 children finished parsing;
// 0x2000 the element's class supplies its own style and is told around its recalculation; 0x4000
// a descendant needs style invalidation; 0x8000 needs style invalidation; 0x10000 a descendant
// needs slot distribution; 0x20000 a child needs style recalculation; bits 18-19 the style change
// type (0 none, 1 local, 2 subtree, 3 reattach); bits 20-21 the custom-element state; 0x400000 an
// element with a name attribute, or a text node made by editing; 0x800000 event-target data
// exists; bits 24-25 legacy custom-element flags; 0x4000000 the node needs its layout subtree
// rebuilt; 0x8000000 a child does. Pseudo-elements are told apart by their pseudo kind, never by
// a flag. Plain data of one node, on its thread.

#ifndef ENGINE_DOM_NAMES_NODE_FLAGS_H_
#define ENGINE_DOM_NAMES_NODE_FLAGS_H_

#include <stdint.h>

namespace engine {

inline constexpr uint32_t kNodeHasExtraData = 0x1;
inline constexpr uint32_t kNodeIsText = 0x2;
inline constexpr uint32_t kNodeIsContainer = 0x4;
inline constexpr uint32_t kNodeIsElement = 0x8;
inline constexpr uint32_t kNodeIsHtmlElement = 0x10;
inline constexpr uint32_t kNodeIsSecondKindElement = 0x20;
inline constexpr uint32_t kNodeIsDocumentFragment = 0x40;
inline constexpr uint32_t kNodeIsInsertionPoint = 0x80;
inline constexpr uint32_t kNodeIsLink = 0x100;
inline constexpr uint32_t kNodeHasStateMapEntry = 0x200;
inline constexpr uint32_t kNodeIsConnected = 0x400;
inline constexpr uint32_t kNodeIsInShadowTree = 0x800;
inline constexpr uint32_t kNodeChildrenFinishedParsing = 0x1000;
inline constexpr uint32_t kNodeHasOwnStyleHooks = 0x2000;
inline constexpr uint32_t kNodeChildNeedsStyleInvalidation = 0x4000;
inline constexpr uint32_t kNodeNeedsStyleInvalidation = 0x8000;
inline constexpr uint32_t kNodeChildNeedsDistribution = 0x10000;
inline constexpr uint32_t kNodeChildNeedsStyleRecalc = 0x20000;
inline constexpr uint32_t kNodeStyleChangeMask = 0xC0000;
inline constexpr uint32_t kNodeLocalStyleChange = 0x40000;
inline constexpr uint32_t kNodeSubtreeStyleChange = 0x80000;
inline constexpr uint32_t kNodeReattachStyleChange = 0xC0000;
inline constexpr uint32_t kNodeCustomElementStateMask = 0x300000;
inline constexpr uint32_t kNodeHasNameAttribute = 0x400000;
inline constexpr uint32_t kNodeCreatedByEditing = 0x400000;
inline constexpr uint32_t kNodeHasEventTargetData = 0x800000;
inline constexpr uint32_t kNodeLegacyCustomElementMask = 0x3000000;
inline constexpr uint32_t kNodeNeedsLayoutReattach = 0x4000000;
inline constexpr uint32_t kNodeChildNeedsLayoutReattach = 0x8000000;

// Construction values: every node starts with its children finished parsing and a reattach style
// change, and without extra data.
inline constexpr uint32_t kHtmlElementConstructionFlags = 0xE101C;
inline constexpr uint32_t kElementConstructionFlags = 0xE100C;
inline constexpr uint32_t kDocumentFragmentConstructionFlags = 0xE1044;
inline constexpr uint32_t kShadowRootConstructionFlags = 0xE1844;
inline constexpr uint32_t kDocumentConstructionFlags = 0xE1404;
inline constexpr uint32_t kTextConstructionFlags = 0xC1002;
inline constexpr uint32_t kEditingTextConstructionFlags = 0x4C1002;
inline constexpr uint32_t kLeafConstructionFlags = 0xC1000;

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_NODE_FLAGS_H_
