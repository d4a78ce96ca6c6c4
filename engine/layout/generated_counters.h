// The texts of counter(), counters() and quote items of generated content, brought up to date in
// one walk over the document: the values each named counter has at every before and after
// pseudo-element, after the resets, sets and increments of every element and pseudo-element
// before it in flat-tree order whose scope holds it; and the quotation mark the quote depth
// reached there gives.
//
//   GeneratedContentPassCounts counts = UpdateGeneratedCountersAndQuotes(*layout_view);
//
// A reset starts a new counter whose scope is the element's following siblings and all their
// descendants, and its own (one among siblings replaces the counter a former sibling started);
// an increment or a read of a counter not in scope starts one at 0 at the element. Elements that
// are not rendered (no box and no kept style) neither count nor hold counted content.
// A counters() text holds at most 2048 bytes (1024 UTF-16 units): the numbers from the outermost
// counter in, up to the last whole one that fits.
// Each walk visits every rendered element and pseudo-element once, keeping the counters' values
// on a stack per name, so a list of n counted items costs time linear in n. The layout view asks
// for a walk when a counter or quote box is made and, once it has any, after changes of boxes or
// styles (MarkGeneratedContentDirty); the walk runs after the style update and before layout.
// Main thread.

#ifndef ENGINE_LAYOUT_GENERATED_COUNTERS_H_
#define ENGINE_LAYOUT_GENERATED_COUNTERS_H_

#include <stdint.h>

#include <string>

#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_content_data.h"

namespace engine {

class LayoutNode;
class LayoutView;

struct GeneratedContentPassCounts {
  // Elements and pseudo-elements walked.
  uint64_t nodes_visited = 0;
  // Counter and quote boxes found, and those whose text changed.
  uint64_t generated_boxes = 0;
  uint64_t texts_changed = 0;
};

// One walk over the view's document, setting the text of every counter and quote box. Clears the
// view's dirty mark, and its note of holding counters when none was found.
GeneratedContentPassCounts UpdateGeneratedCountersAndQuotes(LayoutView& view);

// Runs the walk when `view` is marked for one.
void UpdateGeneratedContentIfDirty(LayoutView& view);

// Marks the view of `node`'s document for a walk when it holds counter or quote boxes (a box or
// style change may move their values). `made_generated_box`: `node` is a new counter or quote box,
// which makes the view hold some.
void MarkGeneratedContentDirty(const LayoutNode& node, bool made_generated_box = false);

}  // namespace engine

#endif  // ENGINE_LAYOUT_GENERATED_COUNTERS_H_
