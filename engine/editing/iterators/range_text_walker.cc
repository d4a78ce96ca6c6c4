// The walk over the nodes between the bounds and the synthetic characters for structure. The
// text of text nodes is in text_node_runs.cc.

#include "engine/editing/iterators/range_text_walker.h"

#include <algorithm>
#include <limits>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/heap/string_accumulator.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Shadow root kinds.
constexpr int32_t kShadowKindBuiltIn = 0;
constexpr int32_t kShadowKindLegacy = 1;
constexpr int32_t kShadowKindOpen = 2;
// Features counted when a walk met a shadow root.
constexpr uint16_t kFeatureShadowWalk860 = 860;
constexpr uint16_t kFeatureShadowWalk861 = 861;
constexpr uint16_t kFeatureShadowWalk862 = 862;
// Added to a font size before its integer part is taken (rounds to the nearest pixel).
constexpr float kFontSizeRounding = 0.5f;
// Room that AccumulateRuns asks for up front, so that shorter texts need no regrowing.
constexpr int32_t kPlainTextCapacity = 32768;

// True only for a node that has a layout node; EmitsSpaceAround relies on that when it uses the
// layout node without a test of its own.
bool IsTableNode(const Node* node) {
  LayoutNode* layout = node->GetLayoutNode();
  return layout != nullptr && (layout->IsOfKind(kLayoutKindTable) || IsSpecialTagHtmlElement(node));
}

// Boxes that take a placeholder space among all visible positions: atomic inline-level boxes
// (inline blocks and inline tables), which hold a caret place of their own between the text
// around them.
bool LayoutNeedsPlaceholderSpace(const LayoutNode* layout) {
  return layout != nullptr && layout->IsInlineBlockOrTable();
}

Document* DocumentOf(Node* node) {
  if (node == nullptr) return nullptr;
  return node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
}

}  // namespace

// Bounds may come in either order and are swapped into tree order. With a null bound Initialise is
// not called, so the containers stay unset and no first run is produced. Otherwise the first run
// is ready when the constructor returns.
RangeTextWalker::RangeTextWalker(const Position& start, const Position& end,
                                 RangeTextWalkerFlags flags)
    : tree_(TextWalkTree::kNodeTree), flags_(flags) {
  if (flags_.Has(RangeTextWalkerFlags::kCountShadowUse861)) {
    flags_.Set(RangeTextWalkerFlags::kSkipMarkedControlText);
  }
  if (start.IsNull() || end.IsNull()) return;
  Position first = start;
  Position last = end;
  if (ComparePositions(first, last) > 0) std::swap(first, last);
  Initialise(first.ContainerNode(), first.OffsetInContainer(), last.ContainerNode(),
             last.OffsetInContainer());
}

// The flat tree already places shadow content among the children, so the two flags for entering
// shadow roots are dropped. The skip flag is worked out before the clearing, because it must
// survive when it was given or when kCountShadowUse861 implies it.
RangeTextWalker::RangeTextWalker(const FlatPosition& start, const FlatPosition& end,
                                 RangeTextWalkerFlags flags)
    : tree_(TextWalkTree::kFlatTree), flags_(flags) {
  const bool skip_marked = flags_.Has(RangeTextWalkerFlags::kSkipMarkedControlText) ||
                           flags_.Has(RangeTextWalkerFlags::kCountShadowUse861);
  flags_.Clear(RangeTextWalkerFlags::kEnterOpenShadowRoots);
  flags_.Clear(RangeTextWalkerFlags::kEnterTextControls);
  flags_.Clear(RangeTextWalkerFlags::kSkipMarkedControlText);
  if (skip_marked) flags_.Set(RangeTextWalkerFlags::kSkipMarkedControlText);
  if (start.IsNull() || end.IsNull()) return;
  FlatPosition first = start;
  FlatPosition last = end;
  if (ComparePositionsInFlatTreeForm(first, last) > 0) std::swap(first, last);
  Initialise(first.ContainerNode(), first.OffsetInContainer(), last.ContainerNode(),
             last.OffsetInContainer());
}

