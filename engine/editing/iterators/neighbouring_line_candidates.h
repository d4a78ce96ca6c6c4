// Candidates on neighbouring lines and logical text boxes: the help that moving the caret a line
// up or down, and by words in screen order, needs from line layout.
//
// - PreviousLineRootCandidate / NextLineRootCandidate: a caret place on a line before or after
//   the line of a display position, found by walking leaf nodes of the same editability and never
//   leaving the position's highest editable root.
// - LogicallyPreviousTextBox / LogicallyNextTextBox: the text box before or after a given one in
//   reading order, across lines and blocks, with a LogicalLeafBoxCache holding one line's leaves
//   in logical order for the length of one caller's operation.
// - IsLogicalWordStart / IsLogicalWordEnd: word boundary tests on a word breaker.
//
// Editability is asked in one of two ways (EditableType): by style only, or with the node
// observer cache of the top document answering first where it exists.
//
//   engine::LogicalLeafBoxCache cache;
//   bool other_block = false;
//   const runtime_base::TextBox* before =
//       engine::LogicallyPreviousTextBox(caret, box, &other_block, &cache);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_NEIGHBOURING_LINE_CANDIDATES_H_
#define ENGINE_EDITING_ITERATORS_NEIGHBOURING_LINE_CANDIDATES_H_

#include <cstdint>
#include <vector>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace runtime_base {
class TextSegmentBreaker;
}

namespace engine {

class Element;
class Node;

enum class EditableType : int32_t {
  // Editability by style only.
  kStyle = 0,
  // The node observer cache of the top document, when there is one, answers first.
  kWithObserverCache = 1,
};

bool IsEditableForType(const Node* node, EditableType type);
Element* EditingRootForType(const Node* node, EditableType type);
// The editing root of the position's container (a table's parent for a position in a table),
// with the observer cache answering first where there is one; null for a null position.
Element* EditingRootOfPositionForType(const Position& position);
bool IsEditableForTypeOne(const Node* node);

// The nearest atomic leaf before (after) `node` whose editability (by `type`) is the node's own.
Node* PreviousLeafSharingEditability(Node* node, EditableType type);
Node* NextLeafSharingEditability(Node* node, EditableType type);

// The last (first) caret candidate of a leaf before (after) `node` that is on another line than
// `position`, inside `position`'s highest editable root; null when there is none.
Position PreviousLineRootCandidate(Node* node, const DisplayPosition& position, EditableType type);
Position NextLineRootCandidate(Node* node, const DisplayPosition& position, EditableType type);

// One line's leaves in logical order, collected again only when the line asked about changes.
class LogicalLeafBoxCache {
 public:
  using Leaves = std::vector<const runtime_base::TextBox*>;

  // The leaves of `root` in logical order.
  const Leaves& CollectBoxes(const runtime_base::RootLineBox* root);
  // The text box before (after) `box` among `root`'s leaves, from the line's end (start) when
  // `box` is null; null when there is none, or when `box` is not on `root` (before it: nothing is
  // found; after it: the search starts at the second leaf).
  const runtime_base::TextBox* PreviousTextBox(const runtime_base::RootLineBox* root,
                                               const runtime_base::TextBox* box);
  const runtime_base::TextBox* NextTextBox(const runtime_base::RootLineBox* root,
                                           const runtime_base::TextBox* box);

 private:
  const runtime_base::RootLineBox* root_ = nullptr;
  Leaves leaves_;
};

// The text box before (after) `box` in reading order: on its line, else on the previous (next)
// line of its block, else on the line of a caret candidate found on another line (and then
// `*different_block` is set). Null when there is none.
const runtime_base::TextBox* LogicallyPreviousTextBox(const DisplayPosition& position,
                                                      const runtime_base::TextBox* box,
                                                      bool* different_block,
                                                      LogicalLeafBoxCache* cache);
const runtime_base::TextBox* LogicallyNextTextBox(const DisplayPosition& position,
                                                  const runtime_base::TextBox* box,
                                                  bool* different_block,
                                                  LogicalLeafBoxCache* cache);

// Whether `offset` starts (ends) a word for `breaker`: a boundary (always, with `hard` set for a
// start) whose break ended a word.
bool IsLogicalWordStart(runtime_base::TextSegmentBreaker* breaker, int32_t offset, bool hard);
bool IsLogicalWordEnd(runtime_base::TextSegmentBreaker* breaker, int32_t offset, bool hard);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_NEIGHBOURING_LINE_CANDIDATES_H_
