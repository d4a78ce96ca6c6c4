/*
 * Parses a 64-bit Windows module in memory by turning header fields into addresses and testing
 * those against the image bounds before reading. VerifyMagic gates the data directories, so the
 * export lookup and both import walks start from headers known to lie inside. RVAs pass through
 * the virtual RvaToAddress and then through Checked or CheckedText, which lets the same walks
 * serve a subclass with another layout. Both import walks end in EnumThunks, which calls back once
 * per imported function. The object holds just a base and a size, and no call changes them.
 */
#include "base/windows/pe_image.h"

#include <string.h>

namespace base {

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;     // "MZ"
constexpr uint32_t kNtSignature = 0x4550;  // "PE\0\0"
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint16_t kPe32PlusOptionalHeaderSize = 240;
constexpr size_t kDosHeaderSize = 64;
// The signature and file header take 24 bytes, so 264 bytes must be present. The last directory
// entry ends at 136 + 8 * 16 = 264 too, so one check of this size covers the whole directory
// array.
constexpr size_t kNtHeadersSize = 24 + kPe32PlusOptionalHeaderSize;
constexpr size_t kDataDirectoryOffset = 136;
constexpr int kDataDirectoryCount = 16;
constexpr size_t kExportDirectorySize = 40;
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kDelayDescriptorSize = 32;
constexpr uint64_t kOrdinalFlag = uint64_t{1} << 63;

// Reads of possibly unaligned fields.
uint16_t Read16(const uint8_t* at) {
  uint16_t value;
  memcpy(&value, at, sizeof(value));
  return value;
}
uint32_t Read32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, sizeof(value));
  return value;
}
uint64_t Read64(const uint8_t* at) {
  uint64_t value;
  memcpy(&value, at, sizeof(value));
  return value;
}

// Byte-wise comparison as unsigned bytes up to the terminating NUL.
int CompareNames(const char* a, const char* b) {
  return strcmp(a, b);  // strcmp compares as unsigned char
}

// Decides by the pointer's value alone, so it must run before the argument is treated as text.
// Null counts as ordinal 0.
bool IsOrdinal(const char* name_or_ordinal) {
  return reinterpret_cast<uintptr_t>(name_or_ordinal) <= 0xFFFF;
}

}  // namespace

// Works on integers because the address may not belong to the image at all. An address exactly at
// the end passes when the length is 0, so a caller that then reads must ask for the bytes it
// needs.
const uint8_t* PeImage::Checked(const uint8_t* address, size_t length) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t start = reinterpret_cast<uintptr_t>(base_);
  if (address == nullptr || at < start) return nullptr;
  const size_t offset = at - start;
  // Comparing with the remaining bytes avoids a sum that could wrap. In a 0x3000-byte image, 8
  // bytes at offset 0x2FFC fail because only 4 are left.
  if (offset > size_ || length > size_ - offset) return nullptr;
  return address;
}

const uint8_t* PeImage::CheckedRva(uint32_t rva, size_t length) const {
  return Checked(RvaToAddress(rva), length);
}

