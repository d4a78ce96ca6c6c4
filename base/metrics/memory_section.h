// Shared-memory sections: created or opened, mapped, and handed to other processes.
//
//   base::MemorySection section;
//   if (!section.CreateAnonymousMapped(64 * 1024)) return false;
//   WriteRecords(section.memory(), section.mapped_size());
//   base::SectionHandle for_child;
//   section.GiveToProcess(child_pid, &for_child, /*close_self=*/false, kShareReadOnly);
//   ...launch the child, keeping for_child.handle open in it; put the number on its command line...
//   for_child.Close();   // the parent's copy, once the child has been started
//
//   // In the child:
//   base::MemorySection inherited(base::SectionHandle(fd, getpid()), /*read_only=*/true);
//   inherited.MapView(0, size);
//
// On this platform a section is a memory file descriptor (`memfd_create`) or, when it has a
// name, a POSIX shared-memory object; views are `mmap`s of it. Handing a section to another
// process means making a descriptor that a child inherits: its number is the same in the child,
// and for read-only sharing it is opened read-only, so the child cannot map it for writing.
// Every creation outcome is counted in histograms. A `MemorySection` is used by one thread at a
// time; it owns its descriptor (through `OwnedOsHandle`) and its view.

#ifndef BASE_METRICS_MEMORY_SECTION_H_
#define BASE_METRICS_MEMORY_SECTION_H_

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "base/os/owned_os_handle.h"

namespace base {

// A section handle travelling between owners and processes.
struct SectionHandle {
  SectionHandle() = default;
  SectionHandle(OsHandle handle, uint32_t process_id) : handle(handle), process_id(process_id) {}

  // Both null, or the same handle in the same process (the flag does not count).
  friend bool operator==(const SectionHandle& a, const SectionHandle& b) {
    if (a.handle == 0 && b.handle == 0) return true;
    return a.handle == b.handle && a.process_id == b.process_id;
  }

  // Closes the handle (the holder must own it).
  void Close();
  bool IsFromThisProcess() const;
  void MarkTransferred(bool passed) { ownership_passed = passed; }
  bool IsTransferred() const { return ownership_passed; }

  OsHandle handle = 0;
  uint32_t process_id = 0;
  // True when the holder owns the handle and must close it.
  bool ownership_passed = false;
};

struct SectionCreateOptions {
  // Null for anonymous memory.
  const char* name = nullptr;
  // An existing section of the same name may be opened instead.
  bool open_existing = false;
  uint64_t size = 0;
  // Set by callers that will share the section read-only (not read by Create).
  bool share_read_only = false;
};

// Creation outcomes, the samples of the outcome histogram.
enum SectionCreateOutcome {
  kSectionCreated = 0,
  kSectionSizeZero = 1,
  kSectionSizeTooLarge = 2,
  kSectionAclInitFailed = 3,
  kSectionDescriptorInitFailed = 4,
  kSectionDescriptorSetFailed = 5,
  kSectionCreateFailed = 6,
  kSectionReduceRightsFailed = 7,
  kSectionAlreadyExists = 8,
};

// How a section is shared with another process.
enum SectionShareMode {
  kShareReadOnly = 0,
  kShareReadWrite = 1,
};

class MemorySection {
 public:
  MemorySection();
  // Takes ownership of an existing section's handle; nothing is mapped yet.
  MemorySection(const SectionHandle& handle, bool read_only);
  MemorySection(const MemorySection&) = delete;
  MemorySection& operator=(const MemorySection&) = delete;
  // Unmaps the view and closes the handle.
  ~MemorySection();

  // Creates (or, when allowed, opens) a section of at least `options.size` bytes, rounded up to
  // 64 KiB. False on failure, which is counted with its outcome; the object keeps no handle.
  bool Create(const SectionCreateOptions& options);
  // Creates an anonymous section of `size` bytes and maps all of it.
  bool CreateAnonymousMapped(uint64_t size);

  // Maps `bytes` (at most 2^31 - 1) from `offset`; false without a handle, with a view already
  // mapped, for a range beyond the section's end, or when the mapping fails.
  bool MapView(int32_t offset, uint64_t bytes);
  // Unmaps the view; false when none is mapped.
  bool UnmapView();
  void CloseSection();

  // The handle, still owned by this object.
  SectionHandle BorrowHandle() const;
  // The handle, now owned by the caller; the view stays mapped but is forgotten here.
  SectionHandle ReleaseHandle();
  // Makes a handle for `target_pid` (read-only unless `mode` is read-write and this object is
  // not read-only). With `close_self` this object gives up its handle and view. For another
  // process the result is a descriptor the child inherits (ownership passed); the caller closes
  // it here once the child runs. False when no descriptor could be made.
  bool GiveToProcess(pid_t target_pid, SectionHandle* out, bool close_self, SectionShareMode mode);

  void* memory() const { return memory_; }
  uint64_t mapped_size() const { return mapped_size_; }
  uint64_t requested_size() const { return requested_size_; }
  bool read_only() const { return read_only_; }
  bool external_section() const { return external_section_; }
  const std::u16string& name() const { return name_; }
  OsHandle handle() const { return handle_.Get(); }

 private:
  bool external_section_ = false;
  std::u16string name_;
  OwnedOsHandle handle_;
  uint64_t mapped_size_ = 0;
  void* memory_ = nullptr;
  bool read_only_ = false;
  uint64_t requested_size_ = 0;
  // What this object maps and, for a named section it created, the name to remove at the end.
  uint64_t view_length_ = 0;
  std::string unlink_name_;
};

// Whether the section behind `handle` may be mapped as memory (a plain memory object, not an
// executable image or a device).
bool SectionMayBeMapped(OsHandle handle);

// Counts a creation outcome, and the system error when there is one.
void RecordSectionCreateOutcome(SectionCreateOutcome outcome, int system_error);

}  // namespace base

#endif  // BASE_METRICS_MEMORY_SECTION_H_
