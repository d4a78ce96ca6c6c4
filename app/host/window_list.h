// WindowList: the process-wide register of the open top-level windows, and the observers that
// hear when windows come and go, when a close was cancelled and when the last window has gone.
//
//   class Quitter : public app::WindowListObserver {
//     Quitter() { app::WindowList::Observers().Add(this); }
//     void OnAllWindowsClosed() override { ... }
//   };
//   app::WindowList::CloseAllWindows();     // asks every window that is not closed to close
//
// Windows add themselves when they are built and remove themselves when they close
// (app/host/window_base.h). The vector keeps insertion order; removal keeps the order of the
// others. The bulk operations work on a copy, so windows that leave the list while they close do
// not disturb them. The vector and the observer list live until the process ends. Main thread
// only; only the first use of the observer list is safe against other threads.

#ifndef APP_HOST_WINDOW_LIST_H_
#define APP_HOST_WINDOW_LIST_H_

#include <vector>

#include "app/host/listener_list.h"

namespace app {

class WindowBase;

class WindowListObserver {
 public:
  virtual void OnWindowAdded(WindowBase* window) {}
  virtual void OnWindowRemoved(WindowBase* window) {}
  virtual void OnWindowCloseCancelled(WindowBase* window) {}
  // Raised by RemoveWindow after OnWindowRemoved, when no window is left.
  virtual void OnAllWindowsClosed() {}

 protected:
  virtual ~WindowListObserver() = default;
};

class WindowList {
 public:
  WindowList() = delete;

  // A copy of the open windows, in the order they were added.
  static std::vector<WindowBase*> GetWindows();
  static bool IsEmpty();

  // Appends the window and tells every observer.
  static void AddWindow(WindowBase* window);
  // Removes every occurrence of the window (an absent one too is reported as removed), tells
  // every observer, then, when no window is left, tells them all windows closed.
  static void RemoveWindow(WindowBase* window);
  static void NotifyCloseCancelled(WindowBase* window);

  // Asks every window whose IsClosed is false to close.
  static void CloseAllWindows();
  // Closes every window at once through its forced close.
  static void DestroyAllWindows();

  static ListenerList<WindowListObserver>& Observers();
};

}  // namespace app

#endif  // APP_HOST_WINDOW_LIST_H_
