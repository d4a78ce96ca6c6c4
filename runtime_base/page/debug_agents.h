// Debug agents: the process's list of what an inspection window can attach to. Each entry
// is a counted InspectableAgentEntry with a kind text; every live page contents is an entry of
// kPageAgentKind (it registers itself while it lives), and other code registers entries of its
// own kinds. The worker runtime, which later work builds, registers its service workers under
// kServiceAgentKind; until it does, no entry of that kind exists unless a caller adds one.
//
//   auto entry = base::MakeRefCounted<runtime_base::InspectableAgentEntry>(
//       runtime_base::kServiceAgentKind);
//   runtime_base::InspectableAgentRegistration registration(entry);    // listed from now on
//   for (const auto& agent : runtime_base::ListInspectableAgents()) {
//     if (agent->IsOfKind(runtime_base::kServiceAgentKind)) ...;
//   }
//   // registration goes: the entry is no longer listed (a list taken before still holds it)
//
// The list is guarded by a lock, so entries may be registered from any thread;
// ListInspectableAgents hands out counted references, in the order the entries were registered.
// Every entry gets a serial number at construction, unique in the process and never reused, by
// which an inspection client names it.

#ifndef RUNTIME_BASE_PAGE_DEBUG_AGENTS_H_
#define RUNTIME_BASE_PAGE_DEBUG_AGENTS_H_

#include <stdint.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/request_context_getter.h"

namespace runtime_base {

// The kind of a page contents' entry, and of a service worker's.
inline constexpr char kPageAgentKind[] = "page";
inline constexpr char kServiceAgentKind[] = "service-agent";

class InspectableAgentEntry final : public base::RefCountedObject {
 public:
  explicit InspectableAgentEntry(std::string kind);
  // An entry whose network traffic goes through `request_context` (a page's partition).
  InspectableAgentEntry(std::string kind, base::RefPtr<RequestContextGetter> request_context);

  const std::string& kind() const { return kind_; }
  // 1 for the first entry made in the process, then counting up.
  uint64_t serial() const { return serial_; }
  // The context the agent's requests are made in, or null when it has none.
  const base::RefPtr<RequestContextGetter>& request_context() const { return request_context_; }
  // Whether the kind is `kind`, byte for byte.
  bool IsOfKind(std::string_view kind) const { return kind_ == kind; }

  // What a target list shows of the agent: a page's title and the URL of its document (both
  // empty until told). Any thread.
  void SetDescription(std::string title, std::string url);
  std::string title() const;
  std::string url() const;

 private:
  ~InspectableAgentEntry() override = default;

  const std::string kind_;
  const uint64_t serial_;
  const base::RefPtr<RequestContextGetter> request_context_;
  mutable std::mutex description_lock_;
  std::string title_;
  std::string url_;
};

// Every registered entry, in registration order.
std::vector<base::RefPtr<InspectableAgentEntry>> ListInspectableAgents();

// Lists `entry` (not null) from construction to destruction.
class InspectableAgentRegistration {
 public:
  explicit InspectableAgentRegistration(base::RefPtr<InspectableAgentEntry> entry);
  InspectableAgentRegistration(const InspectableAgentRegistration&) = delete;
  InspectableAgentRegistration& operator=(const InspectableAgentRegistration&) = delete;
  ~InspectableAgentRegistration();

  const base::RefPtr<InspectableAgentEntry>& entry() const { return entry_; }

 private:
  const base::RefPtr<InspectableAgentEntry> entry_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_DEBUG_AGENTS_H_
