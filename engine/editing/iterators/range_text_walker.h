// RangeTextWalker: turns the part of a document between two positions into the text a user
// reads, one run at a time (RangeTextRun): the characters line layout placed, white space it
// collapsed given as at most one space, and synthetic characters for structure: a newline
// around blocks, table rows and at line breaks, a tab before later table cells, and for images
// nothing, U+FFFC, a comma or their alternative text as the flags ask.
//
//   RangeTextWalker walker(start, end, RangeTextWalkerFlags());
//   for (; !walker.AtEnd(); walker.Advance()) walker.AppendRunTo(&accumulator);
//
//   RefString text = PlainTextOfRange(PositionRange::Make(start, end), RangeTextWalkerFlags());
//
// Two walks share every rule: the DOM-tree walk (positions in the node tree; it enters shadow
// trees only when its flags ask) and the flat-tree walk (FlatPositions; shadow trees composed).
// Flags (RangeTextWalkerFlags):
//   0x0001 a collapsed space is emitted only after a space in the text before it
//   0x0004 characters between all visible positions: images give a comma, inline tables a space
//   0x0008 images give their alternative text        0x0010 U+00A0 reads as U+0020
//   0x0020 replaced elements give U+FFFC              0x0040 text before text-transform (else as
//                                                            the lines show it)
//   0x0080 enter open shadow roots (DOM-tree walk)    0x0100 enter text controls' shadow trees
//   0x0200 skip the text of autofilled text controls  0x0400/0x0800/0x1000 count features
//          860/861/862 when the walk met a shadow root (0x0800 implies 0x0200)
//   0x2000 hidden and fully clipped content counts    0x4000 stop at the first form control
//   0x8000 a text's boxes stop at the range end without noting a collapsed space there
//
// Callers bring style and layout up to date before constructing a walker and do not change the
// document while it lives. Positions from script whose offsets lie past a node's length are
// clamped to it. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_RANGE_TEXT_WALKER_H_
#define ENGINE_EDITING_ITERATORS_RANGE_TEXT_WALKER_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/editing/iterators/range_text_run.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace runtime_base {
struct RootLineBox;
struct TextBox;
class LineBoxSequence;
}  // namespace runtime_base

namespace engine {

class LayoutNode;
class StringAccumulator;
class TextLayoutNode;

class RangeTextWalker {
 public:
  // The DOM-tree walk from `start` to `end` (swapped when given in the wrong order).
  RangeTextWalker(const Position& start, const Position& end, RangeTextWalkerFlags flags);
  // The flat-tree walk.
  RangeTextWalker(const FlatPosition& start, const FlatPosition& end, RangeTextWalkerFlags flags);
  RangeTextWalker(const RangeTextWalker&) = delete;
  RangeTextWalker& operator=(const RangeTextWalker&) = delete;
  // Counts the shadow-use features the flags ask for when the walk met a shadow root.
  ~RangeTextWalker();

  bool AtEnd() const { return !run_.HasRun() || stop_; }
  void Advance();

  const RangeTextRun& run() const { return run_; }
  int32_t length() const { return run_.length(); }
  // The run's unit at `index`; 0 past the run.
  char16_t CharacterAt(int32_t index) const { return run_.CharacterAt(index); }
  // The offset of the run's start in its position node (the end offset without a run).
  int32_t Offset();
  Position StartPosition();
  Position EndPosition();
  // The run's (start, end); without a run the end twice (null positions without an end).
  std::pair<Position, Position> CurrentRange();
  Node* CurrentContainer() const;

  void AppendRunTo(StringAccumulator* out) const { run_.AppendTo(out); }
  // Copies the run's units [position, position + maximum) (clipped to the run) to `out`, one
  // more when the last would split a surrogate pair; returns how many it copied.
  int32_t CopyRunTo(std::vector<char16_t>* out, int32_t position, int32_t maximum) const;

  RangeTextWalkerFlags flags() const { return flags_; }

