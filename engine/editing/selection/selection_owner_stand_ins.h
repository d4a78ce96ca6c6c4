// The part of a frame's selection owner that later work builds, doing the least real thing with
// the fields the owner reads and writes:
// - SelectionPaintState: the painted selection of the selection-painting work replaces it. Here it
//   only keeps the pending bit and the last painted range.
// Main thread only.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_OWNER_STAND_INS_H_
#define ENGINE_EDITING_SELECTION_SELECTION_OWNER_STAND_INS_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"

namespace engine {

class InProcessFrame;
class SelectionOwner;

struct SelectionPaintState {
  explicit SelectionPaintState(SelectionOwner* owner) : owner(owner) {}
  // Forgets the painted range and the pending paint.
  void Reset();

  SelectionOwner* owner;
  // Bit 0: the selection is to be painted again at the next paint.
  uint8_t flags = 0;
  // The last painted range; -1 offsets mean none.
  Node* painted_start = nullptr;
  Node* painted_end = nullptr;
  int32_t painted_start_offset = -1;
  int32_t painted_end_offset = -1;

  bool pending() const { return (flags & 0x01) != 0; }
  void set_pending(bool value) { flags = value ? (flags | 0x01) : (flags & ~0x01); }
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_OWNER_STAND_INS_H_
