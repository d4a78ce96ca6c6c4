#include "engine/dom/events/keyboard_event.h"

#include <limits>
#include <utility>

#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {
namespace {

// Seconds to microseconds, saturating at the 64-bit range.
int64_t MicrosecondsFromSeconds(double seconds) {
  double micros = seconds * 1e6;
  if (!(micros < 9.2233720368547748e18)) return std::numeric_limits<int64_t>::max();
  if (micros < -9.2233720368547748e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(micros);
}

const RefString& KeyEventType(int32_t kind) {
  static const RefString* const kKeyUp = new RefString(InternedString("keyup").string());
  static const RefString* const kKeyPress = new RefString(InternedString("keypress").string());
  static const RefString* const kKeyDown = new RefString(InternedString("keydown").string());
  if (kind == runtime_base::kInputKeyRelease) return *kKeyUp;
  if (kind == runtime_base::kInputCharacter) return *kKeyPress;
  return *kKeyDown;
}

}  // namespace

KeyboardEvent::KeyboardEvent(const RefString& type, EventTarget* view, int64_t time_stamp)
    : KeyStateUIEvent(type, UIEventInit{{true, true, true}, view, 0}, time_stamp) {}

KeyboardEvent* KeyboardEvent::CreateFromNative(EventTarget* view,
                                               const runtime_base::KeyEventRecord& native) {
  auto* event = MakeGarbageCollected<KeyboardEvent>(
      KeyEventType(native.header.kind), view, MicrosecondsFromSeconds(native.header.time_stamp));
  // The view's shared capabilities of input that fires no touch events.
  if (view != nullptr) {
    if (InputCapabilitiesRecord* record = view->GetInputCapabilities()) {
      event->set_source_capabilities(record->Get(/*fires_touch_events=*/false, view));
    }
  }
  uint32_t modifiers = static_cast<uint32_t>(native.header.modifiers);
  event->native_ = std::make_unique<runtime_base::KeyEventRecord>(native);
  event->code_ = std::string(runtime_base::PhysicalKeyName(native.physical_key));
  event->key_ = runtime_base::KeyValueText(native.key_value);
  if ((modifiers & kModifierKeypad) != 0) {
    event->location_ = kKeyLocationNumpad;
  } else if ((modifiers & kModifierLeft) != 0) {
    event->location_ = kKeyLocationLeft;
  } else if ((modifiers & kModifierRight) != 0) {
    event->location_ = kKeyLocationRight;
  }
  // FIXME: is-composing reads the frame's input method composition once editing has one.
  static constexpr uint32_t kLocationModifier[] = {0, kModifierLeft, kModifierRight,
                                                   kModifierKeypad};
  event->set_modifiers(modifiers | kLocationModifier[event->location_]);
  return event;
}

int32_t KeyboardEvent::Which() const {
  if (!native_) return 0;
  if (native_->header.kind == runtime_base::kInputCharacter) return native_->text[0];
  return native_->key_code;
}

}  // namespace engine
