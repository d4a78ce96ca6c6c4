#include "crashlib/internal/thread_suspension.h"

#include <dirent.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace crashlib::internal {
namespace {

// A thread that does not stop within this time (it sleeps in the kernel uninterruptibly) is
// listed without registers.
constexpr int kStopWaitMilliseconds = 2000;
// Threads that start while the others are being seized are seized in further rounds.
constexpr int kMaximumSeizeRounds = 10;

static_assert(sizeof(user_regs_struct) == sizeof(ThreadRegisters));

std::string ThreadName(pid_t pid, pid_t thread_id) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread_id) +
                     "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<pid_t> ListThreads(pid_t pid) {
  std::vector<pid_t> ids;
  const std::string path = "/proc/" + std::to_string(pid) + "/task";
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return ids;
  while (dirent* entry = readdir(directory)) {
    char* end = nullptr;
    const long id = strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
  }
  closedir(directory);
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool IsThreadOfProcess(pid_t pid, pid_t thread_id) {
  if (pid <= 0 || thread_id <= 0) return false;
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread_id);
  return access(path.c_str(), F_OK) == 0;
}

ThreadSuspension::~ThreadSuspension() {
  for (const StoppedThread& thread : threads_) {
    if (ptrace(PTRACE_DETACH, thread.thread_id, nullptr,
               reinterpret_cast<void*>(static_cast<intptr_t>(thread.pending_signal))) != 0) {
      // A thread that ended while we traced it waits for us to take its exit; until then its
      // process could not end.
      int status = 0;
      waitpid(thread.thread_id, &status, __WALL | WNOHANG);
    }
  }
}

bool ThreadSuspension::SeizeNewThreads() {
  bool found_new = false;
  for (pid_t id : ListThreads(pid_)) {
    const bool known = std::any_of(threads_.begin(), threads_.end(),
                                   [id](const StoppedThread& t) { return t.thread_id == id; });
    if (known) continue;
    if (ptrace(PTRACE_SEIZE, id, nullptr, nullptr) != 0) continue;  // gone, or not ours to trace
    StoppedThread thread;
    thread.thread_id = id;
    threads_.push_back(thread);
    found_new = true;
    ptrace(PTRACE_INTERRUPT, id, nullptr, nullptr);
  }
  return found_new;
}

bool ThreadSuspension::AwaitStop(StoppedThread* thread) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(thread->thread_id, &status, __WALL | WNOHANG);
    if (got == thread->thread_id) {
      if (!WIFSTOPPED(status)) return false;  // it ended
      const int signal_number = WSTOPSIG(status);
      const bool event_stop = (status >> 16) == PTRACE_EVENT_STOP;
      // A signal-delivery stop: the signal goes back to the thread when we detach.
      if (!event_stop && signal_number != SIGTRAP) thread->pending_signal = signal_number;
      thread->stopped = true;
      return true;
    }
    if (got < 0 && errno == ECHILD) return false;  // gone before it could stop
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsed_ms =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed_ms > kStopWaitMilliseconds) return true;
    const timespec pause = {0, 200 * 1000};
    nanosleep(&pause, nullptr);
  }
}

bool ThreadSuspension::Suspend(std::string* error) {
  for (int round = 0; round < kMaximumSeizeRounds && SeizeNewThreads(); ++round) {
  }
  if (threads_.empty()) {
    *error = "cannot trace process " + std::to_string(pid_) + ": " + strerror(errno);
    return false;
  }
  std::vector<StoppedThread> live;
  for (StoppedThread& thread : threads_) {
    if (!AwaitStop(&thread)) continue;
    live.push_back(thread);
  }
  threads_ = std::move(live);
  for (StoppedThread& thread : threads_) {
    thread.name = ThreadName(pid_, thread.thread_id);
    user_regs_struct registers;
    if (thread.stopped && ptrace(PTRACE_GETREGS, thread.thread_id, nullptr, &registers) == 0) {
      memcpy(&thread.registers, &registers, sizeof(registers));
    } else {
      thread.stopped = false;
    }
  }
  return true;
}

}  // namespace crashlib::internal
