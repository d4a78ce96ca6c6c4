/*
 * Keeps a process-wide list of observer pointers it does not own and tells them, in the order they
 * were added, of a new page process.
 */
#include "app/host/page_process_notices.h"

#include <algorithm>
#include <vector>

namespace app {

namespace {

std::vector<PageProcessCreatedObserver*>& Observers() {
  static auto* observers = new std::vector<PageProcessCreatedObserver*>();
  return *observers;
}

}  // namespace

void AddPageProcessCreatedObserver(PageProcessCreatedObserver* observer) {
  auto& observers = Observers();
  if (std::find(observers.begin(), observers.end(), observer) == observers.end()) {
    observers.push_back(observer);
  }
}

void RemovePageProcessCreatedObserver(PageProcessCreatedObserver* observer) {
  auto& observers = Observers();
  observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void NotifyPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
                              runtime_base::HostMessageSender* process) {
  // A copy: an observer may remove itself (or another) while told; a removed one hears nothing.
  const std::vector<PageProcessCreatedObserver*> snapshot = Observers();
  // With A, B and C listed, if A removes B while told, B is skipped and C is still told. An
  // observer added meanwhile is not in the copy and first hears the next notice.
  for (PageProcessCreatedObserver* observer : snapshot) {
    auto& live = Observers();
    if (std::find(live.begin(), live.end(), observer) == live.end()) continue;
    observer->OnPageProcessCreated(child_id, page, process);
  }
}

}  // namespace app
