// PageProcessCreatedObserver: the main process's notice that a page process has just started,
// with the process's child id, the page it starts for (null when none is known) and the sender of
// its channel, so that what every new page process
// must get can be sent before any of its pages loads (the page-value sets do this).
//
//   class Sets final : public app::PageProcessCreatedObserver {
//     void OnPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
//                               runtime_base::HostMessageSender* process) override {
//       process->Send(...);
//     }
//   };
//   app::AddPageProcessCreatedObserver(&sets);     // ...RemovePageProcessCreatedObserver(&sets)
//
// The main process's client tells it as the process is prepared, right after the greeting and
// before the channel carries any navigation, so what is sent then reaches the page process before
// any of its scripts runs. The page is the one the process was launched for: a page's first
// process, or the process a navigation moves the page to. It tells again in the next task, with no
// page (a page the engine made has its view object made just after its process starts), unless
// the process's host went meanwhile; an observer serves a process once. An observer may remove
// itself while told. The caller owns the observers; main thread only.

#ifndef APP_HOST_PAGE_PROCESS_NOTICES_H_
#define APP_HOST_PAGE_PROCESS_NOTICES_H_

#include <stdint.h>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page.h"

namespace app {

class PageProcessCreatedObserver {
 public:
  // `process` and `page` live at least until this returns.
  virtual void OnPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
                                    runtime_base::HostMessageSender* process) = 0;

 protected:
  virtual ~PageProcessCreatedObserver() = default;
};

// Adding twice keeps one entry; removing one that is not there does nothing.
void AddPageProcessCreatedObserver(PageProcessCreatedObserver* observer);
void RemovePageProcessCreatedObserver(PageProcessCreatedObserver* observer);
void NotifyPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
                              runtime_base::HostMessageSender* process);

}  // namespace app

#endif  // APP_HOST_PAGE_PROCESS_NOTICES_H_
