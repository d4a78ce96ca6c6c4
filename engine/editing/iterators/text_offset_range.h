// TextOffsetRange: a pair of character offsets into the plain text of a scope node (an editable
// element, say), as the range text walker reads that text, and the conversions between such
// offsets and positions. Input methods and some editing commands speak of "the fourth to the
// seventh character of this field" rather than of tree positions; this is their currency.
//
//   engine::TextOffsetRange offsets = engine::TextOffsetRange::Make(1, 2);
//   engine::PositionRange range = engine::TextOffsetRange::CreateRange(offsets, editable);
//   engine::TextOffsetRange back = engine::TextOffsetRange::Create(editable, range);  // (1, 2)
//
// Offsets count UTF-16 code units of the walker's text from the start of the scope. A plain
// value. The conversions read style and layout as they are: callers bring them up to date first.
// Main thread.

#ifndef ENGINE_EDITING_ITERATORS_TEXT_OFFSET_RANGE_H_
#define ENGINE_EDITING_ITERATORS_TEXT_OFFSET_RANGE_H_

#include <stdint.h>

#include <string_view>

#include "engine/editing/positions/position_range.h"

namespace engine {

class Node;
class Range;

struct TextOffsetRange {
  // Both fields of the not-found value; callers test the start alone against it.
  static constexpr uint64_t kNotFound = ~uint64_t{0};

  // How CreateRangeFor walks the scope's text.
  enum class Mode : int32_t {
    // Replaced elements read as U+FFFC.
    kPlain = 0,
    // As kPlain, and characters between all visible positions (a selection's text).
    kForSelection = 1,
  };

  uint64_t start = 0;
  uint64_t end = 0;

  // (start, end), each widened with sign extension: a negative offset becomes a very large one,
  // which no text reaches.
  static TextOffsetRange Make(int32_t start, int32_t end);
  static TextOffsetRange NotFound() { return {kNotFound, kNotFound}; }

  bool IsNotFound() const { return start == kNotFound; }
  bool IsCollapsed() const { return start == end; }
  uint64_t length() const { return end - start; }

  // The positions of `range` inside `scope`'s text (mode kPlain / kForSelection); the empty
  // range when the start offset lies past the text. An end past the text is clamped to its end.
  // Both ends come in offset-in-container form.
  static PositionRange CreateRange(const TextOffsetRange& range, Node* scope);
  static PositionRange CreateRangeForSelection(const TextOffsetRange& range, Node* scope);
  static PositionRange CreateRangeFor(const TextOffsetRange& range, Node* scope, Mode mode);

  // The offsets of `range`'s ends in `scope`'s text (replaced elements as U+FFFC); not found when
  // either end's container is neither the scope nor inside it.
  static TextOffsetRange Create(Node* scope, const PositionRange& range);
  // The same for a live range's boundary points (offsets brought up to date first); a null range
  // is not found.
  static TextOffsetRange CreateFromRange(Node* scope, Range* range);

  friend bool operator==(const TextOffsetRange& a, const TextOffsetRange& b) {
    return a.start == b.start && a.end == b.end;
  }
};

// The number of UTF-16 units that `count` code points take in `text` from `start` on (fewer when
// the text ends first); 0 when `count` is not positive. -1 when the units read hold a lone
// surrogate (a low one without its high one, a high one followed by anything but a low one or by
// the end of the text), or when `start` lies outside the text.
int32_t CodeUnitsForCodePointsAfter(std::u16string_view text, int32_t count, int32_t start);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_TEXT_OFFSET_RANGE_H_
