// The page view's answers to its page's requests and reports: each turns into one of the view's
// events, and some reach the hosting window, the page host's full-screen and keyboard state, the
// page's permission record or its navigator.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <v8-container.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/live_page_views.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/page/input_event_conversion.h"
#include "app/api/page/page_dialogs.h"
#include "app/api/page/page_event_payloads.h"
#include "app/api/page/page_view_object.h"
#include "app/host/page_permissions.h"
#include "base/callback/bind.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/monitors.h"

namespace app {
namespace {

constexpr int32_t kEscapeKeyCode = 0x1B;
// The key records a script hears before the page: key presses and releases.
constexpr int32_t kKeyPressKind = 7;
constexpr int32_t kKeyReleaseKind = 9;
constexpr int32_t kPermissionFullScreen = 14;

// Watches contents a page made for a new window until they go; one per contents, entered in
// the process-wide map below and deleted when its contents are destroyed.
class NewContentsWatcher final : public runtime_base::PageContentsObserver {
 public:
  static std::unordered_map<runtime_base::HostedPageContents*, NewContentsWatcher*>& Watched() {
    static auto* watched =
        new std::unordered_map<runtime_base::HostedPageContents*, NewContentsWatcher*>();
    return *watched;
  }
  static void Watch(runtime_base::HostedPageContents* contents) {
    auto [entry, added] = Watched().try_emplace(contents, nullptr);
    if (added) entry->second = new NewContentsWatcher(contents);
  }

 private:
  explicit NewContentsWatcher(runtime_base::HostedPageContents* contents) : contents_(contents) {
    contents_->AddObserver(this);
  }
  void OnContentsDestroyed() override {
    contents_->RemoveObserver(this);
    Watched().erase(contents_);
    delete this;
  }

  runtime_base::HostedPageContents* const contents_;
};

PermissionRequest RequestOfKind(runtime_base::HostedPageContents* contents, int32_t kind,
                                std::string url = {}) {
  PageHostRecord* record = FindPageHostRecord(contents);
  return PermissionRequest{kind, record != nullptr ? record->origin() : "null", std::move(url)};
}

}  // namespace

bool PageViewObject::IsRequestEventName(std::string_view name) {
  static constexpr const char* kEvents[] = {
      kLogReportEvent,       kWindowOpenEvent,       kOpenAskedEvent,     kLinkFollowedEvent,
      kContentsCreatedEvent, kContentsAttachedEvent, kHintEvent,          kCloseEvent,
      kSignalEEvent,         kTextNoticeEvent,       kKeyBeforeEvent,     kEnterFullScreenEvent,
      kLeaveFullScreenEvent, kWindowNoticeAEvent,    kWindowNoticeBEvent, kRecordAskedEvent,
      kRecordPartEvent,      kQueryResultEvent,
  };
  return std::ranges::find(kEvents, name) != std::end(kEvents);
}

bool PageViewObject::IsWindowHosted() const {
  return mode_ == kPageViewWindow || mode_ == kPageViewOffscreen;
}

WindowBase* PageViewObject::HostingWindow() const {
  return host_ != nullptr ? host_->host_window() : nullptr;
}

bool PageViewObject::IsWatchedNewContents(runtime_base::HostedPageContents* contents) {
  return NewContentsWatcher::Watched().count(contents) != 0;
}

bool PageViewObject::OnPageMessageReport(runtime_base::HostedPageContents* source, int32_t level,
                                         const std::u16string& text, int32_t line,
                                         const std::u16string& source_name,
                                         const std::u16string* stack) {
  // An off-screen view's page keeps its messages to itself.
  if (mode_ == kPageViewOffscreen) return false;
  EmitWithPayload(this, kLogReportEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
    return EventPayload{EventPayloadToScript(isolate, level), WideTextToScript(isolate, text),
                        EventPayloadToScript(isolate, line), WideTextToScript(isolate, source_name),
                        stack != nullptr ? WideTextToScript(isolate, *stack)
                                         : v8::Local<v8::Value>(v8::Null(isolate))};
  });
  return true;
}

