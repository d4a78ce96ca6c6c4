// The "Window" script interface: the access check, document and location, the timer functions
// and postMessage. The event target operations come from EventTarget through the prototype chain
// (Window, then the named-properties object, then EventTarget).

#include <v8.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/callbacks/script_callback_function.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/events/custom_event.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/promise_rejection_event.h"
#include "engine/dom/events/reason_error_event.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/dom/observers/mutation_observer.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/dom/observers/resize_observer.h"
#include "engine/dom/rendering/scroll_state.h"
#include "engine/dom/scheduling/idle_callback_controller.h"
#include "engine/dom/script_interfaces/traversal_bindings.h"
#include "engine/dom/script_interfaces/wrapper_record_bindings.h"
#include "engine/dom/workers/message_channel.h"
#include "engine/dom/workers/message_port.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/event_handler_properties.h"
#include "engine/html/elements/html_element_bindings.h"
#include "engine/html/history.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/imagebitmap/image_bitmap_bindings.h"
#include "engine/html/location.h"
#include "engine/html/performance.h"
#include "engine/html/pop_state_event.h"
#include "engine/html/timers/script_timer.h"
#include "engine/html/timers/timer_entry_checks.h"
#include "engine/html/window/window_animation_frames.h"
#include "engine/html/window/window_host_bindings.h"
#include "engine/html/window/window_interface_records.h"
#include "engine/html/window/window_scrolling_bindings.h"
#include "engine/html/window/window_selection_bindings.h"
#include "engine/html/window/window_fetch.h"
#include "engine/html/window/window_storage.h"
#include "engine/html/window/window_style_bindings.h"
#include "engine/html/window/window_text_bindings.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

WindowAccessCheck g_access_check = nullptr;

// Feature uses counted by window[name]: a child frame found by name, one whose document this
// window may not reach, and an element (or collection of them) found by name or id.
constexpr uint16_t kNamedChildFrameFeature = 1871;
constexpr uint16_t kNamedCrossOriginChildFrameFeature = 1872;
constexpr uint16_t kNamedElementFeature = 1824;

WindowObject* AsWindow(WrappableObject* object) {
  return IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// Whether script of `accessing` may reach `target`, without reporting a refusal: a window always
// reaches itself; otherwise the installed cross-window check decides (it also tells the target
// frame's loader that its initial empty document was reached), else the documents' origins.
bool CallerMayAccess(WindowObject* accessing, WindowObject* target) {
  if (accessing == nullptr || target == nullptr) return false;
  if (accessing == target) return true;
  if (g_access_check != nullptr) return g_access_check(accessing, target);
  return accessing->document() != nullptr && target->document() != nullptr &&
         accessing->document()->origin().CanAccess(target->document()->origin());
}

bool WindowAccessCheckCallback(v8::Local<v8::Context> accessing_context,
                               v8::Local<v8::Object> accessed, v8::Local<v8::Value>) {
  WindowObject* accessing = AsWindow(WindowObjectOfContext(accessing_context));
  WindowObject* target = AsWindow(ToWindowObject(accessing_context->GetIsolate(), accessed));
  return CallerMayAccess(accessing, target);
}

const WrapperTypeRecord kWindowPropertiesRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "WindowProperties",
    kWrapperClassIdOther << 1};

void WindowNamedPropertyGetter(v8::Local<v8::Name> name,
                               const v8::PropertyCallbackInfo<v8::Value>& info);

void InstallWindowProperties(v8::Isolate* isolate, const ScriptWorld& world,
                             v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "WindowProperties", EventTargetTemplate(isolate, world), 2);
  // The named-properties object is this interface's prototype: it holds the window's native info.
  t->PrototypeTemplate()->SetInternalFieldCount(2);
  // Named elements answer only names that no real property of the window or its prototypes has.
  t->PrototypeTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &WindowNamedPropertyGetter, nullptr, nullptr, nullptr, nullptr, v8::Local<v8::Value>(),
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
}

v8::Local<v8::FunctionTemplate> WindowPropertiesTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kWindowPropertiesRecord,
                                       &InstallWindowProperties);
}

WindowObject* HolderWindow(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  return static_cast<WindowObject*>(NativeOfWrapper(holder));
}

void ReturnWindow(const v8::PropertyCallbackInfo<v8::Value>& info, WindowObject* window);

