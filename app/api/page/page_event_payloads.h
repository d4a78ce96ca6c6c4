// Page-view event payloads: the script forms of the values a page view's events carry beyond the
// common ones of app/api/binding/script_events.h (wide texts, entry lists, host
// rectangles and where-to-open texts; text arrays are StringVectorToScriptArray of
// app/api/binding/bound_method_dispatch.h), and an emitter whose payload is built inside the
// wrapper's context.
//
//   app::EmitWithPayload(view, "open-asked", [&](v8::Isolate* isolate, v8::Local<v8::Context> c) {
//     return app::EventPayload{app::WideTextToScript(isolate, u"x"),
//                              app::DispositionToText(isolate, 3)};
//   });
//
// Like EmitEvent, EmitWithPayload answers the event's handled flag and emits nothing (answering
// false, without running the builder) when the object's wrapper is gone. Engine thread only.

#ifndef APP_API_PAGE_PAGE_EVENT_PAYLOADS_H_
#define APP_API_PAGE_PAGE_EVENT_PAYLOADS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_events.h"
#include "app/api/binding/script_exposed_object.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/message_codecs.h"

namespace app {

// The text of where a page wants something opened: 1 "in-page", 3 "new-tab-active", 4
// "new-tab-behind", 5 and 6 "new-window", 7 "save-to-file", anything else "other".
std::string_view DispositionText(int32_t disposition);
v8::Local<v8::Value> DispositionToText(v8::Isolate* isolate, int32_t disposition);

v8::Local<v8::Value> WideTextToScript(v8::Isolate* isolate, std::u16string_view text);
// The entries as a script array of their values; null for no list.
v8::Local<v8::Value> EntryListToScript(v8::Isolate* isolate, const base::ValueList* entries);
// {x, y, width, height}. Needs an entered context.
v8::Local<v8::Value> HostRectToScript(v8::Isolate* isolate, const runtime_base::HostRect& rect);

using EventPayload = std::vector<v8::Local<v8::Value>>;

// Emits `name` from `object` with a plain event object and the values `build(isolate, context)`
// gives, made in the wrapper's context.
template <typename Build>
bool EmitWithPayload(ScriptExposedObject* object, std::string_view name, Build build) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    v8::Local<v8::Object> wrapper = object->GetWrapper();
    EventPayload payload = build(isolate, isolate->GetCurrentContext());
    const int count = static_cast<int>(payload.size());
    payload.emplace_back();
    return EmitToWrapper(isolate, wrapper, name, CreateEventObject(isolate, wrapper), count,
                         payload.data());
  });
}

}  // namespace app

#endif  // APP_API_PAGE_PAGE_EVENT_PAYLOADS_H_
