// The runs of a text node's text: what line layout placed in text boxes, white space it
// collapsed given as at most one space, pre-line newlines kept, a first letter's text first.
//
// A text layout node lays out its data after white-space collapsing; its text boxes hold offsets
// in the collapsed text. The walker reads the data itself, so each box is cut into the stretches
// of data it shows without a gap (a box showing "a  b" as "a b" is the stretches "a " and "b"):
// a character collapsed away lies in no stretch, as a space at a soft wrap lies in no box.

#include <algorithm>
#include <limits>
#include <string>

#include "base/check/check.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::WhiteSpace;

// Pre-line does not count: it keeps newlines but collapses spaces, so VisitTextNode has to send it
// through the boxes instead of reading its data straight.
bool PreservesSpaces(WhiteSpace white_space) {
  return white_space == WhiteSpace::kPre || white_space == WhiteSpace::kPreWrap;
}

}  // namespace

// Where `text`'s data starts in its DOM node's data.
static int32_t TextStartOf(const TextLayoutNode* text) {
  return static_cast<int32_t>(text->first_letter_taken());
}

// Fills boxes_ with the stretches of `text` that its lines show, in data offsets. The old list is
// dropped before the early return, so a text without lines ends with no boxes and box_index_ at
// -1.
void RangeTextWalker::CollectBoxes(TextLayoutNode* text) {
  boxes_.clear();
  box_index_ = -1;
  box_text_ = text;
  const LayoutNode* block = static_cast<const LayoutNode*>(runtime_base::LineBlockOf(*text));
  if (block == nullptr || block->line_boxes() == nullptr) return;
  const runtime_base::LineBoxSequence* lines = block->line_boxes();
  const runtime_base::CollapsedText& collapsed = text->layout_text()->collapsed();
  for (const runtime_base::RootLineBox& line : lines->lines()) {
    for (const runtime_base::TextBox& box : line.text_boxes) {
      if (box.node != text) continue;
      const int32_t end = box.start + box.length;
      for (int32_t i = box.start; i < end;) {
        // Extends the stretch while neighbours in the collapsed text are also neighbours in the
        // data. For "a  b" shown as "a b", the collapsed offsets 0, 1, 2 map to data offsets 0, 1,
        // 3: the jump from 1 to 3 ends the first stretch at [0, 2), and [3, 4) becomes the second.
        int32_t j = i + 1;
        while (j < end && collapsed.DataOffsetFor(j) == collapsed.DataOffsetFor(j - 1) + 1) ++j;
        const int32_t data_start = collapsed.DataOffsetFor(i);
        const int32_t data_end = collapsed.DataOffsetFor(j - 1) + 1;
        boxes_.push_back({&box, lines, data_start, data_end - data_start});
        i = j;
      }
    }
  }
  // A newline that pre-line keeps ends its line without a box: it reads as a box of its own.
  if (WhiteSpaceOfText(text) == WhiteSpace::kPreLine) {
    const std::u16string& kept = collapsed.text();
    for (size_t i = 0; i < kept.size(); ++i) {
      if (kept[i] != u'\n') continue;
      const int32_t at = collapsed.DataOffsetFor(static_cast<int32_t>(i));
      bool covered = false;
      // A newline already inside a stretch must not be added again, or it would be read twice. An
      // added one has no layout box, which TrailingSpaceEnd checks for.
      for (const BoxSpan& span : boxes_) covered |= span.start <= at && at < span.start + span.length;
      if (!covered) boxes_.push_back({nullptr, lines, at, 1});
    }
  }
  // Boxes in visual order (right-to-left text) are visited in the order of their text.
  std::stable_sort(boxes_.begin(), boxes_.end(), TextBoxStartsBefore);
  if (!boxes_.empty()) box_index_ = 0;
}

// Splits a range start that counts DOM data between the first letter and the remaining text. With
// 1 character taken, a start of 0 falls in the letter and a start of 3 becomes 2 in the remaining
// text. EmitTextFrom applies the saved value; offset_ returns to 0 because VisitTextNode visits
// the letter only from there.
bool RangeTextWalker::StartInFirstLetter() {
  if (node_ != start_container_ || !node_->IsTextNode()) return false;
  LayoutNode* layout = node_->GetLayoutNode();
  if (layout == nullptr || !layout->IsTextNode()) return false;
  const int32_t taken = TextStartOf(static_cast<TextLayoutNode*>(layout));
  if (taken == 0) return false;
  if (start_offset_ < taken) {
    first_letter_start_offset_ = start_offset_;
  } else {
    remaining_text_start_offset_ = start_offset_ - taken;
  }
  offset_ = 0;
  return true;
}

