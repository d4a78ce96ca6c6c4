#include "engine/inspector/content_load_barrier.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "base/callback/bind.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/style_rule_lists.h"

namespace engine {
namespace {

RefString Utf8Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

std::string UrlKey(const RefString& url) { return RefStringToUtf8(url); }

// A resource the engine holds already: it tells each new client at once.
class HeldResource final : public ContentResource {
 public:
  explicit HeldResource(int32_t type) : type_(type) {}
  int32_t type() const override { return type_; }
  void AddClient(ContentLoadWatcher* client) override {
    if (type_ == kContentStyleSheetResource) {
      client->SheetLoaded();
    } else {
      client->ResourceFinished();
    }
  }
  void RemoveClient(ContentLoadWatcher*) override {}

 private:
  int32_t type_;
};

}  // namespace

std::shared_ptr<ContentResource> HeldContentFetchLayer::FetchPlainResource(
    Document*, const ContentRequest&) {
  return std::make_shared<HeldResource>(kContentPlainResource);
}

std::shared_ptr<ContentResource> HeldContentFetchLayer::FetchStyleSheet(Document*,
                                                                        const ContentRequest&) {
  return std::make_shared<HeldResource>(kContentStyleSheetResource);
}

void ContentLoadWatcher::ResourceFinished() {
  // A sheet's load is reported by SheetLoaded.
  if (resource_->type() == kContentStyleSheetResource) return;
  Finished();
}

void ContentLoadWatcher::SheetLoaded() { Finished(); }

void ContentLoadWatcher::Finished() {
  // The resource is held here: the barrier frees this watcher as it lets it go.
  std::shared_ptr<ContentResource> resource = resource_;
  resource->RemoveClient(this);
  if (ContentLoadBarrier* barrier = barrier_) {
    barrier_ = nullptr;
    barrier->WatcherFinished(this);
  }
}

ContentLoadBarrier::ContentLoadBarrier(InspectedFrames* frames, ContentFetchLayer* fetch_layer,
                                       base::RefPtr<base::TaskRunner> runner,
                                       base::Duration time_limit)
    : frames_(frames),
      fetch_layer_(fetch_layer),
      runner_(std::move(runner)),
      time_limit_(time_limit),
      self_(std::make_shared<ContentLoadBarrier*>(this)) {}

ContentLoadBarrier::~ContentLoadBarrier() {
  *self_ = nullptr;
  DropPendingWatchers();
}

void ContentLoadBarrier::WhenLoaded(int32_t client_id, base::BoundCallback callback) {
  if (!started_) Start();
  callbacks_by_client_[client_id].push_back(std::move(callback));
  CheckDone();
}

void ContentLoadBarrier::Cancel(int32_t client_id) { callbacks_by_client_.erase(client_id); }

void ContentLoadBarrier::Start() {
  started_ = true;
  ++generation_;
  std::vector<Document*> documents;
  if (frames_ != nullptr) {
    for (InProcessFrame* frame : frames_->Frames()) {
      if (frame->document() != nullptr) documents.push_back(frame->document());
    }
  }
  for (Document* document : documents) {
    std::unordered_set<std::string> fetched;
    // The document's own resource, cache-only. The request carries no method and no body: a
    // document that answered a form submission is looked up, never submitted again.
    ContentRequest request;
    request.url = Utf8Text(document->url());
    request.referrer = document->Referrer();
    request.cache_mode = kContentCacheOnlyMode;
    request.request_context = kContentRequestContext;
    if (!request.url.IsEmpty()) {
      fetched.insert(UrlKey(request.url));
      if (auto resource = fetch_layer_->FetchPlainResource(document, request)) {
        Watch(std::move(resource));
      }
    }
    // The loaded external sheets, each imported one right after its importer.
    if (document->style_engine() == nullptr) continue;
    std::vector<StyleSheet*> sheets;
    for (const ActiveSheetEntry& entry : document->style_engine()->ActiveSheetsForInspector()) {
      if (entry.object != nullptr) ExpandSheetWithImports(entry.object, &sheets);
    }
    for (StyleSheet* sheet : sheets) {
      if (sheet->is_inline()) continue;
      const ParsedStyleSheet* contents = sheet->contents();
      // Sheets that are still loading their imports are read once they are done.
      if (contents == nullptr || contents->IsLoadingImports()) continue;
      const RefString& url = contents->url();
      if (url.IsNull() || url.IsEmpty()) continue;
      if (!fetched.insert(UrlKey(url)).second) continue;
      ContentRequest sheet_request;
      sheet_request.url = url;
      sheet_request.cache_mode = kContentCacheOnlyMode;
      sheet_request.request_context = kContentRequestContext;
      if (auto resource = fetch_layer_->FetchStyleSheet(document, sheet_request)) {
        Watch(std::move(resource));
      }
    }
  }
  // A fetch that never finishes must not hold the waiters forever.
  if (runner_ != nullptr && !pending_.empty()) {
    runner_->PostTaskAfter(
        KILN_FROM_HERE,
        base::BindOnce(
            [](std::weak_ptr<ContentLoadBarrier*> weak, uint64_t generation) {
              std::shared_ptr<ContentLoadBarrier*> self = weak.lock();
              if (self != nullptr && *self != nullptr) (*self)->TimeLimitReached(generation);
            },
            std::weak_ptr<ContentLoadBarrier*>(self_), generation_),
        time_limit_);
  }
  all_requests_started_ = true;
  CheckDone();
}

void ContentLoadBarrier::Watch(std::shared_ptr<ContentResource> resource) {
  resources_.push_back(resource);
  auto watcher = std::make_unique<ContentLoadWatcher>(this, resource);
  ContentLoadWatcher* raw = watcher.get();
  pending_.emplace(raw, std::move(watcher));
  // A resource that has finished already tells the watcher at once; nothing runs yet, as not
  // every request has started.
  resource->AddClient(raw);
}

void ContentLoadBarrier::WatcherFinished(ContentLoadWatcher* watcher) {
  pending_.erase(watcher);
  CheckDone();
}

void ContentLoadBarrier::CheckDone() {
  if (!all_requests_started_ || !pending_.empty()) return;
  // Callbacks queued while these run wait in the emptied table for the next check.
  std::map<int32_t, std::vector<base::BoundCallback>> ready = std::move(callbacks_by_client_);
  callbacks_by_client_.clear();
  for (auto& [client, callbacks] : ready) {
    for (base::BoundCallback& callback : callbacks) callback.RunOnceAndRelease();
  }
}

void ContentLoadBarrier::DropPendingWatchers() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [raw, watcher] : pending) {
    watcher->DetachFromBarrier();
    watcher->resource()->RemoveClient(raw);
  }
}

void ContentLoadBarrier::TimeLimitReached(uint64_t generation) {
  if (generation != generation_ || !started_ || pending_.empty()) return;
  DropPendingWatchers();
  CheckDone();
}

void ContentLoadBarrier::FrameCommittedLoad(InProcessFrame* frame) {
  if (frames_ == nullptr || frame != frames_->root()) return;
  DropPendingWatchers();
  resources_.clear();
  resources_.shrink_to_fit();
  // Waiters of a completed start run now, so that none hangs.
  CheckDone();
  started_ = false;
  all_requests_started_ = false;
}

}  // namespace engine
