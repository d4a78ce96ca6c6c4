#include "runtime_base/page/widget_host.h"

#include <string.h>

#include <algorithm>
#include <memory>

#include "runtime_base/page/page_messages.h"

namespace runtime_base {

WidgetHost::WidgetHost(HostedPageContents* contents)
    : process_id_(contents->GetProcessHost()->GetId()),
      routing_id_(contents->routing_id()),
      page_(contents->view()),
      contents_(contents),
      hidden_(true) {
  page_->AddFrameObserver(this);
  contents_->set_frame_message_handler(this);
}

WidgetHost::WidgetHost(int32_t process_id, int32_t routing_id, SizedPageView* page, bool hidden)
    : process_id_(process_id), routing_id_(routing_id), page_(page), hidden_(hidden) {
  if (page_ != nullptr) page_->AddFrameObserver(this);
}

WidgetHost::~WidgetHost() {
  if (contents_ != nullptr && contents_->frame_message_handler() == this) {
    contents_->set_frame_message_handler(nullptr);
  }
  if (page_ != nullptr) page_->RemoveFrameObserver(this);
  // A view does not outlive its widget.
  if (view_ != nullptr) ShutdownAndDestroyWidget();
}

void WidgetHost::WasShown() {
  hidden_ = false;
  ++shown_count_;
}

void WidgetHost::WasHidden() {
  hidden_ = true;
  ++hidden_count_;
}

void WidgetHost::ShutdownAndDestroyWidget() {
  ++shutdown_count_;
  // The view goes: neither it nor its frame sink is told anything more.
  WidgetView* view = view_;
  view_ = nullptr;
  frame_sink_ = nullptr;
  if (view != nullptr) view->Destroy();
}

void WidgetHost::ForwardMouseEvent(const MouseEventRecord& record) {
  if (page_ != nullptr) page_->RouteMouseEvent(record, InputLatencyRecord());
}

void WidgetHost::ForwardWheelEvent(const WheelEventRecord& record) {
  if (page_ != nullptr) page_->RouteWheelEvent(record, InputLatencyRecord());
}

void WidgetHost::ForwardKeyboardEvent(const KeyEventRecord& record) {
  if (page_ != nullptr) page_->RouteKeyboardEvent(record);
}

void WidgetHost::OnPageFrame() {
  frame_pending_ = true;
  if (frame_sink_ != nullptr && !begin_frames_requested_) {
    begin_frames_requested_ = true;
    frame_sink_->RequestBeginFrames(true);
  }
}

void WidgetHost::OnPageFrameWanted() {
  // The page process draws only at a begin-frame signal: without one its change never shows.
  if (frame_sink_ != nullptr && !begin_frames_requested_) {
    begin_frames_requested_ = true;
    frame_sink_->RequestBeginFrames(true);
  }
}

void WidgetHost::SendBeginFrame(const BeginFrameRecord& args) {
  if (sent_begin_frames_.size() == kMaxKeptSignals) {
    sent_begin_frames_.erase(sent_begin_frames_.begin());
  }
  sent_begin_frames_.push_back(args);
  if (frame_sink_ == nullptr) return;
  // The page process may answer with a frame of its own (at the view's size on this side).
  if (contents_ != nullptr && page_ != nullptr) {
    // The window showing the page may have gone to another screen since the last signal.
    contents_->ScreenMayHaveChanged();
    contents_->Send(std::make_unique<PageBeginFrameMessage>(
        routing_id_, args.sequence_number, HostSize{page_->width(), page_->height()}));
  }
  if (page_paints_) return;
  // A page with nothing new to draw stops asking, as a page at rest does.
  if (!frame_pending_) {
    begin_frames_requested_ = false;
    frame_sink_->RequestBeginFrames(false);
    return;
  }
  frame_pending_ = false;
  const gfx2d::Bitmap pixels = CopyPageBitmap();
  frame_sink_->SubmitPageFrame(pixels, {0, 0, pixels.width(), pixels.height()});
}

void WidgetHost::OnPageFrameMessage(const HostMessage& message) {
  if (frame_sink_ == nullptr || page_ == nullptr ||
      !frame_sink_->OnPageFrameMessage(message, {page_->width(), page_->height()}) ||
      page_paints_) {
    return;
  }
  // The page draws itself from now on: the signals go on for as long as the page shows.
  page_paints_ = true;
  frame_pending_ = false;
  if (!begin_frames_requested_) {
    begin_frames_requested_ = true;
    frame_sink_->RequestBeginFrames(true);
  }
}

gfx2d::Bitmap WidgetHost::CopyPageBitmap() const {
  gfx2d::Bitmap bitmap;
  if (page_ == nullptr || page_->width() <= 0 || page_->height() <= 0 ||
      !bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(page_->width(), page_->height()))) {
    return gfx2d::Bitmap();
  }
  const std::vector<uint32_t> argb = page_->CopyBitmap();
  for (int32_t y = 0; y < page_->height(); ++y) {
    uint32_t* row = bitmap.GetRow32(y);
    const uint32_t* source = argb.data() + static_cast<size_t>(y) * page_->width();
    for (int32_t x = 0; x < page_->width(); ++x) row[x] = gfx2d::PremultiplyColor(source[x]);
  }
  return bitmap;
}

}  // namespace runtime_base
