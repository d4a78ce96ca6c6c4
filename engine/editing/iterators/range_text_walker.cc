// The walk over the nodes between the bounds and the synthetic characters for structure. The
// text of text nodes is in text_node_runs.cc.

#include "engine/editing/iterators/range_text_walker.h"

#include <algorithm>
#include <initializer_list>
#include <functional>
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
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/heap/string_accumulator.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

constexpr int32_t kLayoutKindRubyText = 35;
// Shadow root kinds.
constexpr int32_t kShadowKindBuiltIn = 0;
constexpr int32_t kShadowKindLegacy = 1;
constexpr int32_t kShadowKindOpen = 2;
// Positions, the third style word's bits 0-2.
constexpr uint32_t kPositionAbsolute = 2;
constexpr uint32_t kPositionFixed = 3;
// Features counted when a walk met a shadow root.
constexpr uint16_t kFeatureShadowWalk860 = 860;
constexpr uint16_t kFeatureShadowWalk861 = 861;
constexpr uint16_t kFeatureShadowWalk862 = 862;
// Added to a font size before its integer part is taken (rounds to the nearest pixel).
constexpr float kFontSizeRounding = 0.5f;
constexpr int32_t kPlainTextCapacity = 32768;

const InternedString& Tag(const char* name) {
  // Interned names live for the process; each call site keeps its own.
  return *new InternedString(name);
}

bool HasAnyTag(const Node* node, std::initializer_list<const InternedString*> tags) {
  if (node == nullptr || !node->IsHtmlElement()) return false;
  for (const InternedString* tag : tags) {
    if (static_cast<const Element*>(node)->HasHtmlTagName(*tag)) return true;
  }
  return false;
}

bool IsImageTag(const Node* node) {
  static const InternedString& img = Tag("img");
  return HasAnyTag(node, {&img});
}

bool IsTableRowTag(const Node* node) {
  static const InternedString& tr = Tag("tr");
  return HasAnyTag(node, {&tr});
}

// Elements shown as replaced content whatever their layout node.
bool HasReplacedContentTag(const Node* node) {
  static const InternedString& img = Tag("img");
  static const InternedString& canvas = Tag("canvas");
  static const InternedString& video = Tag("video");
  static const InternedString& iframe = Tag("iframe");
  return HasAnyTag(node, {&img, &canvas, &video, &iframe});
}

// Ruby annotations sit above their base text, not between lines of it.
bool IsExcludedFromNewlines(const Node* node) {
  static const InternedString& rt = Tag("rt");
  static const InternedString& rp = Tag("rp");
  return HasAnyTag(node, {&rt, &rp});
}

// Headings and paragraphs: a large bottom margin reads as an empty line after them.
bool IsExtraNewlineTag(const Node* node) {
  static const InternedString& h1 = Tag("h1");
  static const InternedString& h2 = Tag("h2");
  static const InternedString& h3 = Tag("h3");
  static const InternedString& h4 = Tag("h4");
  static const InternedString& h5 = Tag("h5");
  static const InternedString& h6 = Tag("h6");
  static const InternedString& p = Tag("p");
  return HasAnyTag(node, {&h1, &h2, &h3, &h4, &h5, &h6, &p});
}

// Block elements that give newlines even without a layout node.
bool IsBlockTag(const Node* node) {
  static const InternedString& address = Tag("address");
  static const InternedString& blockquote = Tag("blockquote");
  static const InternedString& dd = Tag("dd");
  static const InternedString& div = Tag("div");
  static const InternedString& dl = Tag("dl");
  static const InternedString& dt = Tag("dt");
  static const InternedString& hr = Tag("hr");
  static const InternedString& li = Tag("li");
  static const InternedString& ol = Tag("ol");
  static const InternedString& pre = Tag("pre");
  static const InternedString& tr = Tag("tr");
  static const InternedString& ul = Tag("ul");
  return IsExtraNewlineTag(node) ||
         HasAnyTag(node, {&address, &blockquote, &dd, &div, &dl, &dt, &hr, &li, &ol, &pre, &tr,
                          &ul});
}

