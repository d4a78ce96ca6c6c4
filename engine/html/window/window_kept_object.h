// ReturnKept: a getter's answer that is one object for the life of its holder (the window's
// `localStorage`, a response's `headers`): made by `make` at the first read and kept under a
// private key on the holder, so every later read answers the same wrapper.
//
//   ReturnKept(info, "Response#headers", [&]() -> WrappableObject* { return response->headers; });
//
// Main thread, inside a binding callback (function or property callback information).

#ifndef ENGINE_HTML_WINDOW_WINDOW_KEPT_OBJECT_H_
#define ENGINE_HTML_WINDOW_WINDOW_KEPT_OBJECT_H_

#include <v8.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

template <typename Info, typename Make>
void ReturnKept(const Info& info, const char* key, Make make) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> name = v8::Private::ForApi(isolate, MemberName(isolate, key));
  v8::Local<v8::Value> kept;
  if (info.Holder()->GetPrivate(context, name).ToLocal(&kept) && kept->IsObject()) {
    info.GetReturnValue().Set(kept);
    return;
  }
  WrappableObject* object = make();
  if (object == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), isolate);
  if (wrapper.IsEmpty()) return;
  (void)info.Holder()->SetPrivate(context, name, wrapper).FromMaybe(false);
  info.GetReturnValue().Set(wrapper);
}

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_KEPT_OBJECT_H_