// window[name]: first the window of the first child frame of that name (frames owned inside
// shadow trees are not among them); then, in an HTML document, the elements the name names: an
// element that is the only one with that id, else the window-named items (img, form, embed and
// object by name, any element by id): nothing when there are none, the element when there is
// one, else the live collection. Callers whose window may not access this one get nothing.
void WindowNamedPropertyGetter(v8::Local<v8::Name> name,
                               const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr || window->frame() == nullptr) return;
  Document* document = window->document();
  if (document == nullptr) return;
  WindowObject* caller = AsWindow(WindowObjectOfContext(isolate->GetCurrentContext()));
  if (!CallerMayAccess(caller, window)) return;
  v8::String::Utf8Value utf8(isolate, name);
  if (*utf8 == nullptr || utf8.length() == 0) return;
  std::string text(*utf8, utf8.length());
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) {
    RefString frame_name;
    MakeRefStringFromUtf8(&frame_name, text.data(), text.size());
    if (WindowObject* child = frames->ChildWindowNamed(*window, frame_name)) {
      document->CountFeatureUse(kNamedChildFrameFeature);
      if (child->document() == nullptr ||
          !document->origin().CanAccess(child->document()->origin())) {
        document->CountFeatureUse(kNamedCrossOriginChildFrameFeature);
      }
      ReturnWindow(info, child);
      return;
    }
  }
  if (!document->IsHtmlDocument()) return;
  InternedString key(text.c_str());
  bool named = document->HasNamedItem(text);
  BufferVector<Element*> by_id = document->GetAllElementsById(key);
  if (!named && by_id.size() == 0) return;
  if (!named && by_id.size() == 1) {
    document->CountFeatureUse(kNamedElementFeature);
    v8::Local<v8::Value> wrapper = WrapNative(by_id[0], info.Holder(), isolate);
    if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
    return;
  }
  auto* collection = static_cast<ElementCollection*>(
      document->EnsureCachedCollection(kWindowNamedItemsCollection, key));
  uint32_t length = collection->Length();
  if (length == 0) return;
  document->CountFeatureUse(kNamedElementFeature);
  WrappableObject* result = length == 1 ? static_cast<WrappableObject*>(collection->Item(0))
                                        : static_cast<WrappableObject*>(collection);
  v8::Local<v8::Value> wrapper = WrapNative(result, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The window a global operation was called on: its holder, else the calling context's window.
WindowObject* CalledWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WindowObject* window = AsWindow(ToWindowObject(info.GetIsolate(), info.This()))) {
    return window;
  }
  return AsWindow(WindowObjectOfContext(info.GetIsolate()->GetCurrentContext()));
}

// Answers from the cached-document slot; a world whose slot is still empty (an isolated world)
// wraps the window's document there on first use.
void DocumentGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Value> document;
  if (!holder->GetPrivate(context, CachedDocumentKey(isolate)).ToLocal(&document)) return;
  if (document->IsUndefined() && holder->InternalFieldCount() >= 2) {
    WindowObject* window = HolderWindow(holder);
    if (window == nullptr) return;
    document = WrapNative(window->document(), holder, isolate);
    if (document.IsEmpty() ||
        !holder->SetPrivate(context, CachedDocumentKey(isolate), document).FromMaybe(false)) {
      return;
    }
  }
  info.GetReturnValue().Set(document);
}

void LocationGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr) return;
  v8::Local<v8::Value> location =
      WrapNative(window->GetLocationLikeMember(), info.Holder(), info.GetIsolate());
  if (!location.IsEmpty()) info.GetReturnValue().Set(location);
}

// The serialised origin of the window's document: "null" for an opaque one (a sandboxed frame's).
void OriginGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr || window->document() == nullptr) return;
  info.GetReturnValue().Set(
      EngineStringFromText(info.GetIsolate(), window->document()->origin().ToString().c_str()));
}

// True when script of the calling context may reach `window`; otherwise a security error is
// thrown.
bool CheckWindowAccess(v8::Isolate* isolate, WindowObject* window, int32_t error_context) {
  WindowObject* caller = AsWindow(WindowObjectOfContext(isolate->GetCurrentContext()));
  if (CallerMayAccess(caller, window)) return true;
  BindingErrorState errors(isolate, error_context, "Window", "event");
  errors.ThrowDomException(kSecurityErrorCode,
                           window->SanitizedCrossDomainAccessErrorMessage(caller).c_str());
  return false;
}

// window.event: the event a listener of this window is handling, else undefined. Script may
// store any value there; the next listener's event replaces it only while that listener runs.
void EventGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr || window->frame() == nullptr ||
      !CheckWindowAccess(isolate, window, kGetterContext)) {
    return;
  }
  v8::Local<v8::Value> event;
  if (info.Holder()
          ->GetPrivate(isolate->GetCurrentContext(), CurrentEventKey(isolate))
          .ToLocal(&event)) {
    info.GetReturnValue().Set(event);
  }
}

void EventSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr || window->frame() == nullptr ||
      !CheckWindowAccess(isolate, window, kSetterContext)) {
    return;
  }
  (void)info.Holder()->SetPrivate(isolate->GetCurrentContext(), CurrentEventKey(isolate), value);
}

// window.frameElement: the element that shows this window's frame in its parent's document;
// null without one, or when the caller may not reach that document.
void FrameElementGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  info.GetReturnValue().SetNull();
  WindowObject* window = HolderWindow(info.Holder());
  Document* document = window != nullptr ? window->document() : nullptr;
  Element* owner = document != nullptr ? document->LocalOwnerElement() : nullptr;
  if (owner == nullptr || owner->document() == nullptr) return;
  WindowObject* caller = AsWindow(WindowObjectOfContext(isolate->GetCurrentContext()));
  WindowObject* owner_window = WindowOfDocument(*owner->document());
  if (!CallerMayAccess(caller, owner_window)) return;
  const void* owner_frame = owner_window != nullptr ? FrameOfWindow(owner_window) : nullptr;
  v8::Local<v8::Value> creation =
      owner_frame != nullptr ? GlobalProxyForWorld(owner_frame, isolate) : v8::Local<v8::Value>();
  if (creation.IsEmpty() || !creation->IsObject()) return;
  v8::Local<v8::Value> wrapper = WrapNative(owner, creation.As<v8::Object>(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void PerformanceGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper =
      WrapNative(window->performance(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void HistoryGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(window->GetHistory(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Custom elements. -------------------------------------------------------------------------------

void CustomElementsGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  CustomElementRegistry* registry = window != nullptr ? window->GetScopedRegistryMember() : nullptr;
  if (registry == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(registry, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The interface object of the record in the data, made once per context, in the window's own.
void RecordInterfaceObjectGetter(v8::Local<v8::Name>,
                                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context;
  if (!info.Holder()->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope in_context(context);
  auto* record = static_cast<const WrapperTypeRecord*>(info.Data().As<v8::External>()->Value());
  v8::Local<v8::Function> object = CreateInterfaceObject(isolate, record);
  if (!object.IsEmpty()) info.GetReturnValue().Set(object);
}

// The frame tree. --------------------------------------------------------------------------------

// A window as script sees it: its global proxy in the main world.
void ReturnWindow(const v8::PropertyCallbackInfo<v8::Value>& info, WindowObject* window) {
  if (window == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  const void* frame = FrameOfWindow(window);
  if (frame == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> proxy = GlobalProxyForWorld(frame, info.GetIsolate());
  if (proxy.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(proxy);
}

void SelfGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  // A detached window (its frame went, a script still holds it) is still itself: its context
  // keeps the global proxy it answers with.
  v8::Local<v8::Context> context;
  if (window != nullptr && window->frame() == nullptr &&
      info.Holder()->GetCreationContext().ToLocal(&context)) {
    info.GetReturnValue().Set(context->Global());
    return;
  }
  ReturnWindow(info, window);
}

void ParentGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  ReturnWindow(info, window != nullptr ? window->Parent() : nullptr);
}

void TopGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  ReturnWindow(info, window != nullptr ? window->Top() : nullptr);
}

void ClosedGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  info.GetReturnValue().Set(window == nullptr || window->Closed());
}

void OpenerGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  ReturnWindow(info, window != nullptr ? window->Opener() : nullptr);
}

// window.opener = value: null makes the frame forget its opener; any value then replaces the
// accessor by a plain data property holding it, so later reads see what was set. A caller whose
// window may not access this one changes nothing.
void OpenerSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = HolderWindow(info.Holder());
  if (window == nullptr || window->frame() == nullptr) return;
  WindowObject* caller = AsWindow(WindowObjectOfContext(isolate->GetCurrentContext()));
  if (!CallerMayAccess(caller, window)) return;
  if (value->IsNull()) window->ForgetOpener();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->Delete(context, name).FromMaybe(false)) {
    holder->CreateDataProperty(context, name, value).FromMaybe(false);
  }
}

// window.name: the name of the window's frame, the empty text for a window without one.
void NameGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  RefString name;
  if (window != nullptr && window->frame() != nullptr && frames != nullptr) {
    name = frames->FrameNameOf(*window);
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(name)));
}

// window.name = value: the value as text becomes the frame's name; a value that does not convert
// throws and changes nothing, as does a window without a frame.
void NameSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = HolderWindow(info.Holder());
  BindingErrorState errors(isolate, kSetterContext, "Window", "name");
  RefString name = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return;
  HtmlFrameHooks* frames = GetHtmlFrameHooks();
  if (window == nullptr || window->frame() == nullptr || frames == nullptr) return;
  frames->SetFrameNameOf(*window, name);
}

void LengthGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  info.GetReturnValue().Set(window != nullptr ? window->Length() : 0u);
}

// window[i]: the i-th child frame's window; past the end the lookup goes on as usual.
void ChildWindowGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info.Holder());
  WindowObject* child = window != nullptr ? window->AnonymousIndexedGetter(index) : nullptr;
  if (child != nullptr) ReturnWindow(info, child);
}