bool IsVisibleStyle(const ComputedStyle* style) {
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

bool IsTableCellNode(const Node* node) {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout != nullptr && layout->IsOfKind(kLayoutKindTableCell)) return true;
  return IsTableCellTagElement(node);
}

bool IsTableNode(const Node* node) {
  LayoutNode* layout = node->GetLayoutNode();
  return layout != nullptr && (layout->IsOfKind(kLayoutKindTable) || IsSpecialTagHtmlElement(node));
}

// The nearest ancestor element of `node` that is a table (its own table for a row).
const Node* EnclosingTable(const Node* node) {
  for (const Node* at = node->parentNode(); at != nullptr; at = at->parentNode()) {
    if (IsSpecialTagHtmlElement(at)) return at;
  }
  return nullptr;
}

int32_t CellIndexInRow(const Node* cell) {
  int32_t index = 0;
  for (const Node* at = cell->parentNode()->firstChild(); at != cell; at = at->nextSibling()) {
    if (IsTableCellNode(at) && at->GetLayoutNode() != nullptr) ++index;
  }
  return index;
}

// Whether a laid-out cell comes before `cell` in its row.
bool LayoutTableCellBefore(const Node* cell) {
  if (cell->parentNode() == nullptr) return false;
  return CellIndexInRow(cell) > 0;
}

// Whether the row before `cell`'s row has a laid-out cell in its column.
bool LayoutTableCellAbove(const Node* cell) {
  const Node* row = cell->parentNode();
  if (row == nullptr || !IsTableRowTag(row)) return false;
  const Node* above = row->previousSibling();
  while (above != nullptr && !(IsTableRowTag(above) && above->GetLayoutNode() != nullptr)) {
    above = above->previousSibling();
  }
  if (above == nullptr) return false;
  const int32_t column = CellIndexInRow(cell);
  int32_t index = 0;
  for (const Node* at = above->firstChild(); at != nullptr; at = at->nextSibling()) {
    if (!IsTableCellNode(at) || at->GetLayoutNode() == nullptr) continue;
    if (index == column) return true;
    ++index;
  }
  return false;
}

// Boxes that take a placeholder space among all visible positions: atomic inline-level boxes
// (inline blocks and inline tables), which hold a caret place of their own between the text
// around them.
bool LayoutNeedsPlaceholderSpace(const LayoutNode* layout) {
  return layout != nullptr && layout->IsInlineBlockOrTable();
}

bool SupportsAlternativeText(const Node* node) {
  if (IsImageTag(node)) return true;
  static const InternedString& input = Tag("input");
  static const InternedString& image = Tag("image");
  return HasAnyTag(node, {&input}) &&
         static_cast<const InputElement*>(node)->FormControlType() == image;
}

std::u16string AlternativeTextOf(Node* node) {
  static const RefString& alt = [] {
    auto* name = new RefString();
    MakeRefString(name, "alt");
    return std::ref(*name);
  }();
  RefString text = static_cast<Element*>(node)->GetAttributeByName(alt);
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

// The shadow root `node` lies in, or null.
const Node* ContainingShadowRoot(const Node* node) {
  const Node* at = node;
  while (at != nullptr && !at->IsShadowRoot()) at = at->ParentOrShadowHostNode();
  return at;
}

bool InBuiltInInputShadowTree(const Node* node) {
  if (!node->IsInBuiltInOrLegacyShadowTree()) return false;
  const Node* root = ContainingShadowRoot(node);
  static const InternedString& input = Tag("input");
  return root != nullptr && HasAnyTag(static_cast<const ShadowRoot*>(root)->host(), {&input});
}

bool InsideFormControl(const Node* node) {
  for (const Node* at = node; at != nullptr; at = at->ParentOrShadowHostNode()) {
    if (at->IsHtmlElement() && IsFormControlElement(at)) return true;
  }
  return false;
}

Document* DocumentOf(Node* node) {
  if (node == nullptr) return nullptr;
  return node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
}

int32_t LengthOf(const Node* node) {
  if (node->IsCharacterDataNode()) {
    return static_cast<int32_t>(static_cast<const CharacterData*>(node)->data().Length());
  }
  return static_cast<int32_t>(node->CountChildren());
}

}  // namespace

