/*
 * Turns values from page-view events into script values by handing them to the shared binding
 * converters. The functions keep no state; the returned handles belong to the caller's handle
 * scope.
 */
#include "app/api/page/page_event_payloads.h"

#include <v8-primitive.h>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/script_dictionary.h"

namespace app {

std::string_view DispositionText(int32_t disposition) {
  switch (disposition) {
    case 1:
      return "in-page";
    case 3:
      return "new-tab-active";
    case 4:
      return "new-tab-behind";
    // Two codes share one text, so a script cannot tell them apart.
    case 5:
    case 6:
      return "new-window";
    case 7:
      return "save-to-file";
    // Takes 0, 2 and codes not listed here, so an unfamiliar value still gives a script some text.
    default:
      return "other";
  }
}

v8::Local<v8::Value> DispositionToText(v8::Isolate* isolate, int32_t disposition) {
  return EventPayloadToScript(isolate, DispositionText(disposition));
}

v8::Local<v8::Value> WideTextToScript(v8::Isolate* isolate, std::u16string_view text) {
  return MakeScriptWideString(isolate, text);
}

v8::Local<v8::Value> EntryListToScript(v8::Isolate* isolate, const base::ValueList* entries) {
  if (entries == nullptr) return v8::Null(isolate);
  // The cast passes the list as a base::Value, so the general value conversion is the one chosen.
  return EventPayloadToScript(isolate, static_cast<const base::Value&>(*entries));
}

v8::Local<v8::Value> HostRectToScript(v8::Isolate* isolate, const runtime_base::HostRect& rect) {
  return RectToScriptObject(isolate, GeometryRect{rect.x, rect.y, rect.width, rect.height});
}

}  // namespace app
