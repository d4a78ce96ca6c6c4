// Per-isolate template cache: templates that the bindings make once per engine instance (the
// event template, class templates of API modules), looked up by the address of a key the caller
// owns.
//
//   static const char kTrayClassKey = 0;
//   v8::Local<v8::ObjectTemplate> tmpl = app::GetCachedTemplate<v8::ObjectTemplate>(
//       isolate, &kTrayClassKey, [&] { return MakeTrayTemplate(isolate); });
//
// A side table of (isolate, key address) to a persistent template handle. Templates belong to one
// isolate, so the table is per isolate, and the instance's teardown drops its entries
// (ForgetCachedTemplatesOf) so that a later instance at the same address starts empty. Any
// thread may use the table for the isolate it runs; lookups lock it briefly.

#ifndef APP_API_BINDING_PER_ISOLATE_TEMPLATES_H_
#define APP_API_BINDING_PER_ISOLATE_TEMPLATES_H_

#include <v8-data.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

namespace app {

// The cached template of (isolate, key), or empty.
v8::Local<v8::Data> FindCachedTemplate(v8::Isolate* isolate, const void* key);
// Stores `value` under (isolate, key), replacing an older entry.
void StoreCachedTemplate(v8::Isolate* isolate, const void* key, v8::Local<v8::Data> value);
// Drops every entry of `isolate`; for its teardown, on its thread.
void ForgetCachedTemplatesOf(v8::Isolate* isolate);

// The cached template, made by `make` on first use.
template <typename T, typename Make>
v8::Local<T> GetCachedTemplate(v8::Isolate* isolate, const void* key, Make make) {
  v8::Local<v8::Data> found = FindCachedTemplate(isolate, key);
  if (!found.IsEmpty()) return found.As<T>();
  v8::Local<T> made = make();
  StoreCachedTemplate(isolate, key, made);
  return made;
}

}  // namespace app

#endif  // APP_API_BINDING_PER_ISOLATE_TEMPLATES_H_
