// The process-wide table from descriptors to the kernel objects our layer emulates.
//
// An event is an eventfd (readable while signalled); a named event is a shared file of the user's
// runtime directory (win/kernel/internal/named_event.h); a thread handle is an eventfd that the thread
// signals as the last step of its routine, plus the joinable pthread behind it, joined by the
// first wait that sees the signal so that a finished wait means the thread is gone, its
// thread-local destructors included. The thread handle of a process started suspended is the
// write end of the pipe its child waits on before executing its program. A job is a process
// group; a user token is a user's ids and the texts of that user's environment. Duplicated
// descriptors share one object.

#ifndef WIN_KERNEL_INTERNAL_KERNEL_OBJECTS_H_
#define WIN_KERNEL_INTERNAL_KERNEL_OBJECTS_H_

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win::internal {

class KernelObject {
 public:
  enum class Kind {
    kEvent,
    kNamedEvent,
    kThread,
    kIoCompletionPort,
    kSuspendedThread,
    kJob,
    kUserToken,
  };

  explicit KernelObject(Kind kind) : kind_(kind) {}
  virtual ~KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;

  Kind kind() const { return kind_; }

 private:
  const Kind kind_;
};

class EventObject final : public KernelObject {
 public:
  explicit EventObject(bool manual_reset)
      : KernelObject(Kind::kEvent), manual_reset_(manual_reset) {}
  bool manual_reset() const { return manual_reset_; }

 private:
  const bool manual_reset_;
};

class ThreadObject final : public KernelObject {
 public:
  // `done_fd` is the eventfd the thread signals when its routine has returned; owned.
  explicit ThreadObject(int done_fd);
  // Detaches a thread that was never joined.
  ~ThreadObject() override;

  void SetThread(pthread_t thread);
  int done_fd() const { return done_fd_; }

  // Joins the pthread once (later calls return at once). Call only after done_fd was seen
  // signalled; the join then waits at most for the thread's exit path.
  void JoinOnce();

  // The system id of the thread, once it has published it; waits for the publication.
  std::uint32_t WaitForId();
  void PublishId(std::uint32_t id);

 private:
  const int done_fd_;
  std::mutex mutex_;
  pthread_t thread_{};
  bool has_thread_ = false;
  bool joined_ = false;
  std::atomic<std::uint32_t> id_{0};
};

// The main thread of a child started suspended: its descriptor is the write end of the pipe the
// child reads one byte from before it executes its program.
class SuspendedThreadObject final : public KernelObject {
 public:
  // `report_fd` is the read end of the pipe on which the child reports a failed start; owned.
  explicit SuspendedThreadObject(int report_fd)
      : KernelObject(Kind::kSuspendedThread), report_fd_(report_fd) {}
  ~SuspendedThreadObject() override;

  // Takes the report descriptor (-1 once taken); the caller closes it.
  int TakeReportFd();

 private:
  std::mutex mutex_;
  int report_fd_;
};

// A job: the process group its first process founded (0 until then).
class JobObject final : public KernelObject {
 public:
  JobObject() : KernelObject(Kind::kJob) {}

  std::mutex& mutex() { return mutex_; }
  pid_t group = 0;

 private:
  std::mutex mutex_;
};

// A user token: whom a process started with it runs as.
class UserTokenObject final : public KernelObject {
 public:
  UserTokenObject() : KernelObject(Kind::kUserToken) {}

  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // the supplementary groups
  std::string name;
  std::string home;
  std::string shell;
};

// Enters (or replaces: the descriptor was just created, so an old entry is stale) an object.
void RegisterObject(int fd, std::shared_ptr<KernelObject> object);
// The object behind a descriptor, or null for a plain descriptor.
std::shared_ptr<KernelObject> FindObject(int fd);
// Removes and returns the entry of a descriptor (null when there was none).
std::shared_ptr<KernelObject> ForgetObject(int fd);

// The calling thread's own object when win::CreateThread started it, else null.
std::shared_ptr<ThreadObject> CurrentThreadObject();
void SetCurrentThreadObject(std::shared_ptr<ThreadObject> object);

// Signals an eventfd (adds 1 to its count). `sync` is the object the signal stands for: a wait
// that sees the signal and calls SanitizerAcquire(sync) is ordered after everything the
// signalling thread did before.
bool SignalEventFd(int fd, const void* sync);
// Takes the signal of an eventfd without blocking; false when it was not signalled (errno
// EAGAIN) or the descriptor is no longer an eventfd (any other errno).
bool ConsumeEventFd(int fd);

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_KERNEL_OBJECTS_H_
