// PrintWorker: the printer work of one page view's printing, on a thread of its own, and
// PrintWorkerOwner, the base of what a worker works for (a settings request, a print run).
//
//   class Request final : public app::PrintWorkerOwner {
//     void OnSettingsDone(app::PrintWorkerSettings settings, int32_t result) override;
//   };
//   auto worker = std::make_unique<app::PrintWorker>(process_id, routing_id, owner.get());
//   worker->StartThread();
//   worker->runner()->PostTask(KILN_FROM_HERE, base::BindOnce(&app::PrintWorker::RequestSettings,
//       base::Unretained(worker.get()), false, 3, false, 0, false, true, std::u16string()));
//   // the owner hears OnSettingsDone on its own thread; later, for a run:
//   worker->runner()->PostTask(..., &PrintWorker::SetDocument, document);
//   worker->runner()->PostTask(..., &PrintWorker::BeginDocument, document);
//   // job events (notification kNotificationPrintJobEvent, source the owner, details
//   // {kind, PrintJobEvent}) arrive on the owner's thread: 4 a page starts, 5 it is printed,
//   // 6 the document is printed, 9 printing failed
//
// The worker owns a printing context (runtime_base/ui/printing_context.h) whose dialogs, default
// settings and settings updates run on the UI thread (host thread 0; in a process without host
// threads, the owner's thread); the printer output runs on the worker's thread. Each task posted
// to another thread holds a reference to the owner, so the owner, which must own the worker,
// outlives it; the worker's delayed polls for pages that have not arrived (every
// kPagePollInterval) are bound to a weak link and do nothing once the worker is gone. The
// document and the page cursor belong to the worker's thread.
//
// Settings results: kPrintResultSuccess, kPrintResultReportedState (the settings were applied
// but the printer reported a state of its own) and kPrintResultCancelled; the printing library's
// failure is reported as cancelled, its cancel as cancelled too.

#ifndef APP_API_PRINTING_PRINT_WORKER_H_
#define APP_API_PRINTING_PRINT_WORKER_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "app/api/printing/print_parameters_record.h"
#include "base/callback/callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/ui/printing_context.h"

namespace app {

inline constexpr int32_t kPrintResultSuccess = 0;
inline constexpr int32_t kPrintResultReportedState = 1;
inline constexpr int32_t kPrintResultCancelled = 2;

inline constexpr char kPrintWorkerThreadName[] = "Printing worker";
inline constexpr base::Duration kPagePollInterval = base::Duration::FromMilliseconds(500);

class PrintWorkerOwner : public base::RefCountedObject {
 public:
  // Needs a current task runner: the owner's answers come back to it.
  PrintWorkerOwner();

  // Posts `task` to the owner's thread at once; false when the thread's loop is gone.
  bool PostToOwner(const base::CodeLocation& location, base::Callback<void()> task);
  const base::RefPtr<base::TaskRunner>& owner_runner() const { return owner_runner_; }

  // A settings request was answered (owner's thread).
  virtual void OnSettingsDone(PrintWorkerSettings settings, int32_t result) {}

 protected:
  ~PrintWorkerOwner() override;

 private:
  base::RefPtr<base::TaskRunner> owner_runner_;
};

// A job event: what notification kNotificationPrintJobEvent carries as its details' record.
class PrintJobEvent final : public base::RefCountedObject {
 public:
  PrintJobEvent(base::RefPtr<runtime_base::PrintedDocument> document,
                base::RefPtr<runtime_base::PrintedPage> page, int32_t kind)
      : document_(std::move(document)), page_(std::move(page)), kind_(kind) {}

  runtime_base::PrintedDocument* document() const { return document_.get(); }
  runtime_base::PrintedPage* page() const { return page_.get(); }
  int32_t kind() const { return kind_; }

 private:
  ~PrintJobEvent() override = default;

  base::RefPtr<runtime_base::PrintedDocument> document_;
  base::RefPtr<runtime_base::PrintedPage> page_;
  const int32_t kind_;
};

// What the printing context asks of the page it prints for. The window is found through the hook
// the window layer installs (none: no parent window).
class PrintWindowLocator final : public runtime_base::PrintingContext::Delegate {
 public:
  using WindowFinder = win::HWND (*)(int32_t process_id, int32_t frame_id);
  static void SetWindowFinder(WindowFinder finder);

  PrintWindowLocator(int32_t process_id, int32_t frame_id)
      : process_id_(process_id), frame_id_(frame_id) {}

