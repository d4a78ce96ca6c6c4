/*
 * Finds the ELF images in a process's mapping list and reads their load bias and build id out of
 * its memory. ScanModules walks the mappings in order and passes each candidate to ReadElfDetails,
 * which checks the ELF header and hands the note segments it copies to FindBuildId. A candidate
 * that fails the check is dropped, while one without a build id is kept. Counts and sizes found in
 * the headers are held to limits, since that memory may contain anything.
 */
#include "crashlib/internal/module_scan.h"

#include <elf.h>

#include <cstring>

namespace crashlib::internal {
namespace {

constexpr uint16_t kMaximumProgramHeaders = 128;
constexpr uint64_t kMaximumNoteBytes = 64 * 1024;
constexpr uint64_t kPageMask = ~uint64_t{0xFFF};

bool IsModuleCandidate(const Mapping& mapping) {
  return mapping.readable && mapping.file_offset == 0 &&
         (mapping.path.starts_with("/") || mapping.path == "[vdso]");
}

// The build id from the notes of one PT_NOTE segment.
std::string FindBuildId(const std::string& notes, uint64_t alignment) {
  size_t position = 0;
  const auto aligned = [alignment](uint64_t value) {
    return (value + alignment - 1) & ~(alignment - 1);
  };
  while (position + sizeof(Elf64_Nhdr) <= notes.size()) {
    Elf64_Nhdr header;
    memcpy(&header, notes.data() + position, sizeof(header));
    const uint64_t name_start = position + sizeof(header);
    const uint64_t description_start = name_start + aligned(header.n_namesz);
    const uint64_t next = description_start + aligned(header.n_descsz);
    // Ends the search at a note that runs past the segment. Passing this test also means the four
    // name bytes compared below lie within the buffer.
    if (description_start + header.n_descsz > notes.size() || next <= position) break;
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
        memcmp(notes.data() + name_start, "GNU", 4) == 0) {
      return notes.substr(description_start, header.n_descsz);
    }
    position = next;
  }
  return std::string();
}

// Fills the load bias and build id of a module whose ELF header lies at `module->start`.
bool ReadElfDetails(pid_t pid, ScannedModule* module) {
  Elf64_Ehdr header;
  if (!ReadProcessMemoryExactly(pid, module->start, &header, sizeof(header))) return false;
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMaximumProgramHeaders) {
    return false;
  }
  std::vector<Elf64_Phdr> headers(header.e_phnum);
  if (!headers.empty() &&
      !ReadProcessMemoryExactly(pid, module->start + header.e_phoff, headers.data(),
                                headers.size() * sizeof(Elf64_Phdr))) {
    return false;
  }
  bool have_bias = false;
  for (const Elf64_Phdr& segment : headers) {
    if (segment.p_type == PT_LOAD && segment.p_offset == 0) {
      // The bias is the distance between where the first page lies and where it was linked: a file
      // linked at 0x400000 and mapped there has bias 0, and one linked at 0 has its start address
      // as bias.
      module->load_bias = module->start - (segment.p_vaddr & kPageMask);
      have_bias = true;
      break;
    }
  }
  // Without a segment at file offset 0 the module is still listed, with bias 0 and no build id.
  if (!have_bias) return true;
  for (const Elf64_Phdr& segment : headers) {
    if (segment.p_type != PT_NOTE || segment.p_filesz == 0 ||
        segment.p_filesz > kMaximumNoteBytes) {
      continue;
    }
    std::string notes(segment.p_filesz, '\0');
    if (!ReadProcessMemoryExactly(pid, module->load_bias + segment.p_vaddr, notes.data(),
                                  notes.size())) {
      continue;
    }
    std::string id = FindBuildId(notes, segment.p_align == 8 ? 8 : 4);
    if (!id.empty()) {
      module->build_id = std::move(id);
      break;
    }
  }
  return true;
}

}  // namespace

std::vector<ScannedModule> ScanModules(pid_t pid, const std::vector<Mapping>& mappings) {
  std::vector<ScannedModule> modules;
  for (size_t i = 0; i < mappings.size(); ++i) {
    const Mapping& first = mappings[i];
    if (!IsModuleCandidate(first)) continue;
    ScannedModule module;
    module.start = first.start;
    module.end = first.end;
    module.path = first.path;
    if (!ReadElfDetails(pid, &module)) continue;
    // The later segments of the same file, up to the next mapping of its first page.
    for (size_t j = i + 1; j < mappings.size(); ++j) {
      const Mapping& next = mappings[j];
      // A second mapping at offset 0 is left to the outer loop as a module of its own. An
      // anonymous mapping in between has another path and ends the module too.
      if (next.path != first.path || next.inode != first.inode || next.device != first.device ||
          next.file_offset == 0) {
        break;
      }
      module.end = next.end;
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace crashlib::internal
