/*
 * Checks the reader of the pack format and the store built on it. Well-formed packs come from one
 * byte builder, and damaging its output yields malformed ones. The store test writes packs into a
 * temporary folder, points the module directory path at it and only then initializes the shared
 * store, because the locale pack is looked up during that call.
 */
#include "runtime_base/resources/resource_pack.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "runtime_base/resources/resource_store.h"
#include "runtime_base/resources/test/resource_pack_bytes.h"

namespace runtime_base {
namespace {

// A well-formed pack of the entries, in the order given.
std::string PackOf(const std::vector<std::pair<uint16_t, std::string>>& entries) {
  // The builder does not sort, so a caller can produce a pack whose ids are the only thing wrong.
  return ResourcePackBytes(entries);
}

TEST(ResourcePackTest, FindsEntriesOfAWellFormedPack) {
  std::string error;
  std::unique_ptr<ResourcePack> pack = ResourcePack::Parse(
      PackOf({{1, "one"}, {7, ""}, {300, "three hundred"}}), kResourceScaleIndependent, &error);
  ASSERT_NE(pack, nullptr) << error;
  EXPECT_EQ(pack->entry_count(), 3u);
  EXPECT_EQ(pack->scale(), kResourceScaleIndependent);
  std::string_view data;
  ASSERT_TRUE(pack->Find(300, &data));
  EXPECT_EQ(data, "three hundred");
  ASSERT_TRUE(pack->Find(7, &data));
  EXPECT_EQ(data, "");
  EXPECT_FALSE(pack->Find(2, &data));
  // The largest id runs the search off the upper end of the table.
  EXPECT_FALSE(pack->Find(65535, &data));
  // A pack without entries is just its 16-byte header, and its table ends at the file's size.
  EXPECT_NE(ResourcePack::Parse(PackOf({}), 1, &error), nullptr);
}

TEST(ResourcePackTest, RefusesEveryMalformedFile) {
  // This makes 45 bytes: the header, two entries up to offset 40, "abc" at 40 and "de" at 43.
  const std::string good = PackOf({{1, "abc"}, {2, "de"}});
  // Overwrites four bytes of a copy. Offset 8 is the entry count, 16 + 4 the first entry's data
  // offset and 16 + 8 its data length.
  auto with = [&good](size_t offset, uint32_t value) {
    std::string bytes = good;
    memcpy(&bytes[offset], &value, 4);
    return bytes;
  };
  // Traced against the 45 bytes: a length of 1000 ends at 1040, past the file, while a data offset
  // of 20 falls before the table's end at 40.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } kCases[] = {
      {"empty", "", "shorter than its header"},
      {"short header", good.substr(0, 15), "shorter than its header"},
      {"other magic", "KPAX" + good.substr(4), "not a resource pack"},
      {"other version", with(4, 2), "unknown version"},
      {"huge count", with(8, 0x40000000), "shorter than its entry table"},
      {"cut table", good.substr(0, 30), "shorter than its entry table"},
      {"data beyond the end", with(16 + 8, 1000), "an entry's data lies outside the file"},
      {"offset overflow", with(16 + 4, 0xFFFFFFF0), "an entry's data lies outside the file"},
      {"data in the table", with(16 + 4, 20), "an entry's data lies outside the file"},
      {"ids out of order", PackOf({{2, "a"}, {1, "b"}}), "entry ids out of order"},
      {"twice the same id", PackOf({{4, "a"}, {4, "b"}}), "entry ids out of order"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    std::string error;
    EXPECT_EQ(ResourcePack::Parse(test.bytes, 1, &error), nullptr);
    // The text shows which check refused the file, not merely that one did.
    EXPECT_EQ(error, test.error);
  }
}

TEST(ResourceStoreTest, ToleratesMissingPacksRefusesCorruptOnesAndSearchesInOrder) {
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  const base::FilePath locales = folder.path().AddAsciiComponent("locales");
  ASSERT_TRUE(base::CreateDirectoryTree(locales, nullptr));
  auto write = [](const base::FilePath& path, const std::string& bytes) {
    // A failed ASSERT_EQ returns from this lambda alone, which must therefore return void; the
    // test itself goes on.
    ASSERT_EQ(base::WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
  };
  write(locales.AddAsciiComponent("de-CH.pak"), PackOf({{1, "Grüezi"}}));
  write(folder.path().AddAsciiComponent("first.pak"), PackOf({{1, "hello"}, {2, "first"}}));
  write(folder.path().AddAsciiComponent("second.pak"), PackOf({{2, "second"}, {3, "third"}}));
  // The text has 15 bytes, so it fails on the header size before the magic is compared.
  write(folder.path().AddAsciiComponent("corrupt.pak"), "KPAK-not-really");
  ASSERT_TRUE(base::OverridePathForKey(base::kPathModuleDirectory, folder.path(), true, false));

  ResourceStore* store =
      InitializeSharedResourceStore("de_CH.UTF-8", nullptr, kLoadLocaleResources);
  ASSERT_EQ(store, GetSharedResourceStore());
  EXPECT_EQ(store->locale(), "de-CH");
  EXPECT_TRUE(store->has_locale_pack());
  EXPECT_TRUE(store->AddResourcePack(folder.path().AddAsciiComponent("first.pak"), 1));
  EXPECT_FALSE(store->AddResourcePack(folder.path().AddAsciiComponent("missing.pak"), 1));
  EXPECT_FALSE(store->AddResourcePack(folder.path().AddAsciiComponent("corrupt.pak"), 7));
  EXPECT_TRUE(store->AddResourcePack(folder.path().AddAsciiComponent("second.pak"), 7));
  // The locale pack counts as one; the missing and the corrupt pack added nothing.
  EXPECT_EQ(store->pack_count(), 3u);
  std::string_view data;
  ASSERT_TRUE(store->GetResource(1, &data));
  EXPECT_EQ(data, "Grüezi");  // the locale pack first
  ASSERT_TRUE(store->GetResource(2, &data));
  EXPECT_EQ(data, "first");  // then the packs in the order they were added
  ASSERT_TRUE(store->GetResource(3, &data));
  EXPECT_EQ(data, "third");
  EXPECT_FALSE(store->GetResource(4, &data));

  // A locale without a pack is no failure either.
  store = InitializeSharedResourceStore("fr", nullptr, kLoadLocaleResources);
  // The earlier store is gone by now, and its added packs with it.
  EXPECT_FALSE(store->has_locale_pack());
  EXPECT_EQ(store->pack_count(), 0u);
  base::ClearPathKeyOverridesForTesting();
}

TEST(ResourceStoreTest, LocaleNamesAreResolvedAndNeverNameOtherFiles) {
  const struct {
    const char* given;
    const char* resolved;
  } kCases[] = {
      {"de-CH", "de-CH"},      {"pt_BR.UTF-8", "pt-BR"}, {"sr_RS@latin", "sr-RS"},
      {"C", "en-US"},          {"POSIX", "en-US"},       {"../../etc/passwd", "en-US"},
      {"en/../../x", "en-US"}, {"es-419", "es-419"},
  };
  // "../../etc/passwd" is cut at its first dot and becomes empty; "en/../../x" becomes "en/",
  // which the slash disqualifies.
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.given);
    EXPECT_EQ(ResolveResourceLocale(test.given), test.resolved);
  }
  EXPECT_EQ(GetSupportedResourceScales().front(), kResourceScale100Percent);
}

}  // namespace
}  // namespace runtime_base
