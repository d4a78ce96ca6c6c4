// Print requests: one conversation of a page about print settings (PrintRequest), the queue in
// which requests wait between host messages (PendingPrintRequestQueue), and the tracker of the
// print jobs under way (PrintJobTracker), which owns the queue.
//
//   base::RefPtr<app::PendingPrintRequestQueue> queue = tracker.GetQueue();
//   base::RefPtr<app::PrintRequest> request = queue->TakeByCookie(cookie);
//   if (request == nullptr) request = queue->CreateRequest(process_id, routing_id);
//   request->RequestSettings(app::kAskUser, pages, selection, margins, scripted, modifiable,
//                            base::BindOnce(&Filter::Answer, filter, request));
//   ...Answer, on the asking thread: request->settings(), request->last_result(), then
//   queue->Add(request) to keep it for the next message, or request->StopWorker().
//
// A request owns its worker (app/api/printing/print_worker.h) and keeps one completion: asking
// again before the answer came releases the older completion unrun. The answer arrives on the
// thread that made the request: its result (0 success, 1 a reported state, 2 cancelled) is kept;
// a cancel leaves the settings as they were and makes the document cookie 0, so the request can
// no longer be found by cookie; any other result takes the settings and a fresh cookie. Cookies
// are never 0 otherwise and never repeat in the process.
//
// The queue may be used from any thread (one lock around its list). Requests and the queue are
// reference counted across threads; the tracker belongs to the main thread.

#ifndef APP_API_PRINTING_PRINT_REQUEST_H_
#define APP_API_PRINTING_PRINT_REQUEST_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/api/printing/print_parameters_record.h"
#include "app/api/printing/print_worker.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/notifications/host_event_bus.h"

namespace app {

// The settings kinds of RequestSettings.
inline constexpr int32_t kUseDefaults = 0;
inline constexpr int32_t kAskUser = 1;

class PrintRequest final : public PrintWorkerOwner {
 public:
  // Needs a current task runner: the answers come back to it.
  PrintRequest(int32_t process_id, int32_t routing_id);

  void RequestSettings(int32_t kind, int32_t expected_pages, bool has_selection,
                       int32_t margin_kind, bool is_scripted, bool is_modifiable,
                       base::Callback<void()> completion);
  void RequestSettingsForPrinter(const std::u16string& printer_name,
                                 base::Callback<void()> completion);
  void ApplySettings(std::unique_ptr<base::ValueDictionary> settings,
                     base::Callback<void()> completion);
  // The worker's answer (on the request's thread).
  void SettingsReady(PrintWorkerSettings settings, int32_t result);
  void OnSettingsDone(PrintWorkerSettings settings, int32_t result) override {
    SettingsReady(std::move(settings), result);
  }

  // Stops and destroys the worker, when the request still has one.
  void StopWorker();
  // Hands the worker out; the request has none afterwards.
  std::unique_ptr<PrintWorker> DetachWorker();

  // The page process and frame the request was made for.
  int32_t process_id() const { return process_id_; }
  int32_t routing_id() const { return routing_id_; }
  const PrintWorkerSettings& settings() const { return settings_; }
  int32_t document_cookie() const { return document_cookie_; }
  int32_t last_result() const { return last_result_; }
  bool dialog_shown() const { return dialog_shown_; }
  bool has_pending_completion() const { return static_cast<bool>(pending_completion_); }
  PrintWorker* worker() const { return worker_.get(); }

 private:
  ~PrintRequest() override;

  // Starts the worker's thread and keeps `completion`; false when there is no worker.
  bool PrepareWorker(base::Callback<void()> completion);
  // Runs `task` on the worker's thread, holding this request until it ran.
  void PostToWorker(base::Callback<void()> task);

  const int32_t process_id_;
  const int32_t routing_id_;
  std::unique_ptr<PrintWorker> worker_;
  PrintWorkerSettings settings_;
  bool dialog_shown_ = false;
  int32_t document_cookie_;
  int32_t last_result_ = kPrintResultCancelled;
  base::Callback<void()> pending_completion_;
};

class PendingPrintRequestQueue final : public base::RefCountedObject {
 public:
  PendingPrintRequestQueue() = default;

  void Add(base::RefPtr<PrintRequest> request);
  // The first waiting request with the cookie and no pending completion, taken out; null when
  // there is none.
  base::RefPtr<PrintRequest> TakeByCookie(int32_t cookie);
  base::RefPtr<PrintRequest> CreateRequest(int32_t process_id, int32_t routing_id);
  size_t size();

 private:
  ~PendingPrintRequestQueue() override;

  std::mutex lock_;
  std::vector<base::RefPtr<PrintRequest>> requests_;
};

// The print jobs under way, told by job events; and the owner of the request queue.
// Registered with the process's host event bus for every print job's events from
// construction to destruction (runtime_base/notifications/host_event_bus.h).
class PrintJobTracker final : private runtime_base::NotificationObserver {
 public:
  // The job events it acts on.
  static constexpr int32_t kJobNewDocument = runtime_base::kPrintJobNewDocument;
  static constexpr int32_t kJobDone = runtime_base::kPrintJobDone;
  static constexpr int32_t kJobFailed = runtime_base::kPrintJobFailed;

  PrintJobTracker();
  PrintJobTracker(const PrintJobTracker&) = delete;
  PrintJobTracker& operator=(const PrintJobTracker&) = delete;
  ~PrintJobTracker() override;

  // The tracker of the process (the latest made that still lives), or null. Main thread.
  static PrintJobTracker* Current();

  // The queue, made on first use; a new reference.
  base::RefPtr<PendingPrintRequestQueue> GetQueue();
  // Event 3 tracks the job, 7 and 9 let it go; other events change nothing.
  void Observe(int32_t event, base::RefPtr<base::RefCountedObject> job);
  size_t job_count() const { return jobs_.size(); }

 private:
  std::map<const base::RefCountedObject*, base::RefPtr<base::RefCountedObject>> jobs_;
  // runtime_base::NotificationObserver: a print job's event.
  void Observe(int32_t kind, base::RefCountedObject* source,
               const runtime_base::HostEventDetails& details) override;

  base::RefPtr<PendingPrintRequestQueue> queue_;
  runtime_base::HostEventSubscription registration_;
  PrintJobTracker* previous_ = nullptr;
};

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_REQUEST_H_
