// The script interfaces of touch input: Touch (its constructor from a TouchInit dictionary,
// identifier, target, the client, screen and page points, the radii, the rotation angle and the
// force), TouchList (length, item and indexed access) and TouchEvent (its constructor from a type
// and a TouchEventInit dictionary, the three lists and the four modifier keys). Main thread.

#include <v8.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/touch_event.h"
#include "engine/dom/events/touch_list.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// These flags put a member on the prototype object for the main world and for the other script
// worlds; every accessor table for touch uses them.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The event target behind a value (a window given as its proxy included), or null.
EventTarget* EventTargetOfValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // Primitives, null and undefined end here, which the cast to v8::Object further down depends on.
  if (!value->IsObject()) return nullptr;
  // Windows are looked up first, through their proxy. The result is cast to EventTarget with no
  // further test, so this relies on ToWindowObject giving back nothing but windows.
  if (WrappableObject* window = ToWindowObject(isolate, value))
    return static_cast<EventTarget*>(window);
  // The instance test is what makes the static_cast below valid: an ordinary script object such as
  // {} has no EventTarget behind it and yields null.
  if (!EngineInstanceData::From(isolate)->HasInstance(&EventTarget::kWrapperTypeRecord, value))
    return nullptr;
  return static_cast<EventTarget*>(NativeOfWrapper(value.As<v8::Object>()));
}

// The zoom of the frame of the current context's document (1 without one).
float CurrentFrameZoom(Document* document) {
  // Each missing piece (no document, a document without a frame, no frame hooks) falls back to 1,
  // so callers can multiply by the result without testing it.
  DomFrameHooks* frames = DomServices::Current().frame;
  if (document == nullptr || document->frame() == nullptr || frames == nullptr) return 1;
  // The device scale is filled in only because PageScaleFactors reports both factors; the result
  // uses the zoom alone.
  float device_scale = 1;
  float zoom = 1;
  // Written as !(zoom > 0) and not as zoom <= 0 so that NaN is turned down too: 0, -1 and NaN all
  // give 1.
  if (!frames->PageScaleFactors(document->frame(), &device_scale, &zoom) || !(zoom > 0)) return 1;
  return zoom;
}

// Touch. ------------------------------------------------------------------------------------------

Touch* HolderTouch(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast checks nothing itself. It leans on the signature that InstallTouch passes along with
  // the accessors, which ties them to receivers made from the Touch template.
  return static_cast<Touch*>(NativeOfWrapper(info.Holder()));
}