// Feature use is counted here, at most once per flag and walk, however many shadow roots were met.
// The document comes from the last run's node, or from the end container when the walk finished
// without a run.
RangeTextWalker::~RangeTextWalker() {
  if (!entered_shadow_) return;
  Node* node = run_.position_node() != nullptr ? run_.position_node() : end_container_;
  Document* document = DocumentOf(node);
  if (document == nullptr) return;
  if (flags_.Has(RangeTextWalkerFlags::kCountShadowUse860)) {
    document->CountFeatureUse(kFeatureShadowWalk860);
  }
  if (flags_.Has(RangeTextWalkerFlags::kCountShadowUse861)) {
    document->CountFeatureUse(kFeatureShadowWalk861);
  }
  if (flags_.Has(RangeTextWalkerFlags::kCountShadowUse862)) {
    document->CountFeatureUse(kFeatureShadowWalk862);
  }
}

// --- Tree steps ---

Node* RangeTextWalker::ParentOf(const Node* node) const { return WalkParent(node, tree_); }

Node* RangeTextWalker::FirstChildOf(const Node* node) const { return WalkFirstChild(node, tree_); }

Node* RangeTextWalker::NextSiblingOf(const Node* node) const {
  return WalkNextSibling(node, tree_);
}

Node* RangeTextWalker::ChildAt(const Node* node, int32_t index) const {
  return WalkChildAt(node, index, tree_);
}

bool RangeTextWalker::IsInclusiveAncestorOf(const Node* ancestor, const Node* node) const {
  if (ancestor == nullptr || node == nullptr) return false;
  if (ancestor == node) return true;
  return tree_ == TextWalkTree::kNodeTree ? node->IsDescendantOf(ancestor)
                                          : IsFlatTreeDescendantOf(node, ancestor);
}

// --- Construction ---

void RangeTextWalker::Initialise(Node* start_container, int32_t start_offset, Node* end_container,
                                 int32_t end_offset) {
  if (start_container == nullptr || end_container == nullptr) return;
  // Offsets from script may lie past the node's end: they stand for its end.
  start_container_ = start_container;
  start_offset_ = std::clamp(start_offset, 0, WalkOffsetLength(start_container, tree_));
  end_container_ = end_container;
  end_offset_ = std::clamp(end_offset, 0, WalkOffsetLength(end_container, tree_));
  if (!end_container_->IsCharacterDataNode() && end_offset_ > 0) {
    // The last child before the end bound. Advance does not climb out of it, so its parent's
    // closing newline is not read.
    end_node_ = ChildAt(end_container_, end_offset_ - 1);
  }

  if (tree_ == TextWalkTree::kNodeTree) {
    NodeScope* start_scope = start_container_->scope();
    NodeScope* common = NodeScope::CommonAncestorScope(start_scope, end_container_->scope());
    // Counts the scopes between the start and the scope it shares with the end. A start two shadow
    // trees below that scope gives 2, which is how many roots the walk may still leave for their
    // hosts.
    for (NodeScope* at = start_scope; at != nullptr && at != common; at = at->parent_scope()) {
      ++shadow_depth_;
    }
  }

  // Picks the first node to visit. Character data is visited itself, and otherwise the child at
  // the offset is taken. In a container with three children, offset 3 names no child, so the walk
  // starts at the node following the container's subtree. An empty container at offset 0 is
  // visited itself, so that its own structure can be read.
  if (start_container_->IsCharacterDataNode()) {
    node_ = start_container_;
  } else if (Node* child = ChildAt(start_container_, start_offset_)) {
    node_ = child;
  } else if (start_offset_ != 0) {
    node_ = tree_ == TextWalkTree::kNodeTree
                ? TreeTraversal::NextSkippingChildren(start_container_, nullptr)
                : FlatTreeNextSkippingChildren(start_container_);
  } else {
    node_ = start_container_;
  }
  if (node_ == nullptr) return;

  // The clip stack has an entry for each level of the walk, so every later move down, up or
  // sideways must push or pop to match.
  clipped_.SetUpForNode(node_, tree_);

  // The start offset counts only inside the start container; a child picked by that offset is read
  // from its beginning.
  if (!StartInFirstLetter()) offset_ = node_ == start_container_ ? start_offset_ : 0;
  progress_ = 0;
  // Must be known before the first Advance, whose loop stops at this node.
  past_end_node_ = PastLastNode(end_container_, end_offset_);

  // Makes the first run. The loop goes on past runs of the start container while a remaining-text
  // start offset is set. Both start offsets matter only for this placement, so they are reset to
  // -1 afterwards.
  Advance();
  while (!stop_ && run_.HasRun() && remaining_text_start_offset_ != -1 &&
         node_ == start_container_) {
    Advance();
  }
  first_letter_start_offset_ = -1;
  remaining_text_start_offset_ = -1;
}

