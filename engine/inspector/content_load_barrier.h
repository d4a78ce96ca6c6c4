// ContentLoadBarrier: makes sure the texts of the inspected frames' documents and of their loaded
// style sheets are at hand before agents that show or search them go on. On first use it asks
// the fetch layer, cache-only, for each document's own resource and each external sheet, watches
// those fetches, and runs the callbacks agents queued once none is pending.
//
//   ContentLoadBarrier barrier(&frames, &fetch_layer, runner);
//   int32_t client = barrier.TakeClientId();
//   barrier.WhenLoaded(client, base::BindOnce(&Agent::Go, agent));   // may run before returning
//   barrier.Cancel(client);                                           // drops what is queued
//
// Requests never leave the cache and never carry a method or a body: a document that was the
// answer to a form submission is not submitted again. A fetch that never finishes stops being
// waited for after the time limit. Main thread.

#ifndef ENGINE_INSPECTOR_CONTENT_LOAD_BARRIER_H_
#define ENGINE_INSPECTOR_CONTENT_LOAD_BARRIER_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/callback/bound_callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ContentLoadBarrier;
class ContentLoadWatcher;
class Document;
class InProcessFrame;
class InspectedFrames;

// What the barrier asks for: a URL (with its referrer for a document), answered from the cache
// only.
struct ContentRequest {
  RefString url;
  RefString referrer;
  int32_t cache_mode = 0;
  int32_t request_context = 0;
};

// The cache mode that answers from the cache only and never goes to the network, and the request
// context of the barrier's requests.
inline constexpr int32_t kContentCacheOnlyMode = 4;
inline constexpr int32_t kContentRequestContext = 17;

// The resource types the watchers tell apart.
inline constexpr int32_t kContentPlainResource = 5;
inline constexpr int32_t kContentStyleSheetResource = 2;

// A fetched resource as the barrier watches it. It calls each client's finished notification
// once it has finished (at once, from AddClient, when it already has); a client may remove
// itself while it is notified.
class ContentResource {
 public:
  virtual ~ContentResource() = default;
  virtual int32_t type() const = 0;
  virtual void AddClient(ContentLoadWatcher* client) = 0;
  virtual void RemoveClient(ContentLoadWatcher* client) = 0;
};

// The fetch layer the barrier asks; null when no fetch started.
class ContentFetchLayer {
 public:
  virtual ~ContentFetchLayer() = default;
  virtual std::shared_ptr<ContentResource> FetchPlainResource(Document* document,
                                                              const ContentRequest& request) = 0;
  virtual std::shared_ptr<ContentResource> FetchStyleSheet(Document* document,
                                                           const ContentRequest& request) = 0;
};

// The fetch layer of a page process whose engine holds what it shows: a document's own resource
// was read whole when it was parsed, and a sheet the barrier asks for has finished loading (sheets
// still loading their imports are not asked for), so each answer has finished at once.
class HeldContentFetchLayer final : public ContentFetchLayer {
 public:
  std::shared_ptr<ContentResource> FetchPlainResource(Document* document,
                                                      const ContentRequest& request) override;
  std::shared_ptr<ContentResource> FetchStyleSheet(Document* document,
                                                   const ContentRequest& request) override;
};

// Watches one fetch for its barrier (which it stops telling once the barrier let it go).
class ContentLoadWatcher {
 public:
  ContentLoadWatcher(ContentLoadBarrier* barrier, std::shared_ptr<ContentResource> resource)
      : barrier_(barrier), resource_(std::move(resource)) {}
  ContentLoadWatcher(const ContentLoadWatcher&) = delete;
  ContentLoadWatcher& operator=(const ContentLoadWatcher&) = delete;

  // The generic finished notification, ignored for style sheets, which report through
  // SheetLoaded instead.
  void ResourceFinished();
  void SheetLoaded();
  ContentResource* resource() const { return resource_.get(); }
  void DetachFromBarrier() { barrier_ = nullptr; }

  static constexpr char kDebugName[] = "ContentLoadWatcher";

 private:
  void Finished();

  ContentLoadBarrier* barrier_;
  std::shared_ptr<ContentResource> resource_;
};

class ContentLoadBarrier {
 public:
  // How long a start waits for fetches that never finish.
  static constexpr int64_t kDefaultTimeLimitMs = 10000;

  // `frames` and `fetch_layer` must outlive the barrier; the time limit runs on `runner` (none
  // when null: then only finishing fetches end a wait).
  ContentLoadBarrier(InspectedFrames* frames, ContentFetchLayer* fetch_layer,
                     base::RefPtr<base::TaskRunner> runner,
                     base::Duration time_limit = base::Duration::FromMilliseconds(
                         kDefaultTimeLimitMs));
  ~ContentLoadBarrier();
  ContentLoadBarrier(const ContentLoadBarrier&) = delete;
  ContentLoadBarrier& operator=(const ContentLoadBarrier&) = delete;

  // A new client id (the first is 1).
  int32_t TakeClientId() { return static_cast<int32_t>(++last_client_id_); }

  // Starts loading when not started, queues `callback` for the client, then runs every queued
  // callback when nothing is pending (so `callback` may run before this returns).
  void WhenLoaded(int32_t client_id, base::BoundCallback callback);
  // Drops the client's queued callbacks without running them.
  void Cancel(int32_t client_id);
  // The inspected frame committed a new load: waits end (queued callbacks run when the last
  // start had completed) and the next wait starts again with the new documents. Other frames
  // are ignored.
  void FrameCommittedLoad(InProcessFrame* frame);

  bool started() const { return started_; }
  size_t pending_count() const { return pending_.size(); }

 private:
  friend class ContentLoadWatcher;

  void Start();
  void Watch(std::shared_ptr<ContentResource> resource);
  void WatcherFinished(ContentLoadWatcher* watcher);
  void CheckDone();
  // Lets every pending watcher go (each removed from its resource's clients).
  void DropPendingWatchers();
  void TimeLimitReached(uint64_t generation);

  // Ordered by client id so that callbacks run in a fixed order between clients.
  std::map<int32_t, std::vector<base::BoundCallback>> callbacks_by_client_;
  bool all_requests_started_ = false;
  bool started_ = false;
  InspectedFrames* frames_;
  ContentFetchLayer* fetch_layer_;
  std::unordered_map<ContentLoadWatcher*, std::unique_ptr<ContentLoadWatcher>> pending_;
  std::vector<std::shared_ptr<ContentResource>> resources_;
  uint32_t last_client_id_ = 0;
  base::RefPtr<base::TaskRunner> runner_;
  base::Duration time_limit_;
  // Counts starts, so that a time limit of an earlier start finds itself outdated.
  uint64_t generation_ = 0;
  // Cleared when the barrier dies, so a posted time limit finds it gone.
  std::shared_ptr<ContentLoadBarrier*> self_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CONTENT_LOAD_BARRIER_H_
