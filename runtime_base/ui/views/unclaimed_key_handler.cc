#include "runtime_base/ui/views/unclaimed_key_handler.h"

#include "runtime_base/ui/views/window_focus_keeper.h"

namespace runtime_base {
namespace {

// The key records' modifier bits.
constexpr int32_t kRecordShift = 1;
constexpr int32_t kRecordControl = 2;
constexpr int32_t kRecordAlt = 4;
constexpr int32_t kRecordMeta = 8;

}  // namespace

KeyboardAccelerator AcceleratorFromKeyEvent(const KeyEventRecord& event) {
  const int32_t record = event.header.modifiers;
  int32_t modifiers = 0;
  if (record & kRecordShift) modifiers |= kAcceleratorShift;
  if (record & kRecordControl) modifiers |= kAcceleratorControl;
  if (record & kRecordAlt) modifiers |= kAcceleratorAlt;
  if (record & kRecordMeta) modifiers |= kAcceleratorCommand;
  const int32_t key_code = event.key_code;
  return {static_cast<uint16_t>(key_code & 0xFFFF), modifiers, 0};
}

bool UnclaimedKeyHandler::HandleKeyboardEvent(const KeyEventRecord& event,
                                              WindowFocusKeeper* window_focus_keeper) {
  if (window_focus_keeper == nullptr) return false;
  const int32_t kind = event.header.kind;
  if (kind == kInputRawKeyDown) {
    ignore_next_release_ = false;
    if (window_focus_keeper->ProcessAccelerator(AcceleratorFromKeyEvent(event))) {
      // The release of a key that ran an accelerator belongs to it: the page must not see it.
      ignore_next_release_ = true;
      return true;
    }
    return false;
  }
  if (kind == kInputKeyRelease) {
    // Only the first release after the consumed press is swallowed; characters in between
    // change nothing.
    const bool swallow = ignore_next_release_;
    ignore_next_release_ = false;
    return swallow;
  }
  return false;
}

}  // namespace runtime_base
