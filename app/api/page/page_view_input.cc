// The page view's input injection: a script's event description becomes a mouse, wheel or key
// record handed to the page's view as if its window had sent it (an off-screen view's own
// routing takes it first).

#include "app/api/binding/script_value_conversion.h"
#include "app/api/offscreen/offscreen_contents_view.h"
#include "app/api/offscreen/view_host.h"
#include "app/api/page/input_event_conversion.h"
#include "app/api/page/page_view_object.h"

namespace app {
namespace {

// `Router` takes mouse, wheel and key records as the page's view does.
template <typename Router>
bool RouteInput(v8::Isolate* isolate, Router* view, v8::Local<v8::Value> description) {
  const int32_t kind = ReadInputEventKind(isolate, description);
  if (kind >= runtime_base::kInputButtonDown && kind <= runtime_base::kInputMenuRequest) {
    runtime_base::MouseEventRecord record = runtime_base::MakeMouseEventRecord();
    if (ScriptObjectToMouseRecord(isolate, description, &record)) {
      view->RouteMouseEvent(record, runtime_base::InputLatencyRecord());
      return true;
    }
  } else if (kind == runtime_base::kInputWheel) {
    runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
    if (ScriptObjectToWheelRecord(isolate, description, &record)) {
      view->RouteWheelEvent(record, runtime_base::InputLatencyRecord());
      return true;
    }
  } else if (kind >= runtime_base::kInputRawKeyDown && kind <= runtime_base::kInputCharacter) {
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    if (ScriptObjectToKeyRecord(isolate, description, &record)) {
      ScriptDictionary(isolate, description.As<v8::Object>())
          .GetBoolean(PageViewObject::kSkipInWindowKey, &record.skip_in_window);
      view->RouteKeyboardEvent(record);
      return true;
    }
  }
  ThrowErrorKindB(isolate, PageViewObject::kInvalidInputEventMessage);
  return false;
}

}  // namespace

bool RouteScriptInputEvent(v8::Isolate* isolate, runtime_base::RecordedPageInput* view,
                           v8::Local<v8::Value> description) {
  return RouteInput(isolate, view, description);
}

bool RouteScriptInputEvent(v8::Isolate* isolate, ViewHost* view, v8::Local<v8::Value> description) {
  return RouteInput(isolate, view, description);
}

void PageViewObject::SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> description) {
  // A view whose page has gone ignores input.
  if (contents_ == nullptr) return;
  // An off-screen view routes it to the overlay, popup or page under the point.
  OffscreenContentsView* offscreen = offscreen_view();
  if (offscreen != nullptr && offscreen->main_view() != nullptr) {
    RouteScriptInputEvent(isolate, offscreen->main_view(), description);
    return;
  }
  RouteScriptInputEvent(isolate, contents_->view(), description);
}

}  // namespace app
