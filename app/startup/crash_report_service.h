// CrashReportService: the crash-report service of the service start mode (crash_service_main.h).
// It owns the dump server (crashlib/dump_server.h) that the application's processes register
// with, counts its clients, annotates, moves and uploads the dumps the server writes, and ends
// its message loop when uploading is on and its last client has gone.
//
//   app::CrashReportService service(base::CommandLine::OfThisProcess());
//   if (!service.Initialize(application_name, crash_directory, crash_directory)) return 2;
//   int exit_code = service.RunMessageLoop();   // until the service window closes
//
// Its switches (crash_service_switches.h) come from the command line given to the constructor.
// Uploading is on when the per-day limit is positive; dumps then go to the collector address
// (https, or http on the loopback; none is built in), in the background with retries, and are
// deleted afterwards (crash_service_uploads.cc).
//
// Dumps kept in the dump directory by earlier runs (not uploaded: uploading was off, the
// collector refused or unreachable, or the service ended first) are found again at start-up,
// listed by kept_dumps(), and offered for upload under the rules a new dump meets: their
// annotation file gives the annotations (the skip-upload key keeps a dump where it is) and the
// service's reporter tag replaces theirs. Only plain files named "*.dmp" count, oldest first; at
// most the day's report limit of them are offered per start, the others wait for a later one.
//
// The end of the message loop (the last client gone, or the end of the session) ends the
// uploads too: the one in progress is aborted, waits between attempts end, queued and later ones
// do not start, and their dumps stay where they are for another time. Each attempt has the report
// sender's connect and total time limits (crashlib/report_sender.h); running out of either is a
// failed attempt, retried by the schedule.
//
// Threads: Initialize, RunMessageLoop and the destructor belong to one thread, which owns the
// service window. The dump server calls NoteClientStarted, HandleDumpWritten and
// NoteClientEnded on pool threads, several at once; each runs inside the process-wide
// BusyCallbackCount, which the loop waits to drain before it returns. Uploads run as pool work
// items; they and the destructor are serialised by the upload lock, and the destructor waits for
// every upload task to have ended. The closing decision at the last client's end takes no lock: it
// ends the uploads (EndUploads) and closes the window, so that a send waiting for its collector
// never holds the service.

#ifndef APP_STARTUP_CRASH_REPORT_SERVICE_H_
#define APP_STARTUP_CRASH_REPORT_SERVICE_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/startup/dump_annotations.h"
#include "base/process/command_line.h"
#include "base/sync/lock_word.h"
#include "base/threads/signal_event.h"
#include "crashlib/client_record.h"
#include "crashlib/dump_server.h"
#include "crashlib/report_sender.h"

namespace app {

// Dump-server callbacks in progress in this process.
extern std::atomic<int32_t> BusyCallbackCount;

// Counts one dump-server callback in BusyCallbackCount for as long as it runs.
class BusyCallbackScope {
 public:
  BusyCallbackScope() { BusyCallbackCount.fetch_add(1, std::memory_order_acq_rel); }
  ~BusyCallbackScope() { BusyCallbackCount.fetch_sub(1, std::memory_order_acq_rel); }
  BusyCallbackScope(const BusyCallbackScope&) = delete;
  BusyCallbackScope& operator=(const BusyCallbackScope&) = delete;
};

// The waits before the six upload attempts, in milliseconds: at once, then 15 min, 1 h, 4 h,
// 8 h and 24 h.
inline constexpr int64_t kUploadRetryWaits[6] = {0, 900000, 3600000, 14400000, 28800000, 86400000};
// The wait between a client's end and the closing decision.
inline constexpr int64_t kLastClientWaitMilliseconds = 1000;

// The report id texts when the collector gives none.
inline constexpr std::u16string_view kReportNotSent = u"not-sent";
inline constexpr std::u16string_view kReportNetworkFailure = u"network-failure";
inline constexpr std::u16string_view kReportRejected = u"reject-4xx";
inline constexpr std::u16string_view kReportThrottled = u"limit-today";
inline constexpr std::u16string_view kReportOtherResult = u"odd-reply";
// The form field of the dump file in an upload.
inline constexpr std::u16string_view kDumpFileField = u"kiln_crash_dump_file";

static_assert(kReportNotSent.size() == 8 && kReportNetworkFailure.size() == 15 &&
              kReportRejected.size() == 10 && kReportThrottled.size() == 11 &&
              kReportOtherResult.size() == 9 && kDumpFileField.size() == 20);

class CrashReportService {
 public:
  // Sleeps of the service (the closing decision's wait, the retry waits), replaceable by tests.
  using WaitFunction = void (*)(void* context, int64_t milliseconds);
  // Told when an upload task has finished (its dump deleted or not), for tests.
  using UploadDoneFunction = void (*)(void* context);

  // `switches` (not owned; must outlive the service) holds the service's switches.
  explicit CrashReportService(const base::CommandLine* switches);
  CrashReportService(const CrashReportService&) = delete;
  CrashReportService& operator=(const CrashReportService&) = delete;
  // Ends the uploads (EndUploads) and waits for their tasks to end, then takes the upload lock,
  // destroys the dump server (waiting for its callbacks), then the uploader.
  ~CrashReportService();

