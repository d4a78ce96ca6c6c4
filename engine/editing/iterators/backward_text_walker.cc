/*
 * Reads the text between two positions from the end towards the start, one run at a time, in the
 * node tree or the flat tree. Construct() resolves the positions, Init() moves them onto children
 * and loads the first run, and each later Advance() continues until a handler sets a run or the
 * start is passed. A node is handled first, then its children from last to first, then ExitNode()
 * gives the break at its start. The handled flags let the walk resume where it returned, and
 * last_character_ outlives each run so that adjoining blocks share one newline.
 */
#include "engine/editing/iterators/backward_text_walker.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/text_buffers.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

// Tree navigation of the two walks: the shared tree steps, and each tree's last editing offset.
template <typename Walk>
struct Tree;

template <TextWalkTree kWalkTree>
struct TreeSteps {
  static constexpr TextWalkTree kTree = kWalkTree;
  static Node* LastChild(const Node* node) { return WalkLastChild(node, kTree); }
  static Node* PreviousSibling(const Node* node) { return WalkPreviousSibling(node, kTree); }
  static Node* NextSibling(const Node* node) { return WalkNextSibling(node, kTree); }
  static Node* Parent(const Node* node) { return WalkParent(node, kTree); }
  static bool HasChildren(const Node* node) { return WalkFirstChild(node, kTree) != nullptr; }
  static Node* ChildAt(const Node* node, int32_t index) { return WalkChildAt(node, index, kTree); }
  static int32_t Length(const Node* node) { return WalkOffsetLength(node, kTree); }
};

template <>
struct Tree<NodeTreeWalk> : TreeSteps<TextWalkTree::kNodeTree> {
  static int32_t Index(const Node* node) { return static_cast<int32_t>(node->NodeIndex()); }
  static int32_t LastOffset(const Node* node) { return LastOffsetForEditing(node); }
};

template <>
struct Tree<FlatTreeWalk> : TreeSteps<TextWalkTree::kFlatTree> {
  // The index counts among flat-tree siblings, so it pairs only with a parent taken from the same
  // tree.
  static int32_t Index(const Node* node) { return static_cast<int32_t>(FlatTreeIndex(node)); }
  static int32_t LastOffset(const Node* node) { return CaretMaxOffset(node); }
};

// Resolves any kind of position to a node and an offset in it, the form Init() works on.
template <typename Walk>
void ContainerAndOffset(const typename Walk::PositionType& position, Node** node, int32_t* offset) {
  Node* anchor = position.AnchorNode();
  switch (position.Kind()) {
    case AnchorKind::Offset:
      *node = anchor;
      *offset = position.StoredOffset();
      return;
    case AnchorKind::BeforeChildren:
      *node = anchor;
      *offset = 0;
      return;
    case AnchorKind::After:
    // Both kinds resolve inside the anchor at its last editing offset, whereas Before resolves to
    // the anchor's container.
    case AnchorKind::AfterChildren:
      *node = anchor;
      *offset = Tree<Walk>::LastOffset(anchor);
      return;
    case AnchorKind::Before:
      *node = position.ContainerNode();
      *offset = position.OffsetInContainer();
      // An anchor without a container has no place before it to name, so its own start is used.
      if (*node == nullptr) {
        *node = anchor;
        *offset = 0;
      }
      return;
  }
}

// The offset at which a backward read of `node` begins. For laid-out text it also covers the
// collapsible white space that follows the last caret offset.
template <typename Walk>
int32_t WalkEndOffset(const Node* node) {
  if (node == nullptr) return 0;
  const LayoutNode* layout_node = node->GetLayoutNode();
  int32_t offset = node->IsTextNode() && layout_node != nullptr ? CaretMaxOffsetOf(node)
                                                                : Tree<Walk>::LastOffset(node);
  if (layout_node != nullptr && layout_node->IsTextNode()) {
    const auto* text = static_cast<const TextLayoutNode*>(layout_node);
    // The layout text lacks the characters taken by the first letter, so the node offset is
    // shifted before it is looked up there: with 1 taken, node offset 5 is layout offset 4.
    const int32_t taken = static_cast<int32_t>(text->first_letter_taken());
    const int32_t collapsed = CollapsedSpaceLength(layout_node, offset - taken);
    // The length is negative when the offset lies past the layout text; adding it would pull the
    // end back, so only positive lengths count.
    if (collapsed > 0) offset += collapsed;
  }
  return offset;
}

}  // namespace

