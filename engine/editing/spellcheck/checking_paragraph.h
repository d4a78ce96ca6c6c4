// CheckingParagraph: a range of text to check together with the paragraphs around it. The checker
// of text works on whole paragraphs while findings are placed by character offsets from the
// paragraph start; this value widens the range to paragraphs, gives the paragraph text and turns
// positions into offsets. Every value is computed on first use and kept.
//
//   CheckingParagraph paragraph(PositionRange::Make(start, end));
//   const RefString& text = paragraph.ParagraphText();
//   int32_t from = paragraph.CheckingStart(), to = paragraph.CheckingEnd();  // offsets in text
//
// Characters are counted as the range text walker gives them with replaced elements as U+FFFC
// (flag 0x20). Lives on the stack while the document does not change; style and layout are up to
// date. Main thread.

#ifndef ENGINE_EDITING_SPELLCHECK_CHECKING_PARAGRAPH_H_
#define ENGINE_EDITING_SPELLCHECK_CHECKING_PARAGRAPH_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The walker flags every spell-check offset is counted with.
inline constexpr uint16_t kSpellCheckTextFlags = 0x20;

// `range` widened to the paragraphs it touches; an end whose paragraph boundary lies inside the
// range is kept.
PositionRange ExpandRangeToParagraphs(const PositionRange& range);

class CheckingParagraph {
 public:
  explicit CheckingParagraph(const PositionRange& checking_range);
  // With the paragraph range known already (checked text inside it) and the offsets when known
  // (-1: computed on use).
  CheckingParagraph(const PositionRange& checking_range, const PositionRange& paragraph_range,
                    int32_t checking_start, int32_t checking_end);

  PositionRange CheckingRange() const { return {checking_start_position_, checking_end_position_}; }
  const PositionRange& ParagraphRange();
  // Characters from the paragraph start to its end (counted every time).
  int32_t ParagraphLength();
  // Characters from the start of the offset range to `position`.
  uint32_t OffsetTo(const Position& position);
  // The ordered range between the paragraph start and the checking start.
  const PositionRange& OffsetRange();
  const RefString& ParagraphText();
  int32_t CheckingStart();
  int32_t CheckingEnd();

  bool IsEmpty() { return CheckingStart() >= CheckingEnd() || ParagraphText().IsEmpty(); }

 private:
  Position checking_start_position_;
  Position checking_end_position_;
  PositionRange paragraph_range_;
  PositionRange offset_range_;
  RefString paragraph_text_;
  int32_t checking_start_ = -1;
  int32_t checking_end_ = -1;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_CHECKING_PARAGRAPH_H_
