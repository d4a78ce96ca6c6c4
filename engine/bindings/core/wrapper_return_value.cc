#include "engine/bindings/core/wrapper_return_value.h"

#include "engine/bindings/core/window_proxy_lookups.h"

namespace engine {

void SetReturnValueToWrappable(v8::ReturnValue<v8::Value> result, WrappableObject* object,
                               v8::Local<v8::Object> creation_context) {
  v8::Isolate* isolate = result.GetIsolate();
  if (object == nullptr) {
    result.SetNull();
    return;
  }
  if (IsWindowObject(object)) {
    // Scripts see a window through its frame's global proxy, never through its own wrapper.
    v8::Local<v8::Value> proxy = GlobalProxyForWorld(FrameOfWindow(object), isolate);
    if (!proxy.IsEmpty()) result.Set(proxy);
    return;
  }
  if (SetReturnValueToExistingWrapper(result, object)) return;
  v8::Local<v8::Object> wrapper = object->Wrap(isolate, creation_context);
  if (!wrapper.IsEmpty()) result.Set(wrapper);
}

}  // namespace engine
