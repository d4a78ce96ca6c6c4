// The clamps that keep a found caret place in the editable content a move started from (the
// anchor): a place in the same editable region is kept, one elsewhere inside the anchor's
// outermost editable root is pulled to the nearest editable place, and one outside that root is
// dropped (null). Seen from content that is not editable, a place in editable content is dropped.
//
//   engine::DisplayPosition kept = engine::ClampToEditableRegionAfter(found, caret.position());
//   if (kept.IsNull()) return;  // the caret stays
//
// Main thread; style and layout must be up to date.
#ifndef ENGINE_EDITING_ITERATORS_EDITABLE_REGION_CLAMPS_H_
#define ENGINE_EDITING_ITERATORS_EDITABLE_REGION_CLAMPS_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

// The found place kept before (after) in the anchor's editable content. The before form is not
// canonicalised: callers make a display position of it.
PositionWithAffinity ClampToEditableRegionBefore(const PositionWithAffinity& found,
                                                 const Position& anchor);
DisplayPosition ClampToEditableRegionAfter(const DisplayPosition& found, const Position& anchor);
// The same over the flat tree; the editable roots are those of the node-tree forms.
FlatPositionWithAffinity ClampToEditableRegionBeforeInFlatTree(
    const FlatPositionWithAffinity& found, const FlatPosition& anchor);
FlatDisplayPosition ClampToEditableRegionAfterInFlatTree(const FlatDisplayPosition& found,
                                                         const FlatPosition& anchor);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_EDITABLE_REGION_CLAMPS_H_
