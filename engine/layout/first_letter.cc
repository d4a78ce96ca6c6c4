#include "engine/layout/first_letter.h"

#include <unicode/uchar.h>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/node.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"

namespace engine {
namespace {

// Opening, closing, other, initial-quote and final-quote punctuation (a dash is none of them).
bool IsFirstLetterPunctuation(char16_t c) {
  switch (u_charType(c)) {
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

// The pseudo kind of first letters, and the pseudo rule bit that says a style has one.
constexpr int32_t kFirstLetterKind = 2;

bool HasFirstLetterRules(const LayoutNode& node) {
  const ComputedStyle* style = node.style();
  return style != nullptr && (style->extra().pseudo_rule_kinds & (1u << kFirstLetterKind)) != 0;
}

bool IsFirstLetterBox(const LayoutNode& node) {
  Node* owner = node.GetNode();
  return owner != nullptr && owner->PseudoElementKind() == kFirstLetterKind;
}

// Whether `box` takes a first letter at all: a block flow of display block, list-item,
// inline-block, table-cell, table-caption or flow-root, or a box of kind 18. Flexible and grid
// containers, which lay out as blocks here, are not block containers for the letter.
bool FirstLetterContainerTest(const LayoutNode& box) {
  if (box.IsOfKind(18)) return true;
  if (!box.IsBlockFlow()) return false;
  const uint32_t display = box.Display();
  // Display values 1, 2, 3, 12, 13 and 21.
  return display <= 21 && ((0x20300Eu >> display) & 1u) != 0;
}

// Whether the search for the letter ends at `child` without a letter: a replaced or atomic
// inline-level box, or a box that holds no children, comes before any letter.
bool FirstLetterStopTest(const LayoutNode& child) {
  return child.HasFlagA(LayoutNode::kAtomicInlineLevel) || !child.CanHaveChildren();
}

}  // namespace

bool IsSpaceForFirstLetter(char16_t c) {
  if (c == ' ' || (c >= 9 && c <= 13) || c == 0xA0) return true;
  return c > 127 && u_charDirection(c) == U_WHITE_SPACE_NEUTRAL;
}

uint32_t FirstLetterLength(std::u16string_view text) {
  const size_t length = text.size();
  size_t i = 0;
  while (i < length && IsSpaceForFirstLetter(text[i])) ++i;
  while (i < length && IsFirstLetterPunctuation(text[i])) ++i;
  if (i == length || IsSpaceForFirstLetter(text[i])) return 0;
  ++i;
  while (i < length && IsFirstLetterPunctuation(text[i])) ++i;
  return static_cast<uint32_t>(i);
}

LayoutNode* FirstLetterTextLayoutNode(LayoutNode* box) {
  if (box == nullptr || !HasFirstLetterRules(*box) || !FirstLetterContainerTest(*box)) {
    return nullptr;
  }
  // The box after `node` in pre-order without entering `node`, not leaving `box`.
  auto skip_children = [box](LayoutNode* node) -> LayoutNode* {
    for (; node != nullptr && node != box; node = node->Parent()) {
      if (node->NextSibling() != nullptr) return node->NextSibling();
    }
    return nullptr;
  };
  LayoutNode* child = box->FirstChild();
  while (child != nullptr) {
    if (IsFirstLetterBox(*child)) {
      // The letter box made already: the text it was cut from follows it.
    } else if (child->IsTextNode()) {
      if (FirstLetterLength(static_cast<TextLayoutNode*>(child)->text()) != 0) return child;
    } else if (child->IsFloating() || child->IsOutOfFlowPositioned()) {
      // Boxes out of the flow are not on the first line.
    } else if (FirstLetterStopTest(*child)) {
      return nullptr;
    } else if (!child->IsInlineBox() && HasFirstLetterRules(*child)) {
      // A nested block with a first letter of its own takes the letter.
      return nullptr;
    } else if (child->FirstChild() != nullptr) {
      child = child->FirstChild();
      continue;
    }
    child = skip_children(child);
  }
  return nullptr;
}

Node* TextOfFirstLetter(const LayoutNode& text) {
  constexpr int32_t kFirstLetterKind = 2;
  const LayoutNode* letter_box = text.Parent();
  if (!text.IsTextNode() || letter_box == nullptr || letter_box->GetNode() == nullptr ||
      letter_box->GetNode()->PseudoElementKind() != kFirstLetterKind) {
    return nullptr;
  }
  const LayoutNode* rest = letter_box->NextSibling();
  if (rest == nullptr || !rest->IsTextNode() ||
      static_cast<const TextLayoutNode*>(rest)->first_letter_taken() == 0) {
    return nullptr;
  }
  Node* node = rest->GetNode();
  return node != nullptr && node->IsTextNode() ? node : nullptr;
}

}  // namespace engine
