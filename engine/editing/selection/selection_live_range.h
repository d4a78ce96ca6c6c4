// The editing side of live ranges: the selection's live range (the one range a frame's selection
// cache may hold, kept in step with the selection in both directions) and the widening of ranges
// to words, sentences, blocks or the document. Installed at start-up as the DOM layer's range
// hooks.
//
//   engine::InstallRangeEditingHooks();                       // once, at start-up
//   engine::Range* live = engine::SelectionLiveRange(*owner);  // made from the selection
//   live->SetStart(text, 2, &errors);                          // the selection follows, once
//
// A change of the live range's boundaries reaches the selection once per outermost change (a
// selectNode sets start and end but pushes once); a range that left its document, or whose
// container left the tree, clears the selection and is let go. Main thread only.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_LIVE_RANGE_H_
#define ENGINE_EDITING_SELECTION_SELECTION_LIVE_RANGE_H_

namespace engine {

class Range;
class RefString;
class SelectionOwner;

// Installs the hooks (idempotent).
void InstallRangeEditingHooks();

// The selection's live range: the cached one, else a new range over the selection's first range
// (null for no selection), which the cache then holds.
Range* SelectionLiveRange(SelectionOwner& owner);

// Widens `range` to the boundaries of `unit` ("word", "sentence", "block", "document") after
// bringing style and layout up to date; another unit changes nothing.
void ExpandRange(Range& range, const RefString& unit);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_LIVE_RANGE_H_
