/*
 * Exercises the module reader on a synthetic image built in memory, first intact and then damaged
 * in chosen places. ImageBuilder writes headers and tables at fixed offsets, a test may overwrite
 * some of them, and a PeImage then reads the builder's bytes in place. The Collect callback
 * records what the import walks report, so whole lists can be compared. The builder must outlive
 * the reader, and its buffer is never resized after construction.
 */
#include "base/windows/pe_image.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// A small synthetic PE32+ image: headers, an export table, an import table and a delay-import
// table, laid out at fixed RVAs (the image is used as loaded: RVA = offset).
class ImageBuilder {
 public:
  static constexpr uint32_t kNt = 0x80;
  static constexpr uint32_t kExports = 0x1000;
  static constexpr uint32_t kExportsSize = 0x600;
  static constexpr uint32_t kImports = 0x1800;
  static constexpr uint32_t kDelayImports = 0x1C00;

  // The buffer starts zeroed, and the tables rely on it: the descriptor and thunk after the last
  // one written are zero and so end their lists.
  ImageBuilder() : bytes_(0x3000, 0) {
    Put16(0, 0x5A4D);
    Put32(60, kNt);
    Put32(kNt, 0x4550);
    Put16(kNt + 4, 0x8664);
    Put16(kNt + 20, 240);
    Put16(kNt + 24, 0x20B);

    // Exports: ordinal base 1; three functions, the third forwarded.
    Directory(0, kExports, kExportsSize);
    Put32(kExports + 16, 1);
    Put32(kExports + 20, 3);
    Put32(kExports + 24, 3);
    Put32(kExports + 28, 0x1100);
    Put32(kExports + 32, 0x1200);
    Put32(kExports + 36, 0x1300);
    const char* names[] = {"Alpha", "Beta", "Forwarded"};  // sorted
    // The third RVA lies inside the export directory, 0x1000 to 0x1600, which is what makes that
    // export a forwarder.
    const uint32_t functions[] = {0x2000, 0x2010, 0x1500};
    // Fills the address, name and ordinal tables in step. Entry i of each describes the same
    // export, so "Beta" has index 1 and, with base 1, ordinal 2.
    for (uint32_t i = 0; i < 3; ++i) {
      Put32(0x1100 + 4 * i, functions[i]);
      Put32(0x1200 + 4 * i, 0x1400 + 0x20 * i);
      PutText(0x1400 + 0x20 * i, names[i]);
      Put16(0x1300 + 2 * i, static_cast<uint16_t>(i));
    }
    PutText(0x1500, "other.Function");

    // Imports: one module, one function by name and one by ordinal.
    Directory(1, kImports, 40);
    // Name table at 0x1900, module name at 0x1A00, address table at 0x1980. The directory's 40
    // bytes cover this descriptor and the zero one after it.
    Put32(kImports + 0, 0x1900);
    Put32(kImports + 12, 0x1A00);
    Put32(kImports + 16, 0x1980);
    PutText(0x1A00, "kernel.dll");
    // The hint takes two bytes, so the name that belongs to it starts at 0x1A42.
    Put16(0x1A40, 7);
    PutText(0x1A42, "Open");
    Put64(0x1900, 0x1A40);
    Put64(0x1908, (uint64_t{1} << 63) | 42);
    // The address table repeats the name table's thunks; the reader reports only the slots'
    // positions.
    Put64(0x1980, 0x1A40);
    Put64(0x1988, (uint64_t{1} << 63) | 42);

    // Delay imports: one module with one function, described by RVAs.
    Directory(13, kDelayImports, 64);
    // Bit 0 set tells the reader that the other fields are RVAs.
    Put32(kDelayImports + 0, 1);
    Put32(kDelayImports + 4, 0x1D00);
    // Needs only to be nonzero, since a zero here ends the descriptor list. Nothing is stored at
    // 0x1D80.
    Put32(kDelayImports + 8, 0x1D80);
    Put32(kDelayImports + 12, 0x1E00);
    Put32(kDelayImports + 16, 0x1E80);
    PutText(0x1D00, "late.dll");
    Put64(0x1E80, 0x1F00);
    Put16(0x1F00, 3);
    PutText(0x1F02, "Later");
  }