// FIXME: window.open(url, target, features) comes with the window's own open operation (finding
// or making the window a target name names, with the pop-up and user-gesture checks, then
// navigating it); until then windows have no open method.
void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  // The entered document: the one whose script the outermost call came from.
  v8::Local<v8::Context> entered = info.GetIsolate()->GetEnteredOrMicrotaskContext();
  WindowObject* calling = entered.IsEmpty() ? nullptr : AsWindow(WindowObjectOfContext(entered));
  window->Close(calling != nullptr ? calling->document() : nullptr);
}

void FocusMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  // The incumbent document: the one whose script called.
  WindowObject* calling = AsWindow(WindowObjectOfContext(info.GetIsolate()->GetIncumbentContext()));
  window->Focus(calling != nullptr ? calling->document() : nullptr);
}

// Timers. -----------------------------------------------------------------------------------------

// A timer's action: a function called with the extra arguments and the window as receiver, or
// code text run as a classic script of the window's document.
class WindowTimerAction final : public TimerAction {
 public:
  WindowTimerAction(WindowObject* window, v8::Isolate* isolate, v8::Local<v8::Context> context,
                    v8::Local<v8::Function> function, std::vector<v8::Local<v8::Value>> arguments)
      : window_(window),
        isolate_(isolate),
        context_(isolate, context),
        function_(isolate, function) {
    for (v8::Local<v8::Value> argument : arguments) arguments_.emplace_back(isolate, argument);
  }
  WindowTimerAction(WindowObject* window, v8::Isolate* isolate, v8::Local<v8::Context> context,
                    RefString code)
      : window_(window), isolate_(isolate), context_(isolate, context), code_(std::move(code)) {}

  void Execute() override {
    WindowObject* window = window_;
    if (window == nullptr || window->frame() == nullptr || window->document() == nullptr) return;
    Document& document = *window->document();
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    if (function_.IsEmpty()) {
      if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) {
        (void)frames->RunClassicScript(document, code_, document.url(), 0, 0);
      }
      return;
    }
    v8::Context::Scope in_context(context);
    {
      // A throw is reported as uncaught, as from any callback of the page: an error event at the
      // window (whose onerror may keep it quiet), then the console.
      v8::TryCatch try_catch(isolate_);
      try_catch.SetVerbose(true);
      std::vector<v8::Local<v8::Value>> arguments;
      for (const auto& argument : arguments_) arguments.push_back(argument.Get(isolate_));
      v8::Local<v8::Value> result;
      // A guarded call, as for every callback of the page: the monitor of the page times it.
      (void)CallScriptFunctionGuarded(
          &result, function_.Get(isolate_), ResolveScriptContextOwner(context), context->Global(),
          static_cast<int>(arguments.size()), arguments.data(), isolate_);
    }
    // The reactions the callback queued run before the next timer's callback.
    PerformMicrotaskCheckpoint(isolate_);
  }

 private:
  // The window owns the registry that owns this action.
  WindowObject* window_;
  v8::Isolate* isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Function> function_;
  std::vector<v8::Global<v8::Value>> arguments_;
  RefString code_;
};