// Finds the first node after the end bound, where the walk stops without visiting it. Nodes
// without layout are passed over, except a shadow root whose host has layout. For an end at
// (container, 1) with child 1 not rendered and child 2 rendered, the answer is child 2. When no
// later child fits, the search climbs and takes the next sibling of the nearest suitable ancestor.
// Null means the walk runs to the end of the tree.
Node* RangeTextWalker::PastLastNode(Node* container, int32_t offset) const {
  auto taken_into_account = [](const Node* node) {
    if (node == nullptr) return false;
    if (node->GetLayoutNode() != nullptr) return true;
    if (!node->IsShadowRoot()) return false;
    const Element* host = static_cast<const ShadowRoot*>(node)->host();
    return host != nullptr && host->GetLayoutNode() != nullptr;
  };
  if (offset >= 0 && !container->IsCharacterDataNode() && taken_into_account(container)) {
    for (Node* child = ChildAt(container, offset); child != nullptr;
         child = NextSiblingOf(child)) {
      if (taken_into_account(child)) return child;
    }
  }
  for (Node* at = container; at != nullptr;) {
    Node* parent =
        tree_ == TextWalkTree::kNodeTree ? at->ParentOrShadowHostNode() : FlatTreeParent(at);
    if (taken_into_account(parent)) {
      if (Node* next = NextSiblingOf(at)) return next;
    }
    at = parent;
  }
  return nullptr;
}

// --- Advancing ---

