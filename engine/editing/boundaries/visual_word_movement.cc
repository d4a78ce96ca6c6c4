#include "engine/editing/boundaries/visual_word_movement.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/visited_places.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/neighbouring_line_candidates.h"
#include "engine/editing/iterators/text_buffers.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {

namespace {

using runtime_base::TextBox;
using runtime_base::TextSegmentBreaker;

const TextLayoutNode* TextOf(const TextBox& box) {
  const auto* node = static_cast<const LayoutNode*>(box.node);
  return node != nullptr && node->IsTextNode() ? static_cast<const TextLayoutNode*>(node) : nullptr;
}

const runtime_base::CollapsedText* CollapsedOf(const TextBox& box) {
  const TextLayoutNode* text = TextOf(box);
  if (text == nullptr) return nullptr;
  return &const_cast<TextLayoutNode*>(text)->layout_text()->collapsed();
}

// The characters the box shows: from its start, as many of its length as its text holds.
std::u16string_view BoxText(const TextBox& box) {
  const runtime_base::CollapsedText* collapsed = CollapsedOf(box);
  if (collapsed == nullptr) return {};
  const std::u16string_view text = collapsed->text();
  if (box.start < 0 || static_cast<size_t>(box.start) > text.size()) return {};
  const size_t count = std::min<size_t>(text.size() - box.start, box.length);
  return text.substr(box.start, count);
}

// The characters the box shows followed by those of its text after it up to `next` (a box of
// the same text: up to its start; else to the text's end) that no box shows, such as a space
// hanging at the end of a wrapped line. Joined to the text after it, a word break is kept.
std::u16string_view BoxTextWithTrailing(const TextBox& box, const TextBox* next) {
  const std::u16string_view shown = BoxText(box);
  const runtime_base::CollapsedText* collapsed = CollapsedOf(box);
  if (collapsed == nullptr || shown.empty()) return shown;
  const std::u16string_view text = collapsed->text();
  const size_t start = static_cast<size_t>(box.start);
  size_t end = text.size();
  if (next != nullptr && next->node == box.node && next->start >= box.start) {
    end = std::min(end, static_cast<size_t>(next->start));
  }
  return text.substr(start, std::max(end, start + shown.size()) - start);
}

// A caret offset in the box's node's data as an offset in the box's layout text.
int32_t TextOffsetInBox(const TextBox& box, int32_t data_offset) {
  const TextLayoutNode* text = TextOf(box);
  const runtime_base::CollapsedText* collapsed = CollapsedOf(box);
  if (text == nullptr || collapsed == nullptr) return data_offset;
  return collapsed->TextOffsetFor(data_offset - static_cast<int32_t>(text->first_letter_taken()));
}

// The caret box's offset, except for a place of the box's text beyond the box's end, in text
// that no box shows (a space hanging at a wrap): the caret box stops short of it at the box's
// end, the place itself is past it.
int32_t DataOffsetShownBy(const Position& place, const CaretBox& shown) {
  Node* anchor = place.AnchorNode();
  if (place.Kind() != AnchorKind::Offset || anchor == nullptr || !anchor->IsTextNode()) {
    return shown.offset;
  }
  const int32_t offset = place.StoredOffset();
  if (offset <= TextBoxCaretMaxOffset(*shown.box)) return shown.offset;
  return LayoutNodeForPosition(anchor, offset) == shown.box->node ? offset : shown.offset;
}

// The word breaker of one step, the texts it was set to and which box's own text it covers.
class StepBreaker {
 public:
  // Over `first` followed by `second` (either may be empty); false when it cannot be set.
  bool SetJoined(std::u16string_view first, std::u16string_view second) {
    ForwardTextBuffer joined;
    joined.AppendUnits(first.data(), static_cast<uint32_t>(first.size()));
    joined.AppendUnits(second.data(), static_cast<uint32_t>(second.size()));
    own_box_ = nullptr;
    return Set(joined.Text());
  }
  // Over the box's own text, kept while the steps stay in that box.
  bool SetForBox(const TextBox& box) {
    if (&box == own_box_ && ready_) return true;
    own_box_ = &box;
    return Set(BoxText(box));
  }
  TextSegmentBreaker* get() { return ready_ ? &words_ : nullptr; }

 private:
  bool Set(std::u16string_view text) {
    ready_ = words_.SetText(text);
    return ready_;
  }
  TextSegmentBreaker words_{TextSegmentBreaker::kWords};
  const TextBox* own_box_ = nullptr;
  bool ready_ = false;
};

}  // namespace

