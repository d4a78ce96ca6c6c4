// StorageAccessObserver: answers the engine's storage permission queries for one frame: storage
// is allowed only for a frame whose origin, and whose top frame's origin, is not opaque and has a
// standard (special) scheme.
//
//   app::StorageAccessObserver storage(&page_frame);   // with the frame's other observers
//   // the engine frame now asks storage.AllowStorageAccess()
//
// One per frame; it registers itself as the engine frame's storage client while it lives. Page
// side's main thread.

#ifndef APP_HOST_PAGE_SIDE_STORAGE_ACCESS_OBSERVER_H_
#define APP_HOST_PAGE_SIDE_STORAGE_ACCESS_OBSERVER_H_

#include "runtime_base/page/page_frame.h"

namespace app {

class StorageAccessObserver final : public runtime_base::FrameObserver,
                                    public runtime_base::EngineStorageClient {
 public:
  explicit StorageAccessObserver(runtime_base::PageFrame* frame);
  ~StorageAccessObserver() override;

  bool AllowStorageAccess() override;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_STORAGE_ACCESS_OBSERVER_H_
