#include "engine/html/local_dom_window.h"

#include "engine/bindings/interface_template.h"
#include "engine/dom/document.h"

namespace engine {
namespace {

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

void InstallWindow(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Window", WindowPropertiesTemplate(isolate, world), 2);
  t->PrototypeTemplate()->SetInternalFieldCount(2);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "document"), &DocumentGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
}

}  // namespace

const WrapperTypeRecord LocalDomWindow::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &WindowInterfaceTemplate, nullptr, nullptr, nullptr, "Window",
    kWrapperClassIdOther << 1};

void LocalDomWindow::Trace(GcTracer* tracer) const { tracer->TraceMember(document_); }

v8::Local<v8::FunctionTemplate> WindowInterfaceTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &LocalDomWindow::kWrapperTypeRecord,
                                       &InstallWindow);
}

v8::Local<v8::Private> CachedDocumentKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MemberName(isolate, "Window#document"));
}

}  // namespace engine