void RangeTextWalker::Advance() {
  if (stop_) return;
  // Each call makes at most one run and returns as soon as there is one. progress_ remembers how
  // far the current node has got, so the next call resumes there: 0 is a fresh node, 1 is past its
  // scriptable shadow root, 2 past its built-in control root, 3 past its own content, and 4 past
  // its children too. Returning with no run means that nothing is left.
  run_.Clear();

  // Pays the second newline that ExitNode owed after a paragraph. node_ has not moved since then,
  // so the same last child is found and both newlines stand for the same place.
  if (needs_another_newline_) {
    Node* last = node_ != nullptr ? WalkLastChild(node_, tree_) : nullptr;
    Node* base = last != nullptr ? last : node_;
    needs_another_newline_ = false;
    if (base != nullptr) {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
      return;
    }
  }

  // The current text node may still have boxes or remaining text to give. Only when these yield
  // nothing does the walk move on from the node.
  if (box_index_ >= 0 || remaining_text_ != nullptr) {
    EmitTextBox();
    if (run_.HasRun()) return;
  }

  // Inside a shadow tree the end node does not stop the walk, which first has to come out through
  // the hosts.
  while (node_ != nullptr && (node_ != past_end_node_ || shadow_depth_ >= 1)) {
    if (flags_.Has(RangeTextWalkerFlags::kStopAtFormControl) && !stop_ &&
        IsFormControlOrInsideOne(node_)) {
      // Only marks the stop: the rest of this step still runs, and the next call returns at once.
      stop_ = true;
    }
    // With offset 0 none of the end container's content is in the range, but the separator in
    // front of it still is.
    if (node_ == end_container_ && end_offset_ == 0) {
      EmitForOffsetZero();
      node_ = nullptr;
      break;
    }

    LayoutNode* layout = node_->GetLayoutNode();
    if (layout != nullptr) {
      if (progress_ < 1) {
        if (tree_ == TextWalkTree::kNodeTree &&
            flags_.Has(RangeTextWalkerFlags::kEnterOpenShadowRoots) && node_->IsElementNode()) {
          // The root scripts see: an open or a legacy one.
          if (ShadowRoot* root = static_cast<Element*>(node_)->ShadowRootForScript()) {
            // The shadow content is read before the host's own content. The host is taken up again
            // at stage 1 or 2 when the walk leaves the root.
            node_ = root;
            ++shadow_depth_;
            progress_ = 0;
            clipped_.Push(node_);
            continue;
          }
        }
        progress_ = 1;
      }
      if (progress_ < 2) {
        if (tree_ == TextWalkTree::kNodeTree &&
            flags_.Has(RangeTextWalkerFlags::kEnterTextControls) && node_->IsElementNode() &&
            static_cast<Element*>(node_)->IsTextControl()) {
          ShadowRoot* root = static_cast<Element*>(node_)->FirstNonLegacyShadowRoot();
          // Only a built-in root is entered here, which is where a text control keeps its inner
          // text.
          if (root != nullptr && root->kind() == kShadowKindBuiltIn) {
            node_ = root;
            ++shadow_depth_;
            progress_ = 0;
            clipped_.Push(node_);
            continue;
          }
        }
        progress_ = 2;
      }
      if (progress_ < 3) {
        bool handled = false;
        if (node_->IsTextNode() && layout->IsTextNode()) {
          // Clipped text counts as handled without a run, so the walk steps past it silently.
          if (clipped_.Top() && !flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility)) {
            handled = true;
          } else {
            handled = VisitTextNode();
          }
        } else if (IsReplacedLayoutNode(layout) || IsFormControlElement(node_) ||
                   HasReplacedContentTag(node_)) {
          // Inline blocks and inline tables are not replaced: their text is read, and among all
          // visible positions they take a placeholder space.
          handled = VisitReplacedElement();
        } else {
          handled = VisitNonTextNode();
        }
        // An unhandled node stays at stage 2. When VisitReplacedElement emits only the pending
        // space, the next call therefore visits the same element again, with the space settled,
        // and reads the element itself.
        if (handled) progress_ = 3;
        if (run_.HasRun()) return;
      }
    } else if (node_->IsShadowRoot()) {
      entered_shadow_ = true;
      // Stage 3 lets the walk go down into the root's children. A node that has no layout and is
      // no shadow root gets stage 4 below, which skips its whole subtree.
      progress_ = std::max(progress_, 3);
    } else {
      progress_ = 4;
    }

    Node* next = nullptr;
    // An image's children are not walked; the image itself has been read as a replaced element.
    if (progress_ <= 3 && !IsImageElement(node_)) next = FirstChildOf(node_);
    offset_ = 0;
    if (next == nullptr) {
      next = NextSiblingOf(node_);
      if (next != nullptr) {
        clipped_.Pop();
      } else {
        Node* parent = ParentOf(node_);
        while (next == nullptr && parent != nullptr) {
          // Climbing past the end is refused: the closing of an ancestor that holds the end lies
          // outside the range, so its newline must not be read. The call returns with no run.
          if (node_ == end_node_ || IsInclusiveAncestorOf(parent, end_container_)) return;
          const bool had_layout = node_->GetLayoutNode() != nullptr;
          node_ = parent;
          clipped_.Pop();
          parent = ParentOf(node_);
          // Leaving the last child also closes the parent, which may call for a newline or a
          // space. A child without layout triggers no such closing.
          if (had_layout) ExitNode();
          if (run_.HasRun()) {
            // Without stage 4 the next call would go down into the parent's children a second
            // time.
            progress_ = 4;
            return;
          }
          next = NextSiblingOf(node_);
          if (next != nullptr) clipped_.Pop();
        }
      }
    }

    // The top of a tree was reached while still inside a shadow tree. Only a shadow root with a
    // host offers a way out; otherwise the walk stops.
    if (next == nullptr && shadow_depth_ > 0 && tree_ == TextWalkTree::kNodeTree) {
      if (!node_->IsShadowRoot()) {
        stop_ = true;
        break;
      }
      auto* root = static_cast<ShadowRoot*>(node_);
      Element* host = root->host();
      if (host == nullptr) {
        stop_ = true;
        break;
      }
      // Leaving the root for its host, whose remaining steps run.
      clipped_.Pop();
      node_ = host;
      --shadow_depth_;
      // A scriptable root resumes the host after stage 1, so a built-in control root can still be
      // tried. A root of another kind resumes at stage 2 and goes on to the host's content.
      // Resuming at 0 would enter the same root again without end.
      progress_ = root->kind() == kShadowKindLegacy || root->kind() == kShadowKindOpen ? 1 : 2;
      first_letter_handled_ = false;
      continue;
    }

    node_ = next;
    if (node_ != nullptr) clipped_.Push(node_);
    // Stage, text boxes and first-letter state belong to a single node; left in place, they would
    // make the next call read the old node's text.
    progress_ = 0;
    first_letter_handled_ = false;
    boxes_.clear();
    box_index_ = -1;
    box_text_ = nullptr;
    remaining_text_ = nullptr;
    first_letter_text_ = nullptr;
    if (run_.HasRun()) return;
  }
}

// --- Queries ---