void PageViewObject::OnNewWindowRequest(runtime_base::HostedPageContents* source,
                                        const runtime_base::ParsedUrl& url, const std::string& name,
                                        int32_t disposition,
                                        const std::vector<std::string>& features,
                                        const base::ValueList* entries) {
  const bool hosted = IsWindowHosted();
  EmitWithPayload(this, hosted ? kWindowOpenEvent : kOpenAskedEvent,
                  [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
                    EventPayload payload{
                        EventPayloadToScript(isolate, url.text()),
                        EventPayloadToScript(isolate, name),
                        DispositionToText(isolate, disposition),
                        v8::Local<v8::Value>(StringVectorToScriptArray(isolate, features))};
                    if (hosted) payload.push_back(EntryListToScript(isolate, entries));
                    return payload;
                  });
}

runtime_base::HostedPageContents* PageViewObject::OnOpenUrlRequest(
    runtime_base::HostedPageContents* source, const runtime_base::OpenUrlRequest& request) {
  if (request.disposition != runtime_base::kOpenInCurrentPage) {
    EmitWithPayload(this, IsWindowHosted() ? kWindowOpenEvent : kOpenAskedEvent,
                    [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
                      return EventPayload{EventPayloadToScript(isolate, request.url.text()),
                                          EventPayloadToScript(isolate, ""),
                                          DispositionToText(isolate, request.disposition)};
                    });
    return nullptr;
  }
  // A listener may destroy the view: only a view that still lives and is still its wrapper's
  // native object goes on to load the URL.
  base::WeakLink<PageViewObject> self = weak_links_.GetWeakLink();
  const bool handled = EmitEvent(this, kLinkFollowedEvent, request.url.text());
  if (handled || !self || host_ == nullptr || contents_ == nullptr || !HasWrapper()) {
    return nullptr;
  }
  runtime_base::LoadOptions options;
  options.referrer = request.referrer.text();
  return host_->LoadUrlWithOptions(request.url, options) ? contents_ : nullptr;
}

void PageViewObject::OnContentsCreated(runtime_base::HostedPageContents* source,
                                       std::unique_ptr<runtime_base::HostedPageContents> created,
                                       const std::string& frame_name,
                                       const std::string& target_url) {
  if (host_ == nullptr || host_->backend() == nullptr) return;
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Object> made =
        CreatePageViewObjectForContents(isolate, std::move(created), host_->backend()).first;
    return !made.IsEmpty() && EmitEvent(this, kContentsCreatedEvent, v8::Local<v8::Value>(made),
                                        frame_name, target_url);
  });
}

void PageViewObject::OnContentsAdded(runtime_base::HostedPageContents* source,
                                     runtime_base::HostedPageContents* added, int32_t disposition,
                                     const runtime_base::HostRect& area, bool user_gesture) {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || added == nullptr) return;
  NewContentsWatcher::Watch(added);
  PageViewObject* added_view = nullptr;
  const bool handled = EmitWithPayload(
      this, kContentsAttachedEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
        auto [view_object, view] = GetOrCreatePageViewObject(isolate, added);
        added_view = view;
        return EventPayload{view_object.IsEmpty() ? v8::Local<v8::Value>(v8::Null(isolate))
                                                  : v8::Local<v8::Value>(view_object),
                            DispositionToText(isolate, disposition),
                            EventPayloadToScript(isolate, user_gesture),
                            EventPayloadToScript(isolate, area.x),
                            EventPayloadToScript(isolate, area.y),
                            EventPayloadToScript(isolate, area.width),
                            EventPayloadToScript(isolate, area.height)};
      });
  // A listener that took the new contents over refuses them here: their view says the page is
  // closing and lets its holder go once this call has returned.
  if (!handled || added_view == nullptr || !LivePageViewSet::Get().Contains(added_view)) return;
  EmitEvent(added_view, kClosingEvent);
  if (added_view->host_ != nullptr) added_view->host_->ReleaseContentsHolder(/*later=*/true);
}

