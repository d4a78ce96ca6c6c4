// ViewHost: the main side's host of one page view, found by the page process that draws it and
// the view's routing id.
//
//   class PageViewHost : public runtime_base::ViewHost { ... };
//   runtime_base::RegisterViewHost(process_id, routing_id, &host);
//   if (runtime_base::ViewHost* found = runtime_base::FindViewHost(process_id, routing_id))
//     found->SetBackgroundOpaque(false);
//   runtime_base::UnregisterViewHost(process_id, routing_id);   // before the host goes
//
// The registry does not own the hosts; a host unregisters itself before it is destroyed. A later
// registration under the same pair replaces the earlier one. Main thread only.

#ifndef RUNTIME_BASE_PAGE_VIEW_HOST_H_
#define RUNTIME_BASE_PAGE_VIEW_HOST_H_

#include <stdint.h>

namespace runtime_base {

class ViewHost {
 public:
  // Whether the view paints an opaque background under the page (true for a new view).
  virtual void SetBackgroundOpaque(bool opaque) = 0;

 protected:
  virtual ~ViewHost() = default;
};

void RegisterViewHost(int32_t process_id, int32_t routing_id, ViewHost* host);
void UnregisterViewHost(int32_t process_id, int32_t routing_id);
// The host registered under the pair, or null.
ViewHost* FindViewHost(int32_t process_id, int32_t routing_id);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_VIEW_HOST_H_
