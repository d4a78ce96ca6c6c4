/*
 * Answers what a text walk asks about a single node: its neighbours in the chosen tree, whether
 * its style shows it, and whether it calls for a newline, a tab or alternative text. The newline
 * rules judge by the layout node and fall back on the tag when there is none, so layout and style
 * must be up to date before the call. The rules keep no state between calls beyond names built
 * once; the clip stack does, with one bit per node from the outermost ancestor inwards.
 */
#include "engine/editing/iterators/text_walker_node_rules.h"

#include <functional>
#include <initializer_list>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/heap/ref_string.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/input_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

constexpr int32_t kLayoutKindRubyText = 35;
// The pseudo-element kind of ::first-letter.
constexpr int32_t kFirstLetterPseudoKind = 2;
// Positions, the third style word's bits 0-2.
constexpr uint32_t kPositionAbsolute = 2;
constexpr uint32_t kPositionFixed = 3;

bool IsTableRowTag(const Node* node) {
  // The static reference looks the name up once, on first use; the other tag tests do the same.
  static const InternedString& tr = PermanentTagName("tr");
  return IsHtmlElementWithAnyTag(node, {&tr});
}

// Ruby annotations sit above their base text, not between lines of it.
bool IsExcludedFromNewlines(const Node* node) {
  static const InternedString& rt = PermanentTagName("rt");
  static const InternedString& rp = PermanentTagName("rp");
  return IsHtmlElementWithAnyTag(node, {&rt, &rp});
}

// Block elements that give newlines even without a layout node.
bool IsBlockTag(const Node* node) {
  static const InternedString& address = PermanentTagName("address");
  static const InternedString& blockquote = PermanentTagName("blockquote");
  static const InternedString& dd = PermanentTagName("dd");
  static const InternedString& div = PermanentTagName("div");
  static const InternedString& dl = PermanentTagName("dl");
  static const InternedString& dt = PermanentTagName("dt");
  static const InternedString& hr = PermanentTagName("hr");
  static const InternedString& li = PermanentTagName("li");
  static const InternedString& ol = PermanentTagName("ol");
  static const InternedString& pre = PermanentTagName("pre");
  static const InternedString& tr = PermanentTagName("tr");
  static const InternedString& ul = PermanentTagName("ul");
  return IsHeadingOrParagraphElement(node) ||
         IsHtmlElementWithAnyTag(node,
                   {&address, &blockquote, &dd, &div, &dl, &dt, &hr, &li, &ol, &pre, &tr, &ul});
}

// The nearest ancestor element of `node` that is a table (its own table for a row).
const Node* EnclosingTable(const Node* node) {
  for (const Node* at = node->parentNode(); at != nullptr; at = at->parentNode()) {
    if (IsSpecialTagHtmlElement(at)) return at;
  }
  return nullptr;
}

bool IsLaidOutCell(const Node* node) {
  return node->GetLayoutNode() != nullptr && IsTableCellNode(node);
}

// How many laid-out cells come before `cell` in its row.
int32_t CellIndexInRow(const Node* cell, TextWalkTree tree) {
  // Cells without a layout node are passed over: of three cells whose second is not laid out, the
  // third has index 1. A cell spanning several columns still counts as one.
  int32_t index = 0;
  for (const Node* at = WalkPreviousSibling(cell, tree); at != nullptr;
       at = WalkPreviousSibling(at, tree)) {
    if (IsLaidOutCell(at)) ++index;
  }
  return index;
}

// The shadow root `node` lies in, or null.
const ShadowRoot* ContainingShadowRoot(const Node* node) {
  // The loop ends on null or on a shadow root, possibly `node` itself, so the downcast below holds
  // either way.
  const Node* at = node;
  while (at != nullptr && !at->IsShadowRoot()) at = at->ParentOrShadowHostNode();
  return static_cast<const ShadowRoot*>(at);
}

}  // namespace

// `tree` chooses between plain DOM links and the flat tree, where slotted nodes sit under their
// slot. A walk has to pass the same value to all these helpers, or parents and siblings will not
// match.
Node* WalkParent(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? node->parentNode() : FlatTreeParent(node);
}

Node* WalkNextSibling(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? node->nextSibling()
                                         : FlatTreeSibling(node, kFlatTreeNext);
}

