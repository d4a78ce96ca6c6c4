/*
 * Checks version lookup on the running executable, on a library without version data and on small
 * image files written to a temporary directory. PeFileWithVersion wraps a version block in just
 * enough image structure for the file calls to find it, which lets each test choose its own tables
 * and translations. The fixture fixes the user's language through the environment, since the
 * lookup order depends on it, and removes the directory afterwards.
 */
#include "base/windows/version_resource.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/file_operations.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"
#include "win/desktop/test/shared_library_module.h"
#include "win/version_block.h"

namespace base {
namespace {

// A PE32+ file whose one section holds a resource tree with the given version block.
std::string PeFileWithVersion(const std::vector<uint8_t>& block) {
  // The section's bytes start at file offset 0x400 and are addressed from 0x1000 once mapped. Its
  // first 0x60 bytes hold the resource tree, and the version block follows.
  constexpr uint32_t kNt = 0x80, kSectionRva = 0x1000, kRawOffset = 0x400;
  std::vector<uint8_t> file(kRawOffset + 0x60 + block.size(), 0);
  // Copying bytes avoids misaligned writes into the byte vector.
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&file[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
  // The DOS signature MZ, followed at offset 60 by the position of the PE header.
  put16(0, 0x5A4D);
  put32(60, kNt);
  put32(kNt, 0x4550);
  put16(kNt + 6, 1);  // one section
  // Size of the optional header. The section table begins right after it, at 0x80 + 24 + 240 =
  // 0x188, where 24 covers the PE signature and the file header.
  put16(kNt + 20, 240);
  // The magic number of a PE32+ optional header.
  put16(kNt + 24, 0x20B);
  put32(kNt + 24 + 60, kRawOffset);    // size of the headers
  // The data directories start 112 bytes into the optional header, at kNt + 136. Entries take 8
  // bytes and resources are the third, hence the further 16.
  put32(kNt + 136 + 16, kSectionRva);  // resource directory
  put32(kNt + 136 + 20, static_cast<uint32_t>(0x60 + block.size()));
  const size_t section = kNt + 24 + 240;
  memcpy(&file[section], ".rsrc", 5);
  put32(section + 8, static_cast<uint32_t>(0x60 + block.size()));
  put32(section + 12, kSectionRva);
  put32(section + 16, static_cast<uint32_t>(0x60 + block.size()));
  put32(section + 20, kRawOffset);
  // type 16 -> id 1 -> language 0x409 -> data entry -> the block.
  const size_t tree = kRawOffset;
  // A directory has a 16-byte header, with its count of numbered entries at offset 14, and then 8
  // bytes per entry. With one entry each, the three levels lie 0x18 apart, at 0, 0x18 and 0x30,
  // and the data entry follows at 0x48.
  put16(tree + 14, 1);
  put32(tree + 16, 16);
  // The high bit marks an offset to another directory. The language level below leaves it clear
  // because its offset leads to the data entry.
  put32(tree + 20, 0x80000000u | 0x18);
  put16(tree + 0x18 + 14, 1);
  put32(tree + 0x18 + 16, 1);
  put32(tree + 0x18 + 20, 0x80000000u | 0x30);
  put16(tree + 0x30 + 14, 1);
  put32(tree + 0x30 + 16, 0x409);
  put32(tree + 0x30 + 20, 0x48);
  // A data entry stores a mapped address rather than a file offset: 0x1060 here corresponds to
  // file offset 0x460.
  put32(tree + 0x48, kSectionRva + 0x60);
  put32(tree + 0x48 + 4, static_cast<uint32_t>(block.size()));
  memcpy(&file[tree + 0x60], block.data(), block.size());
  return std::string(file.begin(), file.end());
}

class VersionResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeTempDirectory(u"version_resource_test", &directory_));
    const char* lang = getenv("LANG");
    saved_lang_ = lang != nullptr ? lang : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed to let LANG alone
    // decide the user's language.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
  }
  void TearDown() override {
    setenv("LANG", saved_lang_.c_str(), 1);
    DeletePath(directory_, /*recursive=*/true);
  }
  FilePath Write(const char* name, const std::string& bytes) {
    const FilePath path = directory_.AddAsciiComponent(name);
    EXPECT_EQ(WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    return path;
  }

  FilePath directory_;
  std::string saved_lang_;
};

TEST_F(VersionResourceTest, TheExecutablesOwnResource) {
  std::unique_ptr<VersionResource> version =
      VersionResource::ForModule(win::GetModuleHandleW(nullptr));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->ProductName(), u"Kiln");
  EXPECT_EQ(version->CompanyName(), u"Kiln");
  EXPECT_FALSE(version->FileVersion().empty());
  EXPECT_EQ(version->LegalTrademarks(), u"");  // absent
  EXPECT_FALSE(version->HasMarkerValue());
  ASSERT_NE(version->fixed_file_info(), nullptr);
  EXPECT_EQ(version->fixed_file_info()->dwSignature, win::kFixedFileInfoSignature);