void InstallTimer(const v8::FunctionCallbackInfo<v8::Value>& info, bool single_shot) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  BindingErrorState errors(isolate, kOperationContext, "Window",
                           single_shot ? "setTimeout" : "setInterval");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  int32_t timeout = 0;
  if (info.Length() >= 2) {
    timeout = info[1]->Int32Value(context).FromMaybe(0);
  }
  std::unique_ptr<TimerAction> action;
  ExecutionContext* timer_context = window->GetExecutionContext();
  if (info[0]->IsFunction()) {
    std::vector<v8::Local<v8::Value>> arguments;
    for (int i = 2; i < info.Length(); ++i) arguments.push_back(info[i]);
    action = std::make_unique<WindowTimerAction>(window, isolate, context,
                                                 info[0].As<v8::Function>(), std::move(arguments));
    if (single_shot) {
      info.GetReturnValue().Set(InstallFunctionTimeout(timer_context, std::move(action), timeout));
      return;
    }
    // A window whose frame is gone runs no timers: its handle is 0.
    if (window->frame() == nullptr || !IsTimerAllowed(RefString(), timer_context, false)) {
      info.GetReturnValue().Set(0);
      return;
    }
  } else {
    RefString code = ConvertToRefString(isolate, info[0], errors);
    if (errors.HadError()) return;
    // Text is evaluated: the document's policies may refuse it (and report it).
    if (window->frame() == nullptr || !IsTimerAllowed(code, timer_context, true)) {
      info.GetReturnValue().Set(0);
      return;
    }
    action = std::make_unique<WindowTimerAction>(window, isolate, context, std::move(code));
  }
  info.GetReturnValue().Set(
      window->timers().InstallTimeout(std::move(action), timeout, single_shot));
}

void SetTimeoutMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { InstallTimer(info, true); }
void SetIntervalMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InstallTimer(info, false);
}

void ClearTimerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WindowObject* window = CalledWindow(info);
  if (window == nullptr || info.Length() < 1) return;
  int32_t id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  (void)ScriptTimer::RemoveById(window->GetExecutionContext(), id);
}

// Posted messages. --------------------------------------------------------------------------------

// The recipient origin a poster names: "*" accepts any (the empty text), "/" the poster's own
// origin, else the origin of a URL. False with a syntax error for a text that is not a URL.
bool ReadTargetOrigin(v8::Isolate* isolate, v8::Local<v8::Value> value,
                      const std::string& source_origin, std::string* target_origin,
                      BindingErrorState& errors) {
  if (value->IsUndefined()) {
    *target_origin = source_origin;
    return true;
  }
  RefString text = ConvertToRefString(isolate, value, errors);
  if (errors.HadError()) return false;
  std::string given = Utf8Text(text);
  if (given == "/") {
    *target_origin = source_origin;
  } else if (given != "*") {
    runtime_base::ParsedUrl url(given);
    // A text that names no origin a recipient could have (not a URL, or one of an opaque origin
    // such as a data: URL) is refused.
    base::RefPtr<runtime_base::SecurityOrigin> origin =
        url.is_valid() ? runtime_base::SecurityOrigin::ForUrl(url) : nullptr;
    if (origin == nullptr || origin->IsUnique()) {
      errors.ThrowDomException(
          kSyntaxErrorCode,
          ("The target origin '" + given + "' is not a URL, '*' or '/'.").c_str());
      return false;
    }
    *target_origin = origin->ToString();
  }
  return true;
}