Node* RangeTextWalker::CurrentContainer() const {
  // Without a run, at the end of the walk, the end bound is reported, so callers still get a
  // usable place.
  return run_.HasRun() ? run_.position_node() : end_container_;
}

int32_t RangeTextWalker::Offset() {
  if (!run_.HasRun()) return end_offset_;
  return run_.start_offset() + run_.text_start_offset();
}

Position RangeTextWalker::StartPosition() {
  if (!run_.HasRun()) return Position::FromNodeAndOffset(end_container_, end_offset_);
  // Run offsets count within one piece of a text node, and the text start shifts them to the whole
  // node: 2 in a piece starting at 1 is offset 3.
  return Position::FromNodeAndOffset(run_.position_node(),
                                     run_.start_offset() + run_.text_start_offset());
}

Position RangeTextWalker::EndPosition() {
  if (!run_.HasRun()) return Position::FromNodeAndOffset(end_container_, end_offset_);
  return Position::FromNodeAndOffset(run_.position_node(),
                                     run_.end_offset() + run_.text_start_offset());
}

std::pair<Position, Position> RangeTextWalker::CurrentRange() {
  if (!run_.HasRun() && end_container_ == nullptr) return {Position(), Position()};
  return {StartPosition(), EndPosition()};
}

// May append one unit more than `maximum`. For a run of 10 units, position 4 and maximum 3, the
// end is 7; if units 6 and 7 are a surrogate pair, the end becomes 8 and four units are appended.
// The 64-bit sum keeps a huge maximum from overflowing.
int32_t RangeTextWalker::CopyRunTo(std::vector<char16_t>* out, int32_t position,
                                   int32_t maximum) const {
  const int32_t length = run_.length();
  if (position < 0 || position >= length || maximum <= 0) return 0;
  int32_t end = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(position) + maximum, length));
  // Never split a surrogate pair.
  if (end < length) {
    const char16_t last = run_.CharacterAt(end - 1);
    const char16_t next = run_.CharacterAt(end);
    if (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) ++end;
  }
  for (int32_t i = position; i < end; ++i) out->push_back(run_.CharacterAt(i));
  return end - position;
}

// --- Synthetic characters ---

void RangeTextWalker::EmitCharacter(char16_t character, Node* position_node, Node* offset_base,
                                    int32_t start, int32_t end) {
  run_.EmitCharacter(character, position_node, offset_base, start, end);
  // A structural character takes the place of a pending collapsed space, or the text would show
  // both.
  collapsed_space_pending_ = false;
}

// Needs a last text node. The run covers the empty range just after it: for child 2 of its parent
// that is offset 3 to 3.
void RangeTextWalker::EmitSpaceAfterLastText() {
  EmitCharacter(u' ', DomParentOf(last_text_node_), last_text_node_, 1, 1);
}

// Returns true when the element is done with, and false when it was hidden or clipped or only the
// space before it was emitted. The caller reads the result together with whether there is a run.
bool RangeTextWalker::VisitReplacedElement() {
  if (clipped_.Top()) return false;
  LayoutNode* layout = node_->GetLayoutNode();
  if (!flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility) && !HasVisibleStyle(layout)) {
    return false;
  }
  if (flags_.Has(RangeTextWalkerFlags::kObjectReplacement)) {
    EmitCharacter(u'\uFFFC', DomParentOf(node_), node_, 0, 1);
    return true;
  }
  if (last_text_node_ != nullptr && collapsed_space_pending_) {
    if (!flags_.Has(RangeTextWalkerFlags::kEmitSpaceOnlyAfterSpace)) {
      // As before text: no space at the start, nor after white space the pending one would
      // collapse into (the page shows one space there, so the text must read one too).
      if (run_.has_emitted() &&
          !IsCollapsibleWhitespace(layout != nullptr ? layout->style() : nullptr,
                                   run_.last_character())) {
        EmitSpaceAfterLastText();
        return false;
      }
      collapsed_space_pending_ = false;
    } else if (offset_ > 0) {
      LayoutNode* last_layout = last_text_node_->GetLayoutNode();
      if (last_layout != nullptr && last_layout->IsTextNode()) {
        const std::u16string& text = static_cast<TextLayoutNode*>(last_layout)->text();
        if (static_cast<size_t>(offset_) <= text.size() && text[offset_ - 1] == u' ') {
          EmitSpaceAfterLastText();
          return false;
        }
      }
    }
  }
  // Gives every visible replaced element one character, so that character counts match caret
  // places.
  if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions)) {
    EmitCharacter(u',', DomParentOf(node_), node_, 0, 1);
    return true;
  }
  // With no text the run still has a position and a length of 0, so callers learn of the element.
  // The pending space is kept in that case, since nothing was printed that could replace it.
  run_.SetAfterNode(node_);
  if (flags_.Has(RangeTextWalkerFlags::kAlternativeText) && SupportsAlternativeText(node_)) {
    run_.SetReplacedText(AlternativeTextOf(node_));
    if (run_.length() > 0) collapsed_space_pending_ = false;
  }
  return true;
}

