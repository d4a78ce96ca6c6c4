/*
 * Keeps one process-wide record of the latest DIB section failure, overwritten on each report
 * while its count goes up, and hands out copies of it under the same lock.
 */
#include "app/graphics/failed_dib_reporter.h"

#include <mutex>

#include "base/process/logging.h"

namespace app {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

FailedDibRecord& Record() {
  static FailedDibRecord record;
  return record;
}

}  // namespace

void ReportFailedDib(const win::BITMAPINFOHEADER& header, win::HANDLE section) {
  // Read before anything else, since taking the lock or logging may make calls that replace the
  // thread's last error.
  const win::DWORD error = win::GetLastError();
  {
    std::lock_guard<std::mutex> hold(Lock());
    FailedDibRecord& record = Record();
    record.header = header;
    record.section = section;
    record.last_error = error;
    ++record.count;
  }
  // A top-down DIB has a negative biHeight, so -600 is logged as 600.
  KILN_LOG(base::kLogWarning) << "DIB section of " << header.biWidth << " x " << -header.biHeight
                              << " could not be made (section " << section << ", error " << error
                              << ")";
}

FailedDibRecord LastFailedDib() {
  std::lock_guard<std::mutex> hold(Lock());
  return Record();
}

}  // namespace app