// A member of an options dictionary (undefined when absent or when `options` is not an object).
bool ReadOption(v8::Isolate* isolate, v8::Local<v8::Value> options, const char* name,
                v8::Local<v8::Value>* value, BindingErrorState& errors) {
  *value = v8::Undefined(isolate);
  if (!options->IsObject()) return true;
  v8::TryCatch try_catch(isolate);
  if (!options.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// postMessage(message, targetOrigin, transfer) and postMessage(message, {transfer, targetOrigin}).
// Array buffers and message ports of the transfer list move with the message; the ports are
// taken from the poster at once and made anew in the recipient when the message arrives.
void PostMessageMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* target = CalledWindow(info);
  // The poster is the window whose script called (the incumbent one), not the one the method
  // belongs to: a page calling frames[0].postMessage posts as itself.
  v8::Local<v8::Context> incumbent = isolate->GetIncumbentContext();
  WindowObject* source = AsWindow(
      WindowObjectOfContext(incumbent.IsEmpty() ? isolate->GetCurrentContext() : incumbent));
  // A window no longer shown in its frame takes no messages.
  if (target == nullptr || target->frame() == nullptr) return;
  BindingErrorState errors(isolate, kOperationContext, "Window", "postMessage");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  std::string source_origin = source != nullptr && source->document() != nullptr
                                  ? source->document()->origin().ToString()
                                  : "null";
  // With two arguments, an object (or null, or undefined) is the options form; a third argument
  // means the origin form.
  v8::Local<v8::Value> origin_value = v8::Undefined(isolate);
  v8::Local<v8::Value> transfer_value = v8::Undefined(isolate);
  int32_t transfer_index = 2;
  if (info.Length() >= 3) {
    origin_value = info[1];
    transfer_value = info[2];
  } else if (info.Length() == 2 && !info[1]->IsNullOrUndefined() && !info[1]->IsObject()) {
    origin_value = info[1];
  } else if (info.Length() == 2) {
    // Members are read in the order of the dictionaries: the inherited transfer first.
    transfer_index = 1;
    if (!ReadOption(isolate, info[1], "transfer", &transfer_value, errors)) return;
    if (!ReadOption(isolate, info[1], "targetOrigin", &origin_value, errors)) return;
  }
  std::string target_origin;
  if (!ReadTargetOrigin(isolate, origin_value, source_origin, &target_origin, errors)) return;
  TransferableLists lists;
  if (!ExtractTransferables(isolate, transfer_value, transfer_index, &lists, errors,
                            &MessagePort::kWrapperTypeRecord)) {
    return;
  }
  std::vector<MessagePort*> ports;
  ports.reserve(lists.message_ports.size());
  for (WrappableObject* port : lists.message_ports)
    ports.push_back(static_cast<MessagePort*>(port));
  // A neutered port refuses the list before the buffers are detached by serialising.
  if (!MessagePort::CheckTransferable(ports, errors)) return;
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(
      ScriptContextState::FromContext(isolate->GetCurrentContext()), info[0], &lists, errors);
  if (!data) return;
  MessageChannelEndpointVector endpoints = MessagePort::DisentanglePorts(
      source != nullptr ? source->document() : nullptr, ports, errors);
  if (errors.HadError()) return;
  std::string url;
  int32_t line = -1;
  v8::Local<v8::StackTrace> stack = v8::StackTrace::CurrentStackTrace(isolate, 1);
  if (stack->GetFrameCount() > 0) {
    v8::Local<v8::StackFrame> frame = stack->GetFrame(isolate, 0);
    v8::String::Utf8Value name(isolate, frame->GetScriptName());
    if (*name != nullptr) url = *name;
    line = frame->GetLineNumber() - 1;
  }
  target->PostMessage(std::move(data), std::move(endpoints), std::move(target_origin),
                      std::move(source_origin), std::move(url), line, source);
}

// structuredClone(value, {transfer}): the value serialised and read back in the calling context,
// as a message would carry it; array buffers and image bitmaps of the transfer list move into
// the copy (message ports are not transferable here: a clone has nobody to entangle them with).
void StructuredCloneMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Window", "structuredClone");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  v8::Local<v8::Value> transfer_value = v8::Undefined(isolate);
  if (info.Length() > 1 && !info[1]->IsNullOrUndefined()) {
    if (!info[1]->IsObject()) {
      errors.ThrowTypeError(ArgumentKindMessage(2, "an object").c_str());
      return;
    }
    if (!ReadOption(isolate, info[1], "transfer", &transfer_value, errors)) return;
  }
  TransferableLists lists;
  if (!ExtractTransferables(isolate, transfer_value, 1, &lists, errors)) return;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  if (state == nullptr) return;
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state, info[0], &lists, errors);
  if (!data) return;
  v8::Local<v8::Value> copy = DeserializeScriptValue(state, data.get(), nullptr);
  if (copy.IsEmpty()) {
    errors.ThrowDomException(kDataCloneErrorCode, "The value could not be read back.");
    return;
  }
  info.GetReturnValue().Set(copy);
}

// requestIdleCallback's callback: the script's function, called with the deadline; what it
// throws is reported, as for other callbacks the page registered.
class ScriptIdleCallback final : public IdleRequestCallback {
 public:
  explicit ScriptIdleCallback(ScriptCallbackFunction* function) : function_(function) {}
  void Trace(runtime_base::GcTracer* tracer) const override { tracer->TraceMember(function_); }
  void Invoke(IdleDeadline* deadline) override {
    // The run is the page's callback; it ends when the call returns.
    std::optional<ScopedUserCallback> callback;
    function_->InvokeWith([&](v8::Local<v8::Context> context, v8::Local<v8::Value>* receiver,
                              v8::Local<v8::Value>* argv) {
      callback.emplace(ResolveScriptContextOwner(context), "requestIdleCallback",
                       /*recurring=*/false);
      v8::Isolate* isolate = context->GetIsolate();
      *receiver = v8::Undefined(isolate);
      argv[0] = WrapNative(deadline, context->Global(), isolate);
      return 1;
    });
  }