RangeTextWalker::RangeTextWalker(const Position& start, const Position& end,
                                 RangeTextWalkerFlags flags)
    : tree_(Tree::kDom), flags_(flags) {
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

RangeTextWalker::RangeTextWalker(const FlatPosition& start, const FlatPosition& end,
                                 RangeTextWalkerFlags flags)
    : tree_(Tree::kFlat), flags_(flags) {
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

Node* RangeTextWalker::ParentOf(const Node* node) const {
  return tree_ == Tree::kDom ? node->parentNode() : FlatTreeParent(node);
}

Node* RangeTextWalker::FirstChildOf(const Node* node) const {
  return tree_ == Tree::kDom ? node->firstChild() : FlatTreeFirstChild(node);
}

Node* RangeTextWalker::NextSiblingOf(const Node* node) const {
  return tree_ == Tree::kDom ? node->nextSibling() : FlatTreeSibling(node, kFlatTreeNext);
}

Node* RangeTextWalker::ChildAt(const Node* node, int32_t index) const {
  if (index < 0) return nullptr;
  if (tree_ == Tree::kFlat) return FlatTreeChildAt(node, static_cast<uint32_t>(index));
  Node* child = node->firstChild();
  for (int32_t i = 0; child != nullptr && i < index; ++i) child = child->nextSibling();
  return child;
}

bool RangeTextWalker::IsInclusiveAncestorOf(const Node* ancestor, const Node* node) const {
  if (ancestor == nullptr || node == nullptr) return false;
  if (ancestor == node) return true;
  return tree_ == Tree::kDom ? node->IsDescendantOf(ancestor)
                             : IsFlatTreeDescendantOf(node, ancestor);
}

// --- The fully clipped stack ---

bool RangeTextWalker::IsFullyClipped(const Node* node, bool parent_clipped) const {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout != nullptr && layout->IsBox() && !layout->IsLayoutView()) {
    auto* box = static_cast<BoxLayoutNode*>(layout);
    if (box->ClipsOverflow() && (box->FrameRect().width().Raw() <= 0 ||
                                 box->FrameRect().height().Raw() <= 0)) {
      return true;
    }
  }
  if (!parent_clipped) return false;
  if (layout == nullptr || layout->IsTextNode() || layout->style() == nullptr) return true;
  const uint32_t position = layout->style()->Bits(2, 0, 3);
  return position != kPositionAbsolute && position != kPositionFixed;
}

void RangeTextWalker::PushClipped(const Node* node) {
  clipped_.push_back(IsFullyClipped(node, TopClipped()));
}

void RangeTextWalker::PopClipped() {
  if (!clipped_.empty()) clipped_.pop_back();
}

bool RangeTextWalker::TopClipped() const { return !clipped_.empty() && clipped_.back(); }

// --- Construction ---

void RangeTextWalker::Initialise(Node* start_container, int32_t start_offset, Node* end_container,
                                 int32_t end_offset) {
  if (start_container == nullptr || end_container == nullptr) return;
  // Offsets from script may lie past the node's end: they stand for its end.
  start_container_ = start_container;
  start_offset_ = std::clamp(start_offset, 0, LengthOf(start_container));
  end_container_ = end_container;
  end_offset_ = std::clamp(end_offset, 0, LengthOf(end_container));
  if (!end_container_->IsCharacterDataNode() && end_offset_ > 0) {
    end_node_ = ChildAt(end_container_, end_offset_ - 1);
  }

  if (tree_ == Tree::kDom) {
    NodeScope* start_scope = start_container_->scope();
    NodeScope* common = NodeScope::CommonAncestorScope(start_scope, end_container_->scope());
    for (NodeScope* at = start_scope; at != nullptr && at != common; at = at->parent_scope()) {
      ++shadow_depth_;
    }
  }

  if (start_container_->IsCharacterDataNode()) {
    node_ = start_container_;
  } else if (Node* child = ChildAt(start_container_, start_offset_)) {
    node_ = child;
  } else if (start_offset_ != 0) {
    node_ = tree_ == Tree::kDom ? TreeTraversal::NextSkippingChildren(start_container_, nullptr)
                                : FlatTreeNextSkippingChildren(start_container_);
  } else {
    node_ = start_container_;
  }
  if (node_ == nullptr) return;

  std::vector<Node*> ancestors;
  for (Node* at = ParentOf(node_); at != nullptr; at = ParentOf(at)) ancestors.push_back(at);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) PushClipped(*it);
  PushClipped(node_);

  if (!StartInFirstLetter()) offset_ = node_ == start_container_ ? start_offset_ : 0;
  progress_ = 0;
  past_end_node_ = PastLastNode(end_container_, end_offset_);

  Advance();
  while (!stop_ && run_.HasRun() && remaining_text_start_offset_ != -1 &&
         node_ == start_container_) {
    Advance();
  }
  first_letter_start_offset_ = -1;
  remaining_text_start_offset_ = -1;
}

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
    Node* parent = tree_ == Tree::kDom ? at->ParentOrShadowHostNode() : FlatTreeParent(at);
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
  run_.Clear();

  if (needs_another_newline_) {
    Node* last = node_ != nullptr ? (tree_ == Tree::kDom ? node_->lastChild()
                                                         : FlatTreeLastChild(node_))
                                  : nullptr;
    Node* base = last != nullptr ? last : node_;
    needs_another_newline_ = false;
    if (base != nullptr) {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
      return;
    }
  }

  if (box_index_ >= 0 || remaining_text_ != nullptr) {
    EmitTextBox();
    if (run_.HasRun()) return;
  }

  while (node_ != nullptr && (node_ != past_end_node_ || shadow_depth_ >= 1)) {
    if (flags_.Has(RangeTextWalkerFlags::kStopAtFormControl) && !stop_ &&
        InsideFormControl(node_)) {
      stop_ = true;
    }
    if (node_ == end_container_ && end_offset_ == 0) {
      EmitForOffsetZero();
      node_ = nullptr;
      break;
    }

    LayoutNode* layout = node_->GetLayoutNode();
    if (layout != nullptr) {
      if (progress_ < 1) {
        if (tree_ == Tree::kDom && flags_.Has(RangeTextWalkerFlags::kEnterOpenShadowRoots) &&
            node_->IsElementNode()) {
          // The root scripts see: an open or a legacy one.
          if (ShadowRoot* root = static_cast<Element*>(node_)->ShadowRootForScript()) {
            node_ = root;
            ++shadow_depth_;
            progress_ = 0;
            PushClipped(node_);
            continue;
          }
        }
        progress_ = 1;
      }
      if (progress_ < 2) {
        if (tree_ == Tree::kDom && flags_.Has(RangeTextWalkerFlags::kEnterTextControls) &&
            node_->IsElementNode() && static_cast<Element*>(node_)->IsTextControl()) {
          ShadowRoot* root = static_cast<Element*>(node_)->FirstNonLegacyShadowRoot();
          if (root != nullptr && root->kind() == kShadowKindBuiltIn) {
            node_ = root;
            ++shadow_depth_;
            progress_ = 0;
            PushClipped(node_);
            continue;
          }
        }
        progress_ = 2;
      }
      if (progress_ < 3) {
        bool handled = false;
        if (node_->IsTextNode() && layout->IsTextNode()) {
          if (TopClipped() && !flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility)) {
            handled = true;
          } else {
            handled = VisitTextNode();
          }
        } else if ((layout->IsBox() && static_cast<BoxLayoutNode*>(layout)->TreatAsReplaced()) ||
                   HasReplacedContentTag(node_)) {
          handled = VisitReplacedElement();
        } else {
          handled = VisitNonTextNode();
        }
        if (handled) progress_ = 3;
        if (run_.HasRun()) return;
      }
    } else if (node_->IsShadowRoot()) {
      entered_shadow_ = true;
      progress_ = std::max(progress_, 3);
    } else {
      progress_ = 4;
    }

    Node* next = nullptr;
    if (progress_ <= 3 && !IsImageTag(node_)) next = FirstChildOf(node_);
    offset_ = 0;
    if (next == nullptr) {
      next = NextSiblingOf(node_);
      if (next != nullptr) {
        PopClipped();
      } else {
        Node* parent = ParentOf(node_);
        while (next == nullptr && parent != nullptr) {
          if (node_ == end_node_ || IsInclusiveAncestorOf(parent, end_container_)) return;
          const bool had_layout = node_->GetLayoutNode() != nullptr;
          node_ = parent;
          PopClipped();
          parent = ParentOf(node_);
          if (had_layout) ExitNode();
          if (run_.HasRun()) {
            progress_ = 4;
            return;
          }
          next = NextSiblingOf(node_);
          if (next != nullptr) PopClipped();
        }
      }
    }

    if (next == nullptr && shadow_depth_ > 0 && tree_ == Tree::kDom) {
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
      PopClipped();
      node_ = host;
      --shadow_depth_;
      progress_ = root->kind() == kShadowKindLegacy || root->kind() == kShadowKindOpen ? 1 : 2;
      first_letter_handled_ = false;
      continue;
    }

    node_ = next;
    if (node_ != nullptr) PushClipped(node_);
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
  return run_.HasRun() ? run_.position_node() : end_container_;
}

