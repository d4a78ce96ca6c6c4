/*
 * Lets the module reader work on bytes in file layout, and finds one resource in an image of
 * either layout. The RvaToAddress override finds the section that holds an RVA and turns it into a
 * file offset; the base class calls it for directories, names and tables. FindPeResource takes the
 * base type, so the virtual call picks the matching translation. It descends from type to id to
 * language, then follows the data entry to the bytes.
 */
#include "base/windows/pe_image_as_file.h"

#include <string.h>

namespace base {

namespace {

constexpr int kResourceDirectory = 2;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr size_t kSectionHeaderSize = 40;
constexpr int kMaxResourceDepth = 3;

uint16_t Read16(const uint8_t* at) {
  uint16_t value;
  memcpy(&value, at, 2);
  return value;
}
uint32_t Read32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}

// Bounds-checked reads inside [begin, begin + length).
struct Span {
  const uint8_t* begin;
  size_t length;
  bool Has(size_t offset, size_t count) const {
    return offset <= length && count <= length - offset;
  }
};

}  // namespace

const uint8_t* PeImageAsFile::RvaToAddress(uint32_t rva) const {
  if (rva == 0) return nullptr;
  const uint8_t* nt = GetNtHeaders();
  if (Checked(nt, 24 + 240) == nullptr) return nullptr;
  const uint32_t headers_size = Read32(nt + 24 + 60);
  // RVAs below the header size are file offsets already and need no section.
  if (rva < headers_size) return rva <= size() ? base() + rva : nullptr;
  const uint16_t sections = Read16(nt + 6);
  const uint8_t* table = nt + 24 + Read16(nt + 20);
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* section = Checked(table + i * kSectionHeaderSize, kSectionHeaderSize);
    if (section == nullptr) return nullptr;
    const uint32_t virtual_size = Read32(section + 8);
    const uint32_t virtual_address = Read32(section + 12);
    const uint32_t raw_size = Read32(section + 16);
    const uint32_t raw_offset = Read32(section + 20);
    // Either size may be the larger, so the greater one decides which section owns the RVA. With
    // virtual size 0x1000 and raw size 0x200, offset 0x300 belongs to the section but has no bytes
    // in the file, hence null.
    const uint32_t extent = virtual_size > raw_size ? virtual_size : raw_size;
    if (rva >= virtual_address && rva - virtual_address < extent) {
      if (rva - virtual_address >= raw_size) return nullptr;  // not in the file
      // Summed in 64 bits so that a large raw offset cannot wrap back into the file.
      const uint64_t offset = uint64_t{raw_offset} + (rva - virtual_address);
      return offset <= size() ? base() + offset : nullptr;
    }
  }
  return nullptr;
}

const uint8_t* FindPeResource(const PeImage& image, uint32_t type, uint32_t id, uint32_t* size) {
  const uint8_t* root = image.GetDirectoryEntryAddress(kResourceDirectory);
  if (root == nullptr) return nullptr;
  // Offsets inside the resource tree are from its root; the tree ends with the image.
  const Span tree{root, image.size() - static_cast<size_t>(root - image.base())};
  // Type, then id, then the first language.
  const uint32_t wanted[kMaxResourceDepth] = {type, id, 0};
  size_t directory = 0;
  for (int level = 0; level < kMaxResourceDepth; ++level) {
    if (!tree.Has(directory, 16)) return nullptr;
    // Named and numbered entries are counted separately but stored in one run of 8-byte entries.
    const uint32_t entries =
        uint32_t{Read16(tree.begin + directory + 12)} + Read16(tree.begin + directory + 14);
    if (!tree.Has(directory + 16, size_t{entries} * 8)) return nullptr;
    uint32_t target = 0;
    bool found = false;
    for (uint32_t i = 0; i < entries && !found; ++i) {
      const uint8_t* entry = tree.begin + directory + 16 + i * 8;
      const uint32_t name = Read32(entry);
      // The last level takes its first entry whatever its language, so the 0 in wanted is not
      // compared.
      if (level == kMaxResourceDepth - 1 || name == wanted[level]) {
        target = Read32(entry + 4);
        found = true;
      }
    }
    if (!found) return nullptr;
    const bool is_directory = (target & kSubdirectoryFlag) != 0;
    // The first two levels must lead to a subdirectory and the third to a data entry. The fixed
    // depth also keeps a tree that points back at itself from looping.
    if (is_directory != (level < kMaxResourceDepth - 1)) return nullptr;
    directory = target & ~kSubdirectoryFlag;
  }
  // The data entry: the data's RVA and size.
  if (!tree.Has(directory, 16)) return nullptr;
  const uint32_t data_rva = Read32(tree.begin + directory);
  const uint32_t data_size = Read32(tree.begin + directory + 4);
  const uint8_t* data = image.RvaToAddress(data_rva);
  // The data is located by an RVA of the image, not by an offset from the tree's root, so it is
  // checked against the whole image.
  if (data == nullptr || data < image.base() ||
      static_cast<size_t>(data - image.base()) > image.size() ||
      data_size > image.size() - static_cast<size_t>(data - image.base())) {
    return nullptr;
  }
  *size = data_size;
  return data;
}

}  // namespace base
