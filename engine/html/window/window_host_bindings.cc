/*
 * Connects script calls on a window to its WindowObject for geometry, dialogs, printing, opening
 * windows and companion objects such as the screen and the bars. InstallWindowHostMembers puts the
 * callbacks on the window's template, and V8 then calls them directly. Methods convert their
 * arguments first and look for the window afterwards, so a bad argument throws even when there is
 * no window. They take the window from the receiver or the current context, whereas getters look
 * only at the holder. Without a window nothing throws: the callback answers a default, null or
 * nothing.
 */
#include "engine/html/window/window_host_bindings.h"

#include <iterator>
#include <string>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/html/bar_prop.h"
#include "engine/html/navigator.h"
#include "engine/html/screen.h"
#include "engine/html/visual_viewport.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;

// The kind is tested before the cast because static_cast checks nothing itself. Null passes
// through, so results of lookups that may find nothing can be handed in directly.
WindowObject* AsWindow(WrappableObject* object) {
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// The window an operation was called on: its receiver, else the calling context's window.
WindowObject* CalledWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* object = ToWindowObject(info.GetIsolate(), info.This());
  // The context's window steps in only when the receiver gives no object at all. An object of
  // another kind is not replaced; AsWindow turns it into null.
  if (object == nullptr) object = WindowObjectOfContext(info.GetIsolate()->GetCurrentContext());
  return AsWindow(object);
}

WindowObject* HolderWindow(const v8::PropertyCallbackInfo<v8::Value>& info) {
  // A holder with fewer than two internal fields is not treated as a wrapper, so its native object
  // is not asked for.
  if (info.Holder()->InternalFieldCount() < 2) return nullptr;
  return AsWindow(static_cast<WrappableObject*>(NativeOfWrapper(info.Holder())));
}

// Whether the calling script runs inside a microtask.
bool InMicrotask(v8::Isolate* isolate) { return v8::MicrotasksScope::IsRunningMicrotasks(isolate); }

// Copies one UTF-16 unit at a time, so the length stays the same and surrogates pass through
// unchanged, paired or not. An empty text gives an empty string.
std::u16string Utf16Of(const RefString& text) {
  std::u16string units(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) units[i] = text[i];
  return units;
}

// Argument `index` as text; `fallback` when it is absent (undefined counts as absent).
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState& errors, const char* fallback, RefString* out) {
  // Only undefined takes the fallback; null goes on to the conversion. So open(url, undefined)
  // gets the target "_blank", while open(url, "") keeps the empty target.
  if (info.Length() <= index || info[index]->IsUndefined()) {
    MakeRefString(out, fallback);
    return true;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], errors);
  // On false an error is already recorded in `errors`, so the caller must return at once without
  // using `out`.
  return !errors.HadError();
}

// Two int32 arguments, both required.
bool TwoInt32Arguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                       int32_t* a, int32_t* b) {
  // The count is checked before any conversion: moveBy(5) throws for one argument of two, and the
  // 5 is not converted.
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return false;
  }
  *a = ToInt32Fast(info.GetIsolate(), info[0], errors, kWrapConversion);
  // Conversion can run the page's own code, such as a valueOf. Stopping here keeps the second
  // argument's code from running after the first has failed.
  if (errors.HadError()) return false;
  *b = ToInt32Fast(info.GetIsolate(), info[1], errors, kWrapConversion);
  return !errors.HadError();
}

// The shared body of the four move and resize methods. The extra `member` parameter, used for
// error messages, means V8 cannot call this directly, so each small function below supplies its
// name and its WindowObject method.
template <void (WindowObject::*kChange)(int32_t, int32_t)>
void RectangleMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", member);
  int32_t a = 0;
  int32_t b = 0;
  if (!TwoInt32Arguments(info, errors, &a, &b)) return;
  if (WindowObject* window = CalledWindow(info)) (window->*kChange)(a, b);
}
void MoveByMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RectangleMethod<&WindowObject::MoveBy>(info, "moveBy");
}
void MoveToMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RectangleMethod<&WindowObject::MoveTo>(info, "moveTo");
}
void ResizeByMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RectangleMethod<&WindowObject::ResizeBy>(info, "resizeBy");
}
void ResizeToMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RectangleMethod<&WindowObject::ResizeTo>(info, "resizeTo");
}