// Counts the collapsible white space that starts at `offset`: 2 for "ab" followed by two
// collapsible spaces at offset 2. An offset past the text gives a negative result, so callers have
// to filter it: offset 7 in 5 characters gives -2.
int32_t CollapsedSpaceLength(const LayoutNode* layout_text, int32_t offset) {
  if (layout_text == nullptr || !layout_text->IsTextNode()) return 0;
  const std::u16string& text = static_cast<const TextLayoutNode*>(layout_text)->text();
  const int32_t length = static_cast<int32_t>(text.size());
  if (offset > length) return length - offset;
  if (offset < 0) return 0;
  const runtime_base::WhiteSpace white_space = WhiteSpaceOfText(layout_text);
  int32_t count = 0;
  while (offset + count < length &&
         runtime_base::IsCollapsibleWhiteSpace(white_space, text[offset + count])) {
    ++count;
  }
  return count;
}

int32_t BackwardsWalkEndOffset(const Node* node) { return WalkEndOffset<NodeTreeWalk>(node); }

int32_t FlatTreeBackwardsWalkEndOffset(const Node* node) {
  return WalkEndOffset<FlatTreeWalk>(node);
}

// --- BackwardTextWalker ---

template <typename Walk>
BasicBackwardTextWalker<Walk> BasicBackwardTextWalker<Walk>::Construct(const PositionType& start,
                                                                       const PositionType& end,
                                                                       uint16_t behaviour_flags) {
  BasicBackwardTextWalker walker;
  walker.stops_at_form_controls_ = (behaviour_flags & kStopsAtFormControls) != 0;
  // With a null end Init() is not run, so the walker holds no run and no current node.
  if (start.IsNull() || end.IsNull()) return walker;
  Node* start_node = nullptr;
  Node* end_node = nullptr;
  int32_t start_offset = 0;
  int32_t end_offset = 0;
  ContainerAndOffset<Walk>(start, &start_node, &start_offset);
  ContainerAndOffset<Walk>(end, &end_node, &end_offset);
  if (start_node == nullptr || end_node == nullptr) return walker;
  walker.Init(start_node, end_node, start_offset, end_offset);
  return walker;
}

template <typename Walk>
void BasicBackwardTextWalker<Walk>::Init(Node* start_node, Node* end_node, int32_t start_offset,
                                         int32_t end_offset) {
  // Offsets from script may lie beyond a node's length.
  start_offset = std::clamp(start_offset, 0, Tree<Walk>::Length(start_node));
  end_offset = std::clamp(end_offset, 0, Tree<Walk>::Length(end_node));
  // A start between children becomes the start of the child after it: (div, 1) over children a, b,
  // c gives b at 0. A start after the last child finds no child and stays on the container.
  if (!start_node->IsCharacterDataNode()) {
    if (Node* child = Tree<Walk>::ChildAt(start_node, start_offset)) {
      start_node = child;
      start_offset = 0;
    }
  }
  // The end goes the other way, to the child before it: (div, 2) over a, b, c gives b at its full
  // length. Offset 0 has no child before it and stays on the container.
  if (!end_node->IsCharacterDataNode() && end_offset > 0) {
    if (Node* child = Tree<Walk>::ChildAt(end_node, end_offset - 1)) {
      end_node = child;
      end_offset = Tree<Walk>::Length(child);
      // An end right after a line break or a replaced element stands after it, so that it is
      // read first rather than passed over as an element without content.
      const LayoutNode* layout_node = child->GetLayoutNode();
      if (end_offset == 0 && !child->IsCharacterDataNode() && layout_node != nullptr &&
          (layout_node->IsLineBreak() || IsReplacedLayoutNode(layout_node) ||
           SupportsAlternativeText(child))) {
        // Advance() passes over the end node itself at offset 0 and reads a replaced element only
        // at an offset above 0; 1 satisfies both checks.
        end_offset = 1;
      }
    }
  }
  current_node_ = end_node;
  current_offset_ = end_offset;
  node_handled_ = false;
  // An end at offset 0 stands before the node's children, which are therefore outside the range
  // and must not be descended into.
  children_handled_ = end_offset == 0;
  passed_start_node_ = false;
  start_node_ = start_node;
  start_offset_ = start_offset;
  end_node_ = end_node;
  end_offset_ = end_offset;
  // The clip stack has to match the end node before the first Advance(), which reads its top for
  // text and then pushes and pops along with the walk.
  fully_clipped_.SetUpForNode(end_node, Tree<Walk>::kTree);
  Advance();
}

