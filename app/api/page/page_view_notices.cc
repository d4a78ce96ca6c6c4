// The page view's answers to what its page's contents, the page's holder and its off-screen
// frames report: each notice becomes an event on the view (payload layouts of
// app/api/page/page_notice_payloads.h), and a few do more:
//
//   notice                event (payload after the event object)
//   OnStatusCode          kStatusEvent (status == 2)
//   OnServiceRecord       kServiceRecordEvent (first text, second text)
//   OnPageSignalA..D      kSignalAEvent .. kSignalDEvent
//   OnPageColorChanged    kColorEvent: none for colour 0, else ("#rrggbb")
//   OnTopFrameNotice      kTopFrameEvent, for the main frame only
//   OnFrameDone           kFrameDoneEvent (is the main frame), then for the main frame
//                         kMainDocumentEvent
//   OnFrameLoadFailed     kLoadFailEvent (code, description, URL, is the main frame)
//   OnFrameRecordA / B    kNavigationAEvent / kNavigationBEvent (first flag, URL, second URL,
//                         value, text A, text B, fields, "")
//   OnFrameRecordDone     see below
//   OnFrameText           kFrameTextEvent (the frame's text; empty without a frame)
//   OnUrlList             kUrlListEvent (the listed URL texts, ascending, each once)
//   OnFrameRecordFlags    kRecordFlagsEvent (the record's object operation's URL, flag D, flag E)
//   holder notices        kHolderNoticeEvent, kFrontEndNoticeEvent, kFrontEndOpenedEvent,
//                         kFrontEndClosedEvent
//   OnOffscreenFrame      kOffscreenFrameEvent (area rectangle, image); an off-screen view
//                         that paints gets one for each frame its off-screen view delivers
//                         (page_view_offscreen.cc)
//
// Nothing is emitted once the wrapper is gone; the contents go on either way.

#include <string.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <v8-persistent-handle.h>

#include "app/api/binding/script_events.h"
#include "app/api/page/page_contents_holder.h"
#include "app/api/page/page_notice_payloads.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"
#include "base/memory/weak_link.h"
#include "base/text/utf_conversion.h"
#include "base/values/value.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

const char kHolderNoticesKey = 0;

// Kept with the held contents: the holder's delegate while they live, passing each notice to the
// view that installed it while that view lives.
class HolderNotices final : public runtime_base::PageAttachment,
                            public PageContentsHolder::Delegate {
 public:
  // `contents` are the holder's, and own this attachment.
  HolderNotices(PageContentsHolder* holder, runtime_base::HostedPageContents* contents,
                base::WeakLink<PageViewObject> view)
      : holder_(holder), contents_(contents), view_(std::move(view)) {
    holder_->SetDelegate(this);
  }
  ~HolderNotices() override {
    // Contents being destroyed go with their holder, which is then no longer to be touched.
    if (contents_->IsBeingDestroyed()) return;
    if (holder_->delegate() == this) holder_->SetDelegate(nullptr);
  }

  void OnHolderNotice() override {
    if (view_) view_->OnHolderNotice();
  }
  void OnFrontEndNotice() override {
    if (view_) view_->OnFrontEndNotice();
  }
  void OnFrontEndOpened() override {
    if (view_) view_->OnFrontEndOpened();
  }
  void OnFrontEndClosed() override {
    if (view_) view_->OnFrontEndClosed();
  }

 private:
  PageContentsHolder* const holder_;
  runtime_base::HostedPageContents* const contents_;
  base::WeakLink<PageViewObject> view_;
};

bool IsMainFrame(const runtime_base::ContentsFrame* frame) {
  return frame != nullptr && frame->GetParent() == nullptr;
}

}  // namespace

bool PageViewObject::IsNoticeEventName(std::string_view name) {
  static constexpr const char* kNoticeEvents[] = {
      kStatusEvent,         kServiceRecordEvent,  kSignalAEvent,        kSignalBEvent,
      kSignalCEvent,        kSignalDEvent,        kColorEvent,          kTopFrameEvent,
      kFrameDoneEvent,      kMainDocumentEvent,   kNavigationAEvent,    kNavigationBEvent,
      kSamePageEvent,       kUrlReportedEvent,    kNavigationDoneEvent, kFrameTextEvent,
      kUrlListEvent,        kRecordFlagsEvent,    kHolderNoticeEvent,   kFrontEndNoticeEvent,
      kFrontEndOpenedEvent, kFrontEndClosedEvent, kOffscreenFrameEvent,
  };
  return std::ranges::find(kNoticeEvents, name) != std::end(kNoticeEvents);
}

void PageViewObject::InstallContentsNotices() {
  InstallOffscreenView();
  if (host_ == nullptr || host_->holder() == nullptr || contents_ == nullptr) return;
  // The holder owns the contents, so the attachment goes with the holder at the latest.
  contents_->SetAttachment(
      &kHolderNoticesKey,
      std::make_unique<HolderNotices>(host_->holder(), contents_, weak_links_.GetWeakLink()));
}

void PageViewObject::OnStatusCode(int32_t status) { EmitEvent(this, kStatusEvent, status == 2); }

void PageViewObject::OnServiceRecord(const std::u16string& first, const std::u16string& second) {
  EmitTextPair(this, kServiceRecordEvent, first, second);
}

