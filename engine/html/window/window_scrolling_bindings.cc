/*
 * Connects the window's scrolling operations and viewport properties to WindowObject. The
 * operations find their window through CalledWindow, convert the script arguments and then call
 * ScrollTo, ScrollToWithOptions or ScrollBy; a failed conversion returns before the window is told
 * to scroll. The properties find theirs through HolderWindow and read the current value on each
 * access, giving 0 when there is no window. InstallWindowScrollingMembers puts both groups on the
 * Window template.
 */
#include "engine/html/window/window_scrolling_bindings.h"

#include <iterator>
#include <string>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/script_interfaces/scroll_arguments.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;

// The window an operation was called on: its receiver, else the calling context's window.
WindowObject* CalledWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* object = ToWindowObject(info.GetIsolate(), info.This());
  if (object == nullptr) object = WindowObjectOfContext(info.GetIsolate()->GetCurrentContext());
  // The downcast is valid only after IsWindowObject has passed. For anything else the callers get
  // null and return without a result, so script sees undefined rather than an exception.
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

WindowObject* HolderWindow(const v8::PropertyCallbackInfo<v8::Value>& info) {
  // The field count is checked first so that the native pointer is read only from an object with
  // room for the wrapper fields.
  if (info.Holder()->InternalFieldCount() < 2) return nullptr;
  auto* object = static_cast<WrappableObject*>(NativeOfWrapper(info.Holder()));
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// scroll(x, y) and scrollTo(x, y), or either with an options dictionary.
void ScrollToMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", member);
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  ScrollToOptions options;
  std::string behavior;
  // Two or more arguments are taken as coordinates and those past the second are ignored; with
  // fewer, ReadScrollArguments interprets the call.
  if (info.Length() >= 2) {
    double x = ToNumberFast(info.GetIsolate(), info[0], errors);
    // Each conversion is checked before the next step, so a failing x means that y is not
    // converted and nothing scrolls.
    if (errors.HadError()) return;
    double y = ToNumberFast(info.GetIsolate(), info[1], errors);
    if (errors.HadError()) return;
    window->ScrollTo(x, y);
    return;
  }
  if (!ReadScrollArguments(info, errors, &options, &behavior)) return;
  window->ScrollToWithOptions(options);
}
void ScrollMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollToMethod(info, "scroll");
}
void ScrollToWindowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollToMethod(info, "scrollTo");
}

// scrollBy(dx, dy), or with an options dictionary whose absent coordinates count as 0.
void ScrollByMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "scrollBy");
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  ScrollToOptions options;
  std::string behavior;
  if (!ReadScrollArguments(info, errors, &options, &behavior)) return;
  ScrollBehavior parsed = ScrollBehavior::kAuto;
  // A behavior that does not parse is not an error: parsed is put back to kAuto, whatever the
  // parser left in it. Options of {top: 50} thus become ScrollBy(0, 50, ...).
  if (!ParseScrollBehavior(options.behavior, &parsed)) parsed = ScrollBehavior::kAuto;
  window->ScrollBy(options.has_left ? options.left : 0, options.has_top ? options.top : 0, parsed);
}

// The member to read is a template argument because a V8 getter callback is a plain function
// pointer; each instantiation gives one such pointer without a table lookup.
template <double (WindowObject::*kRead)()>
void DoubleGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  info.GetReturnValue().Set(window != nullptr ? (window->*kRead)() : 0.0);
}

template <int32_t (WindowObject::*kRead)()>
void IntGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  info.GetReturnValue().Set(window != nullptr ? (window->*kRead)() : 0);
}

// The members are replaceable: a page may assign to them, and the value it sets replaces the
// accessor as a plain data property.
void ReplaceableSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                       const v8::PropertyCallbackInfo<void>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  // The accessor has to go first, so that the new property takes its place as plain data. After
  // innerWidth = 5, reads give 5 and no longer reach IntGetter. If the deletion fails, nothing is
  // created and the accessor stays.
  if (holder->Delete(context, name).FromMaybe(false)) {
    holder->CreateDataProperty(context, name, value).FromMaybe(false);
  }
}

const MethodEntry kScrollingMethods[] = {
    {"scroll", &ScrollMethod, 0, kWindowMethod},
    {"scrollTo", &ScrollToWindowMethod, 0, kWindowMethod},
    {"scrollBy", &ScrollByMethod, 0, kWindowMethod},
};

}  // namespace

void InstallWindowScrollingMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                   v8::Local<v8::FunctionTemplate> window_template) {
  v8::Local<v8::ObjectTemplate> instance_template = window_template->InstanceTemplate();
  DefineMethods(isolate, world, instance_template, window_template->PrototypeTemplate(),
                window_template, {}, kScrollingMethods, std::size(kScrollingMethods));
  // Aliases share a getter and so report the same value, but they are separate properties:
  // assigning to scrollX leaves pageXOffset live.
  const std::pair<const char*, v8::AccessorNameGetterCallback> members[] = {
      {"scrollX", &DoubleGetter<&WindowObject::ScrollX>},
      {"pageXOffset", &DoubleGetter<&WindowObject::ScrollX>},
      {"scrollY", &DoubleGetter<&WindowObject::ScrollY>},
      {"pageYOffset", &DoubleGetter<&WindowObject::ScrollY>},
      {"innerWidth", &IntGetter<&WindowObject::InnerWidth>},
      {"innerHeight", &IntGetter<&WindowObject::InnerHeight>},
  };
  for (const auto& [name, getter] : members) {
    // No attributes are given, so the properties stay deletable, which ReplaceableSetter depends
    // on.
    instance_template->SetAccessor(MemberName(isolate, name), getter, &ReplaceableSetter);
  }
}

}  // namespace engine