  // Also used by tests to redirect or remove a directory after construction.
  void Directory(int index, uint32_t rva, uint32_t size) {
    Put32(kNt + 136 + 8 * index, rva);
    Put32(kNt + 136 + 8 * index + 4, size);
  }
  void Put16(uint32_t at, uint16_t value) { memcpy(&bytes_[at], &value, 2); }
  void Put32(uint32_t at, uint32_t value) { memcpy(&bytes_[at], &value, 4); }
  void Put64(uint32_t at, uint64_t value) { memcpy(&bytes_[at], &value, 8); }
  // Copies the terminating NUL as well.
  void PutText(uint32_t at, const char* text) { memcpy(&bytes_[at], text, strlen(text) + 1); }

  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct Import {
  std::string module;
  uint32_t ordinal;
  std::string name;
  uint32_t hint;
  // Kept as an offset from the image's base, so expected values do not depend on where the buffer
  // was allocated.
  size_t slot_offset;
  friend bool operator==(const Import&, const Import&) = default;
};

struct Collected {
  std::vector<Import> imports;
  // Far above the two imports of the built image, so by default the walk is not cut short.
  size_t stop_after = 1000;
};

// A by-ordinal import arrives with a null name, which is stored as an empty string because
// std::string cannot be built from null.
bool Collect(const PeImage& image, const char* module, uint32_t ordinal, const char* name,
             uint32_t hint, const uint64_t* slot, void* cookie) {
  auto* collected = static_cast<Collected*>(cookie);
  collected->imports.push_back(
      {module, ordinal, name != nullptr ? name : "", hint,
       static_cast<size_t>(reinterpret_cast<const uint8_t*>(slot) - image.base())});
  // The import is recorded before the limit is tested, so a limit of 1 still collects one entry.
  return collected->imports.size() < collected->stop_after;
}

// Passes a number in the pointer argument, as GetProcOrdinal expects; values above 0xFFFF would be
// taken for text.
const char* Ordinal(uintptr_t value) { return reinterpret_cast<const char*>(value); }

TEST(PeImageTest, HeadersAndExports) {
  ImageBuilder builder;
  PeImage image(builder.bytes().data(), builder.bytes().size());
  ASSERT_TRUE(image.VerifyMagic());
  EXPECT_EQ(image.GetNtHeaders(), image.base() + ImageBuilder::kNt);
  EXPECT_EQ(image.RvaToAddress(0), nullptr);
  EXPECT_EQ(image.GetDirectoryEntryAddress(0), image.base() + ImageBuilder::kExports);

  uint32_t ordinal = 0;
  ASSERT_TRUE(image.GetProcOrdinal("Beta", &ordinal));
  EXPECT_EQ(ordinal, 2u);
  // Succeeds although there are only three functions, because the range is not checked until the
  // address table is used.
  ASSERT_TRUE(image.GetProcOrdinal(Ordinal(5), &ordinal));
  EXPECT_EQ(ordinal, 5u);  // a value of at most 0xFFFF is an ordinal already
  // Sorts after all three names, so the search runs off the upper end.
  EXPECT_FALSE(image.GetProcOrdinal("Gamma", &ordinal));

  EXPECT_EQ(image.GetProcAddress("Alpha"), image.base() + 0x2000);
  // Ordinal 2 less base 1 selects slot 1, the address of "Beta".
  EXPECT_EQ(image.GetProcAddress(Ordinal(2)), image.base() + 0x2010);
  EXPECT_EQ(image.GetProcAddress("Forwarded"), PeImage::kForwardedExport);
  EXPECT_EQ(image.GetProcAddress("Missing"), nullptr);
  EXPECT_EQ(image.GetProcAddress(Ordinal(9)), nullptr);  // beyond the address table
  EXPECT_EQ(image.GetProcAddress(Ordinal(0)), nullptr);  // below the ordinal base
}

TEST(PeImageTest, ImportsAndDelayImports) {
  ImageBuilder builder;
  PeImage image(builder.bytes().data(), builder.bytes().size());
  Collected collected;
  ASSERT_TRUE(image.EnumImportChunks(&Collect, &collected));
  // The by-name import has ordinal 0, the by-ordinal one has no name and hint 0, and the slots are
  // 8 bytes apart in the address table at 0x1980.
  EXPECT_EQ(collected.imports, (std::vector<Import>{{"kernel.dll", 0, "Open", 7, 0x1980},
                                                    {"kernel.dll", 42, "", 0, 0x1988}}));
  Collected first_only;
  first_only.stop_after = 1;
  EXPECT_FALSE(image.EnumImportChunks(&Collect, &first_only));  // the callback stopped it
  EXPECT_EQ(first_only.imports.size(), 1u);

  Collected delayed;
  ASSERT_TRUE(image.EnumDelayImportChunks(&Collect, &delayed));
  // The slot lies in the address table at 0x1E00, not in the name table at 0x1E80.
  EXPECT_EQ(delayed.imports, (std::vector<Import>{{"late.dll", 0, "Later", 3, 0x1E00}}));
}

TEST(PeImageTest, ImageWithoutImportsEnumeratesNothing) {
  ImageBuilder builder;
  builder.Directory(1, 0, 0);
  builder.Directory(13, 0, 0);
  PeImage image(builder.bytes().data(), builder.bytes().size());
  Collected collected;
  EXPECT_TRUE(image.EnumImportChunks(&Collect, &collected));
  EXPECT_TRUE(image.EnumDelayImportChunks(&Collect, &collected));
  EXPECT_TRUE(collected.imports.empty());
  // The existing reader sees this change because it borrows the builder's bytes. The RVA is valid
  // again, so only the size of 19 makes the walk report no imports.
  builder.Directory(1, ImageBuilder::kImports, 19);  // smaller than one descriptor
  EXPECT_TRUE(image.EnumImportChunks(&Collect, &collected));
}

TEST(PeImageTest, OtherFormatsAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(ImageBuilder*);
  } cases[] = {
      {"PE32",
       [](ImageBuilder* b) {
         // Marks the optional header as the 32-bit format, with that format's size of 224.
         b->Put16(ImageBuilder::kNt + 24, 0x10B);
         b->Put16(ImageBuilder::kNt + 20, 224);
       }},
      {"no MZ", [](ImageBuilder* b) { b->Put16(0, 0x1234); }},
      {"no PE", [](ImageBuilder* b) { b->Put32(ImageBuilder::kNt, 0x4551); }},
      {"NT headers outside", [](ImageBuilder* b) { b->Put32(60, 0x2FF0); }},
      {"NT offset far outside", [](ImageBuilder* b) { b->Put32(60, 0xFFFFFFF0); }},
  };
  // NT headers at 0x2FF0 start inside the image but leave 16 bytes where 264 are needed. An offset
  // of 0xFFFFFFF0 is already refused by GetNtHeaders.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageBuilder builder;
    c.damage(&builder);
    PeImage image(builder.bytes().data(), builder.bytes().size());
    EXPECT_FALSE(image.VerifyMagic());
    EXPECT_EQ(image.GetDirectoryEntryAddress(0), nullptr);
    EXPECT_EQ(image.GetProcAddress("Alpha"), nullptr);
  }
  ImageBuilder builder;
  // Keeps 16 bytes from 0x80 on, enough for the signature but not for the full headers.
  PeImage header_only(builder.bytes().data(), 0x90);  // truncated inside the NT headers
  EXPECT_FALSE(header_only.VerifyMagic());
  // Shorter than the 64-byte DOS header, so even the offset of the NT headers is not read.
  PeImage tiny(builder.bytes().data(), 10);
  EXPECT_FALSE(tiny.VerifyMagic());
  EXPECT_EQ(tiny.GetNtHeaders(), nullptr);
}

