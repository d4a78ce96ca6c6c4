#include "engine/frame/method_timer.h"

#include "engine/frame/frame_view.h"

namespace engine {

MethodTimer::MethodTimer(FrameView* view, Method method) {
  // No runner query: the thread's current runner, which is the view's frame's.
  timer_.Bind([view, method] { (view->*method)(); }, nullptr);
}

}  // namespace engine
