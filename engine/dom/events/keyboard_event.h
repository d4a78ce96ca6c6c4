// KeyboardEvent: the UI Events keyboard event, made from the page widget's key record: its type
// (keydown, keyup or keypress), the physical key's name (`code`), the key's value (`key`), its
// location and the legacy `which`.
//
//   runtime_base::KeyEventRecord key = ...;   // from the frame's input handling
//   engine::KeyboardEvent* event = engine::KeyboardEvent::CreateFromNative(window, key);
//   event->code();    // "KeyA"
//   event->Which();   // the Windows key code of a key down or up
//
// An event made by script (document.createEvent or the KeyboardEvent constructor, whose
// dictionary gives the key, the code, the location, repeat, composing and the modifiers) has no
// native record: its `which` is 0. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_KEYBOARD_EVENT_H_
#define ENGINE_DOM_EVENTS_KEYBOARD_EVENT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/dom/events/ui_event.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {

// Key locations.
inline constexpr int32_t kKeyLocationStandard = 0;
inline constexpr int32_t kKeyLocationLeft = 1;
inline constexpr int32_t kKeyLocationRight = 2;
inline constexpr int32_t kKeyLocationNumpad = 3;

class KeyboardEvent final : public KeyStateUIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent.
  KeyboardEvent() = default;
  // From the native record: key release gives keyup, character keypress, anything else keydown;
  // bubbling, cancelable and composed, stamped with the record's time (seconds).
  static KeyboardEvent* CreateFromNative(EventTarget* view,
                                         const runtime_base::KeyEventRecord& native);
  KeyboardEvent(const RefString& type, EventTarget* view, int64_t time_stamp);
  // The script constructor's event: the dictionary's flags, view and detail.
  KeyboardEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "KeyboardEvent"; }
  bool IsKeyboardEvent() const override { return true; }

  const std::string& code() const { return code_; }
  const std::string& key() const { return key_; }
  int32_t location() const { return location_; }
  bool is_composing() const { return is_composing_; }
  // Set by the frame that makes a native key's event while an input method composes.
  void set_is_composing(bool value) { is_composing_ = value; }
  bool repeat() const { return repeat_; }
  const runtime_base::KeyEventRecord* native_event() const { return native_.get(); }
  // The Windows key code for keydown and keyup, the character for keypress; 0 otherwise and for
  // events made by script.
  int32_t Which() const;
  uint32_t which() const override { return static_cast<uint32_t>(Which()); }

 private:
  std::unique_ptr<runtime_base::KeyEventRecord> native_;
  std::string code_;
  std::string key_;
  int32_t location_ = kKeyLocationStandard;
  bool is_composing_ = false;
  bool repeat_ = false;

  friend void ConstructKeyboardEvent(const v8::FunctionCallbackInfo<v8::Value>& info);
};

v8::Local<v8::FunctionTemplate> KeyboardEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_KEYBOARD_EVENT_H_
