#include "app/startup/crash_report_service.h"

#include <climits>

#include "app/startup/crash_service_switches.h"
#include "app/startup/service_window.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/text/numbered_placeholders.h"
#include "base/text/utf_conversion.h"
#include "base/threads/os_thread.h"
#include "crashlib/service_names.h"
#include "win/desktop/message_queue.h"
#include "win/kernel/synch.h"

namespace app {

std::atomic<int32_t> BusyCallbackCount{0};

namespace {

constexpr uint32_t kDrainPollMilliseconds = 50;

}  // namespace

std::u16string CutAtFirstZero(std::u16string_view text) {
  return std::u16string(text.substr(0, text.find(u'\0')));
}

int32_t ReadLeadingInteger(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

CrashReportService::CrashReportService(const base::CommandLine* switches) : switches_(switches) {}

CrashReportService::~CrashReportService() {
  // The upload tasks use the service to their end: they end first, promptly, as the uploads do.
  EndUploads();
  for (;;) {
    {
      base::HeldLock tasks(&task_lock_);
      if (upload_tasks_ == 0) break;
    }
    base::OsThread::Sleep(base::Duration::FromMilliseconds(kDrainPollMilliseconds));
  }
  // The dump server goes first and without the upload lock: stopping it waits for its callbacks,
  // and a dump's callback may be queueing an upload.
  dump_server_.reset();
  base::HeldLock held(&upload_lock_);
  report_uploader_.reset();
  held.Release();
  if (ready_event_ > 0) win::CloseHandle(ready_event_);
  DestroyServiceWindow();
}

void CrashReportService::SetWaitFunctionForTesting(WaitFunction wait, void* context) {
  wait_ = wait;
  wait_context_ = context;
}

void CrashReportService::SetUploadDoneFunctionForTesting(UploadDoneFunction done, void* context) {
  upload_done_ = done;
  upload_done_context_ = context;
}

void CrashReportService::Wait(int64_t milliseconds) const {
  if (wait_ != nullptr) {
    wait_(wait_context_, milliseconds);
  } else if (milliseconds > 0) {
    uploads_ending_.WaitFor(base::Duration::FromMilliseconds(milliseconds));
  }
}

void CrashReportService::EndUploads() {
  if (uploads_ended_.exchange(true, std::memory_order_acq_rel)) return;
  KILN_VLOG(1) << "uploads end";
  uploads_ending_.Raise();
  // The sender outlives every upload task (the destructor waits for them first).
  if (report_uploader_) report_uploader_->Abort();
}

bool CrashReportService::AddUploadTask() {
  base::HeldLock held(&task_lock_);
  if (uploads_ended()) return false;
  ++upload_tasks_;
  return true;
}

void CrashReportService::RemoveUploadTask() {
  base::HeldLock held(&task_lock_);
  --upload_tasks_;
}

int32_t CrashReportService::dumps_handled() const {
  base::HeldLock held(&upload_lock_);
  return dumps_handled_;
}

int32_t CrashReportService::dumps_uploaded() const {
  base::HeldLock held(&upload_lock_);
  return dumps_uploaded_;
}

bool CrashReportService::Initialize(const std::u16string& application_name,
                                    const base::FilePath& crash_directory,
                                    const base::FilePath& dump_directory) {
  pipe_name_ = std::u16string(crashlib::kDefaultCrashServicePipe);
  const base::FilePath checkpoint_path =
      crash_directory.AddComponent(std::u16string(kCheckpointFileName));
  base::FilePath dumps = dump_directory;
  if (switches_->HasNamedSwitch(kDumpDirectorySwitch)) {
    dumps = base::FilePath(CutAtFirstZero(switches_->SwitchValue(kDumpDirectorySwitch)));
  }
  int32_t report_limit = -1;
  if (switches_->HasNamedSwitch(kReportLimitSwitch)) {
    report_limit = ReadLeadingInteger(switches_->SwitchValue(kReportLimitSwitch));
  }
  if (switches_->HasNamedSwitch(kPipeNameSwitch)) {
    pipe_name_ = switches_->SwitchValue(kPipeNameSwitch);
  }
  if (report_limit > 0) {
    report_uploader_ = std::make_unique<crashlib::ReportSender>(checkpoint_path);
    report_uploader_->set_max_reports_per_day(report_limit);
  }

  crashlib::DumpServer::Callbacks callbacks;
  callbacks.client_started = &CrashReportService::NoteClientStarted;
  callbacks.dump_written = &CrashReportService::HandleDumpWritten;
  callbacks.client_ended = &CrashReportService::NoteClientEnded;
  callbacks.context = this;
  dump_server_ = std::make_unique<crashlib::DumpServer>(pipe_name_, callbacks, dumps);

  const bool visible = !switches_->HasNamedSwitch(kNoWindowSwitch);
  if (!CreateServiceWindow(nullptr, application_name, visible)) {
    KILN_LOG(base::kLogError) << "the crash-report service's window cannot be created";
    return false;
  }

  reporter_tag_ = std::u16string(kDefaultReporterTag);
  if (switches_->HasNamedSwitch(kReporterTagSwitch)) {
    reporter_tag_ = switches_->SwitchValue(kReporterTagSwitch);
  }
  upload_address_ = std::u16string(kDefaultUploadAddress);
  if (switches_->HasNamedSwitch(kUploadAddressSwitch)) {
    upload_address_ = switches_->SwitchValue(kUploadAddressSwitch);
  }
  // Dumps go only to a collector that is safe to send them to; another address is refused
  // here, once, and the dumps stay where they are.
  std::string why;
  if (!upload_address_.empty() &&
      !crashlib::ReportSender::IsAllowedCollectorAddress(upload_address_, &why)) {
    KILN_LOG(base::kLogError) << "the collector address is refused, dumps are kept: " << why;
    upload_address_.clear();
  }

  KILN_VLOG(1) << "pipe " << base::ConvertWideToUtf8(pipe_name_) << ", dumps in "
               << dumps.ToUtf8Text();
  if (report_uploader_) {
    KILN_VLOG(1) << "uploads: checkpoint " << checkpoint_path.ToUtf8Text() << ", collector "
                 << base::ConvertWideToUtf8(upload_address_) << ", " << report_limit
                 << " a day, tag " << base::ConvertWideToUtf8(reporter_tag_);
  }

  // Listed before the server starts, so that no dump of this run is among them; offered once it
  // started, so that a service that cannot start offers nothing another one may be sending.
  kept_dumps_ = FindKeptDumps(dumps);
  if (!dump_server_->Start()) {
    KILN_LOG(base::kLogError) << "the dump server does not start on "
                              << base::ConvertWideToUtf8(pipe_name_);
    return false;
  }
  const std::u16string event_name = base::ReplacePlaceholder(
      crashlib::kCrashServiceReadyEventTemplate, application_name, nullptr);
  ready_event_ =
      win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/1, event_name.c_str());
  if (ready_event_ > 0) win::SetEvent(ready_event_);
  OfferKeptDumps();
  return true;
}

int32_t CrashReportService::RunMessageLoop() {
  win::MSG message = {};
  int exit_code = 0;
  for (;;) {
    const win::BOOL got = win::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      exit_code = static_cast<int>(message.wParam);
      break;
    }
    if (got < 0) break;
    win::TranslateMessage(&message);
    win::DispatchMessageW(&message);
  }
  KILN_VLOG(1) << "the crash-report service ends";
  // A callback may wait for an upload (the closing decision does): the upload ends now.
  EndUploads();
  while (BusyCallbackCount.load(std::memory_order_acquire) != 0) {
    base::OsThread::Sleep(base::Duration::FromMilliseconds(kDrainPollMilliseconds));
  }
  KILN_VLOG(1) << "clients started " << clients_started_.load() << ", ended "
               << clients_ended_.load() << "; dumps handled " << dumps_handled() << ", uploaded "
               << dumps_uploaded();
  return exit_code;
}

