/*
 * Requests for permissions are answered at once when no handler is installed; otherwise they wait
 * in an id table until the handler has answered each kind. RequestPermissions stores the request
 * and hands out one response callback per kind, and OnPermissionResponse counts the answers down
 * and runs the reply at zero. Cancelling, or removing the handler, ends a request early with the
 * statuses it has so far. The table defers removals during a walk, because a reply run from the
 * walk can call back into the manager.
 */
#include "app/api/session/permission_manager.h"

#include <utility>

#include "app/api/session/page_preferences.h"
#include "base/callback/bind.h"
#include "runtime_base/plugins/plugin_host.h"

namespace app {
namespace {

int32_t ProcessIdOf(runtime_base::HostedFrame* frame) {
  runtime_base::PageProcessHost* host = frame->GetProcessHost();
  return host == nullptr ? -1 : host->GetId();
}

void GrantSpecialRight(runtime_base::HostedFrame* frame) {
  runtime_base::ProcessGrants::Get()->GrantSpecialPermissionRight(ProcessIdOf(frame));
}

}  // namespace

// Ids start at 1 and grow, so none equals the -1 that RequestPermissions returns for a request
// answered at once.
int32_t PendingRequestTable::Add(std::unique_ptr<PendingPermissionRequest> request) {
  int32_t id = next_id_++;
  entries_[id] = std::move(request);
  return id;
}

PendingPermissionRequest* PendingRequestTable::Lookup(int32_t id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second.get();
}

void PendingRequestTable::Remove(int32_t id) {
  auto found = entries_.find(id);
  // Only ids present in the table may enter removed_while_walking_, because size() subtracts that
  // set's size from the number of entries.
  if (found == entries_.end()) return;
  if (walk_depth_ == 0) {
    entries_.erase(found);
  } else {
    // Erasing here would invalidate the iterator of the running walk if this is its current entry.
    // The set also absorbs a second removal of the same id.
    removed_while_walking_.insert(id);
  }
}

void PendingRequestTable::Clear() {
  if (walk_depth_ == 0) {
    entries_.clear();
    return;
  }
  for (const auto& entry : entries_) removed_while_walking_.insert(entry.first);
}

void PendingRequestTable::EndWalk() {
  // Walks can nest; with two running, the inner one brings the depth from 2 to 1 and leaves the
  // erasing to the outer one.
  if (--walk_depth_ != 0) return;
  std::set<int32_t> removed = std::move(removed_while_walking_);
  // A moved-from set has unspecified contents, so it is cleared explicitly to keep size() right.
  removed_while_walking_.clear();
  for (int32_t id : removed) entries_.erase(id);
}

bool IsPageGone(int32_t process_id) {
  // The lookup goes through the registry of preference records, so a page without such a record
  // counts as gone.
  runtime_base::HostedPage* page = FindPageByProcessId(process_id);
  return page == nullptr || page->IsBeingDestroyed();
}

PermissionManager::PermissionManager() = default;

// Members are destroyed in reverse order of declaration, so the weak links go before the table and
// its pending replies.
PermissionManager::~PermissionManager() = default;

// The mapping cannot be reversed: 8 and 9 both give "media", and 7 or 10 give "unnamed". The
// results are string literals, so callers never free them.
const char* PermissionNameOfCode(int32_t kind) {
  switch (kind) {
    case 1:
      return "midi-full";
    case 2:
      return "push-messages";
    case 3:
      return "desktop-alert";
    case 4:
      return "geoposition";
    case 5:
      return "protected-play";
    case 6:
      return "midi";
    case 8:
    case 9:
      return "media";
    case 13:
      return "mouse-grabs";
    case 14:
      return "full-frame";
    case 15:
      return "open-outside";
    default:
      return "unnamed";
  }
}

void PermissionManager::SetRequestHandler(PermissionRequestHandler handler) {
  // Replacing one handler with another leaves pending requests alone; their response callbacks are
  // bound to the manager, not to the handler, and still count.
  if (handler.is_empty() && !table_.empty()) {
    table_.Walk([](int32_t, PendingPermissionRequest* request) {
      if (IsPageGone(request->process_id)) return;
      request->reply.RunOnce(request->statuses);
    });
    table_.Clear();
  }
  // Assigned last, so has_request_handler() still reports true while the replies above run.
  handler_ = std::move(handler);
}

int32_t PermissionManager::RequestPermission(int32_t kind, runtime_base::HostedFrame* frame,
                                             const std::string& origin, bool user_gesture,
                                             PermissionReply reply) {
  PermissionStatusReply first = base::BindOnce(
      [](PermissionReply reply, std::vector<int32_t> statuses) {
        // Calling front() on an empty vector is undefined, so an empty list is read as denied.
        reply.RunOnce(statuses.empty() ? kPermissionDenied : statuses.front());
      },
      std::move(reply));
  return RequestPermissions({kind}, frame, origin, user_gesture, std::move(first));
}

int32_t PermissionManager::RequestPermissions(const std::vector<int32_t>& kinds,
                                              runtime_base::HostedFrame* frame,
                                              const std::string& origin, bool user_gesture,
                                              PermissionStatusReply reply) {
  // Without this exit a stored request would start with nothing remaining, and no answer would
  // ever arrive to complete and remove it.
  if (kinds.empty()) {
    reply.RunOnce({});
    return -1;
  }
  if (handler_.is_empty()) {
    std::vector<int32_t> statuses(kinds.size(), kPermissionGranted);
    for (int32_t kind : kinds) {
      if (kind == kPermissionKindSpecial) GrantSpecialRight(frame);
    }
    reply.RunOnce(std::move(statuses));
    return -1;
  }
  runtime_base::HostedPage* page = frame->GetPage();
  auto request = std::make_unique<PendingPermissionRequest>();
  request->process_id = ProcessIdOf(frame);
  request->reply = std::move(reply);
  // Every status starts as denied, so a request for three kinds that ends after only the first was
  // granted reports 0, 1, 1.
  request->statuses.assign(kinds.size(), kPermissionDenied);
  request->remaining = static_cast<int64_t>(kinds.size());
  // The request must be complete before it is stored and the handler runs, since an answer can
  // arrive inside the loop.
  int32_t id = table_.Add(std::move(request));
  // The handler may remove itself or answer at once: keep a reference for the whole loop.
  PermissionRequestHandler handler = handler_;
  // Answers are tied to the index, not the kind, so a kind listed twice needs two answers. If the
  // request ends during the loop, the remaining kinds still reach the handler, but their answers
  // find no entry.
  for (size_t index = 0; index < kinds.size(); ++index) {
    if (kinds[index] == kPermissionKindSpecial) GrantSpecialRight(frame);
    // Repeating: a handler may answer twice; the repeat is ignored.
    handler.Run(page, kinds[index],
                base::BindRepeating(&PermissionManager::OnPermissionResponse,
                                    weak_links_.GetWeakLink(), id, index));
  }
  // The request may already be finished here; cancelling with its id then does nothing.
  return id;
}

// Answers may come in any order. For two kinds the statuses start as 1, 1 with two remaining;
// granting index 1 gives 1, 0 and one remaining, and granting index 0 gives 0, 0 and runs the
// reply.
void PermissionManager::OnPermissionResponse(int32_t id, size_t index, int32_t status) {
  PendingPermissionRequest* request = table_.Lookup(id);
  if (request == nullptr || index >= request->statuses.size()) return;
  // Only the first answer for a permission counts; a repeat would let the reply run before the
  // other permissions were answered.
  if (!request->answered.insert(index).second) return;
  request->statuses[index] = status;
  if (--request->remaining != 0) return;
  // Outside a walk, Remove destroys the request, so the reply and statuses are taken out first.
  // The reply runs last, when the table no longer needs the entry and the callback may start new
  // requests.
  PermissionStatusReply reply = std::move(request->reply);
  std::vector<int32_t> statuses = request->statuses;
  table_.Remove(id);
  reply.RunOnce(std::move(statuses));
}

void PermissionManager::CancelPermissionRequest(int32_t id) {
  PendingPermissionRequest* request = table_.Lookup(id);
  if (request == nullptr) return;
  PermissionStatusReply reply = std::move(request->reply);
  std::vector<int32_t> statuses = request->statuses;
  // Read before the removal, which can destroy the request that holds the process id.
  bool gone = IsPageGone(request->process_id);
  table_.Remove(id);
  if (!gone) reply.RunOnce(std::move(statuses));
}

}  // namespace app
