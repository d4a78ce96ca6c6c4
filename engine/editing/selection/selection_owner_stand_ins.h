// The parts of a frame's selection owner that later work builds, each doing the least real thing
// with the fields the owner reads and writes:
// - CaretController: the caret keeper of the caret-painting work replaces it (blinking, painting
//   and the caret's rectangle). Here it only keeps its flags and asks for a visual update when it
//   stops blinking a painted caret.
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

class CaretController {
 public:
  explicit CaretController(InProcessFrame* frame) : frame_(frame) {}

  // Stops the blink timer and takes the caret off the screen (a visual update when it showed).
  void StopBlinking();

  // Shows (visibility 0) or hides (1) the caret; whether the visibility changed.
  bool SetVisible(bool visible) {
    const int32_t value = visible ? 0 : 1;
    if (value == visibility_) return false;
    visibility_ = value;
    return true;
  }
  void SetBlinkingSuspended(bool suspended) {
    flags_ = suspended ? (flags_ | kBlinkingSuspended) : (flags_ & ~kBlinkingSuspended);
  }
  bool blinking_suspended() const { return (flags_ & kBlinkingSuspended) != 0; }

  int32_t visibility() const { return visibility_; }
  bool blink_timer_active() const { return blink_timer_active_; }
  bool painted() const { return (flags_ & kPainted) != 0; }

 private:
  static constexpr uint8_t kPainted = 0x01;
  static constexpr uint8_t kBlinkingSuspended = 0x02;

  InProcessFrame* frame_;
  // 0 visible, 1 hidden.
  int32_t visibility_ = 0;
  bool blink_timer_active_ = false;
  uint8_t flags_ = 0;
};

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