bool RangeTextWalker::VisitNonTextNode() {
  LayoutNode* layout = node_->GetLayoutNode();
  // The helper is asked twice to tell two cases apart: a node that calls for a newline anywhere,
  // and one that does so only when breaks inside a built-in input are counted.
  if (NodeCallsForNewline(node_, /*inside_built_in_input=*/false)) {
    EmitCharacter(u'\n', DomParentOf(node_), node_, 0, 1);
  } else if (NodeCallsForNewline(node_, /*inside_built_in_input=*/true)) {
    // A line break inside an input's own shadow tree is read only with the untransformed text.
    if (flags_.Has(RangeTextWalkerFlags::kUntransformedText)) {
      EmitCharacter(u'\n', DomParentOf(node_), node_, 0, 1);
    }
  } else if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions) &&
             LayoutNeedsPlaceholderSpace(layout)) {
    EmitCharacter(u' ', DomParentOf(node_), node_, 0, 1);
  } else {
    // An ordinary container gives only the separator that belongs before its content; its children
    // are walked afterwards.
    EmitForOffsetZero();
  }
  return true;
}

// Chooses the separator in front of a node. The tab test comes first, so the second cell of a row
// gives a tab, while a cell with none before or above it goes on to the newline and space tests.
// The run covers the empty range just before the node.
void RangeTextWalker::EmitForOffsetZero() {
  char16_t character = 0;
  if (node_->GetLayoutNode() != nullptr && IsTableCellNode(node_) &&
      (LayoutTableCellBefore(node_, tree_) || LayoutTableCellAbove(node_))) {
    character = u'\t';
  } else if (NodeCallsForNewlinesAround(node_)) {
    character = u'\n';
  } else if (EmitsSpaceAround(node_)) {
    character = u' ';
  }
  // Asked last, because the answer may need display positions, which cost more than the tests
  // above.
  if (character == 0 || !EmitsForOffsetZero()) return;
  EmitCharacter(character, DomParentOf(node_), node_, 0, 0);
}

// Decides whether a separator before the node would separate anything, with the cheap answers
// first and the layout comparison only when nothing has been emitted yet.
bool RangeTextWalker::EmitsForOffsetZero() const {
  LayoutNode* layout = node_->GetLayoutNode();
  if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions) && node_->IsElementNode() &&
      IsTableNode(node_)) {
    return true;
  }
  // Nested blocks that open at the same place share one newline.
  if (run_.last_character() == u'\n') return false;
  if (run_.has_emitted()) return true;
  // Nothing in the range comes before the start container itself.
  if (node_ == start_container_) return false;
  // Outside the start container's subtree something lies between the start and the node.
  if (!IsInclusiveAncestorOf(start_container_, node_)) return true;
  if (start_offset_ == 0) return false;
  if (layout == nullptr || !HasVisibleStyle(layout)) return false;
  // A block of no height shows no line of its own, so it earns no separator; the body element is
  // excepted.
  if (layout->IsBlockFlow() && static_cast<BoxLayoutNode*>(layout)->FrameRect().height().Raw() <= 0 &&
      !IsBodyTagElement(node_)) {
    return false;
  }
  PositionWithAffinity start{Position::FromNodeAndOffset(start_container_, start_offset_),
                             Affinity::kDownstream};
  PositionWithAffinity before{Position::BeforeNodeInParent(node_), Affinity::kDownstream};
  if (MakeDisplayPosition(start).IsNull() || MakeDisplayPosition(before).IsNull()) return false;
  // Nothing has been emitted, yet the start lies part way into the container. A separator is due
  // only if the page shows a line break between the start and the node.
  return !AreOnSameLine(start, before);
}

