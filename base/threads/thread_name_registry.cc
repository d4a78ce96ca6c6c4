/*
 * Resolves a thread id to its name in two steps, id to handle and handle to interned text, with a
 * single separate place for an unregistered id. SetName overwrites that place for any id it does
 * not know, so other threads have to be registered first. Intern takes no lock itself: SetName
 * calls it with the lock held, the constructor before the object is shared. Independently of the
 * registry, ImageHasSectionPair scans the running executable's section table and keeps the answer
 * in an atomic.
 */
#include "base/threads/thread_name_registry.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "base/memory/lazy_instance.h"
#include "base/sync/held_lock.h"
#include "base/threads/thread_context_tracker.h"

namespace base {
namespace {

constinit LazyInstance<ThreadNameRegistry> g_registry;
std::atomic<int32_t> g_section_pair{0};  // 0 not decided, 1 yes, 2 no

// The two section names, compared on their first 8 bytes.
constexpr char kFirstSection[8] = {'.', 'd', 'e', 'b', 'u', 'g', '_', 'i'};
// Neither array has a terminator, so a longer name such as .debug_info matches on its prefix
// .debug_i.
constexpr char kSecondSection[8] = {'.', 'd', 'e', 'b', 'u', 'g', '_', 'a'};

bool ReadAt(int fd, void* out, size_t size, off_t offset) {
  return pread(fd, out, size, offset) == static_cast<ssize_t>(size);
}

// Whether the executable's section table has sections named by both 8-byte names.
bool ExecutableHasSections() {
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool first = false, second = false;
  Elf64_Ehdr header;
  // The checks run left to right, so header fields are looked at only after a full read. The last
  // one also rejects a table of zero sections and keeps the index into `sections` below in range.
  if (ReadAt(fd, &header, sizeof(header), 0) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) &&
      header.e_shstrndx < header.e_shnum) {
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    Elf64_Shdr strings;
    if (ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr),
               static_cast<off_t>(header.e_shoff))) {
      strings = sections[header.e_shstrndx];
      for (const Elf64_Shdr& section : sections) {
        char name[8] = {};
        if (section.sh_name >= strings.sh_size) continue;
        // A name near the end of the string table is read short: with a table of 100 bytes and an
        // offset of 95, 5 bytes are read and the other 3 stay zero.
        uint64_t available = strings.sh_size - section.sh_name;
        if (!ReadAt(fd, name, available < 8 ? available : 8,
                    static_cast<off_t>(strings.sh_offset + section.sh_name))) {
          continue;
        }
        first |= std::memcmp(name, kFirstSection, 8) == 0;
        second |= std::memcmp(name, kSecondSection, 8) == 0;
      }
    }
  }
  close(fd);
  return first && second;
}

}  // namespace

ThreadNameRegistry::ThreadNameRegistry() { default_name_ = Intern(kDefaultName); }

const char* ThreadNameRegistry::Intern(std::string_view name) {
  auto it = names_.find(name);
  if (it != names_.end()) return it->second;
  // The copy is never freed: names handed out stay valid for the process.
  char* copy = new char[name.size() + 1];
  std::memcpy(copy, name.data(), name.size());
  copy[name.size()] = '\0';
  names_.emplace(std::string(name), copy);
  return copy;
}

void ThreadNameRegistry::RegisterThread(ThreadHandle handle, uint32_t id) {
  HeldLock held(&lock_);
  handles_by_id_[id] = handle;
  names_by_handle_[handle] = default_name_;
}

void ThreadNameRegistry::SetName(uint32_t id, std::string_view name) {
  const char* interned;
  {
    HeldLock held(&lock_);
    interned = Intern(name);
    auto it = handles_by_id_.find(id);
    if (it == handles_by_id_.end()) {
      main_name_ = interned;
      main_id_ = id;
      return;
    }
    names_by_handle_[it->second] = interned;
  }
  // Runs after the lock is released; `interned` stays usable because the copies are never freed.
  if (GetContextTrackingMode() != ContextTrackingMode::kOff) {
    ThreadContextTracker::SetThreadName(interned);
  }
}

const char* ThreadNameRegistry::GetName(uint32_t id) {
  HeldLock held(&lock_);
  // The null test keeps id 0 from matching the initial `main_id_` of 0 before a main name is set.
  if (main_name_ && id == main_id_) return main_name_;
  auto it = handles_by_id_.find(id);
  if (it == handles_by_id_.end()) return default_name_;
  auto name = names_by_handle_.find(it->second);
  return name == names_by_handle_.end() ? default_name_ : name->second;
}

void ThreadNameRegistry::RemoveName(ThreadHandle handle, uint32_t id) {
  HeldLock held(&lock_);
  names_by_handle_.erase(handle);
  auto it = handles_by_id_.find(id);
  if (it != handles_by_id_.end() && it->second == handle) handles_by_id_.erase(it);
}

ThreadNameRegistry* GetThreadNameRegistry() { return g_registry.Get(); }

bool ImageHasSectionPair() {
  int32_t cached = g_section_pair.load(std::memory_order_acquire);
  if (cached == 0) {
    // Threads that arrive together may each scan the file and store a result; once one is stored,
    // later calls skip the scan.
    cached = ExecutableHasSections() ? 1 : 2;
    g_section_pair.store(cached, std::memory_order_release);
  }
  return cached == 1;
}

}  // namespace base
