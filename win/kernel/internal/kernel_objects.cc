#include "win/kernel/internal/kernel_objects.h"

#include "win/kernel/internal/sanitizer_sync.h"

#include <sched.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <shared_mutex>
#include <unordered_map>

namespace win::internal {
namespace {

struct ObjectTable {
  std::shared_mutex mutex;
  std::unordered_map<int, std::shared_ptr<KernelObject>> objects;
};

ObjectTable& Table() {
  // Never destroyed: handles may be closed by exit-time code and by detached threads.
  static ObjectTable* table = new ObjectTable;
  return *table;
}

thread_local std::shared_ptr<ThreadObject>* g_current_thread_object = nullptr;

}  // namespace

ThreadObject::ThreadObject(int done_fd) : KernelObject(Kind::kThread), done_fd_(done_fd) {}

ThreadObject::~ThreadObject() {
  if (has_thread_ && !joined_) pthread_detach(thread_);
  close(done_fd_);
}

void ThreadObject::SetThread(pthread_t thread) {
  std::lock_guard<std::mutex> lock(mutex_);
  thread_ = thread;
  has_thread_ = true;
}

void ThreadObject::JoinOnce() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!has_thread_ || joined_) return;
  pthread_join(thread_, nullptr);
  joined_ = true;
}

std::uint32_t ThreadObject::WaitForId() {
  std::uint32_t id;
  while ((id = id_.load(std::memory_order_acquire)) == 0) sched_yield();
  return id;
}

SuspendedThreadObject::~SuspendedThreadObject() {
  if (report_fd_ >= 0) close(report_fd_);
}

int SuspendedThreadObject::TakeReportFd() {
  std::lock_guard<std::mutex> lock(mutex_);
  int fd = report_fd_;
  report_fd_ = -1;
  return fd;
}

void ThreadObject::PublishId(std::uint32_t id) { id_.store(id, std::memory_order_release); }

void RegisterObject(int fd, std::shared_ptr<KernelObject> object) {
  ObjectTable& table = Table();
  std::unique_lock<std::shared_mutex> lock(table.mutex);
  table.objects[fd] = std::move(object);
}

std::shared_ptr<KernelObject> FindObject(int fd) {
  ObjectTable& table = Table();
  std::shared_lock<std::shared_mutex> lock(table.mutex);
  auto it = table.objects.find(fd);
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> ForgetObject(int fd) {
  ObjectTable& table = Table();
  std::unique_lock<std::shared_mutex> lock(table.mutex);
  auto it = table.objects.find(fd);
  if (it == table.objects.end()) return nullptr;
  std::shared_ptr<KernelObject> object = std::move(it->second);
  table.objects.erase(it);
  return object;
}

std::shared_ptr<ThreadObject> CurrentThreadObject() {
  return g_current_thread_object ? *g_current_thread_object : nullptr;
}

void SetCurrentThreadObject(std::shared_ptr<ThreadObject> object) {
  delete g_current_thread_object;
  g_current_thread_object = object ? new std::shared_ptr<ThreadObject>(std::move(object)) : nullptr;
}

bool SignalEventFd(int fd, const void* sync) {
  const std::uint64_t one = 1;
  SanitizerRelease(sync);
  for (;;) {
    if (syscall(SYS_write, fd, &one, sizeof(one)) == sizeof(one)) return true;
    if (errno != EINTR) return false;
  }
}

bool ConsumeEventFd(int fd) {
  std::uint64_t count = 0;
  for (;;) {
    if (syscall(SYS_read, fd, &count, sizeof(count)) == sizeof(count)) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace win::internal