// alert() and alert(message).
void AlertMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "alert");
  RefString message;
  if (!TextArgument(info, 0, errors, "", &message)) return;
  if (WindowObject* window = CalledWindow(info)) {
    window->Alert(Utf16Of(message), InMicrotask(info.GetIsolate()));
  }
}

// confirm(message): whether the user accepted.
void ConfirmMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "confirm");
  RefString message;
  if (!TextArgument(info, 0, errors, "", &message)) return;
  WindowObject* window = CalledWindow(info);
  // With no window the answer is false, which script cannot tell from a user who declined.
  bool accepted =
      window != nullptr && window->Confirm(Utf16Of(message), InMicrotask(info.GetIsolate()));
  info.GetReturnValue().Set(accepted);
}

// prompt(message, default): the text the user accepted, or null.
void PromptMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "prompt");
  RefString message;
  RefString default_value;
  if (!TextArgument(info, 0, errors, "", &message)) return;
  // Converted only after the message has succeeded, so an error in the first argument keeps the
  // second from being touched.
  if (!TextArgument(info, 1, errors, "", &default_value)) return;
  WindowObject* window = CalledWindow(info);
  std::u16string result;
  // Refusal is told by the return value and not by an empty `result`: accepting an empty text
  // gives "", and only a false return or a missing window gives null.
  if (window == nullptr || !window->Prompt(Utf16Of(message), Utf16Of(default_value),
                                           InMicrotask(info.GetIsolate()), &result)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::String> text;
  // The length is passed explicitly, so a NUL inside the text does not cut it short. V8 refuses a
  // text beyond its maximum string length; the return value then stays undefined.
  if (!v8::String::NewFromTwoByte(info.GetIsolate(),
                                  reinterpret_cast<const uint16_t*>(result.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(result.size()))
           .ToLocal(&text)) {
    return;
  }
  info.GetReturnValue().Set(text);
}

void PrintMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WindowObject* window = CalledWindow(info)) window->Print(InMicrotask(info.GetIsolate()));
}

// open(url, target, features): the window opened or navigated, or null. The target defaults to
// "_blank".
void OpenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "open");
  RefString url;
  RefString target;
  RefString features;
  if (!TextArgument(info, 0, errors, "", &url)) return;
  if (!TextArgument(info, 1, errors, "_blank", &target)) return;
  if (!TextArgument(info, 2, errors, "", &features)) return;
  WindowObject* window = CalledWindow(info);
  // Open is given both the entered and the current window, which can differ when script of one
  // window calls a function of another. Either may be null here.
  WindowObject* entered = AsWindow(EnteredWindowObject(isolate));
  WindowObject* first = AsWindow(CurrentWindowObject(isolate));
  WindowObject* opened =
      window != nullptr ? window->Open(url, target, features, entered, first) : nullptr;
  // Script receives the global proxy of the opened window's frame, not a wrapper of the
  // WindowObject. A window without a frame therefore has nothing to return.
  const void* frame = opened != nullptr ? FrameOfWindow(opened) : nullptr;
  v8::Local<v8::Value> proxy =
      frame != nullptr ? GlobalProxyForWorld(frame, isolate) : v8::Local<v8::Value>();
  // No called window, nothing opened, no frame and no proxy all end here as null.
  if (proxy.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(proxy);
}

// window.screen: the window's screen object, the same one at every read.
void ScreenGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(window->screen(), info.Holder(), info.GetIsolate());
  // An empty handle means that wrapping failed; the return value is then left alone and script
  // reads undefined. The other companion getters do the same.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The window's other companions, each the same object at every read.
