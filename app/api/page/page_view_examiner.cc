// The page view's inspection-window members. Views of mode kPageViewRemote (the inspection
// window's own pages) never open a window of their own: every member does nothing or answers
// false for them. With inspection turned off at construction, opening and inspecting do nothing
// while closing, toggling and the queries still reach the holder.

#include <v8-function.h>

#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_view_object.h"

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

void PageViewObject::InspectAt(int32_t x, int32_t y) {
  if (!InspectionUsable() || host_ == nullptr || host_->holder() == nullptr) return;
  if (!host_->holder()->inspection_open()) OpenInspectionWindow(nullptr);
  host_->holder()->InspectAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

}  // namespace app