Node* WalkPreviousSibling(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? node->previousSibling()
                                         : FlatTreeSibling(node, kFlatTreePrevious);
}

Node* WalkFirstChild(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? node->firstChild() : FlatTreeFirstChild(node);
}

Node* WalkLastChild(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? node->lastChild() : FlatTreeLastChild(node);
}

Node* WalkChildAt(const Node* node, int32_t index, TextWalkTree tree) {
  // Checked before the cast, which would turn -1 into 4294967295.
  if (index < 0) return nullptr;
  return tree == TextWalkTree::kNodeTree ? node->ChildAt(static_cast<uint32_t>(index))
                                         : FlatTreeChildAt(node, static_cast<uint32_t>(index));
}

int32_t WalkOffsetLength(const Node* node, TextWalkTree tree) {
  return tree == TextWalkTree::kNodeTree ? static_cast<int32_t>(node->OffsetLength())
                                         : FlatOffsetLength(node);
}

bool HasVisibleStyle(const LayoutNode* layout_node) {
  // Visibility is the third style word's bits 25-26: 0 visible.
  const ComputedStyle* style = layout_node->style();
  // A layout node without a style counts as visible; hidden and collapse are both non-zero and do
  // not.
  return style == nullptr || style->Bits(2, 25, 2) == 0;
}

bool IsTableCellNode(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  // Either test is enough: a div laid out as a cell passes by its kind, and an element with a cell
  // tag passes even without layout.
  if (layout_node != nullptr && layout_node->IsOfKind(kLayoutKindTableCell)) return true;
  return IsTableCellTagElement(node);
}

bool IsImageElement(const Node* node) {
  static const InternedString& img = PermanentTagName("img");
  return IsHtmlElementWithAnyTag(node, {&img});
}

bool IsHeadingOrParagraphElement(const Node* node) {
  static const InternedString& h1 = PermanentTagName("h1");
  static const InternedString& h2 = PermanentTagName("h2");
  static const InternedString& h3 = PermanentTagName("h3");
  static const InternedString& h4 = PermanentTagName("h4");
  static const InternedString& h5 = PermanentTagName("h5");
  static const InternedString& h6 = PermanentTagName("h6");
  static const InternedString& p = PermanentTagName("p");
  return IsHtmlElementWithAnyTag(node, {&h1, &h2, &h3, &h4, &h5, &h6, &p});
}

bool HasReplacedContentTag(const Node* node) {
  static const InternedString& img = PermanentTagName("img");
  static const InternedString& canvas = PermanentTagName("canvas");
  static const InternedString& video = PermanentTagName("video");
  static const InternedString& iframe = PermanentTagName("iframe");
  return IsHtmlElementWithAnyTag(node, {&img, &canvas, &video, &iframe});
}

bool IsReplacedLayoutNode(const LayoutNode* layout_node) {
  if (layout_node == nullptr || !layout_node->IsBox()) return false;
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  return box->ShouldSizeAsReplaced() || box->IsAtomicInlineButNotBlock();
}

runtime_base::WhiteSpace WhiteSpaceOfText(const LayoutNode* layout_node) {
  const ComputedStyle* style = layout_node->style();
  return style == nullptr ? runtime_base::WhiteSpace::kNormal : runtime_base::WhiteSpaceOf(*style);
}

bool IsCollapsibleWhitespace(const ComputedStyle* style, char16_t c) {
  const runtime_base::WhiteSpace white_space =
      style == nullptr ? runtime_base::WhiteSpace::kNormal : runtime_base::WhiteSpaceOf(*style);
  return runtime_base::IsCollapsibleWhiteSpace(white_space, c);
}

// first_letter_taken() tells that characters were taken, not that their box is there, so the
// sibling just before the text is checked for the pseudo-element kind. Callers must expect null
// even when characters were taken.
LayoutNode* FirstLetterBoxOf(const TextLayoutNode* text) {
  if (text->first_letter_taken() == 0) return nullptr;
  LayoutNode* box = text->PreviousSibling();
  if (box == nullptr || box->GetNode() == nullptr ||
      box->GetNode()->PseudoElementKind() != kFirstLetterPseudoKind) {
    return nullptr;
  }
  return box;
}

