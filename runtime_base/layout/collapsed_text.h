// CollapsedText: the string a text node lays out after white space collapsing, with the map
// between its offsets and the offsets of the node's data.
//
//   CollapsedText text = CollapsedText::Collapse(u"a  \n b", WhiteSpace::kNormal, false);
//   text.text();                    // u"a b"
//   text.DataOffsetFor(2);          // 5: the 'b'
//   text.TextOffsetFor(3);          // 2: a collapsed character maps to the next kept one
//
// Tabs and spaces collapse unless white-space is pre or pre-wrap; newlines collapse (into the
// space of their run) only under normal and nowrap, and pre-line keeps them while dropping the
// spaces and tabs around them. A run of collapsible white space becomes one space, which stands
// at the data offset of the run's first character; a run that follows text that ended in a
// collapsible space (the previous text of the same line, told by the caller) disappears. Spaces
// at the start or end of a line are removed by line breaking, not here.
//
// A plain value; any thread.

#ifndef RUNTIME_BASE_LAYOUT_COLLAPSED_TEXT_H_
#define RUNTIME_BASE_LAYOUT_COLLAPSED_TEXT_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

// The computed white-space values, numbered as styles store them.
enum class WhiteSpace : uint8_t {
  kNormal = 0,
  kPre = 1,
  kPreWrap = 2,
  kPreLine = 3,
  kNoWrap = 4,
};

// Whether `c` collapses under `white_space`: tab and space unless pre or pre-wrap, newline only
// under normal and nowrap.
bool IsCollapsibleWhiteSpace(WhiteSpace white_space, char16_t c);

class CollapsedText {
 public:
  // Collapses `data`. `after_collapsible_space`: the text laid out just before this one ends in
  // a collapsible space, so a leading run of white space collapses away entirely.
  static CollapsedText Collapse(std::u16string_view data, WhiteSpace white_space,
                                bool after_collapsible_space);

  const std::u16string& text() const { return text_; }
  // The data's length.
  int32_t data_length() const { return data_length_; }
  // Whether the text ends in a space that collapses (the next text's leading white space then
  // goes away).
  bool ends_with_collapsible_space() const { return ends_with_collapsible_space_; }
  // Whether every character of the data collapsed away.
  bool IsAllCollapsed() const { return text_.empty() && data_length() > 0; }

  // The data offset of the text's unit at `text_offset`; the text's length gives the data's.
  // Offsets outside the text are clamped to it.
  int32_t DataOffsetFor(int32_t text_offset) const;
  // The text offset of the first kept unit at or after `data_offset`; a collapsed character
  // therefore maps to the unit after its run's space. Clamped to the data.
  int32_t TextOffsetFor(int32_t data_offset) const;

 private:
  std::u16string text_;
  // One entry per unit of text_, strictly increasing, and the data's length last; empty when
  // every unit stands at its own data offset and the text is as long as the data (nothing
  // collapsed away), where each offset maps to itself.
  std::vector<int32_t> data_offsets_;
  int32_t data_length_ = 0;
  bool ends_with_collapsible_space_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_COLLAPSED_TEXT_H_