// new Touch({identifier, target, clientX, clientY, screenX, screenY, pageX, pageY, radiusX,
// radiusY, rotationAngle, force}): identifier and target are required, the numbers must be
// finite; the points are kept as given.
void TouchConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Touch", nullptr);
  // This runs ahead of the argument checks, so a call it turns down ends here whatever its
  // arguments were.
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // Undefined and null are refused as well. An empty dictionary could not succeed anyway, since
  // identifier and target have no default.
  if (!info[0]->IsObject()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "an object (a TouchInit)").c_str());
    return;
  }
  v8::Local<v8::Object> dictionary = info[0].As<v8::Object>();
  // The members in the dictionary's order.
  double client_x = 0, client_y = 0, page_x = 0, page_y = 0, screen_x = 0, screen_y = 0;
  // Members left out of the dictionary keep these zeros, as do the points above.
  float force = 0, radius_x = 0, radius_y = 0, rotation_angle = 0;
  int32_t identifier = 0;
  EventTarget* target = nullptr;
  // One row ties a member name to the variable that receives it. Exactly one of the two pointers
  // is set, and it also selects the conversion: double for the points, float for the force, radii
  // and angle.
  struct Number {
    const char* name;
    double* as_double;
    float* as_float;
  };
  // Web IDL reads dictionary members in alphabetical order, and a script can observe that order
  // through getters on the object it passes. The required identifier falls between force and
  // pageX, which is why the numbers are split into two tables; a new row has to go in at its
  // alphabetical place.
  const Number kBefore[] = {
      {"clientX", &client_x, nullptr}, {"clientY", &client_y, nullptr}, {"force", nullptr, &force}};
  const Number kAfter[] = {{"pageX", &page_x, nullptr},
                           {"pageY", &page_y, nullptr},
                           {"radiusX", nullptr, &radius_x},
                           {"radiusY", nullptr, &radius_y},
                           {"rotationAngle", nullptr, &rotation_angle},
                           {"screenX", &screen_x, nullptr},
                           {"screenY", &screen_y, nullptr}};
  // Reads the rows in order and writes each given number through its row's pointer. False means
  // that the constructor must return at once, without creating a Touch.
  auto read_numbers = [&](const Number* numbers, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      v8::Local<v8::Value> value;
      if (!ReadOptionsMember(isolate, dictionary, numbers[i].name, &value, errors)) return false;
      // Undefined counts as not given and leaves the default in place; any other value, null
      // included, goes on to the conversion.
      if (value->IsUndefined()) continue;
      if (numbers[i].as_double != nullptr) {
        *numbers[i].as_double = ConvertToRestrictedDouble(isolate, value, errors);
      } else {
        *numbers[i].as_float = ConvertToRestrictedFloat(isolate, value, errors);
      }
      // Tested after every member, so that no later getter of the dictionary runs once a
      // conversion has failed.
      if (errors.HadError()) return false;
    }
    return true;
  };
  if (!read_numbers(kBefore, std::size(kBefore))) return;
  // The handle is shared by the two required members, identifier here and target below; each read
  // overwrites it.
  v8::Local<v8::Value> value;
  if (!ReadOptionsMember(isolate, dictionary, "identifier", &value, errors)) return;
  // A missing identifier has to be caught before the conversion, which would otherwise turn
  // undefined into 0 and hide the omission.
  if (value->IsUndefined()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("TouchInit", "identifier", kMemberMustBeGiven).c_str());
    return;
  }
  // Out-of-range numbers wrap modulo 2^32 instead of throwing: 4294967297 becomes 1 and 2147483648
  // becomes -2147483648.
  identifier = ConvertToInt32(isolate, value, kWrapConversion, errors);
  if (errors.HadError()) return;
  if (!read_numbers(kAfter, std::size(kAfter))) return;
  // The target comes last in alphabetical order, so by now all the numbers have been read and
  // converted, and an error in one of them is reported ahead of a bad target.
  if (!ReadOptionsMember(isolate, dictionary, "target", &value, errors)) return;
  if (value->IsUndefined()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("TouchInit", "target", kMemberMustBeGiven).c_str());
    return;
  }
  // Undefined was handled above with its own message for a missing member. What fails here was
  // given but has the wrong type, for example null, a string or a plain object.
  target = EventTargetOfValue(isolate, value);
  if (target == nullptr) {
    errors.ThrowTypeError(
        DictionaryMemberTypeMessage("TouchInit", "target", kMemberObjectOfTypePrefix, "EventTarget")
            .c_str());
    return;
  }

  // The record is filled only after every member has passed, so a failed constructor leaves
  // nothing behind.
  Touch::Init init;
  init.identifier = identifier;
  // The points were converted as doubles but are stored as floats, which carry 24 significant
  // bits: a clientX of 16777217 is kept as 16777216.
  init.client = {static_cast<float>(client_x), static_cast<float>(client_y)};
  init.screen = {static_cast<float>(screen_x), static_cast<float>(screen_y)};
  init.page = {static_cast<float>(page_x), static_cast<float>(page_y)};
  init.radius = {radius_x, radius_y};
  init.rotation_angle = rotation_angle;
  init.force = force;
  // The absolute location is the page point in the zoomed pixels of the current document's
  // frame; contact details given count as their feature's use there.
  ExecutionContext* owner = CurrentScriptContextOwner(isolate);
  // Stays null when the context has no owner or its owner is not a document. The zoom is then 1
  // and no feature use is counted.
  Document* document =
      owner != nullptr && owner->IsDocument() ? static_cast<Document*>(owner) : nullptr;
  const float zoom = CurrentFrameZoom(document);
  // With a page point of (100, 40) and a zoom of 1.5 the absolute location is (150, 60). Only this
  // derived point is scaled; the client, screen and page points stay as the script gave them.
  init.absolute_location = {runtime_base::SubpixelLength::FromFloat(init.page.x * zoom),
                            runtime_base::SubpixelLength::FromFloat(init.page.y * zoom)};
  // An omitted member and an explicit 0 look the same here, so {force: 0} is not counted while
  // {force: 0.5} is.
  if (document != nullptr && (radius_x != 0 || radius_y != 0 || rotation_angle != 0 || force != 0))
    document->CountFeatureUse(kTouchContactDetailsFeature);
  // The native object is created last and then tied to info.This(), the object that V8 already
  // made for the new expression, so the script receives that very object and not a second wrapper.
  auto* touch = MakeGarbageCollected<Touch>(target, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, touch, &Touch::kWrapperTypeRecord, info.This()));
}