// CollectBoxes overwrites boxes_ and box_text_ with the letter's, so the text it was taken from is
// kept in remaining_text_ for EmitTextBox to return to. first_letter_handled_ is set before any
// exit, so a missing or hidden letter is not looked up twice.
void RangeTextWalker::VisitFirstLetter(TextLayoutNode* text) {
  first_letter_handled_ = true;
  LayoutNode* box = FirstLetterBoxOf(text);
  if (box == nullptr) return;
  LayoutNode* letter = box->FirstChild();
  if (letter == nullptr) return;
  if (!HasVisibleStyle(letter) && !flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility)) return;
  KILN_CHECK(letter->IsTextNode(), "a first-letter box holds no text");
  remaining_text_ = text;
  first_letter_text_ = static_cast<TextLayoutNode*>(letter);
  CollectBoxes(first_letter_text_);
}

// Text that collapses is read box by box, because layout decides which spaces survive; text that
// keeps its spaces is read from its data. In the second path, false after a pending space or a
// first letter means the node's own text is still to be read.
bool RangeTextWalker::VisitTextNode() {
  // The text of an autofilled text control is left out when the flags ask.
  if (flags_.Has(RangeTextWalkerFlags::kSkipMarkedControlText)) {
    if (TextControlElement* control = TextControlHostOf(node_)) {
      if (control->autofilled()) return true;
    }
  }
  auto* text = static_cast<TextLayoutNode*>(node_->GetLayoutNode());
  last_text_node_ = node_;
  const std::u16string& str = text->text();
  const WhiteSpace white_space = WhiteSpaceOfText(text);
  const bool ignore_visibility = flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility);

  if (!PreservesSpaces(white_space)) {
    CollectBoxes(text);
    // Recorded now because VisitFirstLetter replaces boxes_ with the letter's own.
    const bool has_boxes = !boxes_.empty();
    bool took_letter = false;
    if (!first_letter_handled_ && text->first_letter_taken() > 0 && offset_ == 0) {
      VisitFirstLetter(text);
      took_letter = first_letter_text_ != nullptr;
    }
    // Empty text must not leave a pending space, and after a letter EmitTextBox still has to move
    // on to the remaining text.
    if (has_boxes || str.empty() || took_letter) {
      EmitTextBox();
    } else {
      // Everything collapsed away: at most one space stands for it, before what comes next.
      if (!HasVisibleStyle(text) && !ignore_visibility) return false;
      box_index_ = -1;
      collapsed_space_pending_ = true;
    }
    return true;
  }

  const int32_t index = offset_;
  const int32_t text_start = TextStartOf(text);
  if (collapsed_space_pending_) {
    LayoutNode* letter_box = FirstLetterBoxOf(text);
    const bool has_visible_text =
        HasVisibleStyle(text) || (letter_box != nullptr && letter_box->FirstChild() != nullptr &&
                                  HasVisibleStyle(letter_box->FirstChild()));
    if (has_visible_text &&
        (!flags_.Has(RangeTextWalkerFlags::kEmitSpaceOnlyAfterSpace) ||
         (index > 0 && static_cast<size_t>(index) <= str.size() && str[index - 1] == u' '))) {
      // Start and end are equal: the space stands for text that collapsed earlier, so it covers no
      // character of this node.
      EmitCharacter(u' ', node_, nullptr, index + text_start, index + text_start);
      return false;
    }
  }
  if (!first_letter_handled_ && text->first_letter_taken() > 0 && index == 0) {
    VisitFirstLetter(text);
    if (first_letter_text_ != nullptr) {
      TextLayoutNode* letter = first_letter_text_;
      const int32_t length = static_cast<int32_t>(letter->text().size());
      const int32_t end = std::min(length, node_ == end_container_ ? end_offset_ : length);
      // The letter state is cleared before the run goes out, so is_first_letter has to be passed
      // outright: EmitText would compare with a null first_letter_text_ and take the letter for
      // ordinary text.
      first_letter_text_ = nullptr;
      remaining_text_ = nullptr;
      boxes_.clear();
      box_index_ = -1;
      if (index < end) {
        EmitTextFrom(node_, letter, index, end, /*is_first_letter=*/true);
        return false;
      }
    }
  }
  if (!HasVisibleStyle(text) && !ignore_visibility) return false;
  int32_t end = static_cast<int32_t>(str.size());
  // end_offset_ counts DOM data while `end` counts the remaining text. With 1 character taken, an
  // end_offset_ of 4 gives 3, and one of 0 is held at 0 instead of -1, so nothing is emitted.
  if (node_ == end_container_) end = std::min(end, std::max(0, end_offset_ - text_start));
  if (index < end) EmitText(node_, text, index, end);
  return true;
}

