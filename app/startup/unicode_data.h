// InitializeUnicodeData: installs the Unicode library's common data from the data file in the
// program's directory, mapped read-only, before the script-runtime mode starts.
//
//   app::InitializeUnicodeData();   // returns true, or stops the process
//
// The file is found once per process; a second call answers true at once when the data is
// mapped. A missing or unmappable file is logged as an error, and a file that is rejected (cut
// short or damaged, so that its table of contents or one of its entries does not lie inside it,
// or refused by the library) is not; in all three cases the process then stops at once with a fatal
// error, after the diagnostics (the load state, the library's error code, the system error and file
// error of the failed open and the failed path) have been copied onto the stack for the crash dump.
// Main thread, before anything uses the Unicode library.

#ifndef APP_STARTUP_UNICODE_DATA_H_
#define APP_STARTUP_UNICODE_DATA_H_

#include <stdint.h>

#include <span>

namespace app {

// The data file's name in the program's directory.
inline constexpr char kUnicodeDataFileName[] = "ucdata.bin";

enum class UnicodeDataLoadState : int32_t {
  kLoaded = 0,
  kNoDataFile = 1,
  kMappingFailed = 2,
  kRejectedByLibrary = 3,
};

bool InitializeUnicodeData();

// True when `data` is a whole common data package of the Unicode library in this machine's byte
// order: its header, its table of contents and every entry's name lie inside it, the entries
// follow each other in the order of the table, and the last one holds a whole item header. The
// library itself takes the data without its length, so a file cut short would be read past its
// end. Only the header, the table, the names and the last entry's header are read: the other
// entries' pages are left to the library, which brings in only those it uses.
bool IsCompleteUnicodeDataPackage(std::span<const uint8_t> data);

// The load state of the last attempt (kLoaded before any attempt).
UnicodeDataLoadState GetUnicodeDataLoadState();

}  // namespace app

#endif  // APP_STARTUP_UNICODE_DATA_H_