bool PageViewObject::ShouldPassThrough(runtime_base::HostedPageContents* source, bool asked,
                                       bool* out) {
  *out = IsWindowHosted() ? asked : true;
  return *out;
}

bool PageViewObject::OnTextAndRect(runtime_base::HostedPageContents* source,
                                   const std::u16string& text, const runtime_base::HostRect& area) {
  return EmitWithPayload(this, kHintEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
    return EventPayload{WideTextToScript(isolate, text), HostRectToScript(isolate, area)};
  });
}

void PageViewObject::OnCloseRequest(runtime_base::HostedPageContents* source) {
  EmitEvent(this, kCloseEvent);
  if (!IsWindowHosted()) return;
  if (WindowBase* window = HostingWindow()) window->ClosePageContents(source);
}

void PageViewObject::OnPageSignalE(runtime_base::HostedPageContents* source) {
  EmitEvent(this, kSignalEEvent);
}

bool PageViewObject::OnTextNotice(runtime_base::HostedPageContents* source,
                                  const std::u16string& text) {
  return EmitWithPayload(this, kTextNoticeEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
    return EventPayload{WideTextToScript(isolate, text)};
  });
}

bool PageViewObject::IsDefaultMode(runtime_base::HostedPageContents* source) {
  return mode_ == kPageViewWindow;
}

bool PageViewObject::HandleKeyboardEventDefault(PageHost* host,
                                                runtime_base::HostedPageContents* source,
                                                const runtime_base::KeyEventRecord& record) {
  if (host == nullptr) return false;
  if (record.key_code == kEscapeKeyCode && host->full_screen()) {
    host->LeaveFullScreen();
    // The page's document leaves full-screen mode with its host.
    if (source != nullptr) source->ExitFullScreen();
  }
  if (host->stops_keyboard_records()) return false;
  WindowBase* window = host->host_window();
  return window != nullptr && window->HandleKeyboardEvent(source, record);
}

bool PageViewObject::HandleKeyboardEvent(runtime_base::HostedPageContents* source,
                                         const runtime_base::KeyEventRecord& record) {
  PageViewObject* embedder = embedder_.get();
  if (mode_ == kPageViewSubview && embedder != nullptr) {
    return HandleKeyboardEventDefault(embedder->host(), source, record);
  }
  return HandleKeyboardEventDefault(host_.get(), source, record);
}

int32_t PageViewObject::PreHandleKeyboardEvent(runtime_base::HostedPageContents* source,
                                               const runtime_base::KeyEventRecord& record) {
  const int32_t kind = record.header.kind;
  if (kind != kKeyPressKind && kind != kKeyReleaseKind) return runtime_base::kKeyNotConsumed;
  // An open suggestion list takes its keys before the page.
  if (HostWindowAttachment* attachment = HostWindowAttachment::Find(source)) {
    WindowBase* window = attachment->window();
    if (window != nullptr && window->HandleSuggestionKey(record)) return runtime_base::kKeyConsumed;
  }
  const bool handled =
      EmitWithPayload(this, kKeyBeforeEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
        return EventPayload{KeyRecordToScriptObject(isolate, record)};
      });
  return handled ? runtime_base::kKeyConsumed : runtime_base::kKeyNotConsumed;
}

void PageViewObject::RequestFullScreen(runtime_base::HostedPageContents* source,
                                       int32_t frame_routing_id) {
  PageHostRecord* record = FindPageHostRecord(source);
  if (record == nullptr) {
    if (source != nullptr) source->AnswerFullScreen(false);
    return;
  }
  // The page hears the answer: shown once the host is full-screen, or refused.
  RequestPagePermission(record, RequestOfKind(source, kPermissionFullScreen),
                        base::BindOnce(
                            [](base::WeakLink<PageViewObject> view, bool allowed) {
                              if (!view) return;
                              runtime_base::HostedPageContents* contents = view->contents();
                              if (!allowed || view->host_ == nullptr) {
                                if (contents != nullptr) contents->AnswerFullScreen(false);
                                return;
                              }
                              view->host_->EnterFullScreen();
                              if (contents != nullptr) contents->AnswerFullScreen(true);
                              EmitEvent(view.get(), kEnterFullScreenEvent);
                            },
                            weak_links_.GetWeakLink()));
}