// Headers that point past the end of the image are refused; nothing outside it is read (the
// address sanitizer build checks that as well).
TEST(PeImageTest, LyingAndTruncatedImagesAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(ImageBuilder*);
    // Two separate expectations show that damage to one table leaves the other readable.
    bool exports_work;
    bool imports_work;
  } cases[] = {
      {"name count beyond the image",
       [](ImageBuilder* b) { b->Put32(ImageBuilder::kExports + 24, 0x7FFFFFFF); }, false, true},
      {"export name outside", [](ImageBuilder* b) { b->Put32(0x1204, 0x7FFF0000); }, false, true},
      {"module name outside",
       [](ImageBuilder* b) { b->Put32(ImageBuilder::kImports + 12, 0x3000); }, true, false},
      {"name table outside", [](ImageBuilder* b) { b->Put32(ImageBuilder::kImports, 0x2FFC); },
       true, false},
      {"import name outside", [](ImageBuilder* b) { b->Put64(0x1900, 0x2FFF); }, true, false},
      {"unterminated module name",
       [](ImageBuilder* b) {
         // Fills the last 8 bytes of the image with 'x', so the name starts inside but has no NUL
         // before the end.
         b->Put32(ImageBuilder::kImports + 12, 0x2FF8);
         memset(b->bytes().data() + 0x2FF8, 'x', 8);
       },
       true, false},
      {"descriptors run off the end",
       [](ImageBuilder* b) {
         // Leaves 16 bytes for a 20-byte descriptor. They are nonzero, so nothing there could pass
         // for an end marker.
         b->Directory(1, 0x2FF0, 40);
         memset(b->bytes().data() + 0x2FF0, 1, 16);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageBuilder builder;
    c.damage(&builder);
    PeImage image(builder.bytes().data(), builder.bytes().size());
    // The headers stay valid in these cases, so a refusal comes from the damaged table and not
    // from the format check.
    ASSERT_TRUE(image.VerifyMagic());
    uint32_t ordinal = 0;
    // The damaged name at 0x1204 belongs to "Beta", yet the lookup of "Alpha" fails too: the
    // search probes the middle entry first and gives up on a name outside the image.
    EXPECT_EQ(image.GetProcOrdinal("Alpha", &ordinal), c.exports_work);
    Collected collected;
    EXPECT_EQ(image.EnumImportChunks(&Collect, &collected), c.imports_work);
  }
  // The same image cut short after its import descriptors.
  ImageBuilder builder;
  // The import descriptor at 0x1800 survives the cut, but its module name at 0x1A00 does not. The
  // delay-import descriptor at 0x1C00 is gone altogether.
  PeImage cut(builder.bytes().data(), 0x1900);
  ASSERT_TRUE(cut.VerifyMagic());
  Collected collected;
  EXPECT_FALSE(cut.EnumImportChunks(&Collect, &collected));
  EXPECT_FALSE(cut.EnumDelayImportChunks(&Collect, &collected));
  EXPECT_TRUE(collected.imports.empty());
}

TEST(PeImageTest, DelayImportsWithAddressesOutsideAreRefused) {
  ImageBuilder builder;
  // With bit 0 clear, 0x1D00 is taken as an absolute address. It is expected to lie outside the
  // buffer, so the module name is refused before any callback.
  builder.Put32(ImageBuilder::kDelayImports, 0);  // fields are addresses, not RVAs
  PeImage image(builder.bytes().data(), builder.bytes().size());
  Collected collected;
  EXPECT_FALSE(image.EnumDelayImportChunks(&Collect, &collected));
  EXPECT_TRUE(collected.imports.empty());
}

}  // namespace
}  // namespace base