// Without a native object the return value is left unset, which a script sees as undefined.
void IdentifierGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Touch* touch = HolderTouch(info)) info.GetReturnValue().Set(touch->identifier());
}

// The holder is passed along as the object on whose behalf the target is converted, since the
// target may need a wrapper of its own.
void TouchTargetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Touch* touch = HolderTouch(info);
  if (touch == nullptr) return;
  v8::Local<v8::Value> target =
      EventTargetToScript(touch->target(), info.Holder(), info.GetIsolate());
  // An empty handle means that no script value could be produced; the return value then stays
  // unset.
  if (!target.IsEmpty()) info.GetReturnValue().Set(target);
}

// A number of the touch's record.
template <float (*kRead)(const Touch::Init&)>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The reader is a template argument, so every number gets a plain V8 callback of its own and
  // needs no callback data to tell the members apart.
  if (Touch* touch = HolderTouch(info)) {
    // Widening to double does not bring back what the float lost: a clientX given as 0.1 reads
    // back as 0.10000000149011612.
    info.GetReturnValue().Set(static_cast<double>(kRead(touch->init())));
  }
}
// These small readers exist to be named as template arguments of NumberGetter in the table below.
// Each sees only the stored record, never the zoomed absolute location.
float ClientX(const Touch::Init& init) { return init.client.x; }
float ClientY(const Touch::Init& init) { return init.client.y; }
float ScreenX(const Touch::Init& init) { return init.screen.x; }
float ScreenY(const Touch::Init& init) { return init.screen.y; }
float PageX(const Touch::Init& init) { return init.page.x; }
float PageY(const Touch::Init& init) { return init.page.y; }
float RadiusX(const Touch::Init& init) { return init.radius.x; }
float RadiusY(const Touch::Init& init) { return init.radius.y; }
float RotationAngle(const Touch::Init& init) { return init.rotation_angle; }
float Force(const Touch::Init& init) { return init.force; }

// The slot after the getter is the setter; it is null in every row, so all the members of a Touch
// are read-only.
const MemberEntry kTouchAccessors[] = {
    {"identifier", &IdentifierGetter, nullptr, nullptr, nullptr, kReader},
    {"target", &TouchTargetGetter, nullptr, nullptr, nullptr, kReader},
    {"screenX", &NumberGetter<&ScreenX>, nullptr, nullptr, nullptr, kReader},
    {"screenY", &NumberGetter<&ScreenY>, nullptr, nullptr, nullptr, kReader},
    {"clientX", &NumberGetter<&ClientX>, nullptr, nullptr, nullptr, kReader},
    {"clientY", &NumberGetter<&ClientY>, nullptr, nullptr, nullptr, kReader},
    {"pageX", &NumberGetter<&PageX>, nullptr, nullptr, nullptr, kReader},
    {"pageY", &NumberGetter<&PageY>, nullptr, nullptr, nullptr, kReader},
    {"radiusX", &NumberGetter<&RadiusX>, nullptr, nullptr, nullptr, kReader},
    {"radiusY", &NumberGetter<&RadiusY>, nullptr, nullptr, nullptr, kReader},
    {"rotationAngle", &NumberGetter<&RotationAngle>, nullptr, nullptr, nullptr, kReader},
    {"force", &NumberGetter<&Force>, nullptr, nullptr, nullptr, kReader},
};

// Fills a fresh template for one script world. The constructor callback is set on the template
// itself, while the accessors go through DefineAccessors with their flags.
void InstallTouch(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Touch", {}, 2);
  t->SetCallHandler(&TouchConstructor);
  // This is the length property of the interface object: one required argument, matching the count
  // check in TouchConstructor.
  t->SetLength(1);
  // The signature is made from this same template, so the accessors accept only receivers created
  // from it. The unchecked casts in HolderTouch depend on that.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTouchAccessors, std::size(kTouchAccessors));
}