 private:
  // One text box of the current text layout node, in its data's offsets.
  struct BoxSpan {
    const runtime_base::TextBox* box = nullptr;
    const runtime_base::LineBoxSequence* lines = nullptr;
    int32_t start = 0;   // in the layout text's collapsed text
    int32_t length = 0;
  };
  // The order of the sorted box list: by start offset, so boxes placed in visual order (right-to-
  // left text) are visited in the order of their text.
  static bool TextBoxStartsBefore(const BoxSpan& a, const BoxSpan& b) { return a.start < b.start; }

  void Initialise(Node* start_container, int32_t start_offset, Node* end_container,
                  int32_t end_offset);
  Node* PastLastNode(Node* container, int32_t offset) const;

  // Tree steps of the walk's tree.
  Node* ParentOf(const Node* node) const;
  Node* FirstChildOf(const Node* node) const;
  Node* NextSiblingOf(const Node* node) const;
  Node* ChildAt(const Node* node, int32_t index) const;
  bool IsInclusiveAncestorOf(const Node* ancestor, const Node* node) const;

  // Text of text nodes.
  bool VisitTextNode();
  void EmitTextBox();
  void VisitFirstLetter(TextLayoutNode* text);
  bool StartInFirstLetter();
  void EmitText(Node* node, TextLayoutNode* text, int32_t start, int32_t end);
  // The same for a text known to be (or not to be) a first letter's.
  void EmitTextFrom(Node* node, TextLayoutNode* text, int32_t start, int32_t end,
                    bool is_first_letter);
  int32_t TrailingSpaceEnd(int32_t next, int32_t end) const;
  void CollectBoxes(TextLayoutNode* text);

  // Structure.
  bool VisitReplacedElement();
  bool VisitNonTextNode();
  void EmitForOffsetZero();
  bool EmitsForOffsetZero() const;
  bool EmitsSpaceAround(const Node* node) const;
  bool NeedsExtraNewline(const Node* node) const;
  void ExitNode();
  void EmitCharacter(char16_t character, Node* position_node, Node* offset_base, int32_t start,
                     int32_t end);
  void EmitSpaceAfterLastText();

  TextWalkTree tree_;
  Node* node_ = nullptr;
  int32_t offset_ = 0;
  int32_t progress_ = 0;
  ClippedContentStack clipped_;
  int32_t shadow_depth_ = 0;
  Node* start_container_ = nullptr;
  int32_t start_offset_ = 0;
  Node* end_container_ = nullptr;
  int32_t end_offset_ = 0;
  Node* end_node_ = nullptr;
  Node* past_end_node_ = nullptr;
  bool needs_another_newline_ = false;

  // The text boxes of the current text, by start offset, and the one visited next (-1: none).
  std::vector<BoxSpan> boxes_;
  int32_t box_index_ = -1;
  // The text layout node whose boxes are visited (the first letter's while it is emitted), and
  // the node's own, parked meanwhile.
  TextLayoutNode* box_text_ = nullptr;
  TextLayoutNode* remaining_text_ = nullptr;
  TextLayoutNode* first_letter_text_ = nullptr;
  bool first_letter_handled_ = false;
  int32_t first_letter_start_offset_ = -1;
  int32_t remaining_text_start_offset_ = -1;

  Node* last_text_node_ = nullptr;
  bool collapsed_space_pending_ = false;
  RangeTextWalkerFlags flags_;
  bool stop_ = false;
  bool entered_shadow_ = false;
  RangeTextRun run_;
};

// The text between the range's ends, as the walker gives it.
RefString PlainTextOfRange(const PositionRange& range, RangeTextWalkerFlags flags);
RefString PlainTextOfRange(const FlatPositionRange& range, RangeTextWalkerFlags flags);
// The number of UTF-16 units the walker gives between `start` and `end`.
int32_t CountCharactersBetween(const Position& start, const Position& end,
                               RangeTextWalkerFlags flags);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_RANGE_TEXT_WALKER_H_
