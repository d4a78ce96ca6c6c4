// TextAroundRange: the text around a range that an input method asks for, bounded in length,
// with the range's start and end located inside it: up to half the maximum length of text before
// the range and the rest after it.
//
//   engine::TextAroundRange around;
//   around.Compute(range, 100);
//   RefString text = around.Content();          // null text when nothing was found
//   int64_t caret = around.start_offset();      // characters of `text` before the range's start
//
// Text after the range is optional: at the end of a document the record holds the text before
// the range, with both offsets at its end. The record keeps its range alive while it holds it.
// The caller brings style and layout up to date first. Main thread.

#ifndef ENGINE_EDITING_TEXT_INPUT_TEXT_AROUND_RANGE_H_
#define ENGINE_EDITING_TEXT_INPUT_TEXT_AROUND_RANGE_H_

#include <stdint.h>

#include "engine/dom/collections/range.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"

namespace engine {

class TextAroundRange {
 public:
  TextAroundRange() = default;
  TextAroundRange(const TextAroundRange&) = delete;
  TextAroundRange& operator=(const TextAroundRange&) = delete;

  // Clears the record, then fills it for `range` with at most `max_length` characters (the part
  // before the range takes max_length / 2 of them, the part after the rest). Nothing is stored
  // without a start document, a document element or any text around the range.
  void Compute(Range* range, uint32_t max_length);
  // The extracted text; the null text when the record holds no range.
  RefString Content() const;

  Range* range() const { return range_; }
  int64_t start_offset() const { return start_offset_; }
  int64_t end_offset() const { return end_offset_; }

 private:
  void SetRange(Range* range);

  Range* range_ = nullptr;
  GcRootHandle<Range> keep_alive_;
  int64_t start_offset_ = 0;
  int64_t end_offset_ = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_TEXT_INPUT_TEXT_AROUND_RANGE_H_