const TextLayoutNode* FirstLetterTextOf(const TextLayoutNode* text) {
  const LayoutNode* box = FirstLetterBoxOf(text);
  const LayoutNode* letter = box != nullptr ? box->FirstChild() : nullptr;
  if (letter == nullptr || !letter->IsTextNode()) return nullptr;
  return static_cast<const TextLayoutNode*>(letter);
}

bool SupportsAlternativeText(const Node* node) {
  if (IsImageElement(node)) return true;
  static const InternedString& input = PermanentTagName("input");
  static const InternedString& image = PermanentTagName("image");
  return IsHtmlElementWithAnyTag(node, {&input}) &&
         static_cast<const InputElement*>(node)->FormControlType() == image;
}

// `node` must be an element, since the cast is unchecked; SupportsAlternativeText is the test to
// make first. The attribute name is built on first use and never freed.
std::u16string AlternativeTextOf(const Node* node) {
  static const RefString& alt = [] {
    auto* name = new RefString();
    MakeRefString(name, "alt");
    return std::ref(*name);
  }();
  RefString text = const_cast<Element*>(static_cast<const Element*>(node))->GetAttributeByName(alt);
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

// The nearest shadow root decides: its host must be an input, so the built-in tree of another
// element gives false.
bool InBuiltInInputShadowTree(const Node* node) {
  if (!node->IsInBuiltInOrLegacyShadowTree()) return false;
  const ShadowRoot* root = ContainingShadowRoot(node);
  static const InternedString& input = PermanentTagName("input");
  return root != nullptr && IsHtmlElementWithAnyTag(root->host(), {&input});
}

bool IsFormControlOrInsideOne(const Node* node) {
  return IsFormControlElement(node) || NearestFormControlAncestor(node) != nullptr;
}

// Layout decides where there is some, else the tag, so a br that is not laid out still breaks the
// line. A break in an input's built-in tree counts only if inside_built_in_input is set.
bool NodeCallsForNewline(const Node* node, bool inside_built_in_input) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  const bool line_break =
      layout_node != nullptr ? layout_node->IsLineBreak() : IsLineBreakTagElement(node);
  if (!line_break) return false;
  return inside_built_in_input || !InBuiltInInputShadowTree(node);
}

// The order of the tests matters. Cells and ruby annotations leave before the row test, and a row
// is judged by its table instead of its own box: it gives newlines unless that table is laid out
// inline.
bool NodeCallsForNewlinesAround(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr) return IsBlockTag(node);
  if (IsExcludedFromNewlines(node) || IsTableCellNode(node)) return false;
  if (layout_node->IsOfKind(kLayoutKindTableRow) || IsTableRowTag(node)) {
    const Node* table = EnclosingTable(node);
    const LayoutNode* table_layout = table != nullptr ? table->GetLayoutNode() : nullptr;
    return table_layout == nullptr || !table_layout->IsInlineLevel();
  }
  // What passes is an in-flow, block-level box; floats and positioned boxes do not break the lines
  // of the text around them.
  if (layout_node->IsInlineLevel() || !layout_node->IsBox() || layout_node->IsFloating() ||
      layout_node->IsOutOfFlowPositioned() || layout_node->IsOfKind(kLayoutKindRubyText)) {
    return false;
  }
  if (!layout_node->IsAnonymous() && IsBodyTagElement(node)) return false;
  return true;
}

// A newline is due only when something laid out follows, beside the node or beside an ancestor.
// Take a paragraph in a div, with a second paragraph after the div: the first climbs to the div
// and finds the second, while the second finds nothing and gives false. The climb stops at a
// shadow root.
bool NodeCallsForNewlineAfter(const Node* node, TextWalkTree tree) {
  if (!NodeCallsForNewlinesAround(node)) return false;
  for (const Node* at = node; at != nullptr && !at->IsShadowRoot(); at = WalkParent(at, tree)) {
    for (const Node* next = WalkNextSibling(at, tree); next != nullptr;
         next = WalkNextSibling(next, tree)) {
      if (next->GetLayoutNode() != nullptr) return true;
    }
  }
  return false;
}

bool LayoutTableCellBefore(const Node* cell, TextWalkTree tree) {
  return CellIndexInRow(cell, tree) > 0;
}

