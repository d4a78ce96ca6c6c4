/*
 * Implements the keyboard event, made either from a native key record or by script from a
 * dictionary. A native event keeps a copy of its record, and the legacy codes are worked out from
 * that copy on request; a script-made event has no record, so those codes are 0. The getters fetch
 * the event from the wrapper and read its fields. The template installer connects the constructor,
 * the accessors, the location constants and getModifierState to the UIEvent interface.
 */
#include "engine/dom/events/keyboard_event.h"

#include <limits>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/ui/key_codes.h"

namespace engine {

// The script constructor (a friend of the event, whose dictionary members it sets).
void ConstructKeyboardEvent(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

const RefString& KeyEventType(int32_t kind) {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const RefString kKeyUp = InternedString("keyup").string();
  static thread_local const RefString kKeyPress = InternedString("keypress").string();
  static thread_local const RefString kKeyDown = InternedString("keydown").string();
  if (kind == runtime_base::kInputKeyRelease) return kKeyUp;
  if (kind == runtime_base::kInputCharacter) return kKeyPress;
  // Any kind other than a release or a character counts as a key down.
  return kKeyDown;
}

// The cast does not check the type; the accessors and getModifierState are installed with a
// signature, so V8 turns away receivers not made from this interface's template. The getters still
// test the result for null.
KeyboardEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<KeyboardEvent*>(NativeOfWrapper(info.Holder()));
}

// A script string's text as UTF-8 (key values need not be ASCII).
std::string Utf8Text(v8::Isolate* isolate, v8::Local<v8::String> text) {
  // Sized in UTF-8 bytes, not characters: a one-character key value such as é needs two. There is
  // no room for a terminator, which std::string keeps by itself.
  std::string out(text->Utf8Length(isolate), '\0');
  text->WriteUtf8(isolate, out.data(), static_cast<int>(out.size()), nullptr,
                  v8::String::NO_NULL_TERMINATION);
  return out;
}

void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info, const std::string& text) {
  v8::Local<v8::String> value;
  // The length is passed explicitly, so the text need not end at a zero byte. If V8 cannot make
  // the string, the return value stays undefined.
  if (v8::String::NewFromUtf8(info.GetIsolate(), text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

void KeyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) TextGetter(info, event->key());
}

void CodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) TextGetter(info, event->code());
}

void LocationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->location());
}

void RepeatGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->repeat());
}

void IsComposingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->is_composing());
}

// The legacy codes: keyCode the key code of a key down or up, charCode the character of a
// keypress; each 0 otherwise.
void KeyCodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  KeyboardEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  const runtime_base::KeyEventRecord* native = event->native_event();
  bool character = native != nullptr && native->header.kind == runtime_base::kInputCharacter;
  // A keypress whose text starts with code 97 gives keyCode 0 and charCode 97, while a key down
  // with key code 65 gives keyCode 65 and charCode 0. Without a native record character is false
  // and Which gives 0.
  info.GetReturnValue().Set(character ? 0 : event->Which());
}

void CharCodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  KeyboardEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  const runtime_base::KeyEventRecord* native = event->native_event();
  bool character = native != nullptr && native->header.kind == runtime_base::kInputCharacter;
  // The mirror image of KeyCodeGetter: Which is used for the character kind only, so at most one
  // of the two codes is nonzero.
  info.GetReturnValue().Set(character ? event->Which() : 0);
}

// The mask is a template argument, so each modifier gets a plain function of its own that can
// stand in the accessor table.
template <uint32_t kMask>
void ModifierGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (KeyboardEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set((event->modifiers() & kMask) != 0);
  }
}

void GetModifierStateMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  KeyboardEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "KeyboardEvent", "getModifierState");
  // Checked before the conversion, because info[0] would otherwise be undefined and be looked up
  // as the text "undefined".
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  v8::Local<v8::String> name;
  // The conversion may run a script's toString and throw; returning at once leaves that exception
  // to reach the caller.
  if (!info[0]->ToString(isolate->GetCurrentContext()).ToLocal(&name)) return;
  info.GetReturnValue().Set(event->GetModifierState(Utf8Text(isolate, name).c_str()));
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// Each entry supplies a getter and leaves the other function slots null.
const MemberEntry kAccessors[] = {
    {"key", &KeyGetter, nullptr, nullptr, nullptr, kReader},
    {"code", &CodeGetter, nullptr, nullptr, nullptr, kReader},
    {"location", &LocationGetter, nullptr, nullptr, nullptr, kReader},
    {"ctrlKey", &ModifierGetter<kModifierControl>, nullptr, nullptr, nullptr, kReader},
    {"shiftKey", &ModifierGetter<kModifierShift>, nullptr, nullptr, nullptr, kReader},
    {"altKey", &ModifierGetter<kModifierAlt>, nullptr, nullptr, nullptr, kReader},
    {"metaKey", &ModifierGetter<kModifierMeta>, nullptr, nullptr, nullptr, kReader},
    {"repeat", &RepeatGetter, nullptr, nullptr, nullptr, kReader},
    {"isComposing", &IsComposingGetter, nullptr, nullptr, nullptr, kReader},
    {"charCode", &CharCodeGetter, nullptr, nullptr, nullptr, kReader},
    {"keyCode", &KeyCodeGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallKeyboardEvent(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "KeyboardEvent", UIEventTemplate(isolate, world), 2);
  // The constructor is set here directly because it is declared outside the unnamed namespace, as
  // the event's friend, to write private fields.
  t->SetCallHandler(&ConstructKeyboardEvent);
  // The length scripts see on the constructor: only the type argument is required, the dictionary
  // is optional.
  t->SetLength(1);
  static constexpr struct {
    const char* name;
    int32_t value;
  } kLocations[] = {{"DOM_KEY_LOCATION_STANDARD", kKeyLocationStandard},
                    {"DOM_KEY_LOCATION_LEFT", kKeyLocationLeft},
                    {"DOM_KEY_LOCATION_RIGHT", kKeyLocationRight},
                    {"DOM_KEY_LOCATION_NUMPAD", kKeyLocationNumpad}};
  // Scripts can neither overwrite nor delete the location constants.
  const auto fixed = static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete);
  for (const auto& location : kLocations) {
    v8::Local<v8::Integer> value = v8::Integer::New(isolate, location.value);
    // Set on the constructor and on its prototype, so KeyboardEvent.DOM_KEY_LOCATION_LEFT and the
    // same name read from an event both work.
    t->Set(EngineStringFromText(isolate, location.name), value, fixed);
    t->PrototypeTemplate()->Set(EngineStringFromText(isolate, location.name), value, fixed);
  }
  // Made from this template and shared by the accessors and the method below. V8 throws a type
  // error when one of them is called on a receiver of another kind, which the cast in HolderEvent
  // depends on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  t->PrototypeTemplate()->Set(EngineStringFromText(isolate, "getModifierState"),
                              v8::FunctionTemplate::New(isolate, &GetModifierStateMethod,
                                                        v8::Local<v8::Value>(), signature, 1));
}

}  // namespace

void ConstructKeyboardEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "KeyboardEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  UIEventInit init;
  uint32_t modifiers = 0;
  // Also collects the modifier members into modifiers, which are not part of UIEventInit and so
  // are set on the event separately below.
  if (!ReadUIEventInit(isolate, info[1], "KeyboardEventInit", &init, &modifiers, errors)) return;
  auto* event = MakeGarbageCollected<KeyboardEvent>(type, init, EventTimeNow());
  event->set_modifiers(modifiers);
  // Without a dictionary the event keeps the default values of the fields set in this block. The
  // event already exists here, but an early return leaves it without a wrapper, so script receives
  // only the exception.
  if (info[1]->IsObject()) {
    v8::Local<v8::Object> dictionary = info[1].As<v8::Object>();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Value> member;
    v8::Local<v8::String> text;
    // The members in the dictionary's order: code, isComposing, key, location, repeat.
    if (!ReadOptionsMember(isolate, dictionary, "code", &member, errors)) return;
    // An undefined member keeps the default. Any other value is converted to a string, so null
    // becomes the text "null".
    if (!member->IsUndefined()) {
      if (!member->ToString(context).ToLocal(&text)) return;
      event->code_ = Utf8Text(isolate, text);
    }
    if (!ReadOptionsMember(isolate, dictionary, "isComposing", &member, errors)) return;
    // Conversion to boolean cannot throw and turns undefined into false, so this member needs no
    // test for undefined and no failure path.
    event->is_composing_ = member->BooleanValue(isolate);
    if (!ReadOptionsMember(isolate, dictionary, "key", &member, errors)) return;
    if (!member->IsUndefined()) {
      if (!member->ToString(context).ToLocal(&text)) return;
      event->key_ = Utf8Text(isolate, text);
    }
    if (!ReadOptionsMember(isolate, dictionary, "location", &member, errors)) return;
    if (!member->IsUndefined()) {
      uint32_t location = 0;
      // Conversion to a number can throw, for a symbol for example; the constructor then gives up
      // with that exception pending.
      if (!member->Uint32Value(context).To(&location)) return;
      event->location_ = static_cast<int32_t>(location);
    }
    if (!ReadOptionsMember(isolate, dictionary, "repeat", &member, errors)) return;
    event->repeat_ = member->BooleanValue(isolate);
  }
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &KeyboardEvent::kWrapperTypeRecord, info.This()));
}

