// Precedence and joining of break values.

#include "engine/layout/fragmentation_breaks.h"

namespace engine {

int32_t BreakPrecedence(uint8_t value) {
  switch (value) {
    case kBreakAvoidColumn:
      return 1;
    case kBreakAvoidPage:
      return 2;
    case kBreakAvoid:
      return 3;
    case kBreakColumn:
      return 4;
    case kBreakPage:
      return 5;
    case kBreakLeft:
    case kBreakRecto:
    case kBreakRight:
    case kBreakVerso:
      return 6;
    default:
      return 0;
  }
}

// The comparison is strict, so a tie falls to the second: left then right, both 6, gives right,
// while left (6) then page (5) keeps left.
uint8_t JoinBreakValues(uint8_t first, uint8_t second) {
  return BreakPrecedence(first) > BreakPrecedence(second) ? first : second;
}

}  // namespace engine