const char* PeImage::CheckedText(const uint8_t* address) const {
  if (Checked(address, 0) == nullptr) return nullptr;
  // At the very end of the image nothing is left, so the search finds no NUL and the text is
  // refused.
  const size_t left = size_ - static_cast<size_t>(address - base_);
  if (memchr(address, '\0', left) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(address);
}

bool PeImage::VerifyMagic() const {
  // The size test comes first so that the magic is not read from an image too short to hold it.
  if (size_ < kDosHeaderSize || Read16(base_) != kDosMagic) return false;
  const uint8_t* nt = GetNtHeaders();
  if (Checked(nt, kNtHeadersSize) == nullptr) return false;
  return Read32(nt) == kNtSignature && Read16(nt + 20) == kPe32PlusOptionalHeaderSize &&
         Read16(nt + 24) == kPe32PlusMagic;
}

const uint8_t* PeImage::GetNtHeaders() const {
  if (size_ < kDosHeaderSize) return nullptr;
  const uint32_t offset = Read32(base_ + 60);
  // Bounds the start only, so the result may sit at the very end of the image. Callers check the
  // full header length before they read from it.
  return offset <= size_ ? base_ + offset : nullptr;
}

const uint8_t* PeImage::RvaToAddress(uint32_t rva) const {
  if (rva == 0 || rva >= size_) return nullptr;
  return base_ + rva;
}

const uint8_t* PeImage::GetDirectoryEntryAddress(int index) const {
  if (index < 0 || index >= kDataDirectoryCount || !VerifyMagic()) return nullptr;
  // Each entry is an RVA followed by a size, 4 bytes each. Index 13, for example, lies at 136 +
  // 104 = 240 from the NT headers. VerifyMagic has already shown that the pointer is not null and
  // the array is inside.
  return RvaToAddress(Read32(GetNtHeaders() + kDataDirectoryOffset + 8 * index));
}

uint32_t PeImage::GetDirectoryEntrySize(int index) const {
  if (index < 0 || index >= kDataDirectoryCount || !VerifyMagic()) return 0;
  return Read32(GetNtHeaders() + kDataDirectoryOffset + 8 * index + 4);
}

bool PeImage::GetProcOrdinal(const char* name_or_ordinal, uint32_t* ordinal) const {
  const uint8_t* exports =
      Checked(GetDirectoryEntryAddress(kExportDirectory), kExportDirectorySize);
  if (exports == nullptr) return false;
  if (IsOrdinal(name_or_ordinal)) {
    *ordinal = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name_or_ordinal));
    // The ordinal is not compared with the export table here; GetExportEntry does that.
    return true;
  }
  const uint32_t ordinal_base = Read32(exports + 16);
  const uint32_t count = Read32(exports + 24);
  // The count is widened before multiplying: 0x7FFFFFFF names ask for 0x1FFFFFFFC bytes and fail
  // the check, where a 32-bit product would wrap to a smaller length.
  const uint8_t* names = CheckedRva(Read32(exports + 32), size_t{count} * 4);
  const uint8_t* ordinals = CheckedRva(Read32(exports + 36), size_t{count} * 2);
  if (count == 0 || names == nullptr || ordinals == nullptr) return false;
  // Binary search over [low, high), which relies on the export names being sorted in byte order.
  // Looking for "Alpha" among Alpha, Beta, Forwarded probes index 1, lowers high to 1, then
  // matches at index 0.
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const char* candidate = CheckedText(RvaToAddress(Read32(names + 4 * middle)));
    if (candidate == nullptr) return false;  // a name outside the image
    const int order = CompareNames(name_or_ordinal, candidate);
    // The ordinal table holds indexes into the address table, without the base. Index 1 with base
    // 1 gives ordinal 2, and GetExportEntry subtracts the base again.
    if (order == 0) {
      *ordinal = Read16(ordinals + 2 * middle) + ordinal_base;
      return true;
    }
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return false;
}

const uint32_t* PeImage::GetExportEntry(const char* name_or_ordinal) const {
  const uint8_t* exports =
      Checked(GetDirectoryEntryAddress(kExportDirectory), kExportDirectorySize);
  uint32_t ordinal = 0;
  if (exports == nullptr || !GetProcOrdinal(name_or_ordinal, &ordinal)) return nullptr;
  const uint32_t ordinal_base = Read32(exports + 16);
  // Without this test the unsigned subtraction below would wrap for an ordinal under the base.
  if (ordinal < ordinal_base) return nullptr;
  const uint32_t index = ordinal - ordinal_base;
  // Note: the table's length is checked too, so an ordinal beyond it reads nothing.
  if (index >= Read32(exports + 20)) return nullptr;
  return reinterpret_cast<const uint32_t*>(
      CheckedRva(Read32(exports + 28) + 4 * index, sizeof(uint32_t)));
}

const void* PeImage::GetProcAddress(const char* name_or_ordinal) const {
  const uint32_t* slot = GetExportEntry(name_or_ordinal);
  if (slot == nullptr) return nullptr;
  const uint8_t* function = RvaToAddress(Read32(reinterpret_cast<const uint8_t*>(slot)));
  if (function == nullptr) return nullptr;
  const uint8_t* exports = GetDirectoryEntryAddress(kExportDirectory);
  const uint32_t exports_size = GetDirectoryEntrySize(kExportDirectory);
  // An export whose address falls inside the export directory itself is a forwarder. With a
  // directory at 0x1000 of size 0x600, RVA 0x1500 is forwarded and 0x2000 is code or data.
  if (function >= exports && static_cast<size_t>(function - exports) < exports_size) {
    return kForwardedExport;  // the "function" is the text naming the module that has it
  }
  return function;
}

bool PeImage::DirectoryIsMissing(int index) const {
  // An image that fails VerifyMagic counts as having no directory, so both import walks return
  // true for it without a callback.
  return !VerifyMagic() || Read32(GetNtHeaders() + kDataDirectoryOffset + 8 * index) == 0;
}