  win::HWND GetParentWindow() override;
  std::string GetApplicationLocale() override;

 private:
  const int32_t process_id_;
  const int32_t frame_id_;
};

// The settings dictionary the printing context accepts, from its settings record.
std::unique_ptr<base::ValueDictionary> PrintSettingsToDictionary(
    const runtime_base::PrintSettingsRecord& settings);
// The parameters a page prints with, from the printing context's settings.
PrintWorkerSettings WorkerSettingsFromRecord(const runtime_base::PrintSettingsRecord& settings);

class PrintWorker {
 public:
  // `owner` must own the worker (it outlives every task the worker posts).
  PrintWorker(int32_t process_id, int32_t routing_id, PrintWorkerOwner* owner);
  PrintWorker(const PrintWorker&) = delete;
  PrintWorker& operator=(const PrintWorker&) = delete;
  // Stops the thread (what was posted still runs first).
  ~PrintWorker();

  // Starts the thread; true when it runs (also when it already ran).
  bool StartThread();
  bool started() const { return runner_ != nullptr; }
  // Runs what was posted, then joins the thread.
  void StopThread();
  const base::RefPtr<base::TaskRunner>& runner() const { return runner_; }
  // Asks the thread to end once its queued tasks ran, without waiting.
  void RequestThreadStop() {
    if (own_thread_) thread_.RequestShutdown();
  }
  // True while the worker's own thread still runs its loop.
  bool IsThreadRunning() { return own_thread_ && thread_.IsActive(); }
  // A new owner takes the worker over (a print run from its settings request); owner's thread,
  // while nothing the worker posted for the old owner is on its way.
  void SetOwner(PrintWorkerOwner* owner) { owner_ = owner; }
  // The printing context's settings; while the worker is idle.
  const runtime_base::PrintSettingsRecord& context_settings() const { return context_.settings(); }
  // Sets the backgrounds flag of the settings the printer gets. On the owner's thread, once the
  // settings are settled and before the document begins on the worker's thread.
  void SetPrintBackgrounds(bool backgrounds) { context_.SetPrintBackgrounds(backgrounds); }
  // Tests: the worker's tasks run on `runner` in place of a thread of its own.
  void UseRunnerForTesting(base::RefPtr<base::TaskRunner> runner) { runner_ = std::move(runner); }

  // Worker thread.
  void RequestSettings(bool ask_user, int32_t expected_pages, bool has_selection,
                       int32_t margin_type, bool is_scripted, bool is_modifiable,
                       std::u16string device_name);
  void ApplySettingsDictionary(std::unique_ptr<base::ValueDictionary> settings);
  void SetDocument(base::RefPtr<runtime_base::PrintedDocument> document);
  void BeginDocument(base::RefPtr<runtime_base::PrintedDocument> document);
  void PrintAvailablePages();
  void CancelContext();

  // UI thread.
  void SettingsFromDialog(int32_t page_count, bool has_selection, bool is_scripted);
  void SettingsFromDefaults();
  void SettingsFromDeviceName(std::u16string device_name);
  void ApplySettingsOnUi(std::unique_ptr<base::ValueDictionary> settings);
  // Any thread.
  void DeliverSettings(int32_t result);

  int32_t process_id() const { return process_id_; }
  int32_t routing_id() const { return routing_id_; }
  bool printing() const { return cursor_.has_value(); }
  runtime_base::PrintedDocument* document() const { return document_.get(); }

 private:
  void PrintOnePage(const base::RefPtr<runtime_base::PrintedPage>& page);
  void FinishDocument();
  void FailRun();
  void PostToUi(const base::CodeLocation& location, base::Callback<void()> task);
  void PostJobEvent(const base::CodeLocation& location, int32_t kind,
                    base::RefPtr<runtime_base::PrintedPage> page);

  const int32_t process_id_;
  const int32_t routing_id_;
  PrintWindowLocator delegate_;
  runtime_base::PrintingContext context_;
  base::RefPtr<runtime_base::PrintedDocument> document_;
  PrintWorkerOwner* owner_;
  std::optional<runtime_base::PrintPageCursor> cursor_;
  base::LoopThread thread_{kPrintWorkerThreadName};
  bool own_thread_ = false;
  base::RefPtr<base::TaskRunner> runner_;
  base::WeakLinkIssuerFor<PrintWorker> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_WORKER_H_
