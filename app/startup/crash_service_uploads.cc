// What the crash-report service does with a dump the server has written: annotate it, move it
// where the client asked, and upload it in the background.

#include <memory>

#include "app/startup/crash_report_service.h"
#include "app/startup/dump_annotations.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/text/utf_conversion.h"
#include "win/thread_pool.h"

namespace app {
namespace {

// The dump's path after the client's dump-location annotation: the dump moves into that
// directory only when it is absolute and names no parent directory, and the path changes only
// when the move succeeded.
std::u16string MoveToRequestedLocation(const std::u16string& dump_location,
                                       const DumpAnnotations& annotations) {
  auto requested = annotations.find(std::u16string(kDumpLocationKey));
  if (requested == annotations.end()) return dump_location;
  const base::FilePath directory(CutAtFirstZero(requested->second));
  const base::FilePath original(dump_location);
  if (!directory.HasAbsoluteForm() || directory.ReferencesParent() || original.ReferencesParent()) {
    KILN_LOG(base::kLogWarning) << "the dump stays in place: its requested location "
                                << directory.ToUtf8Text()
                                << " is not an absolute path without parent references";
    return dump_location;
  }
  base::FileError error;
  base::CreateDirectoryTree(directory, &error);
  const base::FilePath moved = directory.AddComponent(original.LastComponent());
  if (!base::MovePath(original, moved)) {
    KILN_LOG(base::kLogWarning) << "the dump stays in place: it cannot be moved to "
                                << moved.ToUtf8Text();
    return dump_location;
  }
  return moved.value();
}

}  // namespace

void CrashReportService::HandleDumpWritten(void* context, const crashlib::ClientRecord* client,
                                           const std::u16string* dump_path) {
  BusyCallbackScope busy;
  if (dump_path == nullptr) {
    KILN_LOG(base::kLogError) << "a dump was written without a path";
    return;
  }
  if (client == nullptr) {
    KILN_LOG(base::kLogError) << "a dump was written without its client";
    return;
  }
  if (context == nullptr) {
    KILN_LOG(base::kLogError) << "a dump was written without the service";
    return;
  }
  auto* service = static_cast<CrashReportService*>(context);
  DumpAnnotations annotations;
  CollectDumpAnnotations(*client, service->reporter_tag_, &annotations);
  const std::u16string dump_location =
      MoveToRequestedLocation(CutAtFirstZero(*dump_path), annotations);
  KILN_VLOG(1) << "dump of client " << client->process_id() << ": "
               << base::ConvertWideToUtf8(dump_location);
  if (!WriteAnnotationFile(dump_location, annotations)) {
    KILN_LOG(base::kLogError) << "no annotation file for "
                              << base::ConvertWideToUtf8(dump_location);
  }
  if (!service->report_uploader_ || service->upload_address_.empty() ||
      annotations.count(std::u16string(kSkipUploadKey)) != 0) {
    return;
  }
  if (!service->AddUploadTask()) {
    KILN_LOG(base::kLogWarning) << "the service ends: " << base::ConvertWideToUtf8(dump_location)
                                << " is kept, not uploaded";
    return;
  }
  auto pending = std::make_unique<PendingUpload>();
  pending->client_process_id = client->process_id();
  pending->service = service;
  pending->annotations = annotations;
  pending->dump_path = dump_location;
  if (!win::QueueUserWorkItem(&UploadDumpWithRetries, pending.get(), win::kWtExecuteLongFunction)) {
    KILN_LOG(base::kLogError) << "the upload of " << base::ConvertWideToUtf8(dump_location)
                              << " cannot be queued";
    service->RemoveUploadTask();
    return;
  }
  pending.release();  // the task owns it now
}

uint32_t UploadDumpWithRetries(void* pending_pointer) {
  std::unique_ptr<PendingUpload> pending(static_cast<PendingUpload*>(pending_pointer));
  CrashReportService* service = pending->service;
  std::u16string report_id(kReportNotSent);
  bool ended = false;
  for (int64_t wait : kUploadRetryWaits) {
    // The uploads may end before the wait, during it (which ends it) or while an aborted upload
    // still holds the lock.
    if (service->uploads_ended()) {
      ended = true;
      break;
    }
    service->Wait(wait);
    base::HeldLock held(&service->upload_lock_);
    if (service->uploads_ended()) {
      ended = true;
      break;
    }
    KILN_VLOG(1) << "sending the report of client " << pending->client_process_id;
    const crashlib::ReportSender::TextMap files = {
        {std::u16string(kDumpFileField), pending->dump_path}};
    std::u16string answer;
    const crashlib::ReportResult result = service->report_uploader_->SendCrashReport(
        service->upload_address_, pending->annotations, files, &answer);
    bool done = false;
    report_id = kReportOtherResult;  // for a result the sender does not give today
    switch (result) {
      case crashlib::kReportFailed:
        report_id = kReportNetworkFailure;
        break;
      case crashlib::kReportRejected:
        report_id = kReportRejected;
        ++service->dumps_handled_;
        done = true;
        break;
      case crashlib::kReportSucceeded:
        report_id = answer;
        ++service->dumps_uploaded_;
        ++service->dumps_handled_;
        AppendUploadRecord(pending->dump_path, report_id);
        done = true;
        break;
      case crashlib::kReportThrottled:
        report_id = kReportThrottled;
        break;
    }
    held.Release();
    KILN_VLOG(1) << "report of client " << pending->client_process_id << ": "
                 << base::ConvertWideToUtf8(report_id);
    if (done) break;
  }
  if (ended) {
    KILN_LOG(base::kLogWarning) << "the service ends: "
                                << base::ConvertWideToUtf8(pending->dump_path)
                                << " is kept, not uploaded";
  } else if (!base::DeletePath(base::FilePath(pending->dump_path), /*recursive=*/false)) {
    KILN_LOG(base::kLogWarning) << "the uploaded dump "
                                << base::ConvertWideToUtf8(pending->dump_path)
                                << " cannot be deleted";
  }
  if (service->upload_done_ != nullptr) service->upload_done_(service->upload_done_context_);
  service->RemoveUploadTask();  // the last touch of the service
  return 0;
}

}  // namespace app