void CrashReportService::NoteClientStarted(void* context, const crashlib::ClientRecord* client) {
  BusyCallbackScope busy;
  KILN_VLOG(1) << "client " << client->process_id() << " registered";
  static_cast<CrashReportService*>(context)->clients_started_.fetch_add(1);
}

void CrashReportService::NoteClientEnded(void* context, const crashlib::ClientRecord* client) {
  BusyCallbackScope busy;
  auto* service = static_cast<CrashReportService*>(context);
  KILN_VLOG(1) << "client " << client->process_id() << " ended";
  const int32_t ended = service->clients_ended_.fetch_add(1) + 1;
  if (!service->report_uploader_) return;
  if (ended < service->clients_started_.load()) return;
  service->Wait(kLastClientWaitMilliseconds);
  // A client that registered during the wait keeps the service.
  if (service->clients_started_.load() != service->clients_ended_.load()) return;
  // Note: the decision takes no upload lock. A send holds that lock for as long as the collector
  // takes to answer, and queued sends would take it first; ending the uploads here aborts the
  // send in progress and keeps the queued ones from starting, their dumps kept for another run.
  KILN_VLOG(1) << "no client is left";
  service->EndUploads();
  win::PostMessageW(GetServiceWindow(), win::kWmClose, 0, 0);
}

}  // namespace app
