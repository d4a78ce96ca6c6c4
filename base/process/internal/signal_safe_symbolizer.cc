/*
 * Turns a code address into a function name and an offset, using file reads and fixed stack
 * buffers instead of the heap, so that it can run in a signal handler. FindSymbolSignalSafe finds
 * the mapping in /proc/self/maps, opens the mapped file, translates the address through the load
 * segments and then scans the symbol tables. A step that fails ends the lookup with false.
 * SignalSafeWriter is separate from the lookup: it gathers text in a buffer and passes it on with
 * write.
 */
#include "base/process/internal/signal_safe_symbolizer.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace base::internal {

namespace {

// One mapping of /proc/self/maps that holds the address.
struct Mapping {
  uintptr_t start = 0;
  uint64_t file_offset = 0;
  char path[1024] = {};
};

// Closes a descriptor when the lookup leaves its scope.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~ScopedDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// pread may return fewer bytes than asked, so the loop goes on until size is met; reaching the end
// of the file first counts as failure.
bool ReadExactly(int descriptor, void* buffer, size_t size, uint64_t offset) {
  char* at = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t got = pread(descriptor, at, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Parses hexadecimal digits at `*text`, moving past them.
uint64_t ParseHex(const char** text) {
  uint64_t value = 0;
  for (;; ++*text) {
    char c = **text;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return value;
    }
    value = value << 4 | static_cast<uint64_t>(digit);
  }
}

// Reads one line of the form "start-end perms offset dev inode path" and fills `mapping` when the
// address lies inside it and it names a file.
bool MatchMapsLine(const char* line, uintptr_t address, Mapping* mapping) {
  const char* at = line;
  uint64_t start = ParseHex(&at);
  if (*at++ != '-') return false;
  uint64_t end = ParseHex(&at);
  if (address < start || address >= end) return false;
  while (*at == ' ') ++at;
  while (*at != ' ' && *at != '\0') ++at;  // permissions
  while (*at == ' ') ++at;
  uint64_t offset = ParseHex(&at);
  for (int field = 0; field < 2; ++field) {  // device and inode
    while (*at == ' ') ++at;
    while (*at != ' ' && *at != '\0') ++at;
  }
  while (*at == ' ') ++at;
  // Anonymous mappings have no path here, and special ones such as [stack] or [vdso] start with a
  // bracket; neither has a file to open.
  if (*at != '/') return false;
  size_t length = strlen(at);
  // A longer path is refused, not cut, since a cut path could name a different file.
  if (length >= sizeof(mapping->path)) return false;
  memcpy(mapping->path, at, length + 1);
  mapping->start = static_cast<uintptr_t>(start);
  mapping->file_offset = offset;
  return true;
}

bool FindMapping(uintptr_t address, Mapping* mapping) {
  ScopedDescriptor maps(open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (maps.get() < 0) return false;
  char chunk[1024];
  char line[1280];
  // Kept across reads, because a line may begin in one chunk and end in the next.
  size_t line_length = 0;
  bool line_too_long = false;
  for (;;) {
    ssize_t got = read(maps.get(), chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') {
        if (line_length + 1 < sizeof(line)) {
          line[line_length++] = chunk[i];
        } else {
          line_too_long = true;
        }
        continue;
      }
      line[line_length] = '\0';
      // An overlong line is skipped, because its stored part has lost the end of the path.
      if (!line_too_long && MatchMapsLine(line, address, mapping)) return true;
      line_length = 0;
      line_too_long = false;
    }
  }
}

// The address as the ELF file's own virtual address: the load segment that maps the file offset
// gives the translation, for position-independent and fixed-address files alike.
bool FileAddressOf(int descriptor, const Elf64_Ehdr& header, uint64_t file_offset,
                   uint64_t* file_address) {
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadExactly(descriptor, &segment, sizeof(segment),
                     header.e_phoff + static_cast<uint64_t>(i) * header.e_phentsize)) {
      return false;
    }
    if (segment.p_type != PT_LOAD) continue;
    // With p_offset 0x1000, p_filesz 0x500 and p_vaddr 0x2000, file offset 0x1234 becomes 0x2234.
    // The bound is the size in the file, not in memory, because zero-filled data after it has no
    // file offset.
    if (file_offset >= segment.p_offset && file_offset < segment.p_offset + segment.p_filesz) {
      *file_address = file_offset - segment.p_offset + segment.p_vaddr;
      return true;
    }
  }
  return false;
}

