/*
 * Finds which way cue text runs from its first strongly directional character.
 * DetermineCueTextDirection walks a fragment in tree order and hands text nodes outside ruby text
 * to ParagraphDirectionOfText, which wraps the string in a run and scans it. The scan reports 1 or
 * 0 plus a `strong` flag, and the walk ends at the first text that sets it.
 */
#include "engine/media/cues/cue_display.h"

#include <unicode/uchar.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/media/cues/vtt_element.h"

namespace engine {

BidiRunText BidiRunText::Construct(const RefString& text, float x_position, float expansion,
                                   uint32_t expansion_behavior, int32_t direction, bool override) {
  BidiRunText run;
  run.x_position = x_position;
  run.expansion = expansion;
  // Flags combine by bit: behavior 1 with direction 0, override and 8-bit text gives 0x1 | 0x10 |
  // 0x20 | 0x4 = 0x35.
  run.flags = expansion_behavior & kExpansionBehaviorMask;
  if (direction == 0) run.flags |= kRightToLeftFlag;
  if (override) run.flags |= kDirectionalOverrideFlag;
  if (text.Length() == 0) {
    run.flags |= kEightBitFlag;
    return run;
  }
  run.characters = text;
  run.length = text.Length();
  run.character_count = text.Length();
  if (text.Is8Bit()) run.flags |= kEightBitFlag;
  return run;
}

int32_t BidiScanState::Scan(bool* strong) {
  *strong = false;
  while (position_ < end_) {
    UChar32 code_point = run_.At(position_++);
    // A trail met here has no lead before it, since a complete pair is stepped over whole below.
    if (U16_IS_TRAIL(code_point)) continue;
    if (U16_IS_LEAD(code_point)) {
      // A lead surrogate counts only with its trail; alone it is skipped.
      if (position_ >= end_ || !U16_IS_TRAIL(run_.At(position_))) continue;
      code_point = U16_GET_SUPPLEMENTARY(code_point, run_.At(position_));
      ++position_;
    }
    switch (u_charDirection(code_point)) {
      case U_LEFT_TO_RIGHT:
        *strong = true;
        left_to_right_ = 1;
        return left_to_right_;
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
        *strong = true;
        left_to_right_ = 0;
        return left_to_right_;
      // Digits, spaces and punctuation are not strong, so "12 " before a Hebrew letter is passed
      // over and the letter gives 0.
      default:
        break;
    }
  }
  left_to_right_ = 1;
  return left_to_right_;
}

int32_t ParagraphDirectionOfText(const RefString& text, bool* strong) {
  BidiRunText run = BidiRunText::Construct(text, 0, 0, 0, /*direction=*/1, /*override=*/false);
  BidiScanState scan(run);
  return scan.Scan(strong);
}

int32_t DetermineCueTextDirection(Node* fragment) {
  if (fragment == nullptr) return kKeywordLtr;
  Node* node = fragment->firstChild();
  while (node != nullptr) {
    if (node->IsTextNode()) {
      bool strong = false;
      int32_t direction =
          ParagraphDirectionOfText(static_cast<CharacterData*>(node)->data(), &strong);
      // Without a strong character the returned 1 is only the default, so a text such as "123"
      // leaves the choice to later nodes.
      if (strong) return direction == 1 ? kKeywordLtr : kKeywordRtl;
    }
    // Ruby text annotates its base; it does not set the cue's direction.
    auto* element = dynamic_cast<VttElement*>(node);
    if (element != nullptr && element->kind() == VttElement::kRubyText) {
      node = TreeTraversal::NextSkippingChildren(node, fragment);
    } else {
      node = TreeTraversal::NextWithin(node, fragment);
    }
  }
  return kKeywordLtr;
}

}  // namespace engine
