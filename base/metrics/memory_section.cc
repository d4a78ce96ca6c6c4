/*
 * Creates, maps and hands over shared memory sections, held as file descriptors. A named section
 * is a POSIX shared-memory object and an unnamed one a memfd; either must be created or adopted
 * from a handle before it can be mapped, and an object holds one view at a time. Sections that
 * came from elsewhere are checked before mapping. The object that created a name also removes it
 * on closing. Creation results are counted in histograms.
 */
#include "base/metrics/memory_section.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "base/metrics/histogram.h"
#include "base/metrics/sparse_histogram.h"
#include "base/process/random_bytes.h"
#include "base/text/utf_conversion.h"

namespace base {
namespace {

constexpr uint64_t kSectionGranularity = 65536;
constexpr uint64_t kMaxViewBytes = 0x7FFFFFFF;
// Equals 0x7FFF0000, a multiple of the granularity, so rounding an accepted size up never takes it
// past this limit.
constexpr uint64_t kMaxSectionSize = 0x7FFFFFFF - 0xFFFF;
constexpr char kOutcomeHistogramName[] = "SharedMemory.CreateOutcome";
constexpr char kErrorHistogramName[] = "SharedMemory.CreateError";

// Filled on first use, so that later records skip the lookup by name. While it is null, the next
// record tries again.
std::atomic<HistogramRoot*> g_outcome_histogram{nullptr};

// A fresh name for anonymous memory, made from 32 random bytes.
std::string MakeAnonymousName() {
  uint64_t words[4];
  FillRandomBytes(words, sizeof(words));
  // The text needs 78 bytes: 13 for the prefix, 64 hexadecimal digits and the terminator.
  char text[96];
  std::snprintf(text, sizeof(text),
                "kiln-section-%016" PRIx64 "%016" PRIx64 "%016" PRIx64 "%016" PRIx64, words[0],
                words[1], words[2], words[3]);
  return text;
}

// A descriptor of the same section, inheritable by children unless `close_on_exec`, opened
// read-only when `read_only` (a read-only descriptor cannot be mapped for writing).
int DuplicateSection(int fd, bool read_only, bool close_on_exec) {
  int flags = close_on_exec ? O_CLOEXEC : 0;
  if (read_only) {
    // Duplicating a descriptor keeps its access mode, so a read-only one has to come from a fresh
    // open, here through the process's own /proc entry.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
    return open(path, O_RDONLY | flags);
  }
  // The 3 is the lowest number the duplicate may get, which keeps it clear of standard input,
  // output and error.
  return fcntl(fd, close_on_exec ? F_DUPFD_CLOEXEC : F_DUPFD, 3);
}

}  // namespace

// --- SectionHandle ---

void SectionHandle::Close() {
  if (OwnedOsHandle::IsHandle(handle)) ::close(handle);
  handle = 0;
}

// Compares with the pid at the time of the call, so a copy inherited through fork does not count
// as the child's own.
bool SectionHandle::IsFromThisProcess() const {
  return process_id == static_cast<uint32_t>(getpid());
}

// --- MemorySection ---

MemorySection::MemorySection() = default;

MemorySection::MemorySection(const SectionHandle& handle, bool read_only)
    : external_section_(true), read_only_(read_only) {
  handle_.Set(handle.handle);
}

MemorySection::~MemorySection() {
  UnmapView();
  CloseSection();
}

// Every path records exactly one outcome, and a system error goes with it when a call failed or
// the name was taken.
bool MemorySection::Create(const SectionCreateOptions& options) {
  if (options.size == 0) {
    RecordSectionCreateOutcome(kSectionSizeZero, 0);
    return false;
  }
  if (options.size > kMaxSectionSize) {
    RecordSectionCreateOutcome(kSectionSizeTooLarge, 0);
    return false;
  }
  // Rounds up to whole granules: 1 byte becomes 65536, and 65537 become 131072. The limit check
  // above keeps the addition from overflowing.
  uint64_t rounded =
      (options.size + kSectionGranularity - 1) / kSectionGranularity * kSectionGranularity;

  int fd = -1;
  bool already_existed = false;
  std::string object_name;
  if (options.name) {
    name_ = WidenAscii(StringSpan(options.name));
    // A named section is a shared-memory object that other processes open by its name.
    object_name = std::string("/") + options.name;
    // O_EXCL reveals whether this call made the object. If the name is taken, the second open
    // attaches to it without creating; should the object vanish in between, that open fails and is
    // recorded as a failed creation.
    fd = shm_open(object_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      already_existed = true;
      fd = shm_open(object_name.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
  } else {
    // Anonymous memory cannot be opened by name at all; the name only labels it.
    std::string label = MakeAnonymousName();
    name_ = WidenAscii(StringSpan(label.c_str()));
    fd = memfd_create(label.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  }
  if (fd < 0) {
    RecordSectionCreateOutcome(kSectionCreateFailed, errno);
    return false;
  }
  // A new object is empty until it is given a size. An existing one keeps its own size, since
  // resizing it would affect the processes already using it.
  if (!already_existed && ftruncate(fd, static_cast<off_t>(rounded)) != 0) {
    // Saved first, because the cleanup calls may overwrite errno.
    int error = errno;
    ::close(fd);
    // Reached only for an object this call created, so another creator's name is never removed.
    if (!object_name.empty()) shm_unlink(object_name.c_str());
    RecordSectionCreateOutcome(kSectionCreateFailed, error);
    return false;
  }
  handle_.Set(fd);

  requested_size_ = options.size;
  if (already_existed) {
    // The size asked for says nothing about the section found, so it is not kept. Marking the
    // section external makes MapView check its descriptor.
    requested_size_ = 0;
    external_section_ = true;
    if (!options.open_existing) {
      handle_.Close();
      RecordSectionCreateOutcome(kSectionAlreadyExists, EEXIST);
      return false;
    }
  } else if (!object_name.empty()) {
    // Set only by the creator, so closing a section that was merely opened leaves its name in
    // place.
    unlink_name_ = object_name;
  }
  RecordSectionCreateOutcome(kSectionCreated, 0);
  return true;
}

bool MemorySection::CreateAnonymousMapped(uint64_t size) {
  SectionCreateOptions options;
  options.size = size;
  return Create(options) && MapView(0, size);
}

// Zero `bytes` maps everything from `offset` to the end. An offset that is not a multiple of the
// page size makes mmap fail, which returns false.
bool MemorySection::MapView(int32_t offset, uint64_t bytes) {
  if (!handle_.IsValid() || bytes > kMaxViewBytes || memory_) return false;
  if (external_section_ && !SectionMayBeMapped(handle_.Get())) return false;
  struct stat info;
  if (offset < 0 || fstat(handle_.Get(), &info) != 0) return false;
  uint64_t end = static_cast<uint64_t>(info.st_size);
  // A view past the end of the section would fault when touched.
  if (uint64_t{static_cast<uint32_t>(offset)} > end) return false;
  if (bytes == 0) bytes = end - static_cast<uint64_t>(offset);
  // Also refuses an offset exactly at the end, where the remaining length is zero.
  if (bytes == 0 || static_cast<uint64_t>(offset) + bytes > end) return false;
  int protection = read_only_ ? PROT_READ : PROT_READ | PROT_WRITE;
  void* view = mmap(nullptr, bytes, protection, MAP_SHARED, handle_.Get(), offset);
  if (view == MAP_FAILED) return false;
  memory_ = view;
  view_length_ = bytes;
  // The view covers whole pages, as far as the section reaches.
  uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, a 5000-byte view counts as 8192 bytes, but only 6000 if the section ends
  // there.
  uint64_t whole = (bytes + page - 1) / page * page;
  uint64_t available = end - static_cast<uint64_t>(offset);
  mapped_size_ = whole < available ? whole : available;
  return true;
}

bool MemorySection::UnmapView() {
  if (!memory_) return false;
  // Takes the length given to mmap, not mapped_size_, which may differ.
  munmap(memory_, view_length_);
  memory_ = nullptr;
  mapped_size_ = 0;
  view_length_ = 0;
  return true;
}

void MemorySection::CloseSection() {
  handle_.Close();
  if (!unlink_name_.empty()) {
    // Removes only the name; existing descriptors and views go on working. Clearing the name keeps
    // a second close from unlinking an object created under it later.
    shm_unlink(unlink_name_.c_str());
    unlink_name_.clear();
  }
}

// This object keeps ownership, so the result is usable only while the descriptor stays open here.
SectionHandle MemorySection::BorrowHandle() const {
  return SectionHandle(handle_.Get(), static_cast<uint32_t>(getpid()));
}

SectionHandle MemorySection::ReleaseHandle() {
  // The descriptor leaves this object, so the destructor will not close it. A name this object
  // created is still removed when it closes.
  SectionHandle result(handle_.Release(), static_cast<uint32_t>(getpid()));
  result.ownership_passed = true;
  memory_ = nullptr;
  mapped_size_ = 0;
  view_length_ = 0;
  return result;
}

bool MemorySection::GiveToProcess(pid_t target_pid, SectionHandle* out, bool close_self,
                                  SectionShareMode mode) {
  *out = SectionHandle();
  // Write access needs both the request and a section that is itself writable; a read-only section
  // is never widened.
  bool read_only = !(mode == kShareReadWrite && !read_only_);
  bool to_self = target_pid == getpid();
  int source = handle_.Get();
  if (close_self) {
    // From here on this object holds neither descriptor nor view, even if the duplication below
    // fails.
    source = handle_.Release();
    UnmapView();
    if (to_self) {
      *out = SectionHandle(source, static_cast<uint32_t>(getpid()));
      return true;
    }
  }
  if (!OwnedOsHandle::IsHandle(source)) return false;
  // A descriptor for another process is one its child inherits; for this process it stays
  // private to it.
  int duplicate = DuplicateSection(source, read_only, /*close_on_exec=*/to_self);
  // Closed only after duplication, which needs it open, and before the result is checked, so a
  // failure does not leak it.
  if (close_self) ::close(source);
  if (duplicate < 0) return false;
  *out = SectionHandle(duplicate, static_cast<uint32_t>(target_pid));
  out->ownership_passed = true;
  return true;
}

bool SectionMayBeMapped(OsHandle handle) {
  struct stat info;
  if (fstat(handle, &info) != 0) return false;
  // Shared-memory objects and memfds report as regular files; pipes, sockets and devices are
  // refused.
  return S_ISREG(info.st_mode);
}

void RecordSectionCreateOutcome(SectionCreateOutcome outcome, int system_error) {
  // Pairs with the release store below, so a thread that sees the pointer also sees the
  // histogram's contents.
  HistogramRoot* histogram = g_outcome_histogram.load(std::memory_order_acquire);
  if (!histogram) {
    histogram = LinearBucketHistogram::GetOrCreate(kOutcomeHistogramName, 1, 9, 10, kReportingFlag);
    g_outcome_histogram.store(histogram, std::memory_order_release);
  }
  if (histogram) histogram->Add(outcome);
  // Zero means no system call failed, so the error histogram gets no sample for successes or
  // rejected sizes.
  if (system_error != 0) {
    SparseHistogram::FactoryGet(kErrorHistogramName, kReportingFlag)->Add(system_error);
  }
}

}  // namespace base
