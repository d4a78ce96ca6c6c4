#include "app/api/modules/script_utility_module.h"

#include <stdint.h>

#include <v8-profiler.h>
#include <v8.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/modules/release_notifiers.h"
#include "app/api/modules/weak_value_map.h"
#include "app/api/page/page_view_object.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

namespace {

const BuiltinModuleRecord kScriptUtilityModule = {kScriptUtilityModuleName,
                                                  &InstallScriptUtilityModule};

// Readers of the next argument: each throws the argument error and answers false when it does
// not fit, reading nothing.
bool Fail(ArgumentCursor* cursor) {
  if (!cursor->HasNext()) cursor->SetInsufficient();
  cursor->ThrowError();
  return false;
}

bool NextObject(ArgumentCursor* cursor, v8::Local<v8::Object>* out) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsObject()) return Fail(cursor);
  *out = cursor->PeekNext().As<v8::Object>();
  cursor->Advance();
  return true;
}

bool NextString(ArgumentCursor* cursor, v8::Local<v8::String>* out) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsString()) return Fail(cursor);
  *out = cursor->PeekNext().As<v8::String>();
  cursor->Advance();
  return true;
}

bool NextValue(ArgumentCursor* cursor, v8::Local<v8::Value>* out) {
  if (!cursor->HasNext()) return Fail(cursor);
  *out = cursor->PeekNext();
  cursor->Advance();
  return true;
}

bool NextInt32(ArgumentCursor* cursor, int32_t* out) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsInt32()) return Fail(cursor);
  *out = cursor->PeekNext().As<v8::Int32>()->Value();
  cursor->Advance();
  return true;
}

bool NextUrlText(ArgumentCursor* cursor, std::string* out) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsString()) return Fail(cursor);
  v8::String::Utf8Value text(cursor->isolate(), cursor->PeekNext());
  if (*text == nullptr) return Fail(cursor);
  out->assign(*text, text.length());
  cursor->Advance();
  return true;
}

v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, v8::Local<v8::String> key) {
  return v8::Private::ForApi(isolate, key);
}

v8::Local<v8::Value> GetHiddenValue(ArgumentCursor* cursor) {
  v8::Local<v8::Object> object;
  v8::Local<v8::String> key;
  if (!NextObject(cursor, &object) || !NextString(cursor, &key)) return {};
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> name = PrivateKey(isolate, key);
  if (!object->HasPrivate(context, name).FromMaybe(false)) return {};
  v8::Local<v8::Value> value;
  if (!object->GetPrivate(context, name).ToLocal(&value)) return {};
  return value;
}

void StoreHiddenValue(ArgumentCursor* cursor, bool clear) {
  v8::Local<v8::Object> object;
  v8::Local<v8::String> key;
  if (!NextObject(cursor, &object) || !NextString(cursor, &key)) return;
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Value> value = v8::Undefined(isolate);
  if (!clear && !NextValue(cursor, &value)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  object->SetPrivate(context, PrivateKey(isolate, key), value).IsJust();  // failure ignored
}

void SetHiddenValue(ArgumentCursor* cursor) { StoreHiddenValue(cursor, false); }
void ClearHiddenValue(ArgumentCursor* cursor) { StoreHiddenValue(cursor, true); }

v8::Local<v8::Value> GetObjectHash(ArgumentCursor* cursor) {
  v8::Local<v8::Object> object;
  if (!NextObject(cursor, &object)) return {};
  return v8::Integer::New(cursor->isolate(), object->GetIdentityHash());
}

void CaptureHeapSnapshot(v8::Isolate* isolate) {
  const v8::HeapSnapshot* snapshot = isolate->GetHeapProfiler()->TakeHeapSnapshot();
  // The profiler keeps every snapshot it took until it is deleted; nothing reads this one.
  if (snapshot != nullptr) const_cast<v8::HeapSnapshot*>(snapshot)->Delete();
}

void RequestEngineAction(v8::Isolate* isolate) {
  isolate->MemoryPressureNotification(static_cast<v8::MemoryPressureLevel>(0));
}

void NotifyViaPageView(ArgumentCursor* cursor) {
  v8::Local<v8::Object> object;
  int32_t id = 0;
  if (!NextObject(cursor, &object) || !NextInt32(cursor, &id)) return;
  PageViewObject* view =
      cursor->HasNext() ? UnwrapScriptObject<PageViewObject>(cursor->isolate(), cursor->PeekNext())
                        : nullptr;
  if (view == nullptr) {
    Fail(cursor);
    return;
  }
  cursor->Advance();
  PageViewReleaseNotifier::Watch(cursor->isolate(), object, id, view->contents());
}

void NotifyViaHost(ArgumentCursor* cursor) {
  v8::Local<v8::Object> object;
  int32_t id = 0;
  if (!NextObject(cursor, &object) || !NextInt32(cursor, &id)) return;
  CurrentFrameReleaseNotifier::Watch(cursor->isolate(), object, id);
}

v8::Local<v8::Value> NewIdWeakMap(v8::Isolate* isolate) {
  v8::Local<v8::Object> made;
  if (!CreateIdWeakMap(isolate).ToLocal(&made)) return {};
  return made;
}

v8::Local<v8::Value> NewPairWeakMap(v8::Isolate* isolate) {
  v8::Local<v8::Object> made;
  if (!CreatePairWeakMap(isolate).ToLocal(&made)) return {};
  return made;
}

v8::Local<v8::Value> UrlsMatch(ArgumentCursor* cursor) {
  std::string first, second;
  if (!NextUrlText(cursor, &first) || !NextUrlText(cursor, &second)) return {};
  return v8::Boolean::New(cursor->isolate(), UrlComparisonText(first) == UrlComparisonText(second));
}

}  // namespace

std::string UrlComparisonText(std::string_view url) {
  runtime_base::ParsedUrl parsed(url);
  if (!parsed.is_valid()) return std::string();
  return parsed.SpecWithoutFragment();
}

void RegisterScriptUtilityModule() { RegisterBuiltinModule(&kScriptUtilityModule); }

void InstallScriptUtilityModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "getHiddenValue", &GetHiddenValue);
  SetModuleFunction(context, exports, "setHiddenValue", &SetHiddenValue);
  SetModuleFunction(context, exports, "clearHiddenValue", &ClearHiddenValue);
  SetModuleFunction(context, exports, "getObjectHash", &GetObjectHash);
  SetModuleFunction(context, exports, "captureHeapSnapshot", &CaptureHeapSnapshot);
  SetModuleFunction(context, exports, "notifyViaPageView", &NotifyViaPageView);
  SetModuleFunction(context, exports, "notifyViaHost", &NotifyViaHost);
  SetModuleFunction(context, exports, "createIdWeakMap", &NewIdWeakMap);
  SetModuleFunction(context, exports, "createPairWeakMap", &NewPairWeakMap);
  SetModuleFunction(context, exports, "requestEngineAction", &RequestEngineAction);
  SetModuleFunction(context, exports, "urlsMatch", &UrlsMatch);
}

}  // namespace app