void PageViewObject::LeaveFullScreen(runtime_base::HostedPageContents* source) {
  if (host_ != nullptr) host_->LeaveFullScreen();
  EmitEvent(this, kLeaveFullScreenEvent);
}

void PageViewObject::OnWindowNoticeA(runtime_base::HostedPageContents* source, int32_t value) {
  base::WeakLink<PageViewObject> self = weak_links_.GetWeakLink();
  EmitEvent(this, kWindowNoticeAEvent);
  if (!self || !IsWindowHosted()) return;
  if (WindowBase* window = HostingWindow()) window->HandlePageNoticeA(value);
}

void PageViewObject::OnWindowNoticeB(runtime_base::HostedPageContents* source, int32_t value) {
  base::WeakLink<PageViewObject> self = weak_links_.GetWeakLink();
  EmitEvent(this, kWindowNoticeBEvent);
  if (!self || !IsWindowHosted()) return;
  if (WindowBase* window = HostingWindow()) window->HandlePageNoticeB(value);
}

bool PageViewObject::OnPageRecordRequest(runtime_base::HostedPageContents* source,
                                         runtime_base::PageRecordRequest request) {
  const bool with_part = request.part != nullptr;
  EmitEvent(this, with_part ? kRecordPartEvent : kRecordAskedEvent,
            static_cast<const base::Value&>(request.record));
  if (with_part && request.apply_part) request.apply_part.RunOnce(*request.part);
  return true;
}

bool PageViewObject::OnNavigatorCommandRequest(runtime_base::HostedPageContents* source,
                                               int32_t offset) {
  GoToOffset(offset);
  return false;
}

void PageViewObject::OnPermissionRequestA(runtime_base::HostedPageContents* source,
                                          const runtime_base::ParsedUrl& requesting_url,
                                          base::Callback<void(bool)> answer) {
  PageHostRecord* record = FindPageHostRecord(source);
  // Note: a page without a record would otherwise never hear an answer.
  if (record == nullptr) return answer.RunOnce(false);
  RequestPagePermission(record,
                        RequestOfKind(source, kPermissionMediaAccess, requesting_url.text()),
                        std::move(answer));
}

void PageViewObject::OnPermissionRequestB(runtime_base::HostedPageContents* source) {
  PageHostRecord* record = FindPageHostRecord(source);
  if (record == nullptr) return;
  RequestPagePermission(record, RequestOfKind(source, kPermissionPageFeature),
                        base::BindOnce(
                            [](base::WeakLink<PageHostRecord> record, bool allowed) {
                              if (record) record->SetPageFeatureAllowed(allowed);
                            },
                            record->GetWeakLink()));
}

void PageViewObject::OnTextQueryResult(runtime_base::HostedPageContents* source,
                                       int32_t request_number, int32_t count,
                                       const runtime_base::HostRect& area, int32_t ordinal,
                                       bool final) {
  // Only a query's last answer reaches scripts.
  if (!final) return;
  EmitWithPayload(this, kQueryResultEvent, [&](v8::Isolate* isolate, v8::Local<v8::Context>) {
    ScriptDictionary result = ScriptDictionary::Create(isolate);
    result.SetInteger(kQueryRequestKey, request_number);
    result.SetInteger(kQueryCountKey, count);
    result.SetValue(kQueryAreaKey, HostRectToScript(isolate, area));
    result.SetInteger(kQueryOrdinalKey, ordinal);
    result.SetBoolean(kQueryFinalKey, true);
    return EventPayload{result.GetHandle()};
  });
}

int32_t PageViewObject::GetOffscreenWindowInfo(runtime_base::HostedPageContents* source) {
  if (mode_ != kPageViewOffscreen || source == nullptr || source != contents_) return 0;
  HostWindowAttachment* attachment = HostWindowAttachment::Find(source);
  WindowBase* window = attachment != nullptr ? attachment->window() : nullptr;
  return window != nullptr ? window->GetOffscreenInfo() : 0;
}

