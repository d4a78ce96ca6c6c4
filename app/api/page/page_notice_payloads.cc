#include "app/api/page/page_notice_payloads.h"

#include <stdio.h>

#include <v8-container.h>
#include <v8-context.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "runtime_base/media/image_value.h"

namespace app {
namespace {

v8::Local<v8::Value> Wide(v8::Isolate* isolate, const std::u16string& text) {
  return MakeScriptWideString(isolate, text);
}

v8::Local<v8::Value> UrlText(v8::Isolate* isolate, const runtime_base::ParsedUrl& url) {
  return EventPayloadToScript(isolate, url.text());
}

}  // namespace

std::string PageColorText(uint32_t color) {
  char text[8];
  snprintf(text, sizeof(text), "#%02x%02x%02x", (color >> 16) & 0xFF, (color >> 8) & 0xFF,
           color & 0xFF);
  return text;
}

std::set<std::string> ListedUrlTexts(const std::vector<runtime_base::UrlListEntry>& entries) {
  std::set<std::string> texts;
  for (const runtime_base::UrlListEntry& entry : entries) {
    if (entry.kind == 1 && entry.url.has_value()) texts.insert(entry.url->text());
  }
  return texts;
}

bool EmitTextPair(ScriptExposedObject* object, std::string_view name, const std::u16string& first,
                  const std::u16string& second) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    return EmitEvent(object, name, Wide(isolate, first), Wide(isolate, second));
  });
}

bool EmitWideText(ScriptExposedObject* object, std::string_view name, const std::u16string& text) {
  return WithWrapperScope(
      object, [&](v8::Isolate* isolate) { return EmitEvent(object, name, Wide(isolate, text)); });
}

bool EmitUrl(ScriptExposedObject* object, std::string_view name,
             const runtime_base::ParsedUrl& url) {
  return EmitEvent(object, name, url.text());
}

bool EmitUrlFlag(ScriptExposedObject* object, std::string_view name,
                 const runtime_base::ParsedUrl& url, bool flag) {
  return EmitEvent(object, name, url.text(), flag);
}

bool EmitUrlFlags(ScriptExposedObject* object, std::string_view name,
                  const runtime_base::ParsedUrl& url, bool first, bool second) {
  return EmitEvent(object, name, url.text(), first, second);
}

bool EmitCodeTextUrlFlag(ScriptExposedObject* object, std::string_view name, int32_t code,
                         const std::u16string& text, const runtime_base::ParsedUrl& url,
                         bool flag) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    return EmitEvent(object, name, code, Wide(isolate, text), UrlText(isolate, url), flag);
  });
}

bool EmitCodeNarrowTextUrlFlag(ScriptExposedObject* object, std::string_view name, int32_t code,
                               const std::string& text, const runtime_base::ParsedUrl& url,
                               bool flag) {
  return EmitEvent(object, name, code, text, url.text(), flag);
}

bool EmitNavigationRecord(ScriptExposedObject* object, std::string_view name, bool flag,
                          const runtime_base::ParsedUrl& url,
                          const runtime_base::ParsedUrl& second_url, int32_t value,
                          const std::string& text_a, const std::string& text_b,
                          const base::ValueDictionary& fields) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    return EmitEvent(object, name, flag, url.text(), second_url.text(), value, text_a, text_b,
                     ToScriptValue(isolate, fields), "");
  });
}

bool EmitTextSet(ScriptExposedObject* object, std::string_view name,
                 const std::set<std::string>& texts) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    // In the set's order.
    const std::vector<std::string> listed(texts.begin(), texts.end());
    return EmitEvent(object, name,
                     v8::Local<v8::Value>(StringVectorToScriptArray(isolate, listed)));
  });
}

bool EmitAreaImage(ScriptExposedObject* object, std::string_view name, GeometryRect area,
                   const gfx2d::Bitmap& bitmap) {
  return WithWrapperScope(object, [&](v8::Isolate* isolate) {
    v8::Local<v8::Object> image =
        bitmap.IsNull()
            ? AppImage::CreateEmpty(isolate).first
            : AppImage::Wrap(isolate, runtime_base::ImageValue::FromBitmap(bitmap)).first;
    v8::Local<v8::Value> image_value = v8::Undefined(isolate);
    if (!image.IsEmpty()) image_value = image;
    return EmitEvent(object, name, v8::Local<v8::Value>(RectToScriptObject(isolate, area)),
                     image_value);
  });
}

}  // namespace app
