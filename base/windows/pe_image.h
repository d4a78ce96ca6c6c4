// PeImage: reads the headers of a 64-bit Windows module (PE32+) held in memory: the format
// check, data directories, exports by name or ordinal (forwarded ones recognised) and the import
// and delay-import tables, one callback per imported function.
//
//   base::PeImage image(bytes.data(), bytes.size());
//   if (!image.VerifyMagic()) return;
//   const void* create = image.GetProcAddress("CreateThing");   // kForwardedExport: forwarded
//   image.EnumImportChunks(&CountImport, &count);
//
// The image is never written. Every read is checked against the image's size: a truncated image,
// or one whose headers point outside it, is refused (false, null, or the walk stops with false)
// and nothing past its end is ever read. Translating a relative virtual address (RVA) into an
// address is virtual, so a subclass can read a module laid out as a plain file. The reader
// borrows the bytes, which must outlive it; it may be used from any thread.

#ifndef BASE_WINDOWS_PE_IMAGE_H_
#define BASE_WINDOWS_PE_IMAGE_H_

#include <stddef.h>
#include <stdint.h>

namespace base {

class PeImage {
 public:
  // Data directories used here.
  static constexpr int kExportDirectory = 0;
  static constexpr int kImportDirectory = 1;
  static constexpr int kDelayImportDirectory = 13;

  // GetProcAddress's answer for an export forwarded to another module.
  static inline const void* const kForwardedExport = reinterpret_cast<const void*>(~uintptr_t{0});

  // One imported function: the module it comes from, its ordinal (by-ordinal imports) or its name
  // and hint, and its slot in the address table. Returning false stops the walk.
  using ImportCallback = bool (*)(const PeImage& image, const char* module, uint32_t ordinal,
                                  const char* name, uint32_t hint, const uint64_t* slot,
                                  void* cookie);

  PeImage(const void* base, size_t size) : base_(static_cast<const uint8_t*>(base)), size_(size) {}
  virtual ~PeImage() = default;

  // DOS magic, NT signature, an optional header of 240 bytes with the PE32+ magic, all inside.
  bool VerifyMagic() const;
  // The NT headers (null when the offset points outside).
  const uint8_t* GetNtHeaders() const;
  // base + rva, or null for RVA 0 and for RVAs outside the image.
  virtual const uint8_t* RvaToAddress(uint32_t rva) const;
  const uint8_t* GetDirectoryEntryAddress(int index) const;
  uint32_t GetDirectoryEntrySize(int index) const;

  // A "name" whose value is at most 0xFFFF is an ordinal (given back unchanged); otherwise the
  // name is looked up in the export names. False without an export directory or such a name.
  bool GetProcOrdinal(const char* name_or_ordinal, uint32_t* ordinal) const;
  // The slot of the export in the export address table, or null.
  const uint32_t* GetExportEntry(const char* name_or_ordinal) const;
  // The export's address, kForwardedExport when it is forwarded, null when absent.
  const void* GetProcAddress(const char* name_or_ordinal) const;

  // The imports, module by module; true when there are none (no directory, or a directory
  // smaller than one descriptor), false when the tables point outside the image.
  bool EnumImportChunks(ImportCallback callback, void* cookie) const;
  bool EnumOneImportChunk(ImportCallback callback, const char* module, const uint64_t* name_table,
                          const uint64_t* address_table, void* cookie) const;
  bool EnumDelayImportChunks(ImportCallback callback, void* cookie) const;
  // As EnumOneImportChunk; by-name thunks hold RVAs when `rvas` (attribute bit 0), else
  // addresses.
  bool EnumOneDelayImportChunk(ImportCallback callback, const char* module,
                               const uint64_t* name_table, const uint64_t* address_table, bool rvas,
                               void* cookie) const;

  const uint8_t* base() const { return base_; }
  size_t size() const { return size_; }

 protected:
  // The address when [address, address + length) lies inside the image, else null.
  const uint8_t* Checked(const uint8_t* address, size_t length) const;
  // The translated RVA when `length` bytes there lie inside the image.
  const uint8_t* CheckedRva(uint32_t rva, size_t length) const;
  // A NUL-terminated text inside the image, or null.
  const char* CheckedText(const uint8_t* address) const;

 private:
  // No image, or the directory's RVA is 0 (one that points outside is not missing).
  bool DirectoryIsMissing(int index) const;
  bool EnumThunks(ImportCallback callback, const char* module, const uint64_t* name_table,
                  const uint64_t* address_table, bool rvas, void* cookie) const;

  const uint8_t* base_;
  size_t size_;
};

}  // namespace base

#endif  // BASE_WINDOWS_PE_IMAGE_H_