bool RangeTextWalker::EmitsSpaceAround(const Node* node) const {
  if (!node->IsElementNode() || !IsTableNode(node)) return false;
  return node->GetLayoutNode()->IsInlineLevel() ||
         flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions);
}

// Adds a blank line after a heading or paragraph whose bottom margin is at least half its font
// size. A raw margin of 512 is 8 pixels, and 8 * 2 reaches a font size of 16, while 7 pixels do
// not. A font size of 15.5 counts as 16.
bool RangeTextWalker::NeedsExtraNewline(const Node* node) const {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr || !layout->IsBox() || !IsHeadingOrParagraphElement(node) ||
      layout->style() == nullptr) {
    return false;
  }
  const int32_t margin = static_cast<BoxLayoutNode*>(layout)->CollapsedMarginAfter().Raw() / 64;
  const int32_t font_size = static_cast<int32_t>(layout->style()->FontSize() + kFontSizeRounding);
  return margin * 2 >= font_size;
}

// Emits what closing a node calls for, placed just after its last child, or after the node itself
// when it has none. Nothing is emitted before the first character, so a text never opens with a
// closing newline.
void RangeTextWalker::ExitNode() {
  if (!run_.has_emitted()) return;
  Node* last = WalkLastChild(node_, tree_);
  Node* base = last != nullptr ? last : node_;
  if (last_text_node_ != nullptr && NodeCallsForNewlineAfter(node_, tree_)) {
    const bool extra = NeedsExtraNewline(node_);
    if (run_.last_character() != u'\n') {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
      // One call can make only one run, so the second newline waits for the next Advance. If the
      // text already ends in a newline, the branch below emits just the extra one, and the blank
      // line comes out the same.
      needs_another_newline_ = extra;
    } else if (extra) {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
    }
  }
  // Tested after the newline, because a second EmitCharacter here would overwrite that run.
  if (!run_.HasRun() && EmitsSpaceAround(node_)) {
    EmitCharacter(u' ', DomParentOf(base), base, 1, 1);
  }
}

// --- Extraction ---

namespace {

// Holds the lifecycle transition lock of a node's document (none without a document) while a
// walk reads layout.
class WalkLock {
 public:
  explicit WalkLock(Node* node) : document_(DocumentOf(node)) {
    if (document_ != nullptr) document_->RaiseLifecycleTransitionLock();
  }
  ~WalkLock() {
    if (document_ != nullptr) document_->LowerLifecycleTransitionLock();
  }
  // A copy would lower the lock a second time for a single raise.
  WalkLock(const WalkLock&) = delete;
  WalkLock& operator=(const WalkLock&) = delete;

 private:
  Document* document_;
};

// Drains the walker from its current run. The test before the buffer is reserved spares an empty
// walk the allocation, and runs that add up to no text give the same default string.
RefString AccumulateRuns(RangeTextWalker& walker) {
  if (walker.AtEnd()) return RefString();
  StringAccumulator out;
  out.EnsureBuffer16(kPlainTextCapacity);
  for (; !walker.AtEnd(); walker.Advance()) walker.AppendRunTo(&out);
  if (out.length() == 0) return RefString();
  RefString result;
  out.ToString(&result);
  return result;
}

}  // namespace

RefString PlainTextOfRange(const PositionRange& range, RangeTextWalkerFlags flags) {
  if (range.start.IsNull()) return RefString();
  // Declared before the walker, so the lock covers the walker's constructor, which already reads
  // layout, and is released only after its destructor has run.
  WalkLock lock(range.start.AnchorNode());
  RangeTextWalker walker(range.start, range.end, flags);
  return AccumulateRuns(walker);
}

RefString PlainTextOfRange(const FlatPositionRange& range, RangeTextWalkerFlags flags) {
  if (range.start.IsNull()) return RefString();
  WalkLock lock(range.start.AnchorNode());
  RangeTextWalker walker(range.start, range.end, flags);
  return AccumulateRuns(walker);
}

int32_t CountCharactersBetween(const Position& start, const Position& end,
                               RangeTextWalkerFlags flags) {
  int32_t count = 0;
  WalkLock lock(start.AnchorNode());
  for (RangeTextWalker walker(start, end, flags); !walker.AtEnd(); walker.Advance()) {
    // Counts UTF-16 units, synthetic characters included: "ab", a newline and "c" make 4, and a
    // surrogate pair counts as 2.
    count += walker.length();
  }
  return count;
}

}  // namespace engine
