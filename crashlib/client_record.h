// ClientRecord: what the dump server knows of one registered client process, as its callbacks
// see it.
//
//   void OnStarted(void* context, const crashlib::ClientRecord* client) {
//     Log(client->process_id());
//     for (const crashlib::CustomInfoEntry& entry : client->CustomEntries()) ...
//   }
//
// The process id comes from the connection's credentials, never from the client's messages. The
// entries are those the client registered, followed by one the server adds: the client's running
// time in milliseconds (from the process's start to its dump request, or to the call when it
// has not asked for a dump), as decimal text under kRunningTimeEntryName. Records are shared by
// the server and the callbacks it runs; the running time is the only thing that changes, and it
// is set once, atomically. Any thread.

#ifndef CRASHLIB_CLIENT_RECORD_H_
#define CRASHLIB_CLIENT_RECORD_H_

#include <stdint.h>
#include <sys/types.h>

#include <atomic>
#include <string_view>
#include <vector>

#include "crashlib/custom_info_entry.h"

namespace crashlib {

inline constexpr std::u16string_view kRunningTimeEntryName = u"running-time-ms";

class ClientRecord {
 public:
  // `start_ms` is the process's start on the boot clock (CLOCK_BOOTTIME), in milliseconds.
  ClientRecord(uint32_t process_id, std::vector<CustomInfoEntry> entries, int64_t start_ms);

  uint32_t process_id() const { return process_id_; }
  const std::vector<CustomInfoEntry>& registered_entries() const { return entries_; }

  // The registered entries and the running-time entry.
  std::vector<CustomInfoEntry> CustomEntries() const;
  int64_t RunningTimeMilliseconds() const;

  // Fixes the running time at now; later calls change nothing.
  void NoteDumpRequested();

 private:
  int64_t RunningTimeUntilNow() const;

  const uint32_t process_id_;
  const std::vector<CustomInfoEntry> entries_;
  const int64_t start_ms_;
  std::atomic<int64_t> running_time_ms_{-1};
};

// The start of a process on the boot clock in milliseconds, from /proc/<pid>/stat; false when it
// cannot be read.
bool ReadProcessStartMilliseconds(pid_t pid, int64_t* start_ms);

// The boot clock now, in milliseconds.
int64_t BootClockMilliseconds();

}  // namespace crashlib

#endif  // CRASHLIB_CLIENT_RECORD_H_
