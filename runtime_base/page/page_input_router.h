// PageInputRouter: the page process's end of a page's input: the mouse records the main process
// sends to the page's main frame go to the page's engine view, and what the view answered goes
// back to the main process; key records (KeyInputMessage) go to the view and presses and
// releases are answered (KeyInputHandledMessage); wheel and touch records (WheelInputMessage,
// TouchInputMessage) go to the view too, unanswered.
//
//   runtime_base::PageInputRouter router(&main_page_frame, view);   // a FrameObserver
//   // main process: contents->Send(std::make_unique<MouseInputMessage>(main_frame_id, record))
//   // page process: view->HandleMouseInput(record), then MouseInputHandledMessage(kind, result)
//
// A record that does not read is refused (the message's dispatch error) and reaches no view.
// Main thread of the page process; the view must outlive the router.

#ifndef RUNTIME_BASE_PAGE_PAGE_INPUT_ROUTER_H_
#define RUNTIME_BASE_PAGE_PAGE_INPUT_ROUTER_H_

#include "runtime_base/page/engine_view.h"
#include "runtime_base/page/page_frame.h"

namespace runtime_base {

class PageInputRouter final : public FrameObserver {
 public:
  PageInputRouter(PageFrame* frame, EngineView* view);

  bool OnMessageReceived(const HostMessage& message) override;

 private:
  void OnMouseInput(const MouseEventRecord& record);
  void OnKeyInput(const KeyEventRecord& record);
  void OnWheelInput(const WheelEventRecord& record);
  void OnTouchInput(const TouchEventRecord& record);

  EngineView* const view_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_INPUT_ROUTER_H_
