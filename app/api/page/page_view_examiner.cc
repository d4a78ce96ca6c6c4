// The page view's inspection-window members. Views of mode kPageViewRemote (the inspection
// window's own pages) never open a window of their own: every member does nothing or answers
// false for them. With inspection turned off at construction, opening and inspecting do nothing
// while closing, toggling and the queries still reach the holder. Attaching to a service agent
// opens the window on the first registered entry of that kind, and does nothing without one.

#include <v8-function.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/page/input_event_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/page/debug_agents.h"

namespace app {
namespace {

// A view shown in a top-level window may dock its inspection window there.
bool HasHostingWindow(const PageHost& host) { return host.host_window() != nullptr; }

}  // namespace

std::string PageViewObject::InspectionModeText(v8::Isolate* isolate, bool fixed,
                                               const ArgumentCursor& cursor) {
  if (fixed) return kInspectionUndockedMode;
  // Options count only when they are the one argument.
  if (cursor.count() != 1) return "";
  v8::Local<v8::Value> argument = cursor.ArgumentAt(0);
  if (!argument->IsObject() || argument->IsFunction()) return "";
  ScriptDictionary options(isolate, argument.As<v8::Object>());
  std::string mode;
  if (options.GetString(kInspectionDockOption, &mode)) return mode;
  bool undocked = false;
  if (options.GetBoolean(kInspectionUndockedMode, &undocked) && undocked) {
    return kInspectionUndockedMode;
  }
  return "";
}

void PageViewObject::OpenInspectionWindow(ArgumentCursor* cursor) {
  if (!InspectionUsable() || host_ == nullptr || host_->holder() == nullptr) return;
  // Only a view shown in a window of its own may dock its inspection window there.
  const bool fixed = mode_ == kPageViewSubview || !HasHostingWindow(*host_);
  std::string mode;
  if (cursor != nullptr)
    mode = InspectionModeText(cursor->isolate(), fixed, *cursor);
  else if (fixed)
    mode = kInspectionUndockedMode;
  host_->holder()->OpenInspection(std::move(mode));
}

void PageViewObject::CloseInspectionWindow() {
  if (InspectionAllowed() && host_ != nullptr && host_->holder() != nullptr) {
    host_->holder()->CloseInspection();
  }
}

bool PageViewObject::IsInspectionWindowOpen() {
  return InspectionAllowed() && host_ != nullptr && host_->holder() != nullptr &&
         host_->holder()->inspection_open();
}

bool PageViewObject::IsInspectionWindowActive() {
  return IsInspectionWindowOpen() && host_->holder()->IsFrontEndActive();
}

void PageViewObject::ToggleInspectionWindow() {
  if (!InspectionAllowed()) return;
  if (IsInspectionWindowOpen()) return CloseInspectionWindow();
  OpenInspectionWindow(nullptr);
}

void PageViewObject::InspectFixedKindAgent() {
  if (!InspectionUsable() || host_ == nullptr || host_->holder() == nullptr) return;
  for (const base::RefPtr<runtime_base::InspectableAgentEntry>& agent :
       runtime_base::ListInspectableAgents()) {
    if (!agent->IsOfKind(runtime_base::kServiceAgentKind)) continue;
    OpenInspectionWindow(nullptr);
    host_->holder()->AttachToAgent(agent);
    return;
  }
}

std::unique_ptr<runtime_base::HostMessage> MakeInspectorInputMessage(
    v8::Isolate* isolate, int32_t routing_id, v8::Local<v8::Value> description) {
  const int32_t kind = ReadInputEventKind(isolate, description);
  runtime_base::InputEventHeader header;
  float x = 0, y = 0;
  int32_t key_code = 0;
  bool read = false;
  if (kind >= runtime_base::kInputButtonDown && kind <= runtime_base::kInputMenuRequest) {
    runtime_base::MouseEventRecord record = runtime_base::MakeMouseEventRecord();
    read = ScriptObjectToMouseRecord(isolate, description, &record);
    header = record.header;
    x = record.x;
    y = record.y;
  } else if (kind == runtime_base::kInputWheel) {
    runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
    read = ScriptObjectToWheelRecord(isolate, description, &record);
    header = record.mouse.header;
    x = record.mouse.x;
    y = record.mouse.y;
  } else if (kind >= runtime_base::kInputRawKeyDown && kind <= runtime_base::kInputCharacter) {
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    read = ScriptObjectToKeyRecord(isolate, description, &record);
    header = record.header;
    key_code = record.key_code;
  }
  if (!read) {
    ThrowErrorKindB(isolate, PageViewObject::kInvalidInputEventMessage);
    return nullptr;
  }
  // The records are packed on 4-byte boundaries: the time stamp is copied out before it is bound
  // to a reference.
  const double time_stamp = header.time_stamp;
  return std::make_unique<InspectorInputMessage>(routing_id, header.kind, header.modifiers,
                                                 time_stamp, x, y, key_code);
}

void PageViewObject::DispatchInspectorInput(v8::Isolate* isolate,
                                            v8::Local<v8::Value> description) {
  if (!InspectionAllowed() || contents_ == nullptr) return;
  if (auto message = MakeInspectorInputMessage(isolate, contents_->routing_id(), description)) {
    contents_->Send(std::move(message));
  }
}

void PageViewObject::SendInspectorStop() {
  if (InspectionAllowed() && contents_ != nullptr) {
    contents_->Send(std::make_unique<InspectorStopMessage>(contents_->routing_id()));
  }
}

void PageViewObject::InspectAt(int32_t x, int32_t y) {
  if (!InspectionUsable() || host_ == nullptr || host_->holder() == nullptr) return;
  if (!host_->holder()->inspection_open()) OpenInspectionWindow(nullptr);
  host_->holder()->InspectElement(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

}  // namespace app
