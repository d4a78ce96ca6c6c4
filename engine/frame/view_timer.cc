#include "engine/frame/view_timer.h"

#include "engine/frame/frame_view.h"

namespace engine {

ViewTimer::ViewTimer(FrameView* view, Method method) {
  // No runner query: the thread's current runner, which is the view's frame's.
  timer_.Bind([view, method] { (view->*method)(); }, nullptr);
}

}  // namespace engine