void PageViewObject::OnPageSignalA() { EmitEvent(this, kSignalAEvent); }
void PageViewObject::OnPageSignalB() { EmitEvent(this, kSignalBEvent); }
void PageViewObject::OnPageSignalC() { EmitEvent(this, kSignalCEvent); }
void PageViewObject::OnPageSignalD() { EmitEvent(this, kSignalDEvent); }

void PageViewObject::OnPageColorChanged(uint32_t color) {
  if (color == 0) {
    EmitEvent(this, kColorEvent);
    return;
  }
  EmitEvent(this, kColorEvent, PageColorText(color));
}

void PageViewObject::OnTopFrameNotice(const runtime_base::ContentsFrame* frame,
                                      const runtime_base::ParsedUrl&) {
  if (IsMainFrame(frame)) EmitEvent(this, kTopFrameEvent);
}

void PageViewObject::OnFrameDone(const runtime_base::ContentsFrame* frame,
                                 const runtime_base::ParsedUrl&) {
  const bool main_frame = IsMainFrame(frame);
  EmitEvent(this, kFrameDoneEvent, main_frame);
  if (main_frame) EmitEvent(this, kMainDocumentEvent);
}

void PageViewObject::OnFrameLoadFailed(const runtime_base::ContentsFrame* frame,
                                       const runtime_base::ParsedUrl& url, int32_t code,
                                       const std::u16string& description) {
  EmitCodeTextUrlFlag(this, kLoadFailEvent, code, description, url, IsMainFrame(frame));
}

void PageViewObject::OnFrameRecordA(const runtime_base::FrameNavigationRecord& record) {
  EmitNavigationRecord(this, kNavigationAEvent, record.first_flag, record.url, record.second_url,
                       record.value, record.text_a, record.text_b, record.fields);
}

void PageViewObject::OnFrameRecordB(const runtime_base::FrameNavigationRecord& record) {
  EmitNavigationRecord(this, kNavigationBEvent, record.first_flag, record.url, record.second_url,
                       record.value, record.text_a, record.text_b, record.fields);
}

void PageViewObject::OnFrameRecordDone(const runtime_base::FrameNavigationRecord& record) {
  const bool first = record.first_flag;
  // A navigation that ended without a new document: reported only when it moved within the
  // page, or by its URL when the first flag is set.
  if (record.flag_p && !record.flag_q) {
    if (record.flag_c) {
      EmitUrlFlag(this, kSamePageEvent, record.url, first);
    } else if (first) {
      EmitUrl(this, kUrlReportedEvent, record.url);
    }
    return;
  }
  const std::string description = runtime_base::NetErrorText(record.error_code);
  EmitCodeNarrowTextUrlFlag(this, kNavigationDoneEvent, record.error_code, description, record.url,
                            first);
  // A navigation given up (a stop or a newer navigation) is no failure.
  if (record.error_code == runtime_base::kNetAborted) return;
  EmitCodeTextUrlFlag(this, kLoadFailEvent, record.error_code, base::ConvertUtf8ToWide(description),
                      record.url, first);
}

void PageViewObject::OnFrameText(const runtime_base::ContentsFrame* frame, int32_t) {
  EmitWideText(this, kFrameTextEvent, frame != nullptr ? frame->GetFrameText() : u"");
}

void PageViewObject::OnUrlList(const std::vector<runtime_base::UrlListEntry>& entries) {
  EmitTextSet(this, kUrlListEvent, ListedUrlTexts(entries));
}

void PageViewObject::OnFrameRecordFlags(const runtime_base::FrameNavigationRecord& record) {
  const runtime_base::ParsedUrl url =
      record.object_operation ? record.object_operation() : runtime_base::ParsedUrl();
  EmitUrlFlags(this, kRecordFlagsEvent, url, record.flag_d, record.flag_e);
}

void PageViewObject::OnHolderNotice() { EmitEvent(this, kHolderNoticeEvent); }

void PageViewObject::OnFrontEndNotice() { EmitEvent(this, kFrontEndNoticeEvent); }

void PageViewObject::OnFrontEndOpened() {
  PageContentsHolder* holder = host_ != nullptr ? host_->holder() : nullptr;
  runtime_base::HostedPageContents* front_end =
      holder != nullptr ? holder->GetFrontEndContents() : nullptr;
  if (front_end != nullptr && isolate() != nullptr) {
    inspection_contents_.Reset();
    WithWrapperScope(this, [&](v8::Isolate* isolate) {
      v8::Local<v8::Object> front_end_view = GetOrCreatePageViewObject(isolate, front_end).first;
      if (!front_end_view.IsEmpty()) inspection_contents_.Reset(isolate, front_end_view);
      return true;
    });
    holder->SendFrontEndCommand(kFrontEndViewCommand, base::Value(id()));
    if (WindowBase* window = host_->host_window()) HostWindowAttachment::Link(front_end, window);
  }
  EmitEvent(this, kFrontEndOpenedEvent);
}

void PageViewObject::OnFrontEndClosed() {
  inspection_contents_.Reset();
  EmitEvent(this, kFrontEndClosedEvent);
}

void PageViewObject::OnOffscreenFrame(GeometryRect area, const gfx2d::Bitmap& bitmap) {
  EmitAreaImage(this, kOffscreenFrameEvent, area, bitmap);
}

}  // namespace app
