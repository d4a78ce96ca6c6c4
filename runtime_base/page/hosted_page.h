// HostedPage and HostedFrame: a page of the main process and one of its frames as the session's
// services see them (the permission manager, the page preference records): the process host
// that renders them, whether the page is being destroyed, and per-page records (AttachedRecords).
//
//   runtime_base::HostedPage* page = frame->GetPage();
//   int32_t process_id = frame->GetProcessHost()->GetId();
//   page->SetUserData(&kMyKey, std::make_unique<MyRecord>());
//
// Interfaces: the page contents of the page processes implement them. Main thread only. A page
// owns its records and destroys them with itself.

#ifndef RUNTIME_BASE_PAGE_HOSTED_PAGE_H_
#define RUNTIME_BASE_PAGE_HOSTED_PAGE_H_

#include <stdint.h>

#include <memory>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/attached_records.h"

namespace runtime_base {

// The host of the child process that renders a page.
class PageProcessHost {
 public:
  virtual int32_t GetId() const = 0;

 protected:
  virtual ~PageProcessHost() = default;
};

class HostedPage : public AttachedRecords {
 public:
  // The host of the page's process; null while it has none.
  virtual PageProcessHost* GetProcessHost() = 0;
  // True while the page is being torn down.
  virtual bool IsBeingDestroyed() = 0;
};

class HostedFrame {
 public:
  virtual PageProcessHost* GetProcessHost() = 0;
  virtual HostedPage* GetPage() = 0;
  // The frame's routing id in its page process; 0 when it has none.
  virtual int32_t GetRoutingId() { return 0; }
  // A message to the frame's page process; false when it cannot go.
  virtual bool Send(std::unique_ptr<HostMessage> message) { return false; }

 protected:
  virtual ~HostedFrame() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_HOSTED_PAGE_H_
