#include "win/kernel/internal/named_event.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "win/kernel/internal/named_object_files.h"
#include "win/kernel/internal/sanitizer_sync.h"

namespace win::internal {

struct NamedEventObject::SharedState {
  std::uint32_t tag;
  std::uint32_t manual_reset;
  std::atomic<std::uint32_t> signalled;
};

namespace {

constexpr std::uint32_t kTag = 0x4B4E4556;  // "KNEV"
constexpr size_t kFileSize = 4096;
// The name part of a file name; the rest of NAME_MAX is left for the temporary names.
constexpr size_t kMaximumFileNameLength = 200;
// Every round of the opening loop ends in a race lost to another process that made, took over
// or removed the same event; this many lost rounds in a row are not a race any more.
constexpr int kMaximumOpenRounds = 64;

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

void SetErrorFromErrno(int error) {
  SetLastError(error == EACCES || error == EPERM ? kErrorAccessDenied : ErrorFromErrno(error));
}

long Futex(std::atomic<std::uint32_t>* word, int operation, std::uint32_t value,
           const timespec* timeout) {
  // Not the private form: the word is shared with other processes through the file.
  return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), operation, value, timeout,
                 nullptr, 0);
}

std::int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether `path` still names the file open as `fd`: a process that closed the event last may
// have removed the name between our open and our lock.
bool PathNamesFile(const std::string& path, int fd) {
  struct stat by_path, by_fd;
  return stat(path.c_str(), &by_path) == 0 && fstat(fd, &by_fd) == 0 &&
         by_path.st_dev == by_fd.st_dev && by_path.st_ino == by_fd.st_ino;
}

void* MapState(int fd) {
  void* memory = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

std::string TemporaryName(const std::string& directory) {
  std::uint64_t random = 0;
  if (getrandom(&random, sizeof(random), 0) != sizeof(random)) {
    random = static_cast<std::uint64_t>(NowNanoseconds()) ^ static_cast<std::uint64_t>(getpid());
  }
  // A leading '.' never starts the file name of an event.
  return directory + "/.new-" + std::to_string(random);
}

enum class Step { kDone, kFailed, kRetry };

}  // namespace

NamedEventObject::NamedEventObject(int lock_fd, std::string path, SharedState* state)
    : KernelObject(Kind::kNamedEvent), lock_fd_(lock_fd), path_(std::move(path)), state_(state) {}

NamedEventObject::~NamedEventObject() {
  munmap(state_, kFileSize);
  // Only the last holder of the event anywhere gets the lock exclusively.
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0 && PathNamesFile(path_, lock_fd_)) {
    unlink(path_.c_str());
  }
  close(lock_fd_);
}

