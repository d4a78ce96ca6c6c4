// PageContents: what the application's top-level windows use of a hosted page: its observer, the
// unload-handler test and dispatch, closing, its view, its preference record and its embedder
// key; and PageHost, the holder through which a window reaches the page it shows.
//
//   class Window : public runtime_base::PageContentsObserver {
//     Window(runtime_base::PageHost* host) : contents_(host->GetContents()) {
//       contents_->AddObserver(this);
//     }
//     void RequestClose() {
//       if (contents_->NeedsUnloadHandlers()) contents_->DispatchUnloadHandlers();
//       else contents_->Close();
//     }
//     void OnContentsDestroyed() override { contents_ = nullptr; }
//   };
//
// Interfaces only: the page processes' page contents implement them. Every operation runs on the
// main thread. A page contents tells its observers when it is destroyed (after which it must not
// be used), when its page stops answering and when it answers again. Observers are not owned and
// remove themselves before they go.

#ifndef RUNTIME_BASE_PAGE_PAGE_CONTENTS_H_
#define RUNTIME_BASE_PAGE_PAGE_CONTENTS_H_

#include <stdint.h>

#include "runtime_base/page/page_preferences.h"

namespace runtime_base {

class PageContentsObserver {
 public:
  // The contents is going away; it must not be used afterwards.
  virtual void OnContentsDestroyed() {}
  // The page stopped answering its input.
  virtual void OnContentsUnresponsive() {}
  // The page answers again.
  virtual void OnContentsResponsive() {}

 protected:
  virtual ~PageContentsObserver() = default;
};

// The view that shows a page inside a window.
class PageView {
 public:
  // Makes the view visible, painting `background_color` (ARGB) where the page has not drawn.
  virtual void Show(uint32_t background_color) = 0;

 protected:
  virtual ~PageView() = default;
};

class PageContents {
 public:
  virtual void AddObserver(PageContentsObserver* observer) = 0;
  virtual void RemoveObserver(PageContentsObserver* observer) = 0;

  // True when the page has unload handlers that must run before it may close.
  virtual bool NeedsUnloadHandlers() = 0;
  // Runs the unload handlers; the contents is then destroyed, or stays when a handler keeps
  // the page (the observers hear nothing in that case).
  virtual void DispatchUnloadHandlers() = 0;
  // Closes the page at once; the contents is destroyed.
  virtual void Close() = 0;

  // The page's view; null before it has one.
  virtual PageView* GetView() = 0;
  // The preference record the page is rendered with; owned by the contents.
  virtual PagePreferences* GetPreferences() = 0;
  // The key under which pages embedded in this one are found.
  virtual int32_t GetEmbedderKey() = 0;

 protected:
  virtual ~PageContents() = default;
};

// The holder of a window's page contents, with its reference back to the window.
class PageHost {
 public:
  // The contents held; null once it is gone.
  virtual PageContents* GetContents() = 0;
  // Forgets the window that shows this page (the window no longer shows it).
  virtual void DetachWindow() = 0;

 protected:
  virtual ~PageHost() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_CONTENTS_H_
