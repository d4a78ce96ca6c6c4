// IdleDocumentSpellScan and the recent-edit scan: the two kinds of work the idle scheduler gives
// the spell-check queue.
//
// IdleDocumentSpellScan walks the frame's document in flat-tree order from the body element, one
// step per turn while the idle deadline has time left: a search step finds the next editable
// element with spell checking on (the current root), a measure step counts its characters, a
// check step requests it whole (at most 16,384 characters) or in chunks of 16,384 characters
// numbered from 0. Every invocation continues where the last stopped unless the document's tree
// changed meanwhile, which restarts the walk at the body.
//
// RecentEditSpellScan checks around one position after an edit: its editing root once per
// invocation (CheckedRootList), when spell checking is on there and the root shows in the frame.
// While the user is typing a word in it (an open typing command whose selection is the caret)
// that word's markers go and nothing is requested; otherwise the root's text goes (whole up to
// 1,024 characters, else 512 characters either side of the position).
//
//   IdleDocumentSpellScan* scan = IdleDocumentSpellScan::Allocate(frame);
//   scan->Invoke(queue, deadline);             // an idle period's share of the walk
//   CheckedRootList* roots = CheckedRootList::Create(queue);
//   RecentEditSpellScan(*roots, caret);        // the root around the caret, once
//
// Collected; the scheduler holds the scan and the list of one pass. Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_IDLE_DOCUMENT_SPELL_SCAN_H_
#define ENGINE_EDITING_SPELLCHECK_IDLE_DOCUMENT_SPELL_SCAN_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/gc_heap_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class IdleDeadline;
class InProcessFrame;
class Node;
class SpellCheckRequestQueue;

// The most characters of one idle-scan request, and of a recent-edit root sent whole; the
// window either side of the position for a longer recent-edit root.
inline constexpr int32_t kIdleScanChunkLength = 16384;
inline constexpr int32_t kRecentEditWholeRootLength = 1024;
inline constexpr int32_t kRecentEditHalfWindow = 512;

class IdleDocumentSpellScan final {
 public:
  static IdleDocumentSpellScan* Allocate(InProcessFrame* frame);
  explicit IdleDocumentSpellScan(InProcessFrame* frame);

  // Back to the start: the walk at the body element, no current root, nothing measured.
  void Reset();
  // Runs steps for `queue` while the walk goes on and `deadline` has time left. Afterwards the
  // run-again flag tells whether the walk stopped for lack of time.
  void Invoke(SpellCheckRequestQueue* queue, IdleDeadline* deadline);

  // The walk found no node after the last root: nothing is left to check.
  bool IsComplete() const { return walk_node_ == nullptr; }
  bool run_again() const { return run_again_ != 0; }
  void clear_run_again() { run_again_ = 0; }
  Node* walk_node() const { return walk_node_; }
  Element* current_root() const { return current_root_; }
  int32_t root_length() const { return root_length_; }
  int32_t chunk_index() const { return chunk_index_; }
  const Position& chunk_position() const { return chunk_position_; }
  uint64_t seen_version() const { return seen_version_; }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  void SearchStep();
  void MeasureStep();
  void CheckStep(SpellCheckRequestQueue* queue);
  void MoveToNextRoot();

  InProcessFrame* frame_;
  Node* walk_node_ = nullptr;
  Element* current_root_ = nullptr;
  int32_t root_length_ = -1;
  int32_t chunk_index_ = 0;
  Position chunk_position_;
  uint64_t seen_version_ = 0;
  uint8_t run_again_ = 0;
};

// The scheduler's cold-mode checker is the document scan.
using ColdModeChecker = IdleDocumentSpellScan;

// The editing roots one recent-edit pass handled, and the queue it feeds.
class CheckedRootList final {
 public:
  static CheckedRootList* Create(SpellCheckRequestQueue* queue);
  explicit CheckedRootList(SpellCheckRequestQueue* queue) : queue_(queue) {}

  SpellCheckRequestQueue* queue() const { return queue_; }
  bool Contains(const Element* root) const;
  void Append(Element* root);
  uint32_t size() const { return roots_.size(); }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  SpellCheckRequestQueue* queue_;
  GcHeapVector<Element*> roots_;
};

// The recent-edit work for `position`: see the top of this file.
void RecentEditSpellScan(CheckedRootList& handled_roots, const Position& position);
// The hot pass's name for the same step.
inline void CheckRootAroundPosition(CheckedRootList& handled_roots, const Position& position) {
  RecentEditSpellScan(handled_roots, position);
}
// The text of `root` to check after an edit at `position`: all of it up to 1,024 characters,
// else 512 characters either side of the position (clipped to the root).
PositionRange RecentEditCheckRange(Element* root, const Position& position);
// The word being typed in `root`: from its start to the caret, while the frame's editor has an
// open typing command whose ending selection is the current caret in `root`; else empty.
PositionRange TypingWordRange(Element* root);
// Whether spell checking is on at `position`: the spellcheck attribute state of its element, and
// a place the frame's spell checker checks at all.
bool SpellCheckAllowedAt(const Position& position);
// The characters `root`'s text walk gives from its first to its last position.
int32_t CountRootCharacters(Element* root);
// The chunk from `start` covering up to `max_length` characters of `root`'s text.
PositionRange SpellCheckChunkFrom(Element* root, const Position& start, int32_t max_length);

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_IDLE_DOCUMENT_SPELL_SCAN_H_
