#include "engine/html/location.h"

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

LocationAccessCheck g_access_check = nullptr;

const Location* LocationOfHolder(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Location::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<const Location*>(native);
}

bool LocationAccessCheckCallback(v8::Local<v8::Context> accessing_context,
                                 v8::Local<v8::Object> accessed, v8::Local<v8::Value>) {
  WrappableObject* accessing = WindowObjectOfContext(accessing_context);
  const Location* target = LocationOfHolder(accessed);
  if (accessing == nullptr || !IsWindowObject(accessing) || target == nullptr ||
      g_access_check == nullptr) {
    return false;
  }
  return g_access_check(static_cast<WindowObject*>(accessing), target);
}

void HrefGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  const Location* location = LocationOfHolder(info.Holder());
  if (location == nullptr) return;
  const Document* document = location->window()->document();
  info.GetReturnValue().Set(
      EngineStringFromText(info.GetIsolate(), document != nullptr ? document->url().c_str() : ""));
}

void InstallLocation(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Location", {}, 2);
  t->InstanceTemplate()->SetAccessCheckCallback(&LocationAccessCheckCallback);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "href"), &HrefGetter, nullptr, {},
                                     v8::DEFAULT, static_cast<v8::PropertyAttribute>(v8::ReadOnly));
}

}  // namespace

const WrapperTypeRecord Location::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &LocationInterfaceTemplate, nullptr, nullptr, nullptr, "Location",
    kWrapperClassIdOther << 1};

void Location::Trace(GcTracer* tracer) const { tracer->TraceMember(window_); }

v8::Local<v8::FunctionTemplate> LocationInterfaceTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Location::kWrapperTypeRecord,
                                       &InstallLocation);
}

void SetLocationAccessCheck(LocationAccessCheck check) { g_access_check = check; }

}  // namespace engine