int32_t RangeTextWalker::Offset() {
  if (!run_.HasRun()) return end_offset_;
  return run_.start_offset() + run_.text_start_offset();
}

Position RangeTextWalker::StartPosition() {
  if (!run_.HasRun()) return Position::FromNodeAndOffset(end_container_, end_offset_);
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
  collapsed_space_pending_ = false;
}

void RangeTextWalker::EmitSpaceAfterLastText() {
  EmitCharacter(u' ', DomParentOf(last_text_node_), last_text_node_, 1, 1);
}

bool RangeTextWalker::VisitReplacedElement() {
  if (TopClipped()) return false;
  LayoutNode* layout = node_->GetLayoutNode();
  if (!flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility) && !IsVisibleStyle(layout->style())) {
    return false;
  }
  if (flags_.Has(RangeTextWalkerFlags::kObjectReplacement)) {
    EmitCharacter(u'\uFFFC', DomParentOf(node_), node_, 0, 1);
    return true;
  }
  if (last_text_node_ != nullptr && collapsed_space_pending_) {
    if (!flags_.Has(RangeTextWalkerFlags::kEmitSpaceOnlyAfterSpace)) {
      EmitSpaceAfterLastText();
      return false;
    }
    if (offset_ > 0) {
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
  if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions)) {
    EmitCharacter(u',', DomParentOf(node_), node_, 0, 1);
    return true;
  }
  run_.SetAfterNode(node_);
  if (flags_.Has(RangeTextWalkerFlags::kAlternativeText) && SupportsAlternativeText(node_)) {
    run_.SetReplacedText(AlternativeTextOf(node_));
    if (run_.length() > 0) collapsed_space_pending_ = false;
  }
  return true;
}

