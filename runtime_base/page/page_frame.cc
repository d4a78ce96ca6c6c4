/*
 * Offers each message routed to a frame to its attached observers until one handles it, and passes
 * engine notices on to all of them. Observers add themselves to the frame's list when made and
 * take themselves out when destroyed. The list holds plain pointers and owns nothing.
 */
#include "runtime_base/page/page_frame.h"

#include <algorithm>

#include "base/check/check.h"

namespace runtime_base {

PageFrame::PageFrame(int32_t routing_id, EngineFrame* engine_frame)
    : FrameMessageObserver(routing_id), engine_frame_(engine_frame) {}

// An observer's destructor edits this object's list, so one that outlived the frame would write to
// freed memory.
PageFrame::~PageFrame() { KILN_CHECK(observers_.empty(), "frame observers go before their frame"); }

bool PageFrame::OnMessageReceived(const HostMessage& message) {
  // A copy: a handler may detach observers.
  std::vector<FrameObserver*> observers = observers_;
  for (FrameObserver* observer : observers) {
    if (observer->OnMessageReceived(message)) return true;
  }
  return false;
}

bool PageFrame::IsMainFrame() const {
  // The null test comes first because the view is reached through the engine frame; a frame
  // without one counts as not main.
  return engine_frame_ != nullptr && engine_frame_->view()->MainFrame() == engine_frame_;
}

void PageFrame::NotifyScriptPrint() {
  std::vector<FrameObserver*> observers = observers_;
  for (FrameObserver* observer : observers) observer->OnScriptPrint();
}

void PageFrame::NotifyDocumentRegionsChanged() {
  std::vector<FrameObserver*> observers = observers_;
  for (FrameObserver* observer : observers) observer->OnDocumentRegionsChanged();
}

void PageFrame::NotifyScriptContextCreated(int32_t world_id) {
  std::vector<FrameObserver*> observers = observers_;
  for (FrameObserver* observer : observers) observer->OnScriptContextCreated(world_id);
}

FrameObserver::FrameObserver(PageFrame* frame) : frame_(frame) {
  // The derived class is not built yet here, so a virtual call arriving during construction would
  // run the base version.
  frame_->observers_.push_back(this);
}

FrameObserver::~FrameObserver() {
  auto& list = frame_->observers_;
  // std::remove moves the remaining pointers forward in their order, so later observers keep their
  // turn.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool FrameObserver::Send(std::unique_ptr<HostMessage> message) {
  return frame_->Send(std::move(message));
}

const EnginePreferences& FrameObserver::engine_preferences() const {
  return engine_frame()->view()->preferences();
}

}  // namespace runtime_base