int NamedEventObject::Open(std::u16string_view name, bool create, bool manual_reset,
                           bool initial_state, bool* existed) {
  std::string directory;
  if (!GetSharedObjectDirectory("events", &directory)) {
    SetErrorFromErrno(errno);
    return -1;
  }
  const std::string path =
      directory + "/" +
      NamedObjectFileName(StripObjectNamespace(name), /*fold_case=*/false, kMaximumFileNameLength);

  // Each round either opens the file that is there or makes a new one; a round that finds the
  // file changed under it by another process starts again.
  for (int round = 0; round < kMaximumOpenRounds; ++round) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno != ENOENT) {
      SetErrorFromErrno(errno);
      return -1;
    }
    if (fd < 0) {
      if (!create) {
        SetLastError(kErrorFileNotFound);
        return -1;
      }
      // A new file is complete before it gets its name, so an opener never sees it half made.
      const std::string temporary = TemporaryName(directory);
      fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) {
        SetErrorFromErrno(errno);
        return -1;
      }
      void* memory = ftruncate(fd, kFileSize) == 0 ? MapState(fd) : nullptr;
      if (memory == nullptr || flock(fd, LOCK_SH) != 0) {
        const int error = errno;
        if (memory != nullptr) munmap(memory, kFileSize);
        unlink(temporary.c_str());
        close(fd);
        SetErrorFromErrno(error);
        return -1;
      }
      auto* state = new (memory) SharedState{kTag, manual_reset ? 1u : 0u, {}};
      state->signalled.store(initial_state ? 1 : 0, std::memory_order_release);
      const bool linked = link(temporary.c_str(), path.c_str()) == 0;
      const int error = errno;
      unlink(temporary.c_str());
      if (!linked) {
        munmap(memory, kFileSize);
        close(fd);
        if (error == EEXIST) continue;  // another process named its event first
        SetErrorFromErrno(error);
        return -1;
      }
      *existed = false;
      return Adopt(fd, path, state);
    }

    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
      close(fd);
      SetLastError(kErrorAccessDenied);
      return -1;
    }
    // No lock held by anyone: the processes that had the event are gone, and the file is taken
    // over as a new event while the exclusive lock keeps other openers out.
    const bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned && !create) {
      if (PathNamesFile(path, fd)) unlink(path.c_str());
      close(fd);
      SetLastError(kErrorFileNotFound);
      return -1;
    }
    if (abandoned && status.st_size != static_cast<off_t>(kFileSize) &&
        ftruncate(fd, kFileSize) != 0) {
      SetErrorFromErrno(errno);
      close(fd);
      return -1;
    }
    void* memory = nullptr;
    if (abandoned) {
      memory = MapState(fd);
      if (memory != nullptr) {
        auto* state = new (memory) SharedState{kTag, manual_reset ? 1u : 0u, {}};
        state->signalled.store(initial_state ? 1 : 0, std::memory_order_release);
      }
    }
    if ((abandoned && memory == nullptr) || flock(fd, LOCK_SH) != 0 || !PathNamesFile(path, fd)) {
      if (memory != nullptr) munmap(memory, kFileSize);
      close(fd);
      continue;
    }
    if (!abandoned) {
      if (fstat(fd, &status) != 0 || status.st_size != static_cast<off_t>(kFileSize) ||
          (memory = MapState(fd)) == nullptr || static_cast<SharedState*>(memory)->tag != kTag) {
        if (memory != nullptr) munmap(memory, kFileSize);
        close(fd);
        SetLastError(kErrorInvalidParameter);
        return -1;
      }
    }
    *existed = !abandoned;
    return Adopt(fd, path, static_cast<SharedState*>(memory));
  }
  SetLastError(kErrorInvalidParameter);
  return -1;
}

int NamedEventObject::Adopt(int fd, const std::string& path, SharedState* state) {
  std::shared_ptr<NamedEventObject> object(new NamedEventObject(fd, path, state));
  const int handle = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (handle < 0) {
    SetErrorFromErrno(errno);
    return -1;  // The object goes, and with it the lock and, when it was the last, the file.
  }
  RegisterObject(handle, std::move(object));
  return handle;
}

bool NamedEventObject::manual_reset() const { return state_->manual_reset != 0; }

void NamedEventObject::Set() {
  SanitizerRelease(this);
  state_->signalled.store(1, std::memory_order_release);
  Futex(&state_->signalled, FUTEX_WAKE, INT_MAX, nullptr);
}

void NamedEventObject::Reset() { state_->signalled.store(0, std::memory_order_release); }

bool NamedEventObject::Wait(DWORD milliseconds) {
  const bool forever = milliseconds == 0xFFFFFFFF;
  const std::int64_t deadline =
      forever ? 0 : NowNanoseconds() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
  for (;;) {
    bool taken;
    if (manual_reset()) {
      taken = state_->signalled.load(std::memory_order_acquire) == 1;
    } else {
      std::uint32_t expected = 1;
      taken = state_->signalled.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    }
    if (taken) {
      SanitizerAcquire(this);
      return true;
    }
    timespec timeout;
    if (!forever) {
      const std::int64_t remaining = deadline - NowNanoseconds();
      if (remaining <= 0) return false;
      timeout = {static_cast<time_t>(remaining / 1'000'000'000),
                 static_cast<long>(remaining % 1'000'000'000)};
    }
    // Returns at once when the word is no longer 0; wakes, interruptions and time-outs all lead
    // back to the test above.
    Futex(&state_->signalled, FUTEX_WAIT, 0, forever ? nullptr : &timeout);
  }
}

}  // namespace win::internal
