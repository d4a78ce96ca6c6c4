/*
 * Keeps one process-wide list of counted agent entries behind a lock. A registration appends its
 * entry when constructed and takes it out when destroyed, while listing copies the references
 * under the same lock, so callers walk their copy without holding it. Titles and URLs have a
 * separate lock in each entry.
 */
#include "runtime_base/page/debug_agents.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "base/check/check.h"

namespace runtime_base {
namespace {

struct AgentList {
  std::mutex lock;
  std::vector<base::RefPtr<InspectableAgentEntry>> entries;
};

// Never destroyed: registrations of static objects may end after exit handlers ran.
AgentList& Agents() {
  static AgentList* list = new AgentList;
  return *list;
}

// Relaxed order is enough: the counter only has to give each entry a different number, and no
// other data is published through it.
std::atomic<uint64_t> g_next_serial{1};

}  // namespace

InspectableAgentEntry::InspectableAgentEntry(std::string kind)
    : InspectableAgentEntry(std::move(kind), nullptr) {}

InspectableAgentEntry::InspectableAgentEntry(std::string kind,
                                             base::RefPtr<RequestContextGetter> request_context)
    : kind_(std::move(kind)),
      serial_(g_next_serial.fetch_add(1, std::memory_order_relaxed)),
      request_context_(std::move(request_context)) {}

void InspectableAgentEntry::SetDescription(std::string title, std::string url) {
  // Both texts change under one lock, but title() and url() lock separately, so a reader calling
  // one after the other may get texts from two different updates.
  std::lock_guard<std::mutex> hold(description_lock_);
  title_ = std::move(title);
  url_ = std::move(url);
}

std::string InspectableAgentEntry::title() const {
  std::lock_guard<std::mutex> hold(description_lock_);
  return title_;
}

std::string InspectableAgentEntry::url() const {
  std::lock_guard<std::mutex> hold(description_lock_);
  return url_;
}

std::vector<base::RefPtr<InspectableAgentEntry>> ListInspectableAgents() {
  AgentList& list = Agents();
  std::lock_guard<std::mutex> hold(list.lock);
  return list.entries;
}

InspectableAgentRegistration::InspectableAgentRegistration(
    base::RefPtr<InspectableAgentEntry> entry)
    : entry_(std::move(entry)) {
  KILN_CHECK(entry_ != nullptr, "an agent registration needs its entry");
  AgentList& list = Agents();
  std::lock_guard<std::mutex> hold(list.lock);
  list.entries.push_back(entry_);
}

InspectableAgentRegistration::~InspectableAgentRegistration() {
  base::RefPtr<InspectableAgentEntry> released;
  AgentList& list = Agents();
  {
    std::lock_guard<std::mutex> hold(list.lock);
    // Compares by entry, not by registration: an entry registered twice has two places in the
    // list, and each registration that ends removes the first one left.
    auto found = std::find(list.entries.begin(), list.entries.end(), entry_);
    if (found == list.entries.end()) return;
    // The list's reference goes outside the lock: the entry may be destroyed with it.
    released = std::move(*found);
    list.entries.erase(found);
  }
}

}  // namespace runtime_base