template <typename Walk>
void BasicBackwardTextWalker<Walk>::EmitCharacter(char16_t c, Node* container, int32_t start,
                                                  int32_t end) {
  run_container_ = container;
  run_start_ = start;
  run_end_ = end;
  single_character_ = c;
  text_ = RefString();
  text_start_ = 0;
  text_length_ = 1;
  last_character_ = c;
}

template <typename Walk>
void BasicBackwardTextWalker<Walk>::Advance() {
  // Once stopped at a form control, the walker stays stopped.
  if (stopped_) return;
  if (stops_at_form_controls_ && current_node_ != nullptr &&
      IsFormControlOrInsideOne(current_node_)) {
    stopped_ = true;
    return;
  }
  // Clears the previous run but leaves last_character_, which HandleNonTextNode() needs to see
  // whether a newline was just given.
  run_container_ = nullptr;
  text_length_ = 0;
  single_character_ = 0;
  text_ = RefString();
  bool ended_on_break = false;
  while (current_node_ != nullptr && !passed_start_node_) {
    // The walk ends where it reaches a form control, not only when it starts inside one.
    if (stops_at_form_controls_ && IsFormControlOrInsideOne(current_node_)) {
      stopped_ = true;
      return;
    }
    // At offset 0 nothing of the end node's own content, nor the break after it, lies before the
    // end.
    if (!node_handled_ && !(current_node_ == end_node_ && end_offset_ == 0)) {
      const LayoutNode* layout_node = current_node_->GetLayoutNode();
      if (layout_node == nullptr) {
        node_handled_ = HandleNonTextNode();
      } else if (layout_node->IsTextNode() && current_node_->IsTextNode()) {
        // Text inside a box that clips it all away (no width or no height) is not read.
        if (fully_clipped_.Top()) {
          node_handled_ = true;
        } else if (HasVisibleStyle(layout_node) && current_offset_ > 0) {
          // False means that the first letter is still to be read; the node then stays unhandled
          // and the next call returns to it.
          node_handled_ = HandleTextNode();
        }
      } else if (IsReplacedLayoutNode(layout_node) || SupportsAlternativeText(current_node_)) {
        if (HasVisibleStyle(layout_node) && current_offset_ > 0) {
          node_handled_ = HandleReplacedElement();
        }
      } else {
        node_handled_ = HandleNonTextNode();
      }
      if (HasRun()) return;
    }
    // Children are entered from the last one, after the node itself, because the break after a
    // block comes first when reading backwards.
    if (!children_handled_ && Tree<Walk>::HasChildren(current_node_)) {
      current_node_ = Tree<Walk>::LastChild(current_node_);
      fully_clipped_.Push(current_node_);
    } else {
      // An end node at offset 0 was neither handled nor entered, so the climb below would not give
      // the break at its start; it is given here.
      if (!node_handled_ && !current_node_->IsTextNode() && current_node_->IsContainerNode() &&
          !IsAtomicForEditing(current_node_) && Tree<Walk>::Parent(current_node_) != nullptr &&
          (!Tree<Walk>::HasChildren(current_node_) ||
           (current_node_ == end_node_ && end_offset_ == 0))) {
        ExitNode();
        if (HasRun()) {
          // Both flags are set so that the next call goes on to the previous sibling instead of
          // handling this node or entering its children again.
          node_handled_ = true;
          children_handled_ = true;
          return;
        }
      }
      bool broke = false;
      // Climbs while there is nothing earlier on this level, leaving each parent through
      // ExitNode().
      while (Tree<Walk>::PreviousSibling(current_node_) == nullptr) {
        Node* parent = Tree<Walk>::Parent(current_node_);
        if (parent == nullptr) {
          broke = true;
          break;
        }
        // This is tested before the climb: the start of a parent lies before the range's start
        // node, so its break must not be given. With the start in the first text of a paragraph,
        // the walk ends without the paragraph's opening newline.
        passed_start_node_ |= current_node_ == start_node_;
        if (passed_start_node_) {
          broke = true;
          break;
        }
        current_node_ = parent;
        fully_clipped_.Pop();
        ExitNode();
        if (HasRun()) {
          // The parent's content has been read by now; the next call continues with what stands
          // before it.
          node_handled_ = true;
          children_handled_ = true;
          return;
        }
      }
      if (broke) {
        ended_on_break = true;
        break;
      }
      // A step to a sibling replaces the top clip entry, so the stack keeps one entry for each
      // level of the walk.
      fully_clipped_.Pop();
      passed_start_node_ |= current_node_ == start_node_;
      Node* previous = Tree<Walk>::PreviousSibling(current_node_);
      if (previous != nullptr && !passed_start_node_) {
        current_node_ = previous;
        fully_clipped_.Push(current_node_);
      } else {
        current_node_ = nullptr;
      }
    }
    // A node reached by moving is read from its very end; only the end node starts from the offset
    // given to Init().
    current_offset_ = current_node_ != nullptr ? WalkEndOffset<Walk>(current_node_) : 0;
    node_handled_ = false;
    children_handled_ = false;
    if (HasRun()) return;
  }
  if (ended_on_break) {
    node_handled_ = true;
    children_handled_ = true;
    // Nothing is left to read once the walk cannot climb further.
    current_node_ = nullptr;
  }
}