// Pairs the type record with its installer, so that InstallTouch runs only when this world has no
// Touch template yet.
v8::Local<v8::FunctionTemplate> TouchTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Touch::kWrapperTypeRecord, &InstallTouch);
}

// TouchList. --------------------------------------------------------------------------------------

TouchList* HolderList(v8::Local<v8::Object> holder) {
  // Takes the holder and not the callback info because two kinds of callback use it: function
  // callbacks for length and item, and the property callback for indexed access.
  return static_cast<TouchList*>(NativeOfWrapper(holder));
}

// Shared by item() and indexed access. A null touch becomes a script null; a wrapper that could
// not be made leaves the return value unset, so that the two outcomes stay distinct.
void ReturnTouch(v8::Local<v8::Object> holder, v8::Isolate* isolate, Touch* touch,
                 v8::ReturnValue<v8::Value> result) {
  if (touch == nullptr) {
    result.SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(touch, holder, isolate);
  if (!wrapper.IsEmpty()) result.Set(wrapper);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TouchList* list = HolderList(info.Holder())) info.GetReturnValue().Set(list->length());
}

// item(index): the index converted as an unsigned long (wrapping); null past the end.
void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "TouchList", "item");
  TouchList* list = HolderList(info.Holder());
  // Tested before the arguments, so without a native list the call returns undefined and throws
  // nothing.
  if (list == nullptr) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // A negative index wraps to a large one: -1 becomes 4294967295, which lies past the end of the
  // list, and item(-1) therefore returns null.
  uint32_t index = ConvertToUnsigned32(isolate, info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  ReturnTouch(info.Holder(), isolate, list->item(index), info.GetReturnValue());
}

// list[index]: the touch, or nothing (undefined) past the end.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  TouchList* list = HolderList(info.Holder());
  Touch* touch = list != nullptr ? list->item(index) : nullptr;
  // Returning without a value tells V8 that the property was not intercepted, and the ordinary
  // lookup goes on. Passing the null on to ReturnTouch would make list[99] null, as item(99) is,
  // and not undefined.
  if (touch == nullptr) return;
  ReturnTouch(info.Holder(), info.GetIsolate(), touch, info.GetReturnValue());
}

const MemberEntry kListAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kListMethods[] = {
    {"item", &ItemMethod, 1, kMethod},
};

void InstallTouchList(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TouchList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  // Only a getter is configured for indexes; there is no setter, query, deleter or enumerator
  // callback.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> TouchListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TouchList::kWrapperTypeRecord,
                                       &InstallTouchList);
}

// TouchEvent. -------------------------------------------------------------------------------------

TouchEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // As with the other holders the cast is unchecked, and callers test the result for null.
  return static_cast<TouchEvent*>(NativeOfWrapper(info.Holder()));
}

// Reads one sequence<Touch> member into `touches` (undefined leaves it empty). False with the
// error recorded.
bool ReadTouchSequence(v8::Isolate* isolate, v8::Local<v8::Object> dictionary, const char* name,
                       std::vector<Touch*>* touches, BindingErrorState& errors) {
  // The touches are appended in sequence order with duplicates kept: [a, a] gives two entries.
  // After a failure the vector may hold the items that came before the bad one, so the caller must
  // not use it.
  v8::Local<v8::Value> value;
  if (!ReadOptionsMember(isolate, dictionary, name, &value, errors)) return false;
  if (value->IsUndefined()) return true;
  std::vector<v8::Local<v8::Value>> items;
  // The whole sequence is first drawn into plain values and only then checked item by item, so an
  // iterator that throws is reported ahead of an item of the wrong type.
  if (!ConvertToScriptValueSequence(isolate, value, &items, errors)) return false;
  for (v8::Local<v8::Value> item : items) {
    // Items are not coerced: null, or a plain object with the same members as a Touch, fails the
    // whole constructor.
    if (!item->IsObject() ||
        !EngineInstanceData::From(isolate)->HasInstance(&Touch::kWrapperTypeRecord, item)) {
      errors.ThrowTypeError(
          DictionaryMemberTypeMessage("TouchEventInit", name, kMemberItemsOfTypePrefix, "Touch")
              .c_str());
      return false;
    }
    touches->push_back(static_cast<Touch*>(NativeOfWrapper(item.As<v8::Object>())));
  }
  return true;
}

