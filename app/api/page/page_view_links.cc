// The page view's preference, window-link and stored-object members: the page's preference
// record, the top-level window showing the page and its desktop handle, the preference text, the
// embedding view, the inspection window's view, the view's inspector connection and the scripts'
// own object.

#include <string.h>

#include <v8-array-buffer.h>
#include <v8-primitive.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"

namespace app {
namespace {

PageViewObject::HostWindowObjectFinder g_window_finder = nullptr;
PageViewObject::InspectorConnectionMaker g_connection_maker = nullptr;

}  // namespace

void PageViewObject::SetHostWindowObjectFinder(HostWindowObjectFinder finder) {
  g_window_finder = finder;
}

v8::Local<v8::Value> PageViewObject::GetPreferenceOptions(v8::Isolate* isolate) {
  PagePreferenceRecord* record = FindPagePreferenceRecord(contents_);
  if (record == nullptr) return v8::Undefined(isolate);
  return ToScriptValue(isolate, record->options());
}

v8::Local<v8::Value> PageViewObject::GetDerivedPreferences(v8::Isolate* isolate) {
  PagePreferenceRecord* record = FindPagePreferenceRecord(contents_);
  if (record == nullptr) return v8::Undefined(isolate);
  return ToScriptValue(isolate, *record->mutable_derived());
}

v8::Local<v8::Value> PageViewObject::GetHostingWindowObject(v8::Isolate* isolate) {
  WindowBase* window = host_ != nullptr ? host_->host_window() : nullptr;
  if (window == nullptr || g_window_finder == nullptr) return v8::Undefined(isolate);
  v8::Local<v8::Object> object = g_window_finder(isolate, window);
  if (object.IsEmpty()) return v8::Undefined(isolate);
  return object;
}

void PageViewObject::LinkToWindowOf(v8::Isolate* isolate, v8::Local<v8::Value> other) {
  if (other->IsNullOrUndefined()) return;
  auto* view = UnwrapScriptObject<PageViewObject>(isolate, other);
  if (view == nullptr) {
    isolate->ThrowException(MakeErrorKindA(isolate, kNotAPageViewMessage));
    return;
  }
  if (host_ == nullptr || view->contents_ == nullptr) return;
  HostWindowAttachment* attachment = HostWindowAttachment::Find(view->contents_);
  if (attachment == nullptr || attachment->window() == nullptr) return;
  host_->SetHostWindow(attachment->window());
  // The stand-in page view has no surface of its own to refresh: the window presents the view's
  // bitmap when it next repaints.
}

v8::Local<v8::Value> PageViewObject::GetNativeWindowHandle(v8::Isolate* isolate) {
  uint64_t handle = 0;
  if (HostWindowAttachment* attachment = HostWindowAttachment::Find(contents_)) {
    if (WindowBase* window = attachment->window()) handle = window->GetNativeHandle();
  }
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, sizeof(handle));
  if (buffer.IsEmpty()) return v8::Undefined(isolate);
  memcpy(buffer->GetBackingStore()->Data(), &handle, sizeof(handle));
  return buffer;
}

void PageViewObject::SetPreferenceText(const std::string& text) {
  if (contents_ == nullptr) return;
  runtime_base::PagePreferences* preferences = contents_->GetPreferences();
  if (preferences->text == text) return;
  preferences->text = text;
  // A page process that has not started reads the preferences when it does.
  contents_->Send(std::make_unique<PreferenceTextMessage>(contents_->routing_id(), text));
}

std::string PageViewObject::GetPreferenceText() {
  return contents_ == nullptr ? std::string() : contents_->GetPreferences()->text;
}

PageContentsResult PageViewObject::GetEmbedderView() {
  PageViewObject* embedder = embedder_.get();
  return {embedder != nullptr ? embedder->contents_ : nullptr};
}

v8::Local<v8::Value> PageViewObject::GetInspectionContents(v8::Isolate* isolate) {
  if (inspection_contents_.IsEmpty()) return v8::Undefined(isolate);
  return inspection_contents_.Get(isolate);
}

v8::Local<v8::Value> PageViewObject::GetContentsRecordObject(v8::Isolate* isolate) {
  if (contents_record_object_.IsEmpty()) {
    contents_record_object_.Reset(isolate, v8::Object::New(isolate));
  }
  return contents_record_object_.Get(isolate);
}

void PageViewObject::SetInspectorConnectionMaker(InspectorConnectionMaker maker) {
  g_connection_maker = maker;
}

v8::Local<v8::Value> PageViewObject::GetInspectorConnection(v8::Isolate* isolate) {
  if (inspector_connection_.IsEmpty()) {
    if (g_connection_maker == nullptr || contents_ == nullptr) return v8::Undefined(isolate);
    v8::Local<v8::Object> made = g_connection_maker(isolate, contents_);
    if (made.IsEmpty()) return v8::Undefined(isolate);
    inspector_connection_.Reset(isolate, made);
  }
  return inspector_connection_.Get(isolate);
}

}  // namespace app