template <int32_t kBar>
void BarGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // The bar is a template argument because an accessor callback has no parameter for it; each bar
  // thus gets its own function pointer in the members table.
  WindowObject* window = HolderWindow(info);
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(window->bar_prop(kBar), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void VisualViewportGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper =
      WrapNative(window->visual_viewport(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void NavigatorGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(window->navigator(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void DevicePixelRatioGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  // Without a window the ratio is 1.0, so page code that divides by it does not meet a zero.
  info.GetReturnValue().Set(window != nullptr ? window->DevicePixelRatio() : 1.0);
}

// One body for the integer attributes: the WindowObject method to read is fixed at compile time,
// and 0 stands in when there is no window.
template <int32_t (WindowObject::*kRead)()>
void IntGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  info.GetReturnValue().Set(window != nullptr ? (window->*kRead)() : 0);
}

// The attributes are replaceable: a value a page assigns replaces the accessor as a plain data
// property.
void ReplaceableSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                       const v8::PropertyCallbackInfo<void>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  // The accessor must go before the data property is made. If the deletion fails, the assignment
  // is dropped without an error. Only the assigned name changes: after screenX = 7, screenX stays
  // 7 while screenLeft still reads the window's position.
  if (holder->Delete(context, name).FromMaybe(false)) {
    holder->CreateDataProperty(context, name, value).FromMaybe(false);
  }
}

// The number in a row is the count of required arguments: 2 for the moves and resizes, 0 where
// each argument has a default. It enforces nothing; TwoInt32Arguments does the check.
const MethodEntry kHostMethods[] = {
    {"moveBy", &MoveByMethod, 2, kWindowMethod},
    {"moveTo", &MoveToMethod, 2, kWindowMethod},
    {"resizeBy", &ResizeByMethod, 2, kWindowMethod},
    {"resizeTo", &ResizeToMethod, 2, kWindowMethod},
    {"alert", &AlertMethod, 0, kWindowMethod},
    {"confirm", &ConfirmMethod, 0, kWindowMethod},
    {"prompt", &PromptMethod, 0, kWindowMethod},
    {"print", &PrintMethod, 0, kWindowMethod},
    {"open", &OpenMethod, 0, kWindowMethod},
};

}  // namespace

// Must run before a window is made from the template, since V8 does not allow a template to change
// once it has been instantiated.
void InstallWindowHostMembers(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> window_template) {
  v8::Local<v8::ObjectTemplate> instance_template = window_template->InstanceTemplate();
  DefineMethods(isolate, world, instance_template, window_template->PrototypeTemplate(),
                window_template, {}, kHostMethods, std::size(kHostMethods));
  const std::pair<const char*, v8::AccessorNameGetterCallback> members[] = {
      {"screenX", &IntGetter<&WindowObject::ScreenX>},
      {"screenLeft", &IntGetter<&WindowObject::ScreenX>},
      {"screenY", &IntGetter<&WindowObject::ScreenY>},
      {"screenTop", &IntGetter<&WindowObject::ScreenY>},
      {"outerWidth", &IntGetter<&WindowObject::OuterWidth>},
      {"outerHeight", &IntGetter<&WindowObject::OuterHeight>},
      {"orientation", &IntGetter<&WindowObject::Orientation>},
      {"screen", &ScreenGetter},
      {"devicePixelRatio", &DevicePixelRatioGetter},
      {"locationbar", &BarGetter<kLocationBarProp>},
      {"menubar", &BarGetter<kMenuBarProp>},
      {"personalbar", &BarGetter<kPersonalBarProp>},
      {"scrollbars", &BarGetter<kScrollBarsProp>},
      {"statusbar", &BarGetter<kStatusBarProp>},
      {"toolbar", &BarGetter<kToolBarProp>},
      {"visualViewport", &VisualViewportGetter},
  };
  // Each name in the table gets the replaceable setter, so an attribute that pages must not
  // overwrite does not belong in it.
  for (const auto& [name, getter] : members) {
    instance_template->SetAccessor(MemberName(isolate, name), getter, &ReplaceableSetter);
  }
  // Installed apart from the table because it is read-only: with no setter, an assignment cannot
  // replace the navigator object.
  instance_template->SetAccessor(MemberName(isolate, "navigator"), &NavigatorGetter, nullptr, {},
                                 v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
}

}  // namespace engine
