// BackwardTextWalker: reads the rendered text of a document backwards, from an end position to a
// start position, one run at a time: a slice of a text node's text or one synthetic character
// (a newline at block edges and line breaks, a comma for an image or other replaced content).
// Word, sentence and paragraph searches before a position read text through it.
//
//   engine::BackwardTextWalker walker = engine::BackwardTextWalker::Construct(start, end, 0);
//   for (; !walker.AtEnd(); walker.Advance()) walker.CopyRunTo(&backward_buffer);
//
// FlatTreeBackwardTextWalker walks the flat tree (shadow trees in place of their hosts' children)
// and is otherwise the same. ClippedContentStack is the bit stack of "inside a box that clips
// everything away" the text walkers keep for the nodes they enter.
//
// The walker holds plain pointers into the node and layout trees: callers bring style and layout
// up to date first and change nothing while it lives. Main thread.
#ifndef ENGINE_EDITING_ITERATORS_BACKWARD_TEXT_WALKER_H_
#define ENGINE_EDITING_ITERATORS_BACKWARD_TEXT_WALKER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/editing/iterators/position_stepper.h"
#include "engine/heap/ref_string.h"

namespace engine {

class LayoutNode;
class Node;
class TextBuffer;

// Whether a node's box clips its overflow and has no width or no height (the layout view aside).
bool FullyClipsContents(const Node* node);

// Counts the characters of `layout_text`'s text from `offset` that its white-space style
// collapses (spaces and tabs unless pre or pre-wrap, newlines unless pre, pre-wrap or pre-line);
// stops at the first other character. Negative when the offset is beyond the text.
int32_t CollapsedSpaceLength(const LayoutNode* layout_text, int32_t offset);

// Where a backward walk ending after `node` starts reading: a laid-out text's caret maximum,
// else the node's last editing offset, plus the collapsed spaces after it.
int32_t BackwardsWalkEndOffset(const Node* node);
int32_t FlatTreeBackwardsWalkEndOffset(const Node* node);

template <typename Walk>
class BasicClippedContentStack {
 public:
  // Pushes true for a node that clips all its content away, and for a node inside such a node
  // that does not escape its clip (an absolutely or fixed positioned box escapes it).
  void Push(const Node* node);
  void Pop() {
    if (count_ > 0) --count_;
  }
  bool Top() const { return count_ > 0 && Bit(count_ - 1); }
  int32_t Count() const { return count_; }
  // Pushes the node's ancestors from the topmost down, then the node.
  void SetUpForNode(const Node* node);

 private:
  bool Bit(int32_t i) const { return ((words_[i / 32] >> (i % 32)) & 1u) != 0; }
  void PushBit(bool bit);

  int32_t count_ = 0;
  std::vector<uint32_t> words_ = std::vector<uint32_t>(1, 0u);
};

using ClippedContentStack = BasicClippedContentStack<NodeTreeWalk>;
using FlatTreeClippedContentStack = BasicClippedContentStack<FlatTreeWalk>;

template <typename Walk>
class BasicBackwardTextWalker {
 public:
  using PositionType = typename Walk::PositionType;

  // The behaviour flag (of the range text walker's flags) that ends a walk at a form control.
  static constexpr uint16_t kStopsAtFormControls = 0x4000;

  BasicBackwardTextWalker() = default;
  // Walks from `end` back to `start` and produces the first run. Offsets beyond a node's length
  // (from script) are clamped to it.
  static BasicBackwardTextWalker Construct(const PositionType& start, const PositionType& end,
                                           uint16_t behaviour_flags);

  // Produces the next run, or ends the walk.
  void Advance();
  bool AtEnd() const { return current_node_ == nullptr || stopped_; }
  bool stopped() const { return stopped_; }
  Node* current_node() const { return current_node_; }

  // The current run: the node it lies in and its offsets there, then either text (a slice of
  // `run_text()` from `text_start()`, `run_length()` units) or a single character.
  Node* run_container() const { return run_container_; }
  int32_t run_start_offset() const { return run_start_; }
  int32_t run_end_offset() const { return run_end_; }
  int32_t run_length() const { return single_character_ != 0 ? 1 : text_length_; }
  const RefString& run_text() const { return text_; }
  int32_t text_start() const { return text_start_; }
  char16_t single_character() const { return single_character_; }
  // The run's character at `index` in reading order (0 is its first).
  char16_t RunCharacterAt(int32_t index) const;
  // The run as a string in reading order.
  std::u16string RunText() const;
  // Copies the run's characters into `buffer` (a backward buffer puts them in front).
  void CopyRunTo(TextBuffer* buffer) const;

  Node* start_node() const { return start_node_; }
  int32_t start_offset() const { return start_offset_; }
  // Where the text not yet read ends: (run container, run start) or the walk's start once no
  // container is left.
  PositionType StartPosition() const;

 private:
  void Init(Node* start_node, Node* end_node, int32_t start_offset, int32_t end_offset);
  bool HandleTextNode();
  bool HandleReplacedElement();
  bool HandleNonTextNode();
  void ExitNode();
  void EmitCharacter(char16_t c, Node* container, int32_t start, int32_t end);
  bool HasRun() const { return run_container_ != nullptr; }

  Node* current_node_ = nullptr;
  int32_t current_offset_ = 0;
  bool node_handled_ = false;
  bool children_handled_ = false;
  BasicClippedContentStack<Walk> fully_clipped_;
  Node* start_node_ = nullptr;
  int32_t start_offset_ = 0;
  Node* end_node_ = nullptr;
  int32_t end_offset_ = 0;
  Node* run_container_ = nullptr;
  int32_t run_start_ = 0;
  int32_t run_end_ = 0;
  RefString text_;
  int32_t text_start_ = 0;
  int32_t text_length_ = 0;
  char16_t single_character_ = 0;
  // The first character of the run read last (the one nearest the text read so far).
  char16_t last_character_ = 0;
  bool passed_start_node_ = false;
  bool handle_first_letter_ = false;
  bool stops_at_form_controls_ = false;
  bool stopped_ = false;
};

using BackwardTextWalker = BasicBackwardTextWalker<NodeTreeWalk>;
using FlatTreeBackwardTextWalker = BasicBackwardTextWalker<FlatTreeWalk>;

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_BACKWARD_TEXT_WALKER_H_