  // The executable's file on disk carries the same data.
  char16_t own[4096];
  // The returned length bounds the span below, so the rest of the buffer is not read.
  const win::DWORD length = win::GetModuleFileNameW(nullptr, own, 4096);
  std::unique_ptr<VersionResource> from_file =
      VersionResource::ForFile(FilePath(WideStringSpan(own, length)));
  ASSERT_TRUE(from_file);
  EXPECT_EQ(from_file->ProductName(), u"Kiln");
}

TEST_F(VersionResourceTest, ModulesAndFilesWithoutVersionData) {
  EXPECT_FALSE(VersionResource::ForModule(nullptr));
  win::HMODULE library = win::test::SharedLibraryModule(nullptr);
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(VersionResource::ForModule(library));
  EXPECT_FALSE(VersionResource::ForFile(Write("plain.txt", "no version here")));
  EXPECT_FALSE(VersionResource::ForFile(directory_.AddAsciiComponent("missing.exe")));
  // A version block without a translation list names no table.
  win::VersionBlockDescription untranslated;
  // The table itself is well formed, but without a translation there is no first pair to start
  // from, so no object is made.
  untranslated.tables.push_back({0x0409, 1200, {{u"ProductName", u"x"}}});
  EXPECT_FALSE(VersionResource::ForFile(
      Write("untranslated.exe", PeFileWithVersion(win::BuildVersionBlock(untranslated)))));
}

// Each property is placed in a table that only one step of the search reaches, so a found text
// shows which step supplied it.
TEST_F(VersionResourceTest, TablesAreSearchedInTheFallbackOrder) {
  win::VersionBlockDescription description;
  // Leaves out the fixed information, to show that an object is still made and reports it as null.
  description.has_fixed = false;
  description.translations.push_back({0x0409, 1200});
  description.tables.push_back({0x0409, 1200, {{u"ProductName", u"Unicode"}}});
  // Only in the Western code page's table.
  description.tables.push_back(
      {0x0409, 1252, {{u"Comments", u"Western"}, {u"ReleaseBuild", u"1"}}});
  // Only in the user's language.
  description.tables.push_back({0x0407, 1200, {{u"SpecialBuild", u"Deutsch"}}});
  const FilePath file = Write("tool.exe", PeFileWithVersion(win::BuildVersionBlock(description)));

  std::unique_ptr<VersionResource> version = VersionResource::ForFile(file);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->language(), 0x0409);
  EXPECT_EQ(version->code_page(), 1200);
  EXPECT_EQ(version->fixed_file_info(), nullptr);
  EXPECT_EQ(version->ProductName(), u"Unicode");
  EXPECT_EQ(version->Comments(), u"Western");
  EXPECT_TRUE(version->HasMarkerValue());
  // Under C.UTF-8 the user's language is not 0x0407, so none of the four pairs names the German
  // table.
  EXPECT_EQ(version->SpecialBuild(), u"");  // not the user's language yet
  // The object is not rebuilt. GetText asks for the user's language at each call, so the second
  // pair now becomes 0x0407 with 1200.
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(version->SpecialBuild(), u"Deutsch");
  std::u16string text;
  // No table has this name, so all four lookups fail.
  EXPECT_FALSE(version->GetText(u"Nothing", &text));
}

}  // namespace
}  // namespace base