DisplayPosition VisualWordStep(const DisplayPosition& caret, VisualDirection direction,
                               bool skips_space_when_moving_right) {
  if (caret.IsNull()) return DisplayPosition();
  const bool block_left_to_right = EnclosingBlockDirection(caret.position()) == 1;
  LogicalLeafBoxCache leaves;
  StepBreaker breaker;
  VisitedPlaces seen;
  (void)seen.Insert(caret.position());
  DisplayPosition current = caret;
  for (;;) {
    const DisplayPosition adjacent = direction == VisualDirection::kRight
                                         ? CaretPlaceToRight(current)
                                         : CaretPlaceToLeft(current);
    if (adjacent.IsNull() || Position::Equals(adjacent.position(), current.position())) {
      return DisplayPosition();
    }
    // Places that lead back to one already passed would go round them for ever.
    if (!seen.Insert(adjacent.position())) return DisplayPosition();
    const int32_t primary = PrimaryDirectionOf(adjacent.position().AnchorNode());
    const CaretBox shown = InlineBoxForCaret(adjacent.position(), Affinity::kUpstream, primary);
    if (shown.box == nullptr) return DisplayPosition();
    const TextBox& box = *shown.box;
    if (TextOf(box) == nullptr) {
      current = adjacent;
      continue;
    }

    // Note: a place in text no box shows (past the end of a line's last box, in a space hanging
    // there) belongs with the box's end: the breaker then reads that text too.
    const int32_t box_start = box.start;
    const int32_t box_end = box.start + box.length;
    const int32_t offset_in_box =
        std::max(TextOffsetInBox(box, DataOffsetShownBy(adjacent.position(), shown)), box_start);

    // At a box's edge its text is joined with the logically neighbouring box's, so that the
    // breaker sees across the edge; inside it the box's own text will do. The neighbours are
    // looked for from the place reached, so that a walk that left the caret's line still finds
    // the box beyond a block's edge.
    int32_t previous_box_length = 0;
    bool previous_in_other_block = false;
    bool next_in_other_block = false;
    bool ready = false;
    if (offset_in_box == box_start) {
      const TextBox* previous =
          LogicallyPreviousTextBox(adjacent, &box, &previous_in_other_block, &leaves);
      const std::u16string_view before =
          previous != nullptr ? BoxTextWithTrailing(*previous, &box) : u"";
      previous_box_length = static_cast<int32_t>(before.size());
      ready = breaker.SetJoined(before, BoxText(box));
    } else if (offset_in_box >= box_end) {
      const TextBox* next = LogicallyNextTextBox(adjacent, &box, &next_in_other_block, &leaves);
      ready = breaker.SetJoined(next != nullptr ? BoxTextWithTrailing(box, next) : BoxText(box),
                                next != nullptr ? BoxText(*next) : u"");
    } else {
      ready = breaker.SetForBox(box);
    }
    TextSegmentBreaker* words = breaker.get();
    if (!ready || words == nullptr) return DisplayPosition();

    words->First();
    const int32_t offset_in_breaker = previous_box_length + offset_in_box - box_start;
    const bool box_left_to_right = (box.bidi_level & 1) == 0;
    const bool moving_backward = (direction == VisualDirection::kLeft) == box_left_to_right;
    const bool test_start =
        skips_space_when_moving_right ? box_left_to_right == block_left_to_right : moving_backward;
    const bool found =
        test_start ? IsLogicalWordStart(words, offset_in_breaker,
                                        offset_in_box == box_start && previous_in_other_block)
                   : IsLogicalWordEnd(words, offset_in_breaker,
                                      offset_in_box >= box_end && next_in_other_block);
    if (found) return adjacent;
    current = adjacent;
  }
}

DisplayPosition WordLeftPosition(const DisplayPosition& caret, bool skips_space_when_moving_right) {
  const DisplayPosition step =
      VisualWordStep(caret, VisualDirection::kLeft, skips_space_when_moving_right);
  const DisplayPosition kept = MakeDisplayPosition(
      ClampToEditableRegionBefore(step.ToPositionWithAffinity(), caret.position()));
  if (!kept.IsNull() || !IsEditablePosition(caret.position())) return kept;
  return EnclosingBlockDirection(caret.position()) == 1 ? EditableContentStart(caret)
                                                        : EditableContentEnd(caret);
}

DisplayPosition WordRightPosition(const DisplayPosition& caret,
                                  bool skips_space_when_moving_right) {
  const DisplayPosition step =
      VisualWordStep(caret, VisualDirection::kRight, skips_space_when_moving_right);
  const DisplayPosition kept = ClampToEditableRegionAfter(step, caret.position());
  if (!kept.IsNull() || !IsEditablePosition(caret.position())) return kept;
  return EnclosingBlockDirection(caret.position()) == 1 ? EditableContentEnd(caret)
                                                        : EditableContentStart(caret);
}

}  // namespace engine