  // Starts the dump server on the pipe, creates the service window and sets the ready event.
  // False, with one error logged, when any of these fails.
  bool Initialize(const std::u16string& application_name, const base::FilePath& crash_directory,
                  const base::FilePath& dump_directory);

  // Runs the thread's window messages until the quit message, ends the uploads, then waits until
  // no dump-server callback runs; gives the quit message's exit code.
  int32_t RunMessageLoop();

  // Any thread, more than once: the upload in progress is aborted, waits between attempts end,
  // and no upload starts from now on (their dumps are kept).
  void EndUploads();
  bool uploads_ended() const { return uploads_ended_.load(std::memory_order_acquire); }

  // The dump server's callbacks; `context` is the service.
  static void NoteClientStarted(void* context, const crashlib::ClientRecord* client);
  static void NoteClientEnded(void* context, const crashlib::ClientRecord* client);
  static void HandleDumpWritten(void* context, const crashlib::ClientRecord* client,
                                const std::u16string* dump_path);

  void SetWaitFunctionForTesting(WaitFunction wait, void* context);
  void SetUploadDoneFunctionForTesting(UploadDoneFunction done, void* context);

  // The dumps of earlier runs that Initialize found in the dump directory, oldest first.
  const std::vector<std::u16string>& kept_dumps() const { return kept_dumps_; }
  // The most kept dumps listed.
  static constexpr size_t kMaxKeptDumps = 1000;

  const crashlib::ReportSender* report_uploader() const { return report_uploader_.get(); }
  const std::u16string& reporter_tag() const { return reporter_tag_; }
  const std::u16string& upload_address() const { return upload_address_; }
  const std::u16string& pipe_name() const { return pipe_name_; }
  int32_t clients_started() const { return clients_started_.load(); }
  int32_t clients_ended() const { return clients_ended_.load(); }
  int32_t dumps_handled() const;
  int32_t dumps_uploaded() const;

 private:
  friend struct PendingUpload;
  friend uint32_t UploadDumpWithRetries(void* pending);

  // Sleeps, or runs the test's wait function; a sleep ends early when the uploads end.
  void Wait(int64_t milliseconds) const;
  // Counts an upload task about to be queued; false (nothing counted) once the uploads ended.
  bool AddUploadTask();
  // Queues the dump's upload unless uploading is off, there is no collector or the annotations
  // ask to skip it; a dump that is not queued stays where it is.
  void OfferForUpload(uint32_t client_process_id, const DumpAnnotations& annotations,
                      const std::u16string& dump_location);
  // The earlier runs' dumps in `dumps`, oldest first (at most kMaxKeptDumps).
  static std::vector<std::u16string> FindKeptDumps(const base::FilePath& dumps);
  // Offers each kept dump with the annotations of its file, up to the day's limit.
  void OfferKeptDumps();
  // An upload task is done with the service: its last touch of it.
  void RemoveUploadTask();

  std::unique_ptr<crashlib::DumpServer> dump_server_;
  std::vector<std::u16string> kept_dumps_;
  std::unique_ptr<crashlib::ReportSender> report_uploader_;
  std::u16string reporter_tag_;
  std::u16string upload_address_;
  int32_t dumps_handled_ = 0;   // under upload_lock_
  int32_t dumps_uploaded_ = 0;  // under upload_lock_
  std::atomic<int32_t> clients_started_{0};
  std::atomic<int32_t> clients_ended_{0};
  mutable base::LockWord upload_lock_;
  // Raised once, by EndUploads; the sleeps of Wait watch it.
  mutable base::SignalEvent uploads_ending_{base::SignalEvent::kManualReset,
                                            base::SignalEvent::kNotSignaled};
  std::atomic<bool> uploads_ended_{false};
  // The upload tasks queued and not done, under task_lock_ (never held while waiting).
  base::LockWord task_lock_;
  int32_t upload_tasks_ = 0;

  const base::CommandLine* const switches_;
  std::u16string pipe_name_;
  WaitFunction wait_ = nullptr;
  void* wait_context_ = nullptr;
  UploadDoneFunction upload_done_ = nullptr;
  void* upload_done_context_ = nullptr;
  int ready_event_ = 0;
};

// One upload in the background, owned by the task that runs it.
struct PendingUpload {
  uint32_t client_process_id = 0;
  CrashReportService* service = nullptr;
  DumpAnnotations annotations;
  std::u16string dump_path;
};

// The upload task: up to six attempts with the waits of kUploadRetryWaits, ending at the first
// success or rejection; then the dump file is deleted. When the uploads end first it stops, and
// the dump stays. Takes ownership of the PendingUpload; gives 0. A pool work item
// (crash_service_uploads.cc).
uint32_t UploadDumpWithRetries(void* pending);

// The text up to its first zero unit (paths and names given in switches and annotations).
std::u16string CutAtFirstZero(std::u16string_view text);

// The decimal value at the start of the text as the C runtime reads it: blanks, a sign, then
// digits up to the first other unit; 0 without digits. Out-of-range values are clamped.
int32_t ReadLeadingInteger(std::u16string_view text);

}  // namespace app

#endif  // APP_STARTUP_CRASH_REPORT_SERVICE_H_
