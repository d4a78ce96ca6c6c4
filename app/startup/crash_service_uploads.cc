// What the crash-report service does with a dump the server has written: annotate it, move it
// where the client asked, and upload it in the background.

#include <algorithm>
#include <memory>
#include <utility>

#include "app/startup/crash_report_service.h"
#include "app/startup/dump_annotations.h"
#include "base/files/directory_walker.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/text/utf_conversion.h"
#include "win/kernel/thread_pool.h"

namespace app {
namespace {

// The dump's path after the client's dump-location annotation: the dump moves into that
// directory only when it is absolute and names no parent directory, and the path changes only
// when the move succeeded.
std::u16string MoveToRequestedLocation(const std::u16string& dump_location,
                                       const DumpAnnotations& annotations) {
  // Each way out gives a path where the dump really is, so the caller can use the result without
  // asking whether it moved. For example, /tmp/c/a.dmp with a request for /var/dumps becomes
  // /var/dumps/a.dmp, while a request for dumps or /var/../dumps leaves /tmp/c/a.dmp.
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
  // The result is not checked here: if the directory could not be made, the move below fails and
  // the dump stays in place.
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

// The order of steps is fixed by what each one needs: the annotations come first because they hold
// the requested location, and the annotation file is written after the move because its place
// follows from the dump's final path. A failure to write it is only logged, since the upload uses
// the annotations in memory.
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
  service->OfferForUpload(client->process_id(), annotations, dump_location);
}

// Starts a background upload or leaves the dump on disk. The skip annotation counts by its
// presence, whatever its value. Each successful AddUploadTask must be matched by one
// RemoveUploadTask, either here when queueing fails or at the end of UploadDumpWithRetries.
void CrashReportService::OfferForUpload(uint32_t client_process_id,
                                        const DumpAnnotations& annotations,
                                        const std::u16string& dump_location) {
  if (!report_uploader_ || upload_address_.empty() ||
      annotations.count(std::u16string(kSkipUploadKey)) != 0) {
    return;
  }
  if (!AddUploadTask()) {
    KILN_LOG(base::kLogWarning) << "the service ends: " << base::ConvertWideToUtf8(dump_location)
                                << " is kept, not uploaded";
    return;
  }
  auto pending = std::make_unique<PendingUpload>();
  pending->client_process_id = client_process_id;
  pending->service = this;
  pending->annotations = annotations;
  pending->dump_path = dump_location;
  if (!win::QueueUserWorkItem(&UploadDumpWithRetries, pending.get(), win::kWtExecuteLongFunction)) {
    KILN_LOG(base::kLogError) << "the upload of " << base::ConvertWideToUtf8(dump_location)
                              << " cannot be queued";
    RemoveUploadTask();
    return;
  }
  // The task may already have run and deleted the object by now. That does no harm, because
  // release only forgets the pointer and does not touch what it points to.
  pending.release();  // the task owns it now
}

// Lists the dumps directly in the directory, oldest first, with equal times ordered by path.
// Sorting has to come before the cut, so that the oldest kMaxKeptDumps are the ones that remain.
std::vector<std::u16string> CrashReportService::FindKeptDumps(const base::FilePath& dumps) {
  std::vector<std::pair<base::WallTime, std::u16string>> found;
  base::DirectoryWalker walker(dumps, /*recursive=*/false, base::DirectoryWalker::kFiles,
                               base::FilePath(u"*.dmp"));
  for (base::FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
    const base::DirectoryEntryInfo entry = walker.CurrentEntry();
    // A link is never sent: whatever it names is not a dump this service wrote.
    if ((entry.attributes & 0x400) != 0) continue;
    found.emplace_back(entry.LastWriteTime(), path.value());
  }
  std::sort(found.begin(), found.end());
  if (found.size() > kMaxKeptDumps) found.resize(kMaxKeptDumps);
  std::vector<std::u16string> paths;
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

void CrashReportService::OfferKeptDumps() {
  if (kept_dumps_.empty()) return;
  KILN_VLOG(1) << kept_dumps_.size() << " dumps of earlier runs are kept";
  if (!report_uploader_ || upload_address_.empty()) return;
  int32_t offered = 0;
  for (const std::u16string& dump : kept_dumps_) {
    // Only dumps actually offered count towards the limit. With a limit of 2 and dumps A, B
    // (marked to skip), C and D, A and C are offered and the loop stops at D, which stays on disk.
    if (offered >= report_uploader_->max_reports_per_day()) break;
    DumpAnnotations annotations;
    // Unreadable annotations do not hold the dump back; it is offered with whatever was read and
    // the tag set below.
    if (!ReadAnnotationFile(dump, &annotations)) {
      KILN_LOG(base::kLogWarning) << "the kept dump " << base::ConvertWideToUtf8(dump)
                                  << " has no readable annotations";
    }
    // The tag is that of the run that sends the report, replacing one read from the file.
    annotations[std::u16string(kReporterTagKey)] = reporter_tag_;
    if (annotations.count(std::u16string(kSkipUploadKey)) != 0) continue;
    // The client belonged to an earlier run, so 0 stands in for its process id, which the upload
    // task uses only in log lines.
    OfferForUpload(0, annotations, dump);
    ++offered;
  }
}

// Takes back ownership of the PendingUpload that OfferForUpload released, so it is freed on
// return. Each attempt, the first included, is a wait followed by a send under upload_lock_, which
// lets one upload through at a time. A network failure or throttling goes on to the next wait;
// success or rejection ends the loop.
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
    // Checked again because the ending may have come during the wait or while another upload held
    // the lock; without this a new send would start after the uploads were told to end.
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
        // A rejected report counts as handled but not as uploaded: after one success and one
        // rejection, dumps_handled_ has grown by 2 and dumps_uploaded_ by 1.
        ++service->dumps_handled_;
        done = true;
        break;
      case crashlib::kReportSucceeded:
        report_id = answer;
        ++service->dumps_uploaded_;
        ++service->dumps_handled_;
        // Recorded while the lock is still held, so these tasks write their records one after
        // another, and before the dump is deleted below.
        AppendUploadRecord(pending->dump_path, report_id);
        done = true;
        break;
      case crashlib::kReportThrottled:
        report_id = kReportThrottled;
        break;
    }
    // Released before logging and before the next wait, so other uploads can go on meanwhile.
    held.Release();
    KILN_VLOG(1) << "report of client " << pending->client_process_id << ": "
                 << base::ConvertWideToUtf8(report_id);
    if (done) break;
  }
  // Only the end of the uploads keeps the dump. It is deleted after a success, after a rejection,
  // and also when the waits are used up without either, so a later run does not find it again.
  if (ended) {
    KILN_LOG(base::kLogWarning) << "the service ends: "
                                << base::ConvertWideToUtf8(pending->dump_path)
                                << " is kept, not uploaded";
  } else if (!base::DeletePath(base::FilePath(pending->dump_path), /*recursive=*/false)) {
    KILN_LOG(base::kLogWarning) << "the uploaded dump "
                                << base::ConvertWideToUtf8(pending->dump_path)
                                << " cannot be deleted";
  }
  // Called while this task is still counted, and with upload_lock_ already released on each path
  // out of the loop.
  if (service->upload_done_ != nullptr) service->upload_done_(service->upload_done_context_);
  service->RemoveUploadTask();  // the last touch of the service
  return 0;
}

}  // namespace app