const WrapperTypeRecord KeyboardEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &KeyboardEventTemplate,   nullptr, nullptr, nullptr,
    "KeyboardEvent",        kWrapperClassIdOther << 1};

// The three true values make events from native input bubble, cancelable and composed; the 0 is
// the detail.
KeyboardEvent::KeyboardEvent(const RefString& type, EventTarget* view, int64_t time_stamp)
    : KeyStateUIEvent(type, UIEventInit{{true, true, true}, view, 0}, time_stamp) {}

KeyboardEvent::KeyboardEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
    : KeyStateUIEvent(type, init, time_stamp) {}

KeyboardEvent* KeyboardEvent::CreateFromNative(EventTarget* view,
                                               const runtime_base::KeyEventRecord& native) {
  auto* event =
      MakeGarbageCollected<KeyboardEvent>(KeyEventType(native.header.kind), view,
                                          EventTimeFromInputTimeStamp(native.header.time_stamp));
  // The view's shared capabilities of input that fires no touch events.
  if (view != nullptr) {
    // With no view, or a view that has no such record, this step is skipped. The view is also
    // passed as the holder because the pair belongs to it.
    if (InputDeviceCapabilitiesPair* record = view->GetInputCapabilities()) {
      event->set_source_capabilities(record->Get(/*fires_touch_events=*/false, view));
    }
  }
  uint32_t modifiers = static_cast<uint32_t>(native.header.modifiers);
  // The event owns a copy, so the caller's record need not outlive this call. Which and the legacy
  // code getters also tell native events from script-made ones by this pointer.
  event->native_ = std::make_unique<runtime_base::KeyEventRecord>(native);
  event->code_ = std::string(runtime_base::PhysicalKeyName(native.physical_key));
  event->key_ = runtime_base::KeyValueText(native.key_value);
  // The first match decides, so a record with both the keypad and the left bit gets the numpad
  // location. With none of the three bits location_ is left as it was constructed.
  if ((modifiers & kModifierKeypad) != 0) {
    event->location_ = kKeyLocationNumpad;
  } else if ((modifiers & kModifierLeft) != 0) {
    event->location_ = kKeyLocationLeft;
  } else if ((modifiers & kModifierRight) != 0) {
    event->location_ = kKeyLocationRight;
  }
  // Whether an input method composes is the frame's to say (it sets is-composing).
  static constexpr uint32_t kLocationModifier[] = {0, kModifierLeft, kModifierRight,
                                                   kModifierKeypad};
  // The table is indexed by location_, so its order has to follow the values of the location
  // constants.
  event->set_modifiers(modifiers | kLocationModifier[event->location_]);
  return event;
}

int32_t KeyboardEvent::Which() const {
  // The null test comes first because script-made events have no record. For a character the
  // result is the first unit of its text; for the other kinds it is the key code.
  if (!native_) return 0;
  if (native_->header.kind == runtime_base::kInputCharacter) return native_->text[0];
  return native_->key_code;
}

v8::Local<v8::FunctionTemplate> KeyboardEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &KeyboardEvent::kWrapperTypeRecord,
                                       &InstallKeyboardEvent);
}

}  // namespace engine