WindowBase* PageViewObject::WindowShowing(runtime_base::HostedPageContents* source) const {
  if (HostWindowAttachment* attachment = HostWindowAttachment::Find(source)) {
    if (WindowBase* window = attachment->window()) return window;
  }
  return source != nullptr && source == contents_ ? HostingWindow() : nullptr;
}

bool PageViewObject::GetHostWindowRect(runtime_base::HostedPageContents* source,
                                       runtime_base::HostRect* rect) {
  WindowBase* window = WindowShowing(source);
  if (window == nullptr) return false;
  const WindowRect bounds = window->GetBounds();
  *rect = {bounds.x, bounds.y, bounds.width, bounds.height};
  return true;
}

void PageViewObject::SetHostWindowRect(runtime_base::HostedPageContents* source,
                                       const runtime_base::HostRect& rect) {
  if (WindowBase* window = WindowShowing(source)) {
    window->SetBounds(WindowRect{rect.x, rect.y, rect.width, rect.height}, /*animate=*/false);
  }
}

bool PageViewObject::GetHostScreen(runtime_base::HostedPageContents* source,
                                   runtime_base::ScreenInfo* screen) {
  WindowBase* window = WindowShowing(source);
  const win::HMONITOR monitor =
      window != nullptr
          ? win::MonitorFromWindow(
                reinterpret_cast<win::HWND>(static_cast<uintptr_t>(window->GetNativeHandle())),
                win::kMonitorDefaultToNearest)
          : win::MonitorFromPoint(win::POINT{0, 0}, win::kMonitorDefaultToPrimary);
  win::MonitorDescription description;
  if (monitor == nullptr || !win::GetMonitorDescription(monitor, &description) ||
      !(description.scale > 0)) {
    return false;
  }
  // The desktop speaks in device pixels; the page's screen is in CSS pixels.
  const double scale = description.scale;
  const auto css = [scale](int32_t pixels) {
    return static_cast<int32_t>(std::lround(static_cast<double>(pixels) / scale));
  };
  const win::RECT& bounds = description.bounds;
  const win::RECT& work = description.work_area;
  screen->device_scale_factor = static_cast<float>(scale);
  screen->x = css(bounds.left);
  screen->y = css(bounds.top);
  screen->width = css(bounds.right - bounds.left);
  screen->height = css(bounds.bottom - bounds.top);
  screen->available_x = css(work.left);
  screen->available_y = css(work.top);
  screen->available_width = css(work.right - work.left);
  screen->available_height = css(work.bottom - work.top);
  screen->depth = 24;
  screen->orientation_angle = static_cast<uint16_t>(description.rotation);
  return true;
}

void PageViewObject::OnPageDownloadRequest(runtime_base::HostedPageContents* source,
                                           const runtime_base::ParsedUrl& url,
                                           const std::string& suggested_name) {
  StartSessionItem(url, suggested_name, WindowShowing(source));
}

void PageViewObject::RunScriptDialog(runtime_base::HostedPageContents* source, int32_t kind,
                                     const std::u16string& message,
                                     const std::u16string& default_value,
                                     base::Callback<void(bool, std::u16string)> reply) {
  WindowBase* window = WindowShowing(source);
  const uint64_t owner = window != nullptr ? window->GetNativeHandle() : 0;
  PageDialogHandler handler;
  switch (kind) {
    case runtime_base::kScriptDialogAlert:
      return handler.RunDialog(owner, kPageDialogAlert, message, std::move(reply));
    case runtime_base::kScriptDialogConfirm:
      return handler.RunDialog(owner, kPageDialogConfirm, message, std::move(reply));
    case runtime_base::kScriptDialogPrompt:
      return handler.RunPrompt(owner, message, default_value, std::move(reply));
  }
  reply.RunOnce(false, std::u16string());
}

}  // namespace app
