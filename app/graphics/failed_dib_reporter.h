// The record of the last DIB section that could not be made: its header and the section it was
// to live in, kept where a crash report or a test can read them, with a count of failures.
//
//   app::ReportFailedDib(header, section);
//   app::FailedDibRecord last = app::LastFailedDib();
//
// Any thread; the record is guarded by a lock.

#ifndef APP_GRAPHICS_FAILED_DIB_REPORTER_H_
#define APP_GRAPHICS_FAILED_DIB_REPORTER_H_

#include <stdint.h>

#include "win/desktop/gdi.h"

namespace app {

struct FailedDibRecord {
  win::BITMAPINFOHEADER header = {};
  win::HANDLE section = win::kNullHandle;
  win::DWORD last_error = 0;
  uint64_t count = 0;  // failures so far in this process
};

// Records a failure (with the thread's last error) and logs it.
void ReportFailedDib(const win::BITMAPINFOHEADER& header, win::HANDLE section);
FailedDibRecord LastFailedDib();

}  // namespace app

#endif  // APP_GRAPHICS_FAILED_DIB_REPORTER_H_