// Goes by cell index, not geometry: the index in this row is looked up in the nearest earlier
// sibling row that is laid out. Index 2 under a row of two cells gives false. Only siblings are
// searched, so a table body's first row does not see the header's rows.
bool LayoutTableCellAbove(const Node* cell) {
  const Node* row = cell->parentNode();
  if (row == nullptr || !IsTableRowTag(row)) return false;
  const Node* above = row->previousSibling();
  while (above != nullptr && !(IsTableRowTag(above) && above->GetLayoutNode() != nullptr)) {
    above = above->previousSibling();
  }
  if (above == nullptr) return false;
  const int32_t column = CellIndexInRow(cell, TextWalkTree::kNodeTree);
  int32_t index = 0;
  for (const Node* at = above->firstChild(); at != nullptr; at = at->nextSibling()) {
    if (!IsLaidOutCell(at)) continue;
    if (index == column) return true;
    ++index;
  }
  return false;
}

bool NodeCallsForTab(const Node* node, TextWalkTree tree) {
  return IsLaidOutCell(node) && LayoutTableCellBefore(node, tree);
}

bool FullyClipsContents(const Node* node) {
  const LayoutNode* layout_node = node != nullptr ? node->GetLayoutNode() : nullptr;
  if (layout_node == nullptr || !layout_node->IsBox() || layout_node->IsLayoutView()) {
    return false;
  }
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  if (!box->HasFlagA(runtime_base::LayoutNodeBase::kClipsOverflow)) return false;
  const SubpixelRect& rect = box->FrameRect();
  // One empty side is enough to hide everything, so a clipping box of 0 by 20 counts. Comparing
  // raw units keeps a width of a fraction of a pixel from being taken for empty.
  return rect.width().Raw() <= 0 || rect.height().Raw() <= 0;
}

// --- ClippedContentStack ---

bool ClippedContentStack::Bit(int32_t i) const {
  // The first kBitsPerWord entries sit in first_word_ and the rest in more_words_, hence the minus
  // one: entry kBitsPerWord + 1 is bit 1 of more_words_[0]. `i` must be below count_.
  const uint32_t word = i < kBitsPerWord ? first_word_ : more_words_[i / kBitsPerWord - 1];
  return ((word >> (i % kBitsPerWord)) & 1u) != 0;
}

void ClippedContentStack::PushBit(bool bit) {
  if (count_ >= kBitsPerWord && count_ % kBitsPerWord == 0 &&
      static_cast<size_t>(count_ / kBitsPerWord) > more_words_.size()) {
    more_words_.push_back(0u);
  }
  // This reference is taken after the push_back, which may move the words.
  uint32_t& word = count_ < kBitsPerWord ? first_word_ : more_words_[count_ / kBitsPerWord - 1];
  const uint32_t mask = 1u << (count_ % kBitsPerWord);
  // False clears the bit instead of leaving it, because a word that was already there may hold an
  // older value.
  word = bit ? word | mask : word & ~mask;
  ++count_;
}

void ClippedContentStack::Push(const Node* node) {
  if (FullyClipsContents(node)) {
    PushBit(true);
    return;
  }
  // A positioned box escapes the clip of the boxes around it; text and nodes without a box
  // cannot.
  const LayoutNode* layout_node = node->GetLayoutNode();
  bool escapes = false;
  if (layout_node != nullptr && !layout_node->IsTextNode() && layout_node->style() != nullptr) {
    const uint32_t position = layout_node->style()->Bits(2, 0, 3);
    escapes = position == kPositionAbsolute || position == kPositionFixed;
  }
  // Each entry already includes what its ancestors clip, so the top alone answers for the whole
  // chain. Inside a clipping box (true) a plain span gets true, an absolute box in that span
  // false, and text in that box false.
  PushBit(Top() && !escapes);
}

// Pushes run from the outermost ancestor to the node, because Push takes the top as the parent's
// entry. A node with three ancestors adds four entries. Nothing is cleared first, so the result is
// right only on an empty stack.
void ClippedContentStack::SetUpForNode(const Node* node, TextWalkTree tree) {
  std::vector<const Node*> ancestors;
  ancestors.reserve(100);
  for (const Node* parent = WalkParent(node, tree); parent != nullptr;
       parent = WalkParent(parent, tree)) {
    ancestors.push_back(parent);
  }
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) Push(*it);
  Push(node);
}

}  // namespace engine