// Emits at most one run per call and leaves box_index_ and offset_ where the next call resumes.
// Stretches with nothing to give are skipped in the inner loop; once the letter's are used up, the
// outer loop turns again for the remaining text.
void RangeTextWalker::EmitTextBox() {
  for (;;) {
    TextLayoutNode* text = box_text_;
    if (text == nullptr) {
      box_index_ = -1;
    } else if (!HasVisibleStyle(text) && !flags_.Has(RangeTextWalkerFlags::kIgnoreVisibility)) {
      box_index_ = -1;
    }
    const bool is_letter = text != nullptr && text == first_letter_text_;
    const int32_t text_start = is_letter || text == nullptr ? 0 : TextStartOf(text);
    while (box_index_ >= 0 && box_index_ < static_cast<int32_t>(boxes_.size())) {
      const std::u16string& str = text->text();
      const int32_t length = static_cast<int32_t>(str.size());
      const WhiteSpace white_space = WhiteSpaceOfText(text);
      const BoxSpan& box = boxes_[box_index_];
      const int32_t s = box.start;
      const int32_t n = box.length;
      int32_t text_end = std::numeric_limits<int32_t>::max();
      if (node_ == end_container_) text_end = std::max(0, end_offset_ - text_start);
      const bool first = box_index_ == 0;
      const int32_t start = std::max(s, offset_);

      if (collapsed_space_pending_ || (first && s == start && start > 0)) {
        // No space is due at the start, nor after white space that would collapse into it.
        const bool due = run_.has_emitted() &&
                         !IsCollapsibleWhitespace(text->style(), run_.last_character());
        if (due) {
          if (start > 0 && start <= length && str[start - 1] == u' ') {
            // Steps back to the first of the spaces, so that the run covers a real character: in
            // "a   b" with "b" at 4, `space` goes from 3 to 1 and [1, 2) is emitted. The stretch
            // itself waits for the next call.
            int32_t space = start - 1;
            while (space > 0 && str[space - 1] == u' ') --space;
            EmitTextFrom(node_, text, space, space + 1, is_letter);
          } else {
            EmitCharacter(u' ', node_, nullptr, start + text_start, start + text_start);
          }
          return;
        }
      }

      const int32_t next = box_index_ + 1 < static_cast<int32_t>(boxes_.size()) ? box_index_ + 1
                                                                                : -1;
      const int32_t box_end = s + n;
      const int32_t run_end = std::min(text_end, box_end);
      if (start >= run_end) {
        box_index_ = next;
        continue;
      }
      KILN_CHECK(start < length, "offset beyond string");
      int32_t end;
      if (str[start] == u'\n') {
        if (white_space == WhiteSpace::kPreLine) {
          EmitCharacter(u'\n', node_, nullptr, start + text_start, start + text_start);
        } else {
          EmitCharacter(u' ', node_, nullptr, start + text_start, start + 1 + text_start);
        }
        end = start + 1;
        offset_ = end;
      } else {
        const size_t newline = str.find(u'\n', static_cast<size_t>(start));
        // Cutting here leaves the newline to the branch above on a later call. One exactly at
        // run_end counts too, which keeps TrailingSpaceEnd from stretching the run over it.
        if (newline != std::u16string::npos && static_cast<int32_t>(newline) <= run_end) {
          end = static_cast<int32_t>(newline);
        } else {
          end = TrailingSpaceEnd(next, run_end);
        }
        offset_ = end;
        EmitTextFrom(node_, text, start, end, is_letter);
      }
      if (end < box_end) return;
      if (flags_.Has(RangeTextWalkerFlags::kStopBoxesAtRangeEnd) && text_end == box_end) {
        box_index_ = -1;
        return;
      }
      const int32_t following = next >= 0 ? boxes_[next].start : length;
      // Spaces that pre-line drops before a newline it keeps stand for nothing.
      const bool newline_follows = white_space == WhiteSpace::kPreLine && next >= 0 &&
                                   following < length && str[following] == u'\n';
      // A gap before the next stretch means that characters collapsed there. For "a  b", run_end 2
      // is below 3 and a space becomes pending, but the run just emitted ends in a space, so none
      // is due on the next call and "b" follows directly.
      if (run_end < following && !newline_follows) collapsed_space_pending_ = true;
      box_index_ = next;
      return;
    }
    box_index_ = -1;
    if (remaining_text_ == nullptr) return;
    // The first letter is done: its text's own boxes follow.
    TextLayoutNode* remaining = remaining_text_;
    // Cleared so that the outer loop gets here only once; offset_ restarts at 0 because it counts
    // within the remaining text.
    remaining_text_ = nullptr;
    first_letter_text_ = nullptr;
    CollectBoxes(remaining);
    offset_ = 0;
  }
}