bool PeImage::EnumImportChunks(ImportCallback callback, void* cookie) const {
  if (DirectoryIsMissing(kImportDirectory) ||
      GetDirectoryEntrySize(kImportDirectory) < kImportDescriptorSize) {
    return true;
  }
  // A directory outside the image fails at the first descriptor.
  const uint8_t* descriptor = GetDirectoryEntryAddress(kImportDirectory);
  // The table ends at a descriptor without an address table, not at the directory's size. Each
  // step is checked, so a table lacking that terminator ends in false at the image's edge.
  for (;; descriptor += kImportDescriptorSize) {
    if (Checked(descriptor, kImportDescriptorSize) == nullptr) return false;
    const uint32_t address_table = Read32(descriptor + 16);
    if (address_table == 0) return true;
    const char* module = CheckedText(RvaToAddress(Read32(descriptor + 12)));
    if (module == nullptr) return false;
    // The name table is at offset 0 of the descriptor and the address table at 16. Either may
    // translate to null here; EnumThunks decides whether that is an error.
    if (!EnumOneImportChunk(
            callback, module, reinterpret_cast<const uint64_t*>(RvaToAddress(Read32(descriptor))),
            reinterpret_cast<const uint64_t*>(RvaToAddress(address_table)), cookie)) {
      return false;
    }
  }
}

bool PeImage::EnumOneImportChunk(ImportCallback callback, const char* module,
                                 const uint64_t* name_table, const uint64_t* address_table,
                                 void* cookie) const {
  return EnumThunks(callback, module, name_table, address_table, /*rvas=*/true, cookie);
}

bool PeImage::EnumDelayImportChunks(ImportCallback callback, void* cookie) const {
  if (DirectoryIsMissing(kDelayImportDirectory) ||
      GetDirectoryEntrySize(kDelayImportDirectory) == 0) {
    return true;
  }
  const uint8_t* descriptor = GetDirectoryEntryAddress(kDelayImportDirectory);
  for (;; descriptor += kDelayDescriptorSize) {
    if (Checked(descriptor, kDelayDescriptorSize) == nullptr) return false;
    if (Read32(descriptor + 8) == 0) return true;  // no module handle field: the end
    const bool rvas = (Read32(descriptor) & 1) != 0;
    // Length 0 tests only where the target starts. CheckedText and EnumThunks check the bytes they
    // go on to read.
    auto translate = [&](uint32_t value) -> const uint8_t* {
      return rvas ? RvaToAddress(value)
                  : Checked(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(value)), 0);
    };
    const char* module = CheckedText(translate(Read32(descriptor + 4)));
    if (module == nullptr) return false;
    if (!EnumOneDelayImportChunk(
            callback, module, reinterpret_cast<const uint64_t*>(translate(Read32(descriptor + 16))),
            reinterpret_cast<const uint64_t*>(translate(Read32(descriptor + 12))), rvas, cookie)) {
      return false;
    }
  }
}

bool PeImage::EnumOneDelayImportChunk(ImportCallback callback, const char* module,
                                      const uint64_t* name_table, const uint64_t* address_table,
                                      bool rvas, void* cookie) const {
  return EnumThunks(callback, module, name_table, address_table, rvas, cookie);
}

// Walks two parallel tables: names and ordinals come from name_table, while address_table only
// supplies the slot handed to the callback. The slot is never read, so its content does not
// matter.
bool PeImage::EnumThunks(ImportCallback callback, const char* module, const uint64_t* name_table,
                         const uint64_t* address_table, bool rvas, void* cookie) const {
  if (name_table == nullptr) return false;
  for (size_t i = 0;; ++i) {
    const uint8_t* thunk = Checked(reinterpret_cast<const uint8_t*>(name_table + i), 8);
    if (thunk == nullptr) return false;
    const uint64_t value = Read64(thunk);
    // Tested before the address table, so an empty name table succeeds even when the address table
    // is null.
    if (value == 0) return true;
    if (address_table == nullptr) return false;
    const uint64_t* slot = reinterpret_cast<const uint64_t*>(
        Checked(reinterpret_cast<const uint8_t*>(address_table + i), 8));
    if (slot == nullptr) return false;
    uint32_t ordinal = 0;
    uint32_t hint = 0;
    const char* name = nullptr;
    if (value & kOrdinalFlag) {
      ordinal = static_cast<uint32_t>(value & 0xFFFF);
    } else {
      // A by-name thunk leads to a 2-byte hint followed directly by the name.
      const uint8_t* record =
          rvas ? CheckedRva(static_cast<uint32_t>(value), 2)
               : Checked(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(value)), 2);
      if (record == nullptr) return false;
      hint = Read16(record);
      name = CheckedText(record + 2);
      if (name == nullptr) return false;
    }
    // A callback that returns false ends the whole enumeration, and the caller gets the same false
    // as for a malformed table.
    if (!callback(*this, module, ordinal, name, hint, slot, cookie)) return false;
  }
}

}  // namespace base
