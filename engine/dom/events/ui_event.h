// UIEvent: the event of the user interface: the window it happened in (its view) and a detail
// number, with its script interface ("UIEvent": the constructor from a type and a UIEventInit
// dictionary, view, detail and which); and KeyStateUIEvent, the base that mouse, keyboard and
// touch events share: the modifier keys held, set from the EventModifierInit members of a
// dictionary or by native input, and the UI Events getModifierState query.
//
//   new UIEvent('focus', {view: window, detail: 1})        // in script
//   engine::KeyStateUIEvent* event = ...;
//   event->ConstructFromInit(type, init);                   // init: a UIEventInit
//   event->GetModifierState("Shift");
//
// Modifier bits: 0x1 shift, 0x2 control, 0x4 alt, 0x8 meta, 0x200 caps lock, 0x400 num lock,
// 0x8000 alt graph, 0x10000 fn, 0x20000 symbol, 0x40000 scroll lock; native input also sets 0x10
// keypad and 0x800/0x1000 left and right location. Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_UI_EVENT_H_
#define ENGINE_DOM_EVENTS_UI_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/event.h"

namespace engine {

class InputDeviceCapabilities;
class ScriptWorld;

inline constexpr uint32_t kModifierShift = 0x1;
inline constexpr uint32_t kModifierControl = 0x2;
inline constexpr uint32_t kModifierAlt = 0x4;
inline constexpr uint32_t kModifierMeta = 0x8;
inline constexpr uint32_t kModifierKeypad = 0x10;
inline constexpr uint32_t kModifierCapsLock = 0x200;
inline constexpr uint32_t kModifierNumLock = 0x400;
inline constexpr uint32_t kModifierLeft = 0x800;
inline constexpr uint32_t kModifierRight = 0x1000;
inline constexpr uint32_t kModifierAltGraph = 0x8000;
inline constexpr uint32_t kModifierFn = 0x10000;
inline constexpr uint32_t kModifierSymbol = 0x20000;
inline constexpr uint32_t kModifierScrollLock = 0x40000;

// The members of UIEventInit (EventInit's first).
struct UIEventInit : EventInit {
  EventTarget* view = nullptr;
  int32_t detail = 0;
};
// The members of EventModifierInit (UIEventInit's first), as modifier bits.
struct EventModifierInit : UIEventInit {
  uint32_t modifiers = 0;
};

// Reads a UIEventInit (and, with `modifiers`, the EventModifierInit members); a view that is not
// a window is a type error. False with the error recorded.
bool ReadUIEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, const char* dictionary_name,
                     UIEventInit* init, uint32_t* modifiers, BindingErrorState& errors);

class UIEvent : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  UIEvent() = default;
  UIEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "UIEvent"; }
  bool IsUIEvent() const override { return true; }
  void Trace(GcTracer* tracer) const override;

  EventTarget* view() const { return view_; }
  int32_t detail() const { return detail_; }
  // What the device behind the event can do; null for events made by script.
  InputDeviceCapabilities* source_capabilities() const { return source_capabilities_; }
  void set_source_capabilities(InputDeviceCapabilities* capabilities);
  // The legacy `which`: 0 here; key and mouse events answer their own.
  virtual uint32_t which() const { return 0; }

 protected:
  void InitUIEvent(const UIEventInit& init);

 private:
  EventTarget* view_ = nullptr;
  int32_t detail_ = 0;
  InputDeviceCapabilities* source_capabilities_ = nullptr;
};

class KeyStateUIEvent : public UIEvent {
 public:
  KeyStateUIEvent() = default;

  // The UIEvent part from the type and dictionary, then the dictionary's modifier bits.
  void ConstructFromInit(const RefString& type, const EventModifierInit& init);
  // Whether the modifier named `key` (UI Events key names: "Shift", "Control", ...) is held.
  bool GetModifierState(const char* key) const;
  uint32_t modifiers() const { return modifiers_; }
  void set_modifiers(uint32_t modifiers) { modifiers_ = modifiers; }
  bool HasKeyStates() const override { return true; }

 protected:
  // The UIEvent part; no modifier held.
  KeyStateUIEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : UIEvent(type, init, time_stamp) {}

 private:
  uint32_t modifiers_ = 0;
};

v8::Local<v8::FunctionTemplate> UIEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_UI_EVENT_H_
