// InternalPageContents: what an internal page (a page of the application's own, served from its
// built-in files) uses of the page contents that shows it: its frames' creation, its zoom, a
// reload, saving a frame's document, and calls into the page's script; with
// InternalPageController, the base of the object that sets such a page up.
//
//   class ViewerPage : public runtime_base::InternalPageController,
//                      public runtime_base::InternalPageContentsObserver {
//     ViewerPage(PageMessageRouter* router) : InternalPageController(router) {
//       router->contents()->AddObserver(this);
//     }
//     void OnFrameCreated(const InternalPageFrame& frame) override { ... }
//   };
//
// Interfaces only: the page contents implements InternalPageContents; observers are not owned
// and remove themselves before they go (or when told the contents is destroyed). Main thread.

#ifndef RUNTIME_BASE_PAGE_INTERNAL_PAGE_CONTENTS_H_
#define RUNTIME_BASE_PAGE_INTERNAL_PAGE_CONTENTS_H_

#include <stdint.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class InternalResourceSources;
class PageMessageRouter;
class PageZoomController;

// A frame of the page: the page process's id and the frame's and its view's routing ids.
struct InternalPageFrame {
  int32_t process_id = -1;
  int32_t frame_routing_id = -1;
  int32_t view_routing_id = -1;
};

// The referrer a document is saved with: its address and policy (0 always, 1 no referrer when
// going from a secure to an insecure address, 2 never, 3 the origin only).
struct PageReferrer {
  std::string url;
  int32_t policy = 1;
};

class InternalPageContentsObserver {
 public:
  virtual void OnFrameCreated(const InternalPageFrame& frame) {}
  // The contents is going away; it must not be used afterwards.
  virtual void OnContentsDestroyed() {}

 protected:
  virtual ~InternalPageContentsObserver() = default;
};

class InternalPageContents {
 public:
  virtual void AddObserver(InternalPageContentsObserver* observer) = 0;
  virtual void RemoveObserver(InternalPageContentsObserver* observer) = 0;
  // The page's zoom; lives as long as the contents.
  virtual PageZoomController* GetZoomController() = 0;
  // Loads the focused frame's document again; `bypass_cache` skips the cache.
  virtual void ReloadFocusedFrame(bool bypass_cache) = 0;
  // Saves the document at `url` (as the user's "save as" does), asked for with `referrer`.
  virtual void SaveFrameContent(const ParsedUrl& url, const PageReferrer& referrer) = 0;
  // Calls the global script function `name` of the page's main frame with `arguments`.
  virtual void CallScriptFunction(const std::string& name, const base::ValueList& arguments) = 0;

 protected:
  virtual ~InternalPageContents() = default;
};

// What the pages of one partition share: their internal resource sources and the request
// context their own fetches go through.
struct InternalPageProfile {
  InternalResourceSources* resource_sources = nullptr;
  base::RefPtr<RequestContextGetter> request_context;
};

// The base of what sets up one internal page; made by the internal-page factory and destroyed
// with the page. Its router outlives it.
class InternalPageController {
 public:
  explicit InternalPageController(PageMessageRouter* router) : router_(router) {}
  InternalPageController(const InternalPageController&) = delete;
  InternalPageController& operator=(const InternalPageController&) = delete;
  virtual ~InternalPageController() = default;

  // A host message of the page's frame `frame`; true when handled.
  virtual bool OnHostMessage(const HostMessage& message, const InternalPageFrame& frame) {
    return false;
  }

  PageMessageRouter* router() const { return router_; }

 private:
  PageMessageRouter* router_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INTERNAL_PAGE_CONTENTS_H_
