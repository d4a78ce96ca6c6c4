/*
 * Builds the V8 template behind window objects and decides whether script of one window may reach
 * another. WindowInterfaceTemplate makes the template through InstallWindow, which chains it to
 * the named-properties template and installs the access check and the `document` and `location`
 * getters. The getters find the native window through the holder's internal fields and return
 * wrappers of what it holds. The access check is one pointer shared by the whole process, so it
 * has to be set before script of different windows can meet.
 */
#include "engine/html/local_dom_window.h"

#include <string>

#include "engine/bindings/interface_template.h"
#include "engine/bindings/window_proxy_lookups.h"
#include "engine/dom/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/location.h"

namespace engine {
namespace {

// While this is null, WindowAccessCheckCallback falls back to comparing the origins of the two
// documents.
WindowAccessCheck g_access_check = nullptr;

LocalDomWindow* AsWindow(WrappableObject* object) {
  return IsWindowObject(object) ? static_cast<LocalDomWindow*>(object) : nullptr;
}

// Answers false whenever either side is not a window. An installed check decides alone; the origin
// comparison is not added to it. In the fallback a window without a document is refused, even to
// itself.
bool WindowAccessCheckCallback(v8::Local<v8::Context> accessing_context,
                               v8::Local<v8::Object> accessed, v8::Local<v8::Value>) {
  LocalDomWindow* accessing = AsWindow(WindowObjectOfContext(accessing_context));
  LocalDomWindow* target = AsWindow(ToWindowObject(accessing_context->GetIsolate(), accessed));
  if (accessing == nullptr || target == nullptr) return false;
  if (g_access_check != nullptr) return g_access_check(accessing, target);
  return accessing->document() != nullptr && target->document() != nullptr &&
         accessing->document()->origin().CanAccess(target->document()->origin());
}

// FindOrCreateInterfaceTemplate gets this record by address, so it needs static storage and must
// stay a single object.
const WrapperTypeRecord kWindowPropertiesRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "WindowProperties",
    kWrapperClassIdOther << 1};

void InstallWindowProperties(v8::Isolate* isolate, const ScriptWorld&,
                             v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "WindowProperties", {}, 2);
  // The named-properties object is this interface's prototype: it holds the window's native info.
  t->PrototypeTemplate()->SetInternalFieldCount(2);
}

v8::Local<v8::FunctionTemplate> WindowPropertiesTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kWindowPropertiesRecord,
                                       &InstallWindowProperties);
}

// Answers from the cached-document slot; a world whose slot is still empty (an isolated world)
// wraps the window's document there on first use.
void DocumentGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> holder = info.Holder();
  v8::Local<v8::Value> document;
  if (!holder->GetPrivate(context, CachedDocumentKey(isolate)).ToLocal(&document)) return;
  // An undefined value means that the slot was never filled. The field count is tested before
  // NativeOfWrapper, which needs a holder with native info. Once the slot is filled, it answers
  // and the window's own document is not asked again.
  if (document->IsUndefined() && holder->InternalFieldCount() >= 2) {
    auto* window = static_cast<LocalDomWindow*>(NativeOfWrapper(holder));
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
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return;
  auto* window = static_cast<LocalDomWindow*>(NativeOfWrapper(holder));
  if (window == nullptr) return;
  // There is no slot for the location as there is for the document: repeated reads reach the same
  // native object because location() keeps the one it made.
  v8::Local<v8::Value> location = WrapNative(window->location(), holder, info.GetIsolate());
  if (!location.IsEmpty()) info.GetReturnValue().Set(location);
}

void InstallWindow(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  // The parent template puts the named-properties object on the prototype chain of every window.
  SetUpInterfaceTemplate(isolate, t, "Window", WindowPropertiesTemplate(isolate, world), 2);
  t->PrototypeTemplate()->SetInternalFieldCount(2);
  // Reaching a window whose security token differs asks the access check.
  t->InstanceTemplate()->SetAccessCheckCallback(&WindowAccessCheckCallback);
  // Both accessors sit on the instance template, so they are properties of the global object
  // itself and not of its prototype.
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "document"), &DocumentGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "location"), &LocationGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
}

}  // namespace

const WrapperTypeRecord LocalDomWindow::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &WindowInterfaceTemplate, nullptr, nullptr, nullptr, "Window",
    kWrapperClassIdOther << 1};

// The frame is not traced, so a window does not keep it alive; DetachFrame has to clear that
// pointer. A new member on the collected heap must be added here.
void LocalDomWindow::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(location_);
}

Location* LocalDomWindow::location() {
  if (location_ == nullptr) location_ = MakeGarbageCollected<Location>(this);
  return location_;
}

// The accessing window is ignored on purpose: the text is the same for every refusal, so script
// learns nothing about either origin from it.
std::string LocalDomWindow::SanitizedCrossOriginAccessMessage(const LocalDomWindow*) const {
  return "Blocked a frame from accessing a cross-origin frame.";
}

// A missing window or document is written as "null", so the message can be built for a window that
// shows nothing.
std::string LocalDomWindow::CrossOriginAccessMessage(const LocalDomWindow* accessing) const {
  std::string target = document_ != nullptr ? document_->origin().ToString() : "null";
  std::string from = accessing != nullptr && accessing->document() != nullptr
                         ? accessing->document()->origin().ToString()
                         : "null";
  return "Blocked a frame with origin \"" + from + "\" from accessing a frame with origin \"" +
         target + "\": the origins differ.";
}

v8::Local<v8::FunctionTemplate> WindowInterfaceTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LocalDomWindow::kWrapperTypeRecord,
                                       &InstallWindow);
}

void SetWindowAccessCheck(WindowAccessCheck check) { g_access_check = check; }

// ForApi looks the key up by name in the isolate, so each call yields the same key. Readers and
// writers of the slot must use this one name, or they would miss each other's value.
v8::Local<v8::Private> CachedDocumentKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "Window#document"));
}

}  // namespace engine