bool RangeTextWalker::VisitNonTextNode() {
  LayoutNode* layout = node_->GetLayoutNode();
  const bool line_break = (layout != nullptr && layout->IsLineBreak()) ||
                          (layout == nullptr && IsLineBreakTagElement(node_));
  if (line_break) {
    if (!InBuiltInInputShadowTree(node_) ||
        flags_.Has(RangeTextWalkerFlags::kUntransformedText)) {
      EmitCharacter(u'\n', DomParentOf(node_), node_, 0, 1);
    }
  } else if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions) &&
             LayoutNeedsPlaceholderSpace(layout)) {
    EmitCharacter(u' ', DomParentOf(node_), node_, 0, 1);
  } else {
    EmitForOffsetZero();
  }
  return true;
}

void RangeTextWalker::EmitForOffsetZero() {
  char16_t character = 0;
  if (node_->GetLayoutNode() != nullptr && IsTableCellNode(node_) &&
      (LayoutTableCellBefore(node_) || LayoutTableCellAbove(node_))) {
    character = u'\t';
  } else if (EmitsNewlinesAround(node_)) {
    character = u'\n';
  } else if (EmitsSpaceAround(node_)) {
    character = u' ';
  }
  if (character == 0 || !EmitsForOffsetZero()) return;
  EmitCharacter(character, DomParentOf(node_), node_, 0, 0);
}