// Sets a run from the current text node and moves current_offset_ to its start. Text whose first
// letter is laid out apart takes two calls. For "Hello" with 1 character taken, read from offset 5
// to 0, the first call gives "ello" and returns false, and the second gives "H" and returns true.
template <typename Walk>
bool BasicBackwardTextWalker<Walk>::HandleTextNode() {
  Node* node = current_node_;
  const int32_t s = node == start_node_ ? start_offset_ : 0;
  const auto* text = static_cast<const TextLayoutNode*>(node->GetLayoutNode());
  const auto* shown = text;
  int32_t in_node = 0;
  const int32_t f = static_cast<int32_t>(text->first_letter_taken());
  if (f > 0) {
    if (f > s && (handle_first_letter_ || f >= current_offset_)) {
      handle_first_letter_ = false;
      const TextLayoutNode* letter = FirstLetterTextOf(text);
      // With no layout text for the letter there is nothing to read, and the node counts as
      // handled.
      if (letter == nullptr) return true;
      shown = letter;
      const int32_t max = LayoutTextCaretMaxOffset(letter);
      current_offset_ = max + std::max(0, CollapsedSpaceLength(letter, max));
      in_node = 0;
    } else if (f > s && f < current_offset_ && !handle_first_letter_) {
      handle_first_letter_ = true;
      in_node = f;
    } else {
      in_node = f;
    }
  }
  // Text that has characters but no boxes is not shown, so it gives no run.
  if (!HasTextBoxes(shown) && !shown->text().empty()) return true;
  const RefString& data = static_cast<const CharacterData*>(node)->data();
  const int32_t data_length = static_cast<int32_t>(data.Length());
  // Offsets can come from layout text while characters are read from the node's data. Holding the
  // end to the data and the start to the end keeps the run inside the data and its length from
  // going negative.
  const int32_t end = std::min(current_offset_, data_length);
  const int32_t start = std::min(s + in_node, end);
  run_container_ = node;
  run_end_ = end;
  run_start_ = start;
  current_offset_ = start;
  // The run reads the node's data, of which the layout text shows the slice from `in_node`.
  text_ = data;
  text_start_ = start;
  text_length_ = end - start;
  single_character_ = 0;
  // Reading backwards, the run's first character is the last one passed: after "xy" this is 'x'.
  if (text_length_ > 0) last_character_ = data[static_cast<uint32_t>(start)];
  KILN_CHECK(text_start_ >= 0 && text_start_ + text_length_ <= data_length,
             "a text run lies within its text");
  return !handle_first_letter_;
}

