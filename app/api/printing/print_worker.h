// PrintWorker: the thread on which print settings are asked for and applied.
//
//   auto worker = std::make_unique<app::PrintWorker>(process_id, routing_id);
//   worker->Start();
//   worker->runner()->PostTask(KILN_FROM_HERE, base::BindOnce(&app::PrintWorker::RequestSettings,
//       base::Unretained... , request));   // see PrintRequest, which does this
//
// This is the stand-in worker of the headless desktop, until the printing service replaces it:
// it answers every request with the default printer's settings (DefaultPrintSettings) and prints
// nothing. A request that would show the print dialog is answered as the headless desktop answers
// a dialog without a canned answer: the user cancelled (result 2). Results: 0 success, 1 the
// settings were applied but reported a state of their own, 2 cancelled.
//
// The worker belongs to the thread that made it; its requests run on its own thread and answer
// through the reply callback they were given (which the caller makes thread-safe).

#ifndef APP_API_PRINTING_PRINT_WORKER_H_
#define APP_API_PRINTING_PRINT_WORKER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/api/printing/print_parameters_record.h"
#include "base/callback/callback.h"
#include "base/tasks/loop_thread.h"
#include "base/values/value_dictionary.h"

namespace app {

inline constexpr int32_t kPrintResultSuccess = 0;
inline constexpr int32_t kPrintResultReportedState = 1;
inline constexpr int32_t kPrintResultCancelled = 2;

class PrintWorker {
 public:
  using Reply = base::Callback<void(PrintWorkerSettings, int32_t)>;

  PrintWorker(int32_t process_id, int32_t routing_id);
  PrintWorker(const PrintWorker&) = delete;
  PrintWorker& operator=(const PrintWorker&) = delete;
  // Stops the thread (what was posted still runs first).
  ~PrintWorker();

  // Starts the thread; true when it runs (also when it already ran).
  bool Start();
  bool started() const { return started_; }
  // Runs what was posted, then joins the thread.
  void Stop();
  base::RefPtr<base::TaskRunner> runner() { return thread_.Runner(); }

  // On the worker's thread: the settings for the request, handed to `reply`.
  void RequestSettings(bool ask_user, int32_t expected_pages, bool has_selection,
                       int32_t margin_kind, bool is_scripted, bool is_modifiable,
                       std::u16string printer_name, Reply reply);
  void ApplySettings(std::unique_ptr<base::ValueDictionary> settings, Reply reply);

  int32_t process_id() const { return process_id_; }
  int32_t routing_id() const { return routing_id_; }

 private:
  const int32_t process_id_;
  const int32_t routing_id_;
  base::LoopThread thread_{"PrintWorker"};
  bool started_ = false;
};

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_WORKER_H_
