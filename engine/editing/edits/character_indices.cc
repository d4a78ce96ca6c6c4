/*
 * Converts a caret place to a character count within its scope and back again. One function adds
 * up the text runs before the place, the other asks for an empty range at that count. An index has
 * meaning only together with the scope returned beside it.
 */
#include "engine/editing/edits/character_indices.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/iterators/text_offset_range.h"

namespace engine {
namespace {

// The walk of the scope's text: characters between all visible positions, replaced elements as
// one character each.
RangeTextWalkerFlags IndexWalkFlags() {
  // `ab`, an image and `c` count 2 + 1 + 1 = 4, so the places before and after the image differ: 2
  // and 3.
  return RangeTextWalkerFlags(RangeTextWalkerFlags::kBetweenVisiblePositions |
                              RangeTextWalkerFlags::kObjectReplacement);
}

// The shadow root the node lies in, else its document's root element.
Node* ScopeOf(Node* node) {
  Node* root = node->scope() != nullptr ? node->scope()->root_node() : nullptr;
  if (root != nullptr && root->IsShadowRoot()) return root;
  Document* document = node->document();
  return document != nullptr ? document->documentElement() : nullptr;
}

}  // namespace

int32_t IndexForDisplayPosition(const DisplayPosition& position, Node** scope) {
  if (position.IsNull()) return 0;
  Node* root = ScopeOf(position.position().AnchorNode());
  *scope = root;
  // `*scope` is null by now, so the way back yields a null position as well.
  if (root == nullptr) return 0;
  LifecycleTransitionLock lock(*root->document());
  int32_t index = 0;
  // The walk ends at the caret; runs of 3, 1 and 2 characters give index 6.
  for (RangeTextWalker walker(Position::FirstInNode(root), position.position().ToParentAnchored(),
                              IndexWalkFlags());
       !walker.AtEnd(); walker.Advance()) {
    index += walker.length();
  }
  return index;
}

DisplayPosition DisplayPositionForIndex(int32_t index, Node* scope) {
  if (scope == nullptr) return DisplayPosition();
  LifecycleTransitionLock lock(*scope->document());
  const PositionRange range =
      TextOffsetRange::CreateRangeForSelection(TextOffsetRange::Make(index, index), scope);
  if (range.start.IsNull()) return DisplayPosition();
  // Affinity is not part of the index: a caret at a soft wrap comes back on the lower line.
  return MakeDisplayPosition({range.start, Affinity::kDownstream});
}

}  // namespace engine