 private:
  ScriptCallbackFunction* function_;
};

void RequestIdleCallbackMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  WindowObject* window = CalledWindow(info);
  if (window == nullptr) return;
  BindingErrorState errors(isolate, kOperationContext, "Window", "requestIdleCallback");
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // IdleRequestOptions: timeout, an unsigned long of milliseconds.
  uint32_t timeout = 0;
  if (info.Length() > 1 && info[1]->IsObject()) {
    v8::Local<v8::Value> value;
    if (!info[1].As<v8::Object>()->Get(context, MemberName(isolate, "timeout")).ToLocal(&value)) {
      return;
    }
    if (!value->IsUndefined() && !value->Uint32Value(context).To(&timeout)) return;
  }
  ScriptContextState* state = ScriptContextState::FromContext(context);
  auto* callback =
      MakeGarbageCollected<ScriptIdleCallback>(ScriptCallbackFunction::Create(state, info[0]));
  info.GetReturnValue().Set(window->idle_callbacks().RegisterCallback(callback, timeout));
}

void CancelIdleCallbackMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WindowObject* window = CalledWindow(info);
  if (window == nullptr || info.Length() < 1) return;
  uint32_t id = 0;
  if (!info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&id)) return;
  window->idle_callbacks().CancelCallback(id);
}

void CreateImageBitmapMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (WindowObject* window = CalledWindow(info)) {
    CreateImageBitmapMethodForDocument(info, window->document());
  }
}

constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;
const MethodEntry kWindowMethods[] = {
    {"requestIdleCallback", &RequestIdleCallbackMethod, 1, kWindowMethod},
    {"cancelIdleCallback", &CancelIdleCallbackMethod, 1, kWindowMethod},
    {"setTimeout", &SetTimeoutMethod, 1, kWindowMethod},
    {"setInterval", &SetIntervalMethod, 1, kWindowMethod},
    {"clearTimeout", &ClearTimerMethod, 0, kWindowMethod},
    {"clearInterval", &ClearTimerMethod, 0, kWindowMethod},
    {"postMessage", &PostMessageMethod, 1, kWindowMethod | kMethodNoAccessCheck},
    {"structuredClone", &StructuredCloneMethod, 1, kWindowMethod},
    {"close", &CloseMethod, 0, kWindowMethod | kMethodNoAccessCheck},
    {"focus", &FocusMethod, 0, kWindowMethod | kMethodNoAccessCheck},
    {"createImageBitmap", &CreateImageBitmapMethod, 1, kWindowMethod},
};

void InstallWindow(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Window", WindowPropertiesTemplate(isolate, world), 2);
  t->PrototypeTemplate()->SetInternalFieldCount(2);
  // Reaching a window whose security token differs asks the access check.
  t->InstanceTemplate()->SetAccessCheckCallback(&WindowAccessCheckCallback);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "document"), &DocumentGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "location"), &LocationGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "origin"), &OriginGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly);
  const std::pair<const char*, v8::AccessorNameGetterCallback> frame_tree[] = {
      {"self", &SelfGetter},     {"window", &SelfGetter}, {"frames", &SelfGetter},
      {"parent", &ParentGetter}, {"top", &TopGetter},     {"closed", &ClosedGetter},
      {"length", &LengthGetter}};
  for (const auto& [name, getter] : frame_tree) {
    t->InstanceTemplate()->SetAccessor(MemberName(isolate, name), getter, nullptr, {}, v8::DEFAULT,
                                       read_only);
  }
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "opener"), &OpenerGetter, &OpenerSetter);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "name"), &NameGetter, &NameSetter);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "event"), &EventGetter, &EventSetter);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "frameElement"), &FrameElementGetter,
                                     nullptr, {}, v8::DEFAULT, read_only);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "performance"), &PerformanceGetter,
                                     nullptr, {}, v8::DEFAULT, read_only);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "history"), &HistoryGetter, nullptr, {},
                                     v8::DEFAULT, read_only);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "customElements"), &CustomElementsGetter,
                                     nullptr, {}, v8::DEFAULT, read_only);
  // HTMLElement, the base of custom element classes and of the HTML element interfaces.
  v8::Local<v8::FunctionTemplate> html_element =
      HtmlElement::kWrapperTypeRecord.template_getter(isolate, world);
  t->InstanceTemplate()->Set(MemberName(isolate, "HTMLElement"), html_element, v8::DontEnum);
  // The interface object of every engine interface, each made on first use: the list comes from
  // the records themselves. Records without a template (classes whose wrappers the script
  // engine's own objects stand for) and the engine's own kinds are left out, and a name is taken
  // once (HTMLElement is the custom elements' constructor above).
  std::set<std::string> taken = {"HTMLElement"};
  for (size_t i = 0; i < kEngineInterfaceRecordCount; ++i) {
    const WrapperTypeRecord* record = kEngineInterfaceRecords[i];
    if (record->template_getter == nullptr || record->interface_name == nullptr ||
        (record->flags & kWrapperNotExposedOnWindow) != 0 ||
        !taken.insert(record->interface_name).second) {
      continue;
    }
    t->InstanceTemplate()->SetLazyDataProperty(
        MemberName(isolate, record->interface_name), &RecordInterfaceObjectGetter,
        v8::External::New(isolate, const_cast<WrapperTypeRecord*>(record)), v8::DontEnum);
  }
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&ChildWindowGetter));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, {},
                kWindowMethods, std::size(kWindowMethods));
  InstallWindowStyleMembers(isolate, world, t);
  InstallWindowSelectionMembers(isolate, world, t);
  InstallWindowScrollingMembers(isolate, world, t);
  InstallWindowHostMembers(isolate, world, t);
  InstallWindowStorageMembers(isolate, world, t);
  InstallWindowFetchMembers(isolate, world, t);
  InstallWindowTextMembers(isolate, world, t);
  InstallEventHandlerProperties(isolate, t, HandlerPropertyHolder::kWindow);
  InstallWindowAnimationFrames(isolate, t);
}

