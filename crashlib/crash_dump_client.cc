/*
 * Turns a crash in any thread into a dump, a callback and a decision on who handles the crash
 * next. The constructor tries the service first and sets up two pipes and a handler thread only
 * when there is no connection. A crash enters through the static filter, which finds the current
 * client in a global, claims a process-wide slot so that one crash is handled at a time, and calls
 * HandleCrash. That asks the service, or wakes the handler thread, which forks a child to read
 * this process from outside. The id and path buffers are filled before any crash, so handling one
 * starts with a name ready.
 */
#include "crashlib/crash_dump_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/files/file_system_queries.h"
#include "base/text/utf_conversion.h"
#include "crashlib/dump_format.h"
#include "crashlib/dump_writer.h"
#include "crashlib/thread_registers.h"

namespace crashlib {
namespace {

// A global because the filter receives only the exception pointers and has no other way to find
// its client.
std::atomic<CrashDumpClient*> g_current_client{nullptr};
// The system id of the thread whose crash is being handled, 0 when none is.
std::atomic<int32_t> g_handling_thread{0};

int32_t CurrentThreadId() { return static_cast<int32_t>(syscall(SYS_gettid)); }

int64_t NowMilliseconds() {
  timespec now;
  // The monotonic clock does not jump when the wall clock is set, so deadlines built on it hold.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Copies `text` (zero-terminated) into `out` at `*at`, keeping room for the terminator.
template <typename Unit, typename Source>
void AppendUnits(Unit* out, size_t capacity, size_t* at, const Source* text, size_t count) {
  // Text that does not fit is cut silently: with a capacity of 4, "abcde" is stored as "abc" and
  // the terminator.
  for (size_t i = 0; i < count && *at + 1 < capacity; ++i)
    out[(*at)++] = static_cast<Unit>(text[i]);
  out[*at] = 0;
}

bool WriteByte(int fd, char byte) {
  for (;;) {
    const ssize_t wrote = write(fd, &byte, 1);
    if (wrote == 1) return true;
    if (wrote < 0 && errno == EINTR) continue;
    return false;
  }
}

// Reads one byte within `milliseconds` (-1: no limit); -1 when none came.
int ReadByte(int fd, int milliseconds) {
  const int64_t deadline = NowMilliseconds() + milliseconds;
  for (;;) {
    int wait = -1;
    if (milliseconds >= 0) {
      // Recomputed on each pass, so interrupting signals cannot stretch the total wait beyond the
      // limit.
      const int64_t left = deadline - NowMilliseconds();
      if (left <= 0) return -1;
      wait = static_cast<int>(left);
    }
    pollfd ready = {fd, POLLIN, 0};
    const int polled = poll(&ready, 1, wait);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return -1;
    char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    // A closed pipe reads as 0 bytes and gives -1. The unsigned cast keeps a byte of 0xFF from
    // looking like that failure, and a byte of 0 stays a valid answer.
    return got == 1 ? static_cast<unsigned char>(byte) : -1;
  }
}

}  // namespace

CrashDumpClient::CrashDumpClient(const base::FilePath& dump_directory, FilterCallback filter,
                                 DumpDoneCallback dump_done, void* context,
                                 std::u16string_view pipe_name, const CustomInfo* custom_info)
    : filter_(filter), dump_done_(dump_done), context_(context), custom_info_(custom_info) {
  base::FilePath directory = dump_directory;
  if (directory.value().empty()) base::GetTempDirectoryPath(&directory);
  directory_ = directory.value();
  directory_utf8_ = directory.ToUtf8Text();
  AdvanceDumpId();

  connection_ = CrashServiceConnection::Connect(
      pipe_name, custom_info != nullptr ? *custom_info : CustomInfo());
  // If a pipe or the thread cannot be made, handler_thread_ stays null and
  // DumpThroughHandlerThread reports failure at once.
  if (!connection_ && pipe2(start_pipe_, O_CLOEXEC) == 0 && pipe2(done_pipe_, O_CLOEXEC) == 0) {
    if (!base::OsThread::Start(0, this, &handler_thread_, base::kThreadPriorityNormal)) {
      handler_thread_ = win::kNullHandle;
    }
  }
  // Published before the filter is installed, so a crash right after installation already finds
  // the client.
  g_current_client.store(this, std::memory_order_release);
  previous_filter_ = win::SetUnhandledExceptionFilter(&CrashDumpClient::HandleException);
  // When an earlier client had installed this same function, passing a crash on to it would only
  // lead back here, so it is not kept as a previous filter.
  if (previous_filter_ == &CrashDumpClient::HandleException) previous_filter_ = nullptr;
}

CrashDumpClient::~CrashDumpClient() {
  CrashDumpClient* self = this;
  // Fails when a newer client has taken over, and then the installed filter is left alone.
  if (g_current_client.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
    win::SetUnhandledExceptionFilter(previous_filter_);
  }
  if (handler_thread_ != win::kNullHandle) {
    // With the write end closed, the blocked read in Run sees end of file and its loop ends;
    // joining before this would wait forever.
    close(start_pipe_[1]);  // the handler thread's read ends
    // Marks the end as closed so the loop below does not close the same number twice.
    start_pipe_[1] = -1;
    base::OsThread::Join(handler_thread_);
  }
  for (int fd : {start_pipe_[0], start_pipe_[1], done_pipe_[0], done_pipe_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void CrashDumpClient::AdvanceDumpId() {
  uint8_t random[16] = {};
  if (syscall(SYS_getrandom, random, sizeof(random), 0) != static_cast<long>(sizeof(random))) {
    const int64_t now = NowMilliseconds();
    // Without random bytes the clock fills the first 8 and the rest keep what they hold, so the id
    // still varies with time.
    memcpy(random, &now, sizeof(now));
  }
  // A random byte of 0xFF becomes 0x4F here and 0xBF on the next line, so the id's third group
  // starts with 4 and its fourth with 8, 9, a or b.
  random[6] = static_cast<uint8_t>((random[6] & 0x0F) | 0x40);  // version 4
  random[8] = static_cast<uint8_t>((random[8] & 0x3F) | 0x80);  // variant 10
  static constexpr char kDigits[] = "0123456789abcdef";
  size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters in
    // all.
    if (i == 4 || i == 6 || i == 8 || i == 10) dump_id_[at++] = u'-';
    dump_id_[at++] = static_cast<char16_t>(kDigits[random[i] >> 4]);
    dump_id_[at++] = static_cast<char16_t>(kDigits[random[i] & 0xF]);
  }
  dump_id_[at] = 0;

  static constexpr char kSeparator[] = "/";
  size_t wide = 0;
  size_t narrow = 0;
  constexpr size_t kExtension = sizeof(kDumpFileExtension) - 1;
  // The path is built twice: in UTF-16 for the callback and accessor, in UTF-8 for the in-process
  // writer. The id and extension are ASCII, so converting them unit by unit loses nothing.
  AppendUnits(dump_path_, std::size(dump_path_), &wide, directory_.data(), directory_.size());
  AppendUnits(dump_path_, std::size(dump_path_), &wide, kSeparator, 1);
  AppendUnits(dump_path_, std::size(dump_path_), &wide, dump_id_, kDumpIdLength);
  AppendUnits(dump_path_, std::size(dump_path_), &wide, kDumpFileExtension, kExtension);
  AppendUnits(dump_path_utf8_, std::size(dump_path_utf8_), &narrow, directory_utf8_.data(),
              directory_utf8_.size());
  AppendUnits(dump_path_utf8_, std::size(dump_path_utf8_), &narrow, kSeparator, 1);
  AppendUnits(dump_path_utf8_, std::size(dump_path_utf8_), &narrow, dump_id_, kDumpIdLength);
  AppendUnits(dump_path_utf8_, std::size(dump_path_utf8_), &narrow, kDumpFileExtension, kExtension);
}

bool CrashDumpClient::WriteDumpInProcess(uint32_t thread_id,
                                         const win::ExceptionPointers* pointers) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) return false;
  // A process cannot trace its own threads, so a child has to do the reading.
  const pid_t child = fork();
  if (child == 0) {
    // The child: a copy of this process with only the calling thread, which reads its parent
    // as a tracer once the parent has allowed it.
    close(go[1]);
    // Waits for the parent's permission; if the parent is gone, the closed pipe or the time limit
    // ends the child.
    if (ReadByte(go[0], kDumpWaitMilliseconds) < 0) _exit(2);
    CrashDescription crash;
    crash.process_id = getppid();
    crash.crashing_thread_id = static_cast<int32_t>(thread_id);
    // The pointers stay usable after the fork because the child has a copy of the same address
    // space.
    if (pointers != nullptr && pointers->record != nullptr) {
      crash.signal_number = pointers->record->signal_number;
      crash.signal_code = static_cast<int32_t>(pointers->record->arguments[0]);
      crash.fault_address = reinterpret_cast<uintptr_t>(pointers->record->address);
    }
    if (pointers != nullptr && pointers->context != nullptr) {
      crash.has_context = true;
      crash.context = RegistersFromContext(*pointers->context);
    }
    std::vector<DumpAnnotation> annotations;
    if (custom_info_ != nullptr) {
      for (uint64_t i = 0; i < custom_info_->count; ++i) {
        const CustomInfoEntry& entry = custom_info_->entries[i];
        annotations.push_back({base::ConvertWideToUtf8(EntryFieldText(entry.name)),
                               base::ConvertWideToUtf8(EntryFieldText(entry.value))});
      }
    }
    std::string error;
    // _exit skips the exit handlers and stream buffers inherited from the parent. Status 0 means
    // written, 1 a failed write and 2 that no go byte came.
    _exit(WriteProcessDump(crash, annotations, dump_path_utf8_, &error) ? 0 : 1);
  }
  close(go[0]);
  if (child < 0) {
    close(go[1]);
    return false;
  }
  // Under a restricting ptrace policy only a named tracer may read us; without one the call
  // fails and changes nothing.
  prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
  // Sent only after the prctl call, since the child may try to attach as soon as it reads this.
  WriteByte(go[1], 'g');
  close(go[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal counts as a failed dump too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CrashDumpClient::Run() {
  base::OsThread::SetName("CrashDumpHandler");
  // An unlimited wait; -1 comes when the destructor closes the write end or the read fails.
  while (ReadByte(start_pipe_[0], -1) >= 0) {
    const bool written = WriteDumpInProcess(request_thread_id_, request_pointers_);
    WriteByte(done_pipe_[1], written ? 1 : 0);
  }
}

bool CrashDumpClient::DumpThroughHandlerThread(win::ExceptionPointers* pointers) {
  if (handler_thread_ == win::kNullHandle) return false;
  request_thread_id_ = static_cast<uint32_t>(CurrentThreadId());
  request_pointers_ = pointers;
  // The pipe orders the two fields before the handler thread reads them.
  if (!WriteByte(start_pipe_[1], 's')) return false;
  const int answer = ReadByte(done_pipe_[0], kDumpWaitMilliseconds);
  request_pointers_ = nullptr;
  return answer == 1;
}

bool CrashDumpClient::HandleCrash(win::ExceptionPointers* pointers) {
  // A refusal skips the callback as well, and the current id stays for the next crash.
  if (filter_ != nullptr && !filter_(context_, pointers)) return false;
  bool written;
  if (connection_) {
    char id[kDumpIdLength];
    written = connection_->RequestDump(pointers, id);
    if (written) {
      // The service named the dump; the path keeps this client's directory.
      for (size_t i = 0; i < kDumpIdLength; ++i) dump_id_[i] = static_cast<char16_t>(id[i]);
      // Skips the directory and its slash: for "/tmp/d" the id starts at index 7. Only the id is
      // overwritten, so the extension already behind it stays.
      size_t at = directory_.size() + 1;
      for (size_t i = 0; i < kDumpIdLength && at < std::size(dump_path_); ++i) {
        dump_path_[at++] = dump_id_[i];
      }
    }
  } else {
    written = DumpThroughHandlerThread(pointers);
  }
  bool handled = false;
  if (dump_done_ != nullptr) {
    handled = dump_done_(dump_path_, dump_id_, context_, pointers, written);
  }
  // Done after the callback, which still needs this dump's id and path; the next dump then gets a
  // file of its own.
  if (!connection_) AdvanceDumpId();
  return handled;
}

int CrashDumpClient::HandleException(win::ExceptionPointers* pointers) {
  CrashDumpClient* client = g_current_client.load(std::memory_order_acquire);
  if (client == nullptr) return win::kExceptionContinueSearch;
  const int32_t self = CurrentThreadId();
  int32_t idle = 0;
  const int64_t deadline = NowMilliseconds() + kDumpWaitMilliseconds;
  while (!g_handling_thread.compare_exchange_strong(idle, self, std::memory_order_acq_rel)) {
    // A crash inside the handling of our own crash goes on without us; another thread's crash
    // waits until the first is done (which usually ends the process).
    if (idle == self || NowMilliseconds() > deadline) return win::kExceptionContinueSearch;
    // The failed exchange stored the holder's thread id in `idle`. Left there, the next exchange
    // would match the holder and take the slot while it is in use.
    idle = 0;
    const timespec pause = {0, 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  int answer = win::kExceptionExecuteHandler;
  if (!client->HandleCrash(pointers)) {
    // The previous filter runs while the slot is still held, so a crash inside it on this thread
    // is passed on instead of being handled again.
    answer = client->previous_filter_ != nullptr ? client->previous_filter_(pointers)
                                                 : win::kExceptionContinueSearch;
  }
  g_handling_thread.store(0, std::memory_order_release);
  return answer;
}

}  // namespace crashlib