// Lengthens the last run of a text by one when its final character lies in no box at the end of a
// line. "one " before a line starting with "two" has length 4 and end 3, and gives 4. The end
// stays put if the run already ends in a space or the next line's text starts with one, which
// would double it.
int32_t RangeTextWalker::TrailingSpaceEnd(int32_t next, int32_t end) const {
  if (next >= 0 || box_index_ < 0) return end;
  const BoxSpan& box = boxes_[box_index_];
  if (box.box == nullptr) return end;
  const std::u16string& str = box_text_->text();
  const int32_t length = static_cast<int32_t>(str.size());
  if (str.find(u' ') == std::u16string::npos || end != length - 1 || end < 1 ||
      str[end - 1] == u' ') {
    return end;
  }
  const std::vector<runtime_base::RootLineBox>& lines = box.lines->lines();
  const runtime_base::RootLineBox* line = runtime_base::InlineBoxRootOfLine(*box.lines, box.box);
  if (line == nullptr) return end;
  const size_t index = static_cast<size_t>(line - lines.data());
  if (index + 1 >= lines.size() || runtime_base::InlineBoxLastLeaf(*line) != box.box) return end;
  const runtime_base::TextBox* leaf = runtime_base::InlineBoxFirstLeaf(lines[index + 1]);
  if (leaf != nullptr && leaf->node != nullptr && !leaf->node->IsAnonymous()) {
    const auto* next_layout = static_cast<const LayoutNode*>(leaf->node);
    if (next_layout->GetNode() != nullptr && next_layout->IsTextNode()) {
      const std::u16string& next_text = static_cast<const TextLayoutNode*>(next_layout)->text();
      if (!next_text.empty() && next_text[0] == u' ') return end;
    }
  }
  return end + 1;
}

void RangeTextWalker::EmitText(Node* node, TextLayoutNode* text, int32_t start, int32_t end) {
  EmitTextFrom(node, text, start, end, text == first_letter_text_);
}

void RangeTextWalker::EmitTextFrom(Node* node, TextLayoutNode* text, int32_t start, int32_t end,
                                   bool is_first_letter) {
  // A saved start applies once, to the first run that reaches past it, and is then reset to -1: a
  // remaining start of 2 turns the run [0, 5) into [2, 5). Letter and remaining text need separate
  // values because the offsets of both begin at 0.
  if (node == start_container_) {
    if (is_first_letter && first_letter_start_offset_ >= 0 &&
        first_letter_start_offset_ < end) {
      start = std::max(start, first_letter_start_offset_);
      first_letter_start_offset_ = -1;
    } else if (!is_first_letter && text->first_letter_taken() > 0 &&
               remaining_text_start_offset_ >= 0 && remaining_text_start_offset_ < end) {
      start = std::max(start, remaining_text_start_offset_);
      remaining_text_start_offset_ = -1;
    }
  }
  // The text as text-transform shows it, or the node's own characters when the flags ask.
  const std::u16string* str = flags_.Has(RangeTextWalkerFlags::kUntransformedText)
                                  ? &text->text()
                                  : &text->layout_text()->shown();
  run_.EmitText(node, str, start, end, is_first_letter ? 0 : TextStartOf(text), flags_);
  collapsed_space_pending_ = false;
}

}  // namespace engine
