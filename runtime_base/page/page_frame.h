// PageFrame: one frame of a page process as its page-side objects see it: its routing id, its
// engine frame, and the frame observers attached to it. FrameObserver: the base of those
// per-frame objects (printer, suggestion controller, storage check and the like).
//
//   runtime_base::PageFrame frame(routing_id, engine_frame);   // a PageProcessThread must exist
//   app::FramePrinter printer(&frame);                          // a FrameObserver
//   // messages routed to `routing_id` are offered to each observer until one handles them
//
// The frame is the one receiver of its routing id (runtime_base/ipc/frame_message_observer.h)
// and offers every message to its observers in the order they were attached. Observers attach
// themselves when made and detach when destroyed; they must go before their frame. An observer
// sends through the frame, so its messages carry the frame's routing id. Main thread of the page
// process.

#ifndef RUNTIME_BASE_PAGE_PAGE_FRAME_H_
#define RUNTIME_BASE_PAGE_PAGE_FRAME_H_

#include <stdint.h>

#include <memory>
#include <string_view>
#include <vector>

#include "runtime_base/ipc/frame_message_observer.h"
#include "runtime_base/page/engine_view.h"

namespace runtime_base {

class FrameObserver;

class PageFrame final : public FrameMessageObserver {
 public:
  // `engine_frame` is not owned and must outlive this object.
  PageFrame(int32_t routing_id, EngineFrame* engine_frame);
  ~PageFrame() override;

  bool OnMessageReceived(const HostMessage& message) override;

  EngineFrame* engine_frame() const { return engine_frame_; }
  // The engine frame that prints the frame's document: the one set here (not owned; it must
  // outlive this object, or be set back to null first), else the engine frame.
  EngineFrame* printed_frame() const {
    return printed_frame_ != nullptr ? printed_frame_ : engine_frame_;
  }
  void set_printed_frame(EngineFrame* frame) { printed_frame_ = frame; }
  // True when the engine frame is its view's main frame.
  bool IsMainFrame() const;

  // The engine asks to print the frame (a script called print()).
  void NotifyScriptPrint();
  // A script context of `world_id` was made in the frame.
  void NotifyScriptContextCreated(int32_t world_id);
  // The layout of the frame's document changed its regions (EngineFrame::DocumentRegions).
  void NotifyDocumentRegionsChanged();

 private:
  friend class FrameObserver;

  EngineFrame* const engine_frame_;
  EngineFrame* printed_frame_ = nullptr;
  std::vector<FrameObserver*> observers_;
};

class FrameObserver : public HostMessageSender {
 public:
  explicit FrameObserver(PageFrame* frame);
  FrameObserver(const FrameObserver&) = delete;
  FrameObserver& operator=(const FrameObserver&) = delete;
  ~FrameObserver() override;

  // A message routed to the frame; true when this observer handled it.
  virtual bool OnMessageReceived(const HostMessage& message) { return false; }
  virtual void OnScriptPrint() {}
  virtual void OnScriptContextCreated(int32_t world_id) {}
  virtual void OnDocumentRegionsChanged() {}
  // The pointer over the frame's page is to show the indicator named `kind` (see
  // EngineFrameClient::DidChangeIndicator); main frames only.
  virtual void OnIndicatorChanged(std::string_view kind) {}

  // Sends through the frame (routed messages of the frame's own id only).
  bool Send(std::unique_ptr<HostMessage> message) override;

  PageFrame* frame() const { return frame_; }
  int32_t routing_id() const { return frame_->routing_id(); }
  EngineFrame* engine_frame() const { return frame_->engine_frame(); }
  EngineFrame* printed_frame() const { return frame_->printed_frame(); }
  // The engine preferences of the frame's view.
  const EnginePreferences& engine_preferences() const;

 private:
  PageFrame* const frame_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_FRAME_H_