// The window's record is made below this folder; its template comes from here, installed when the
// program starts (windows are made through WindowInterfaceTemplate, so this unit is always there).
[[maybe_unused]] const bool g_template_maker_installed = [] {
  InstallWindowTemplateMaker(&WindowInterfaceTemplate);
  return true;
}();

}  // namespace

extern const WrapperTypeRecordBinding kHtmlElementRecordBinding;

extern const WrapperTypeRecordBinding kSlotElementRecordBinding;

extern const WrapperTypeRecordBinding kFileListRecordBinding;

// Keeps, in every program with a window, the units that fill in the records their classes' lower
// folders hold (no unit of those folders refers to them).
[[gnu::used]] const void* const kRecordBindingAnchors[] = {
    &kAccessibleElementPropertiesRecordBinding,
    &kAttrRecordBinding,
    &kCharacterDataRecordBinding,
    &kChildrenNodeListRecordBinding,
    &kCommentRecordBinding,
    &kDOMStringMapRecordBinding,
    &kDocumentFragmentRecordBinding,
    &kDocumentRecordBinding,
    &kDocumentTypeRecordBinding,
    &kDomImplementationObjectRecordBinding,
    &kDomRectReadOnlyRecordBinding,
    &kDomTokenListRecordBinding,
    &kElementRecordBinding,
    &kEventTargetRecordBinding,
    &kHtmlCollectionRecordBinding,
    &kIdleDeadlineRecordBinding,
    &kInputDeviceCapabilitiesRecordBinding,
    &kIntersectionObserverEntryRecordBinding,
    &kIntersectionObserverRecordBinding,
    &kMessageChannelRecordBinding,
    &kMessagePortRecordBinding,
    &kMutationEventRecordBinding,
    &kMutationObserverRecordBinding,
    &kMutationRecordRecordBinding,
    &kNamedNodeMapRecordBinding,
    &kNodeIteratorRecordBinding,
    &kNodeRecordBinding,
    &kRangeRecordBinding,
    &kResizeObserverEntryRecordBinding,
    &kResizeObserverRecordBinding,
    &kScrollStateRecordBinding,
    &kShadowRootRecordBinding,
    &kTextRecordBinding,
    &kTouchEventRecordBinding,
    &kTouchListRecordBinding,
    &kTouchRecordBinding,
    &kTreeWalkerRecordBinding,
    &kXPathEvaluatorRecordBinding,
    &kXPathExpressionRecordBinding,
    &kXPathResultRecordBinding,
    &kHtmlElementRecordBinding,
    &kSlotElementRecordBinding,
    &kFileListRecordBinding,
};

v8::Local<v8::FunctionTemplate> WindowInterfaceTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &WindowObject::kWrapperTypeRecord,
                                       &InstallWindow);
}

void SetWindowAccessCheck(WindowAccessCheck check) { g_access_check = check; }

v8::Local<v8::Private> CachedDocumentKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "Window#document"));
}

}  // namespace engine
