// Break values of fragmentation (pages and columns): their codes, which of them force a break,
// their precedence when two meet at one break point, and how two join.
//
//   uint8_t between = engine::JoinBreakValues(previous_break_after, child_break_before);
//   if (engine::IsForcedBreakValue(between)) ...
//
// Pure functions; any thread.

#ifndef ENGINE_LAYOUT_FRAGMENTATION_BREAKS_H_
#define ENGINE_LAYOUT_FRAGMENTATION_BREAKS_H_

#include <stdint.h>

namespace engine {

// Break-between codes (the style's break-before and break-after).
enum BreakBetweenValue : uint8_t {
  kBreakAuto = 0,
  kBreakAvoid = 1,
  kBreakAvoidColumn = 2,
  kBreakAvoidPage = 3,
  kBreakColumn = 4,
  kBreakLeft = 5,
  kBreakPage = 6,
  kBreakRecto = 7,
  kBreakRight = 8,
  kBreakVerso = 9,
};

// Break-inside codes.
enum BreakInsideValue : uint8_t {
  kBreakInsideAuto = 0,
  kBreakInsideAvoid = 1,
  kBreakInsideAvoidColumn = 2,
  kBreakInsideAvoidPage = 3,
};

// The precedence of a break-between value: auto 0, avoid-column 1, avoid-page 2, avoid 3,
// column 4, page 5, left, right, recto and verso 6; unknown codes 0.
int32_t BreakPrecedence(uint8_t value);
// The value of higher precedence; the second on a tie.
uint8_t JoinBreakValues(uint8_t first, uint8_t second);
// Codes 4 to 9 start a new fragmentainer.
inline bool IsForcedBreakValue(uint8_t value) {
  return value >= kBreakColumn && value <= kBreakVerso;
}
// avoid-column and column only mean something in columns.
inline bool IsColumnBreakValue(uint8_t value) {
  return value == kBreakAvoidColumn || value == kBreakColumn;
}

}  // namespace engine

#endif  // ENGINE_LAYOUT_FRAGMENTATION_BREAKS_H_
