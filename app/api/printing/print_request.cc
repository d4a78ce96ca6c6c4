/*
 * Carries a settings question from the asking thread to a print worker and brings the answer back.
 * Each question stores its completion and posts a task to the worker's thread; SettingsReady then
 * records the result, renews or clears the cookie and runs the completion. Between messages a
 * request waits in the locked queue, where its cookie finds it again. The tracker owns that queue
 * and holds a reference to each job from its new-document event until it is done or has failed.
 */
#include "app/api/printing/print_request.h"

#include <atomic>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

// Never 0, never repeated.
int32_t NextDocumentCookie() {
  static std::atomic<int32_t> last{0};
  // fetch_add returns the old value, so the first cookie is 0 + 1 = 1. Relaxed order is enough
  // because only the number itself must be unique; no other data is published with it.
  int32_t cookie = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return cookie == 0 ? NextDocumentCookie() : cookie;
}

}  // namespace

// The worker receives `this` while the members declared after it, such as the settings and the
// cookie, are not yet set, so its constructor must not read them.
PrintRequest::PrintRequest(int32_t process_id, int32_t routing_id)
    : process_id_(process_id),
      routing_id_(routing_id),
      worker_(std::make_unique<PrintWorker>(process_id, routing_id, this)),
      document_cookie_(NextDocumentCookie()) {}

PrintRequest::~PrintRequest() = default;

// On failure the new completion is dropped unrun and an earlier one stays in place; callers must
// then post nothing, as there may be no worker.
bool PrintRequest::PrepareWorker(base::Callback<void()> completion) {
  if (worker_ == nullptr || !worker_->StartThread()) return false;
  // An older completion is released unrun.
  pending_completion_ = std::move(completion);
  return true;
}

// The unused first parameter is the point: the bound reference keeps the request alive, and with
// it the worker that the task names by raw pointer, for as long as the request still owns it.
void PrintRequest::PostToWorker(base::Callback<void()> task) {
  worker_->runner()->PostTask(KILN_FROM_HERE,
                              base::BindOnce([](base::RefPtr<PrintRequest>,
                                                base::Callback<void()> task) { task.RunOnce(); },
                                             base::RefPtr<PrintRequest>(this), std::move(task)));
}

void PrintRequest::RequestSettings(int32_t kind, int32_t expected_pages, bool has_selection,
                                   int32_t margin_kind, bool is_scripted, bool is_modifiable,
                                   base::Callback<void()> completion) {
  if (!PrepareWorker(std::move(completion))) return;
  dialog_shown_ = kind == kAskUser;
  PostToWorker(base::BindOnce(&PrintWorker::RequestSettings, worker_.get(), dialog_shown_,
                              expected_pages, has_selection, margin_kind, is_scripted,
                              is_modifiable, std::u16string()));
}

// Asks without a dialog, for 0 expected pages, no selection and margin kind 0, as scripted and
// modifiable content. The other question passes an empty printer name.
void PrintRequest::RequestSettingsForPrinter(const std::u16string& printer_name,
                                             base::Callback<void()> completion) {
  if (!PrepareWorker(std::move(completion))) return;
  dialog_shown_ = false;
  PostToWorker(base::BindOnce(&PrintWorker::RequestSettings, worker_.get(), false, 0, false, 0,
                              true, true, printer_name));
}

void PrintRequest::ApplySettings(std::unique_ptr<base::ValueDictionary> settings,
                                 base::Callback<void()> completion) {
  if (!PrepareWorker(std::move(completion))) return;
  PostToWorker(
      base::BindOnce(&PrintWorker::ApplySettingsDictionary, worker_.get(), std::move(settings)));
}

void PrintRequest::SettingsReady(PrintWorkerSettings settings, int32_t result) {
  dialog_shown_ = false;
  last_result_ = result;
  if (result == kPrintResultCancelled) {
    document_cookie_ = 0;
  } else {
    settings_ = std::move(settings);
    document_cookie_ = NextDocumentCookie();
  }
  if (!pending_completion_) return;
  // Moved out before it runs, so the completion may ask again or queue the request. If it were
  // still stored, TakeByCookie would skip the request as waiting for an answer.
  base::Callback<void()> completion = std::move(pending_completion_);
  completion.RunOnce();
}

// A second call finds no worker and does nothing. The thread stops before the worker is destroyed
// because posted tasks point to it directly.
void PrintRequest::StopWorker() {
  if (worker_ == nullptr) return;
  worker_->StopThread();
  worker_.reset();
}

std::unique_ptr<PrintWorker> PrintRequest::DetachWorker() { return std::move(worker_); }

PendingPrintRequestQueue::~PendingPrintRequestQueue() {
  std::lock_guard<std::mutex> hold(lock_);
  requests_.clear();
}

void PendingPrintRequestQueue::Add(base::RefPtr<PrintRequest> request) {
  std::lock_guard<std::mutex> hold(lock_);
  requests_.push_back(std::move(request));
}

// Searches from the front, so a request queued twice gives up one entry per call. Erasing
// invalidates the iterator, hence the return right after it.
base::RefPtr<PrintRequest> PendingPrintRequestQueue::TakeByCookie(int32_t cookie) {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = requests_.begin(); it != requests_.end(); ++it) {
    if ((*it)->document_cookie() != cookie || (*it)->has_pending_completion()) continue;
    base::RefPtr<PrintRequest> found = std::move(*it);
    requests_.erase(it);
    return found;
  }
  return nullptr;
}

// The new request is not in the list; the caller adds it when it should wait for another message.
base::RefPtr<PrintRequest> PendingPrintRequestQueue::CreateRequest(int32_t process_id,
                                                                   int32_t routing_id) {
  return base::MakeRefCounted<PrintRequest>(process_id, routing_id);
}

size_t PendingPrintRequestQueue::size() {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_.size();
}

namespace {

PrintJobTracker* g_current_tracker = nullptr;

}  // namespace

PrintJobTracker* PrintJobTracker::Current() { return g_current_tracker; }

// Remembers the tracker it replaces so that the destructor can put it back. The null source
// subscribes to print job events from every run.
PrintJobTracker::PrintJobTracker() : previous_(g_current_tracker) {
  g_current_tracker = this;
  registration_.Add(this, runtime_base::kNotificationPrintJobEvent, /*source=*/nullptr);
}

PrintJobTracker::~PrintJobTracker() {
  if (g_current_tracker == this) g_current_tracker = previous_;
  queue_ = nullptr;
  jobs_.clear();
  registration_.RemoveAll();
}

void PrintJobTracker::Observe(int32_t kind, base::RefCountedObject* source,
                              const runtime_base::HostEventDetails& details) {
  if (kind != runtime_base::kNotificationPrintJobEvent) return;
  Observe(details.code, base::RefPtr<base::RefCountedObject>(source));
}

base::RefPtr<PendingPrintRequestQueue> PrintJobTracker::GetQueue() {
  if (queue_ == nullptr) queue_ = base::MakeRefCounted<PendingPrintRequestQueue>();
  return queue_;
}

// The key is taken before the reference moves into the map. It can't dangle while listed, because
// the entry holds the job, and a repeated new-document event leaves the existing entry as it is.
void PrintJobTracker::Observe(int32_t event, base::RefPtr<base::RefCountedObject> job) {
  if (job == nullptr) return;
  const base::RefCountedObject* key = job.get();
  switch (event) {
    case kJobNewDocument:
      jobs_.emplace(key, std::move(job));
      return;
    case kJobDone:
    case kJobFailed:
      jobs_.erase(key);
      return;
    default:
      return;
  }
}

}  // namespace app
