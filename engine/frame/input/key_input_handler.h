// KeyInputHandler: the key input of one frame: platform key records become keydown, keypress and
// keyup at the document's keyboard target, Alt access keys activate the element that names the
// key, and keys nobody cancelled get their default actions: Tab moves the focus, Escape cancels
// the active modal element, space, the arrows, page up and down, home and end scroll.
//
//   KeyInputHandler& keys = frame->event_handler().keys();
//   keys.HandleKeyEvent(record);            // keydown (then keypress for a key with text)
//   // the document's default handling of a key event at its target:
//   keys.DefaultKeyAction(keyboard_event, mouse_press_node);
//
// Owned by the frame's event handler and made with it; it keeps no collected object. Main thread
// only.

#ifndef ENGINE_FRAME_INPUT_KEY_INPUT_HANDLER_H_
#define ENGINE_FRAME_INPUT_KEY_INPUT_HANDLER_H_

#include <stdint.h>

#include "engine/frame/input/mouse_input_handler.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

class Event;
class EventTarget;
class FocusController;
class InProcessFrame;
class InputDeviceCapabilities;
class KeyboardEvent;
class Node;
class ScrollInputHandler;

// The key record as the frame's input handling takes it (the page widget's record): kind 7 a
// raw key down, 8 a key down carrying text, 9 a key up, 10 a character.
using HostKeyEvent = runtime_base::KeyEventRecord;
inline constexpr int32_t kHostKeyRawDown = 7;
inline constexpr int32_t kHostKeyDownWithText = 8;
inline constexpr int32_t kHostKeyUp = 9;
inline constexpr int32_t kHostKeyCharacter = 10;

// The features counted when a key scrolls the page.
inline constexpr uint32_t kFeatureKeyScrollByLine = 1843;
inline constexpr uint32_t kFeatureKeyScrollByPage = 1844;
inline constexpr uint32_t kFeatureKeyScrollByDocument = 1845;
inline constexpr uint32_t kFeatureSpaceKeyScroll = 1846;

// The keyboard event of `event` for `window` (may be null): keydown, keyup or keypress by the
// record's kind.
KeyboardEvent* CreateKeyboardEvent(const HostKeyEvent& event, EventTarget* window);

// Dispatches a trusted beforeinput event of `input_kind` with `data` at the target of `underlying`
// (when given; it becomes the new event's underlying event) or else at the keyboard target of
// `frame`'s document; whether a listener cancelled it. False without a frame or a target.
bool DispatchBeforeInputEvent(InProcessFrame* frame, const RefString& data, Event* underlying,
                              int32_t input_kind);

// The page focus controller's move of type `focus_type`: 1 and 2 sequential, 3 to 6
// directional; false for other types and when nothing moved.
bool AdvanceFocusOfType(FocusController& focus, int32_t focus_type,
                        InputDeviceCapabilities* capabilities);

// The directional focus type of an arrow key without shift, ctrl or meta: down 4, up 3, left 5,
// right 6; 0 for any other key.
int32_t FocusTypeForArrowKey(const KeyboardEvent& event);

// What a key scrolls: true with the direction (kScrollUp, ...), granularity (line 0, page 1,
// document 2) and counted feature for page up and down, end, home and the four arrows (Windows
// key codes); false for any other key, and with meta held. Alt turns the up and down arrows into
// page up and down (other keys give false); ctrl lets only home and end through.
struct KeyScrollAction {
  int32_t direction = 0;
  int32_t granularity = 0;
  uint32_t feature = 0;
};
bool MapKeyToScrollAction(int32_t key_code, uint32_t modifiers, KeyScrollAction* action);

class KeyInputHandler {
 public:
  KeyInputHandler(InProcessFrame* frame, ScrollInputHandler* scroll)
      : frame_(frame), scroll_(scroll) {}
  KeyInputHandler(const KeyInputHandler&) = delete;
  KeyInputHandler& operator=(const KeyInputHandler&) = delete;

  // One key record. While a middle-button autoscroll runs every key is swallowed (1; a key down
  // stops the autoscroll). Otherwise key downs dispatch keydown (already default-prevented when
  // they are an access key), then, for kind 8 with text when keydown was not cancelled and the
  // focus stayed in this frame, keypress; key ups and characters dispatch their own event. The
  // dispatch result maps to the input result (2 cancelled by script, 3 by default handling, 1
  // before dispatch); 3 when a keydown listener moved the focus to another frame; 0 without a
  // target. A user gesture while it runs.
  InputEventResult HandleKeyEvent(const HostKeyEvent& event);
  // Alt alone (shift allowed; ctrl, meta, AltGr, fn and symbol not) with the key's unmodified text,
  // lower-cased, naming an element's accesskey in the document: that element's access-key
  // action runs. Whether one did.
  bool HandleAccessKey(const HostKeyEvent& event);
  // The caps-lock key was pressed, or the focus moved: a focused password field's box shows the
  // state. FIXME: the caps-lock indicator comes with the text field's box; nothing draws it yet.
  void OnCapsLockMaybeChanged() {}

  // The default actions of a key event at its target (after its listeners): the editor's, then
  // by key: Tab, Escape, the scrolling keys (or spatial navigation), and space on keypress.
  // `start_node` (the last press's node) is where scrolling starts when nothing has the focus.
  void DefaultKeyAction(KeyboardEvent* event, Node* start_node);
  void DefaultTabAction(KeyboardEvent* event, Node* start_node);
  void DefaultEscapeAction(KeyboardEvent* event, Node* start_node);
  void DefaultSpaceAction(KeyboardEvent* event, Node* start_node);
  void DefaultArrowAction(KeyboardEvent* event, Node* start_node);

 private:
  InProcessFrame* frame_;
  ScrollInputHandler* scroll_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_KEY_INPUT_HANDLER_H_
