// WindowObserver: what a top-level window tells the objects that watch it (the script window
// object, view hosts and other native parts), one operation per window event.
//
//   class Watcher : public app::WindowObserver {
//     void OnCloseRequested(bool* prevent) override { *prevent = has_unsaved_work_; }
//     void OnClosed() override { window_->RemoveObserver(this); }
//   };
//   window->AddObserver(&watcher);
//
// Every operation has an empty default. Observers are not owned by the window; they may add or
// remove themselves, and others, during a notification (app/host/listener_list.h). All calls come
// on the window's thread, the main thread.

#ifndef APP_HOST_WINDOW_OBSERVER_H_
#define APP_HOST_WINDOW_OBSERVER_H_

#include <stdint.h>

#include <string>

namespace app {

class WindowObserver {
 public:
  // The window is asked to close; setting `*prevent` (false on entry) keeps it open. Every
  // observer is still called.
  virtual void OnCloseRequested(bool* prevent) {}
  // The page the window showed was destroyed.
  virtual void OnContentsDestroyed() {}
  // The window is gone; raised once.
  virtual void OnClosed() {}
  // The window's own child windows are to close (each may still refuse).
  virtual void OnCloseChildWindowsRequested() {}
  // The user's session ends (log-off or shutdown).
  virtual void OnSessionEnd() {}
  virtual void OnHidden() {}
  virtual void OnShown() {}
  virtual void OnFocus() {}
  virtual void OnBlur() {}
  // The page is ready to be shown and its view is visible.
  virtual void OnContentsRevealed() {}
  virtual void OnMaximize() {}
  virtual void OnUnmaximize() {}
  virtual void OnMinimize() {}
  virtual void OnRestore() {}
  virtual void OnResize() {}
  virtual void OnMove() {}
  virtual void OnEnterFullScreen() {}
  virtual void OnLeaveFullScreen() {}
  // The page asked for full screen, and left it.
  virtual void OnEnterContentFullScreen() {}
  virtual void OnLeaveContentFullScreen() {}
  // Every message the window procedure handles, before the window's own handling.
  virtual void OnWindowMessage(uint32_t message, uint64_t first, uint64_t second) {}
  // The page did not answer in time, and answers again.
  virtual void OnUnresponsive() {}
  virtual void OnResponsive() {}
  // An application command arrived; `name` is its text.
  virtual void OnAppCommand(const std::string& name) {}

 protected:
  virtual ~WindowObserver() = default;
};

}  // namespace app

#endif  // APP_HOST_WINDOW_OBSERVER_H_
