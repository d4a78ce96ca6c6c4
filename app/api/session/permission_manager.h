// PermissionManager: decides the permission requests of the pages of one session. Without a
// request handler every permission is granted at once (the pages are the application's own);
// with one, each requested permission goes to the handler with a response callback, and the
// page is answered when every permission of its request has an answer.
//
//   manager->SetRequestHandler(base::BindRepeating(&AskScript, holder));
//   manager->RequestPermissions({kGeolocation, kNotifications}, frame, origin, true,
//                               base::BindOnce(&OnStatuses));
//   // the handler runs twice (kind order) with (page, kind, respond); respond(0) grants
//
// Statuses: kPermissionGranted 0, kPermissionDenied 1 (the status of an unanswered permission).
// Requesting the special kind (kPermissionKindSpecial) also grants the frame's process its
// special right in the process-wide security policy. An answer given twice for one permission
// of a request counts once. A request whose page is gone when it is answered early (handler
// removed, request cancelled) is dropped without a reply.
//
// Main thread only. The session owns its manager; response callbacks hold weak links to it, so
// an answer after the manager died does nothing.

#ifndef APP_API_SESSION_PERMISSION_MANAGER_H_
#define APP_API_SESSION_PERMISSION_MANAGER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/hosted_page.h"

namespace app {

inline constexpr int32_t kPermissionGranted = 0;
inline constexpr int32_t kPermissionDenied = 1;
// The kind whose grant carries the process's special right.
inline constexpr int32_t kPermissionKindSpecial = 1;

// The name scripts see for a permission kind; "unnamed" for a kind without one.
const char* PermissionNameOfCode(int32_t kind);

using PermissionStatusReply = base::Callback<void(std::vector<int32_t>)>;
using PermissionReply = base::Callback<void(int32_t)>;
using PermissionResponse = base::Callback<void(int32_t)>;
// Runs once per requested permission with (page, kind, response).
using PermissionRequestHandler =
    base::Callback<void(runtime_base::HostedPage*, int32_t, PermissionResponse)>;

struct PendingPermissionRequest {
  int32_t process_id = 0;
  PermissionStatusReply reply;
  std::vector<int32_t> statuses;
  int64_t remaining = 0;
  // The indices answered so far: a repeated answer for one of them is ignored.
  std::set<size_t> answered;
};

// An id table that tolerates removals while it is walked: they take effect when the walk ends.
class PendingRequestTable {
 public:
  PendingRequestTable() = default;
  PendingRequestTable(const PendingRequestTable&) = delete;
  PendingRequestTable& operator=(const PendingRequestTable&) = delete;

  // Stores under the next id (from 1, growing by one) and returns it.
  int32_t Add(std::unique_ptr<PendingPermissionRequest> request);
  // Null for an id not in the table (ids removed during a walk are found until it ends).
  PendingPermissionRequest* Lookup(int32_t id) const;
  void Remove(int32_t id);
  void Clear();
  // Visits the entries in id order, skipping those removed during the walk.
  template <typename Visitor>
  void Walk(Visitor&& visit);
  // Entries not removed during a walk.
  size_t size() const { return entries_.size() - removed_while_walking_.size(); }
  bool empty() const { return size() == 0; }

 private:
  void EndWalk();

  int32_t walk_depth_ = 0;
  std::set<int32_t> removed_while_walking_;
  int32_t next_id_ = 1;
  std::map<int32_t, std::unique_ptr<PendingPermissionRequest>> entries_;
};

class PermissionManager {
 public:
  PermissionManager();
  PermissionManager(const PermissionManager&) = delete;
  PermissionManager& operator=(const PermissionManager&) = delete;
  // Destroys the pending requests without answering them.
  virtual ~PermissionManager();

  // Installs `handler` (empty: removes it). Removing answers every pending request whose page is
  // not gone with its statuses as they stand, then forgets them all.
  void SetRequestHandler(PermissionRequestHandler handler);
  bool has_request_handler() const { return !handler_.is_empty(); }

  // One permission; `reply` gets its status. Returns what RequestPermissions returns.
  virtual int32_t RequestPermission(int32_t kind, runtime_base::HostedFrame* frame,
                                    const std::string& origin, bool user_gesture,
                                    PermissionReply reply);
  // The request id while the handler decides; -1 when answered at once (no handler, or no
  // kinds: an empty list answers with an empty list).
  virtual int32_t RequestPermissions(const std::vector<int32_t>& kinds,
                                     runtime_base::HostedFrame* frame, const std::string& origin,
                                     bool user_gesture, PermissionStatusReply reply);
  // Answers the request with its statuses as they stand unless its page is gone; nothing for an
  // unknown id.
  virtual void CancelPermissionRequest(int32_t id);

  size_t pending_request_count() const { return table_.size(); }

 private:
  void OnPermissionResponse(int32_t id, size_t index, int32_t status);

  PermissionRequestHandler handler_;
  PendingRequestTable table_;
  base::WeakLinkIssuerFor<PermissionManager> weak_links_{this};
};

// True when no page of that process is found or its page is being destroyed.
bool IsPageGone(int32_t process_id);

template <typename Visitor>
void PendingRequestTable::Walk(Visitor&& visit) {
  ++walk_depth_;
  for (auto& [id, request] : entries_) {
    if (removed_while_walking_.count(id) != 0) continue;
    visit(id, request.get());
  }
  EndWalk();
}

}  // namespace app

#endif  // APP_API_SESSION_PERMISSION_MANAGER_H_