// new TouchEvent(type, {touches, targetTouches, changedTouches} and the event modifier
// members).
void TouchEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "TouchEvent", nullptr);
  RefString type;
  // The 1 is the number of required arguments, here the type, which is handed back through the
  // last parameter.
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  EventModifierInit init;
  // The inherited members are read before the three lists, as Web IDL reads a parent dictionary
  // first. V8 gives undefined for info[1] when only the type was passed.
  if (!ReadUIEventInit(isolate, info[1], "TouchEventInit", &init, &init.modifiers, errors)) return;
  // The members in the dictionary's order.
  std::vector<Touch*> changed_touches, target_touches, touches;
  // Without a dictionary the three vectors simply stay empty and the event is still created.
  if (info[1]->IsObject()) {
    v8::Local<v8::Object> dictionary = info[1].As<v8::Object>();
    // Alphabetical order again, and the short circuit keeps the later members unread once one has
    // failed.
    if (!ReadTouchSequence(isolate, dictionary, "changedTouches", &changed_touches, errors) ||
        !ReadTouchSequence(isolate, dictionary, "targetTouches", &target_touches, errors) ||
        !ReadTouchSequence(isolate, dictionary, "touches", &touches, errors)) {
      return;
    }
  }
  // The argument order differs from the reading order above: touches comes first and
  // changedTouches last. All three have the same type, so the compiler would not notice a swap.
  TouchEvent* event =
      TouchEvent::CreateFromInit(type, init, touches, target_touches, changed_touches);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &TouchEvent::kWrapperTypeRecord, info.This()));
}

// One body serves the three list members; the member function to call is fixed at compile time. An
// event that has no such list answers null.
template <TouchList* (TouchEvent::*kList)() const>
void ListGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TouchEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  TouchList* list = (event->*kList)();
  if (list == nullptr) return info.GetReturnValue().SetNull();
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Tests one modifier's bit in the event's mask. The comparison with 0 makes the result a script
// boolean; without it the script would get the masked number.
template <uint32_t kMask>
void ModifierGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TouchEvent* event = HolderEvent(info))
    info.GetReturnValue().Set((event->modifiers() & kMask) != 0);
}

const MemberEntry kEventAccessors[] = {
    {"touches", &ListGetter<&TouchEvent::touches>, nullptr, nullptr, nullptr, kReader},
    {"targetTouches", &ListGetter<&TouchEvent::target_touches>, nullptr, nullptr, nullptr, kReader},
    {"changedTouches", &ListGetter<&TouchEvent::changed_touches>, nullptr, nullptr, nullptr,
     kReader},
    {"altKey", &ModifierGetter<kModifierAlt>, nullptr, nullptr, nullptr, kReader},
    {"metaKey", &ModifierGetter<kModifierMeta>, nullptr, nullptr, nullptr, kReader},
    {"ctrlKey", &ModifierGetter<kModifierControl>, nullptr, nullptr, nullptr, kReader},
    {"shiftKey", &ModifierGetter<kModifierShift>, nullptr, nullptr, nullptr, kReader},
};

// The UIEvent template of the same world is handed over as the parent, so a TouchEvent also has
// the members of UIEvent and its ancestors.
void InstallTouchEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  (void)SetUpEventInterface(isolate, world, t, "TouchEvent", UIEventTemplate(isolate, world),
                            &TouchEventConstructor, 1, kEventAccessors, std::size(kEventAccessors));
}

v8::Local<v8::FunctionTemplate> TouchEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TouchEvent::kWrapperTypeRecord,
                                       &InstallTouchEvent);
}

}  // namespace

// The address of this record identifies the interface: it is the key for finding the template, for
// the instance check on sequence items and for tying a new Touch to its wrapper. The pointer to
// TouchTemplate lets code that has only the record reach the template.
const WrapperTypeRecord Touch::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &TouchTemplate, nullptr, nullptr, nullptr, "Touch",
    kWrapperClassIdOther << 1};

const WrapperTypeRecord TouchList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &TouchListTemplate, nullptr, nullptr, nullptr, "TouchList",
    kWrapperClassIdOther << 1};

// TouchEventConstructor ties its wrapper to this record, and TouchEventTemplate looks the template
// up by it.
const WrapperTypeRecord TouchEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TouchEventTemplate,      nullptr, nullptr, nullptr,
    "TouchEvent",           kWrapperClassIdOther << 1};

}  // namespace engine
