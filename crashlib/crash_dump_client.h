// CrashDumpClient: the in-process end of crash reporting. It connects to the crash-report
// service, and when a thread of the process crashes it has a dump written, tells its owner, and
// lets the crash go on.
//
//   crashlib::CustomInfo info{entries.data(), entries.size()};
//   auto client = std::make_unique<crashlib::CrashDumpClient>(
//       dump_directory, /*filter=*/nullptr, &OnDumpDone, owner, pipe_name, &info);
//   if (!client->IsConnected()) ...   // dumps are then written by the process itself
//
// The client makes its crash handler the process's top-level exception filter
// (win/exceptions/unhandled_exception_filter.h: signal handlers on an alternate stack), keeping
// the filter it replaces. On a crash the handler, in signal context:
//   1. asks the filter callback, when there is one; a false answer passes the crash on at once;
//   2. with a connection, asks the service for a dump (crashlib/crash_service_connection.h);
//      without one, hands the crash to its own handler thread, which writes the dump into the
//      dump directory itself (WriteDumpInProcess); either way it waits at most
//      kDumpWaitMilliseconds;
//   3. calls the dump-done callback with the dump's path and id and whether it was written;
//   4. when that callback answers true the crash counts as handled and the process ends with the
//      crash's exception code as its exit status; otherwise the crash goes to the replaced filter
//      or, without one, to the signal's previous disposition: the process dies of the signal.
// A second thread that crashes meanwhile waits for the first (within the same bound).
//
// One client is current at a time: the newest. The constructor and the destructor belong to one
// thread, and the destructor puts the replaced filter back when the client is still current.
// The custom information is read at construction (registration) and at an in-process dump; it
// must stay valid while the client lives.

#ifndef CRASHLIB_CRASH_DUMP_CLIENT_H_
#define CRASHLIB_CRASH_DUMP_CLIENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/path/file_path.h"
#include "base/threads/os_thread.h"
#include "crashlib/crash_service_connection.h"
#include "crashlib/custom_info_entry.h"
#include "win/exceptions/unhandled_exception_filter.h"
#include "win/kernel/handles.h"

namespace crashlib {

class CrashDumpClient final : private base::ThreadBody {
 public:
  // Answers whether a dump should be made of this crash.
  using FilterCallback = bool (*)(void* context, const win::ExceptionPointers* pointers);
  // Told after each attempt; true marks the crash as handled.
  using DumpDoneCallback = bool (*)(const char16_t* dump_path, const char16_t* dump_id,
                                    void* context, const win::ExceptionPointers* pointers,
                                    bool succeeded);

  // Connects to the service's pipe and installs the crash handler. `dump_directory` (empty: the
  // system's temporary directory) is where this process writes its own dumps when it has no
  // connection. Neither callback is required.
  CrashDumpClient(const base::FilePath& dump_directory, FilterCallback filter,
                  DumpDoneCallback dump_done, void* context, std::u16string_view pipe_name,
                  const CustomInfo* custom_info);
  CrashDumpClient(const CrashDumpClient&) = delete;
  CrashDumpClient& operator=(const CrashDumpClient&) = delete;
  ~CrashDumpClient() override;

  bool IsConnected() const { return connection_ != nullptr; }
  const CrashServiceConnection* connection() const { return connection_.get(); }

  // The id and path the next dump gets: "<dump directory>/<id>.dmp". After a dump the service
  // wrote, the id is the service's (its file lies in the service's dump directory).
  const char16_t* dump_id() const { return dump_id_; }
  const char16_t* dump_path() const { return dump_path_; }

  // Writes a dump of this process at dump_path(), with `thread_id` as the crashing thread and
  // the registers of `pointers`' context: a child process is forked that reads this one as its
  // tracer. True when the dump was written. Blocks until the child ends.
  bool WriteDumpInProcess(uint32_t thread_id, const win::ExceptionPointers* pointers);

  // Makes a new random id and the path from it. Async-signal-safe.
  void AdvanceDumpId();

  // The crash handler installed as the top-level filter.
  static int HandleException(win::ExceptionPointers* pointers);

 private:
  // The handler thread of the in-process path.
  void Run() override;
  // True when the dump-done callback marked the crash as handled.
  bool HandleCrash(win::ExceptionPointers* pointers);
  bool DumpThroughHandlerThread(win::ExceptionPointers* pointers);

  const FilterCallback filter_;
  const DumpDoneCallback dump_done_;
  void* const context_;
  const CustomInfo* const custom_info_;
  std::unique_ptr<CrashServiceConnection> connection_;
  win::TopLevelExceptionFilter previous_filter_ = nullptr;

  std::string directory_utf8_;
  std::u16string directory_;
  char16_t dump_id_[kDumpIdLength + 1] = {};
  char16_t dump_path_[4096] = {};
  char dump_path_utf8_[4096] = {};

  // The in-process path: the handler thread waits for a byte on the start pipe, reads the
  // request fields, and answers with one byte on the done pipe.
  win::HANDLE handler_thread_ = win::kNullHandle;
  int start_pipe_[2] = {-1, -1};
  int done_pipe_[2] = {-1, -1};
  uint32_t request_thread_id_ = 0;
  const win::ExceptionPointers* request_pointers_ = nullptr;
};

}  // namespace crashlib

#endif  // CRASHLIB_CRASH_DUMP_CLIENT_H_