bool RangeTextWalker::EmitsForOffsetZero() const {
  LayoutNode* layout = node_->GetLayoutNode();
  if (flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions) && node_->IsElementNode() &&
      IsTableNode(node_)) {
    return true;
  }
  if (run_.last_character() == u'\n') return false;
  if (run_.has_emitted()) return true;
  if (node_ == start_container_) return false;
  // Outside the start container's subtree something lies between the start and the node.
  if (!IsInclusiveAncestorOf(start_container_, node_)) return true;
  if (start_offset_ == 0) return false;
  if (layout == nullptr || !IsVisibleStyle(layout->style())) return false;
  if (layout->IsBlockFlow() && static_cast<BoxLayoutNode*>(layout)->FrameRect().height().Raw() <= 0 &&
      !IsBodyTagElement(node_)) {
    return false;
  }
  PositionWithAffinity start{Position::FromNodeAndOffset(start_container_, start_offset_),
                             Affinity::kDownstream};
  PositionWithAffinity before{Position::BeforeNodeInParent(node_), Affinity::kDownstream};
  if (MakeDisplayPosition(start).IsNull() || MakeDisplayPosition(before).IsNull()) return false;
  return !AreOnSameLine(start, before);
}

bool RangeTextWalker::EmitsNewlinesAround(const Node* node) const {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr) return IsBlockTag(node);
  if (IsExcludedFromNewlines(node) || IsTableCellNode(node)) return false;
  if (layout->IsOfKind(kLayoutKindTableRow) || IsTableRowTag(node)) {
    const Node* table = EnclosingTable(node);
    LayoutNode* table_layout = table != nullptr ? table->GetLayoutNode() : nullptr;
    return table_layout == nullptr || !table_layout->IsInlineLevel();
  }
  if (layout->IsInlineLevel() || !layout->IsBox() || layout->IsFloating() ||
      layout->IsOutOfFlowPositioned() || layout->IsOfKind(kLayoutKindRubyText)) {
    return false;
  }
  if (!layout->IsAnonymous() && IsBodyTagElement(node)) return false;
  return true;
}

bool RangeTextWalker::EmitsSpaceAround(const Node* node) const {
  if (!node->IsElementNode() || !IsTableNode(node)) return false;
  return node->GetLayoutNode()->IsInlineLevel() ||
         flags_.Has(RangeTextWalkerFlags::kBetweenVisiblePositions);
}

bool RangeTextWalker::EmitsNewlineAfter(const Node* node) const {
  if (!EmitsNewlinesAround(node)) return false;
  for (const Node* at = node; at != nullptr && !at->IsShadowRoot(); at = ParentOf(at)) {
    for (const Node* next = NextSiblingOf(at); next != nullptr; next = NextSiblingOf(next)) {
      if (next->GetLayoutNode() != nullptr) return true;
    }
  }
  return false;
}

bool RangeTextWalker::NeedsExtraNewline(const Node* node) const {
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr || !layout->IsBox() || !IsExtraNewlineTag(node) ||
      layout->style() == nullptr) {
    return false;
  }
  const int32_t margin = static_cast<BoxLayoutNode*>(layout)->CollapsedMarginAfter().Raw() / 64;
  const int32_t font_size = static_cast<int32_t>(layout->style()->FontSize() + kFontSizeRounding);
  return margin * 2 >= font_size;
}

void RangeTextWalker::ExitNode() {
  if (!run_.has_emitted()) return;
  Node* last = tree_ == Tree::kDom ? node_->lastChild() : FlatTreeLastChild(node_);
  Node* base = last != nullptr ? last : node_;
  if (last_text_node_ != nullptr && EmitsNewlineAfter(node_)) {
    const bool extra = NeedsExtraNewline(node_);
    if (run_.last_character() != u'\n') {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
      needs_another_newline_ = extra;
    } else if (extra) {
      EmitCharacter(u'\n', DomParentOf(base), base, 1, 1);
    }
  }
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
  WalkLock(const WalkLock&) = delete;
  WalkLock& operator=(const WalkLock&) = delete;

 private:
  Document* document_;
};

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
    count += walker.length();
  }
  return count;
}

}  // namespace engine