template <typename Walk>
bool BasicBackwardTextWalker<Walk>::HandleReplacedElement() {
  Node* parent = Tree<Walk>::Parent(current_node_);
  if (parent == nullptr) return true;
  const int32_t index = Tree<Walk>::Index(current_node_);
  // The comma covers the element's own slot in its parent: a third child spans offsets 2 to 3.
  EmitCharacter(u',', parent, index, index + 1);
  // The comma stands for what the element shows: the text of an image button's shadow tree
  // (its alternative text) is not read again.
  if (SupportsAlternativeText(current_node_)) children_handled_ = true;
  return true;
}

template <typename Walk>
bool BasicBackwardTextWalker<Walk>::HandleNonTextNode() {
  // The newline after a block that the walk already gave when it left the block after it (at
  // that block's start) is the same break: one newline stands between two blocks.
  const bool line_break = NodeCallsForNewline(current_node_, /*inside_built_in_input=*/false);
  // Between two paragraphs holding "a" and "b", leaving the second gives a newline at its start,
  // so entering the first adds none. Line breaks are exempt: two in a row give two newlines.
  const bool after_break = last_character_ == u'\n' && !line_break;
  // Nodes that call for a tab give a newline here too.
  if (line_break || (!after_break && NodeCallsForNewlineAfter(current_node_, Tree<Walk>::kTree)) ||
      (!after_break && NodeCallsForTab(current_node_, Tree<Walk>::kTree))) {
    Node* parent = Tree<Walk>::Parent(current_node_);
    if (parent != nullptr) {
      const int32_t index = Tree<Walk>::Index(current_node_);
      // The run is one character long but covers no document range: both offsets name the place
      // just after the node.
      EmitCharacter(u'\n', parent, index + 1, index + 1);
    }
  }
  return true;
}

// Gives the break at the start of current_node_, so a climb has to move to the parent before
// calling it. Unlike HandleNonTextNode(), it does not look at last_character_.
template <typename Walk>
void BasicBackwardTextWalker<Walk>::ExitNode() {
  if (NodeCallsForNewline(current_node_, /*inside_built_in_input=*/false) ||
      NodeCallsForNewlinesAround(current_node_) ||
      NodeCallsForTab(current_node_, Tree<Walk>::kTree)) {
    EmitCharacter(u'\n', current_node_, 0, 0);
  }
}

// `index` counts from the front of the run, in document order. A run made by EmitCharacter() has
// one character and ignores the index.
template <typename Walk>
char16_t BasicBackwardTextWalker<Walk>::RunCharacterAt(int32_t index) const {
  if (single_character_ != 0) return single_character_;
  KILN_CHECK(index >= 0 && index < text_length_, "a run character within the run");
  return text_[static_cast<uint32_t>(text_start_ + index)];
}

// The characters within a run are in document order; only the runs themselves come in reverse.
template <typename Walk>
std::u16string BasicBackwardTextWalker<Walk>::RunText() const {
  std::u16string out;
  const int32_t length = run_length();
  out.reserve(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) out.push_back(RunCharacterAt(i));
  return out;
}

template <typename Walk>
void BasicBackwardTextWalker<Walk>::CopyRunTo(TextBuffer* buffer) const {
  const std::u16string text = RunText();
  buffer->AppendUnits(text.data(), static_cast<uint32_t>(text.size()));
}

template <typename Walk>
typename BasicBackwardTextWalker<Walk>::PositionType BasicBackwardTextWalker<Walk>::StartPosition()
    const {
  // Without a run, as after the walk has ended, the place is the start of the range as Init()
  // adjusted it.
  if (run_container_ != nullptr) return PositionType::Make(run_container_, run_start_);
  return PositionType::Make(start_node_, start_offset_);
}

// The member templates are defined in this source file, so both tree variants are instantiated
// here for other files to link against.
template class BasicBackwardTextWalker<NodeTreeWalk>;
template class BasicBackwardTextWalker<FlatTreeWalk>;

}  // namespace engine
