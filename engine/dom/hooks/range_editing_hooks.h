// RangeEditingHooks: what a live range asks of the editing layer, declared here and installed by
// that layer at start-up: widening a range to whole words, sentences, blocks or the document, and
// keeping the selection in step when the range that serves as the selection's live range moves,
// and the plain text of a range.
//
//   engine::SetRangeEditingHooks(&selection_ranges);       // at start-up (editing layer)
//   range->Expand(RefString("word"));                      // reaches Expand below
//
// Without installed hooks a range neither widens nor pushes into a selection (there is no
// selection to push into). Main thread only.

#ifndef ENGINE_DOM_HOOKS_RANGE_EDITING_HOOKS_H_
#define ENGINE_DOM_HOOKS_RANGE_EDITING_HOOKS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Range;

class RangeEditingHooks {
 public:
  virtual ~RangeEditingHooks() = default;
  // Widens `range` to the boundaries of `unit` (an unknown unit changes nothing).
  virtual void Expand(Range& range, const RefString& unit) = 0;
  // The outermost boundary change of `range` ended; `recorded_document` was its owner when the
  // change began. When the range is its frame's selection's live range, the selection follows it
  // (or is cleared when the range left that document or a container left the tree).
  virtual void BoundariesChanged(Range& range, Document* recorded_document) = 0;
  // Pushes `range`'s boundaries into its frame's selection when it is that selection's live range.
  virtual void SyncSelection(Range& range) = 0;
  // The text between the range's boundaries as the editing layer's text walker builds it with the
  // behaviour flags `walker_flags`.
  virtual RefString PlainText(Range& range, uint16_t walker_flags) = 0;
};

// Installs the hooks (null: none) and returns the ones they replace.
RangeEditingHooks* SetRangeEditingHooks(RangeEditingHooks* hooks);
RangeEditingHooks* GetRangeEditingHooks();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_RANGE_EDITING_HOOKS_H_
