// How an inline box broken across lines is decorated at the breaks.
//
// Sliced (the initial value) lays the box's pieces side by side as one box cut at the breaks:
// only the first piece holds the start edge, only the last the end edge, and the background
// and border image run through the pieces. Cloned wraps every piece in the box's own margins,
// borders and padding on both inline sides, and each piece paints its background and border
// image as a box of its own. Line layout gives a cloned box's pieces the room of both edges;
// the box painter draws each piece whole.
//
// Any thread that may read the style may call this.

#ifndef RUNTIME_BASE_LAYOUT_BOX_DECORATION_BREAK_H_
#define RUNTIME_BASE_LAYOUT_BOX_DECORATION_BREAK_H_

#include <cstdint>

#include "runtime_base/style/computed_style.h"

namespace runtime_base {

// Whether `style` asks for cloned decorations: bit 10 of the extra group's second word, where
// the resolver stores box-decoration-break (0 slice, 1 clone).
inline bool ClonesBoxDecorations(const ComputedStyle& style) {
  return ((style.extra().bits_b >> 10) & 1u) != 0;
}

// Sets the bit ClonesBoxDecorations reads (for tests that build styles by hand).
inline void SetClonesBoxDecorations(ComputedStyle& style, bool clone) {
  uint32_t& bits = style.MutableExtra()->bits_b;
  bits = clone ? bits | (1u << 10) : bits & ~(1u << 10);
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_BOX_DECORATION_BREAK_H_