// Scans one symbol table for the function symbol around `file_address`.
bool SearchSymbolTable(int descriptor, const Elf64_Shdr& table, const Elf64_Shdr& strings,
                       uint64_t file_address, char* name, size_t capacity, uint64_t* displacement) {
  if (table.sh_entsize != sizeof(Elf64_Sym)) return false;
  uint64_t count = table.sh_size / sizeof(Elf64_Sym);
  constexpr uint64_t kBatch = 64;
  Elf64_Sym symbols[kBatch];
  bool found = false;
  // A copy, because the next batch overwrites symbols.
  Elf64_Sym best = {};
  for (uint64_t first = 0; first < count; first += kBatch) {
    uint64_t batch = count - first < kBatch ? count - first : kBatch;
    if (!ReadExactly(descriptor, symbols, batch * sizeof(Elf64_Sym),
                     table.sh_offset + first * sizeof(Elf64_Sym))) {
      return false;
    }
    for (uint64_t i = 0; i < batch; ++i) {
      const Elf64_Sym& symbol = symbols[i];
      int type = ELF64_ST_TYPE(symbol.st_info);
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF) continue;
      if (file_address < symbol.st_value) continue;
      // A symbol at 0x1000 with size 0x20 covers 0x1000 to 0x101f; one without a size matches only
      // its first address, as nothing tells where it ends.
      bool inside = symbol.st_size == 0 ? file_address == symbol.st_value
                                        : file_address - symbol.st_value < symbol.st_size;
      if (!inside) continue;
      // Of overlapping symbols the one that starts closest wins.
      if (!found || symbol.st_value > best.st_value) best = symbol;
      found = true;
    }
  }
  if (!found || best.st_name >= strings.sh_size) return false;
  size_t room = capacity - 1;
  uint64_t left = strings.sh_size - best.st_name;
  if (left < room) room = static_cast<size_t>(left);
  // The read may run past the name into the strings that follow, but the name ends at its own null
  // byte. With capacity 256, at most 255 bytes are read, and the null set below cuts a longer
  // name.
  if (!ReadExactly(descriptor, name, room, strings.sh_offset + best.st_name)) return false;
  name[room] = '\0';
  *displacement = file_address - best.st_value;
  return true;
}

}  // namespace

bool FindSymbolSignalSafe(uintptr_t address, char* name, size_t capacity, uint64_t* displacement) {
  // SearchSymbolTable computes capacity - 1 and relies on this check.
  if (capacity == 0) return false;
  name[0] = '\0';
  Mapping mapping;
  if (!FindMapping(address, &mapping)) return false;
  ScopedDescriptor file(open(mapping.path, O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  Elf64_Ehdr header;
  if (!ReadExactly(file.get(), &header, sizeof(header), 0)) return false;
  // The structures read here are the 64-bit ones, and section headers are indexed by
  // sizeof(Elf64_Shdr), so a file with another layout is turned down.
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr)) {
    return false;
  }
  uint64_t file_address;
  // For a mapping that starts at 0x7000 with file offset 0x1000, address 0x7234 is at file offset
  // 0x1234.
  if (!FileAddressOf(file.get(), header, address - mapping.start + mapping.file_offset,
                     &file_address)) {
    return false;
  }
  // The full symbol table first; the dynamic one is all a stripped file has.
  constexpr uint32_t kTableTypes[] = {SHT_SYMTAB, SHT_DYNSYM};
  for (uint32_t wanted : kTableTypes) {
    for (unsigned i = 0; i < header.e_shnum; ++i) {
      Elf64_Shdr table;
      if (!ReadExactly(file.get(), &table, sizeof(table),
                       header.e_shoff + static_cast<uint64_t>(i) * sizeof(Elf64_Shdr))) {
        return false;
      }
      // sh_link is the index of the string table that holds this table's names, so it has to lie
      // within the section headers.
      if (table.sh_type != wanted || table.sh_link >= header.e_shnum) continue;
      Elf64_Shdr strings;
      if (!ReadExactly(
              file.get(), &strings, sizeof(strings),
              header.e_shoff + static_cast<uint64_t>(table.sh_link) * sizeof(Elf64_Shdr))) {
        return false;
      }
      if (SearchSymbolTable(file.get(), table, strings, file_address, name, capacity,
                            displacement)) {
        return true;
      }
    }
  }
  return false;
}

void SignalSafeWriter::Text(const char* text) {
  while (*text != '\0') {
    // Flush leaves used_ at 0 even when writing fails, so there is room for the next byte.
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = *text++;
  }
}

void SignalSafeWriter::Decimal(uint64_t value) {
  char digits[24];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  // Digits come lowest first and are stored backwards from the end; testing after the first digit
  // makes 0 print as 0. The largest value has 20 digits, which fit before the null byte.
  do {
    digits[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Text(digits + at);
}

void SignalSafeWriter::Hex(uint64_t value) {
  char digits[24];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  do {
    digits[--at] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  // The prefix is stored backwards too: 42 gives a, 2, x, 0 and reads 0x2a.
  digits[--at] = 'x';
  digits[--at] = '0';
  Text(digits + at);
}

void SignalSafeWriter::Flush() {
  const char* at = buffer_;
  while (used_ > 0) {
    ssize_t written = write(descriptor_, at, used_);
    if (written < 0 && errno == EINTR) continue;
    // Output that cannot be written is dropped, so a closed descriptor does not make this loop
    // forever.
    if (written <= 0) break;
    at += written;
    used_ -= static_cast<size_t>(written);
  }
  used_ = 0;
}

}  // namespace base::internal
