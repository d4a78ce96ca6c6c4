#include "app/api/modules/release_notifiers.h"

#include <memory>
#include <string>
#include <utility>

#include "app/messages/host_message_kinds.h"
#include "base/values/value_list.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

namespace {

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int32_t CurrentFrameRoutingId(v8::Isolate* isolate) {
  runtime_base::DocumentFrame* frame = runtime_base::DocumentFrame::Current(isolate);
  return frame == nullptr ? kNoFrameRoutingId : frame->routing_id();
}

}  // namespace

void PageViewReleaseNotifier::Watch(v8::Isolate* isolate, v8::Local<v8::Object> object, int32_t id,
                                    runtime_base::HostedPageContents* contents) {
  new PageViewReleaseNotifier(isolate, object, id, contents);  // owns itself
}

PageViewReleaseNotifier::PageViewReleaseNotifier(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                                 int32_t id,
                                                 runtime_base::HostedPageContents* contents)
    : CollectedObjectWatcher(isolate, object), contents_(contents), id_(id) {
  if (contents_ != nullptr) contents_->AddObserver(this);
}

PageViewReleaseNotifier::~PageViewReleaseNotifier() { StopObserving(); }

void PageViewReleaseNotifier::StopObserving() {
  if (contents_ == nullptr) return;
  contents_->RemoveObserver(this);
  contents_ = nullptr;
}

void PageViewReleaseNotifier::OnObjectCollected() {
  if (contents_ == nullptr) return;
  base::ValueList arguments;
  arguments.AddInteger(id_);
  contents_->Send(std::make_unique<ChannelDeliverMessage>(
      contents_->routing_id(), false, Widen(kReleasedInMainChannel), std::move(arguments)));
  StopObserving();
}

void PageViewReleaseNotifier::OnContentsDestroyed() {
  // The page is gone, so there is no one left to tell: stop watching without sending. A notifier
  // whose object was collected already is deleted by the collector's second pass instead.
  StopObserving();
  if (watching()) delete this;
}

void CurrentFrameReleaseNotifier::Watch(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                        int32_t id) {
  new CurrentFrameReleaseNotifier(isolate, object, id);  // owns itself
}

CurrentFrameReleaseNotifier::CurrentFrameReleaseNotifier(v8::Isolate* isolate,
                                                         v8::Local<v8::Object> object, int32_t id)
    : CollectedObjectWatcher(isolate, object),
      id_(id),
      frame_routing_id_(CurrentFrameRoutingId(isolate)) {}

void CurrentFrameReleaseNotifier::OnObjectCollected() {
  if (frame_routing_id_ == kNoFrameRoutingId) return;
  runtime_base::DocumentPages* pages = runtime_base::DocumentPages::Get();
  runtime_base::DocumentFrame* frame =
      pages == nullptr ? nullptr : pages->FindFrame(frame_routing_id_);
  if (frame == nullptr) return;
  base::ValueList arguments;
  arguments.AddString(kReleasedInPageNotice);
  arguments.AddInteger(id_);
  frame->Send(std::make_unique<ChannelMessage>(frame->routing_id(), Widen(kReleasedInPageChannel),
                                               std::move(arguments)));
}

}  // namespace app
