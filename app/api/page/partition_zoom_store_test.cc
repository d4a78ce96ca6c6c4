/*
 * Tests the store's key, its loading and its writing back against a real preference file in a
 * temporary directory. The fixture can write the file as JSON before the preferences are opened,
 * Flush drives the pending write through the task loop, and ReadPrefs returns the file in compact
 * form for an exact comparison. A test has to flush before it reads, or the file may not yet hold
 * the latest change.
 */
#include "app/api/page/partition_zoom_store.h"

#include <string>

#include <gtest/gtest.h>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

namespace app {
namespace {

using runtime_base::ZoomService;

class PartitionZoomStoreTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
  // directory.
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }
  base::FilePath PrefsPath() const {
    return scratch_.path().AddAsciiComponent(PartitionPreferences::kFileName);
  }
  std::unique_ptr<PartitionPreferences> OpenPrefs() {
    return std::make_unique<PartitionPreferences>(scratch_.path(), loop_.task_runner());
  }
  // Writes what `prefs` holds and runs the write.
  void Flush(PartitionPreferences* prefs) {
    prefs->CommitPendingWrite();
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  void WritePrefs(const std::string& json) {
    // A failed ASSERT leaves only this helper; the calling test goes on. The count must be above
    // 0, so `json` may not be empty.
    ASSERT_GT(base::WriteWholeFile(PrefsPath(), json.data(), static_cast<int>(json.size())), 0);
  }
  // The file as compact JSON, read back.
  std::string ReadPrefs() const {
    std::string text;
    EXPECT_TRUE(base::ReadWholeFile(PrefsPath(), &text));
    std::unique_ptr<base::Value> value = base::ReadJson(text);
    std::string json;
    // Text that does not parse leaves `json` empty, so a comparison with the expected JSON fails.
    if (value != nullptr) base::JsonWriter::WriteDefault(*value, &json);
    return json;
  }

 private:
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory scratch_;
};

TEST(PartitionKeyTest, IsTheFnv1aHashOfTheLittleEndianUnits) {
  struct Case {
    std::u16string path;
    const char* key;
  };
  const Case cases[] = {
      {u"", "14695981039346656037"},
      {u"a", "620337896427418084"},
  };
  // The empty path never enters the hashing loop and yields the offset basis, 0xcbf29ce484222325,
  // in decimal; "a" is hashed as the two bytes 0x61 and 0x00.
  for (const Case& c : cases) {
    EXPECT_EQ(PartitionZoomStore::PartitionKey(c.path), c.key);
  }
  // The paths differ only in the case of one letter: the key is made from the path as given,
  // without case folding.
  EXPECT_NE(PartitionZoomStore::PartitionKey(u"/home/u/Partitions/Work"),
            PartitionZoomStore::PartitionKey(u"/home/u/Partitions/work"));
}

TEST_F(PartitionZoomStoreTest, StoredLevelsAreAppliedAndUnusableOnesDropped) {
  const std::string key = PartitionZoomStore::PartitionKey(u"/p/one");
  const std::string other = PartitionZoomStore::PartitionKey(u"/p/two");
  WritePrefs(R"({"partition":{"default_zoom_level":{")" + key + R"(":1},
    "per_host_zoom_levels":{")" +
             key + R"(":{
      "a.test":2, "b.test":-1.5, "":3, "same.test":1.0, "text.test":"big", "c.test":{}},
     ")" + other +
             R"(":{"a.test":4}}}})");
  ZoomService zoom;  // outlives the store's subscription
  std::unique_ptr<PartitionPreferences> prefs = OpenPrefs();
  EXPECT_FALSE(prefs->read_error());
  PartitionZoomStore store(prefs.get(), u"/p/one");
  EXPECT_EQ(store.GetDefaultZoomLevel(), 1);

  store.Init(&zoom);
  EXPECT_EQ(zoom.default_level(), 1);
  EXPECT_EQ(zoom.host_levels(), (std::map<std::string, double>{{"a.test", 2.0}, {"b.test", -1.5}}));
  // The empty host, the default level and the text are gone from the file; the other partition
  // is untouched.
  Flush(prefs.get());
  // "a.test" stays the integer 2 because dropping entries does not rewrite the ones that are kept.
  // The empty dictionary of "c.test" was pruned from the loaded copy, so it is never listed as
  // dropped.
  EXPECT_EQ(ReadPrefs(), R"({"partition":{"default_zoom_level":{")" + key +
                             R"(":1},"per_host_zoom_levels":{")" + key +
                             R"(":{"a.test":2,"b.test":-1.5,"c.test":{}},")" + other +
                             R"(":{"a.test":4}}}})");
}

TEST_F(PartitionZoomStoreTest, ChangesAreStoredAndTheDefaultLevelRemovesTheEntry) {
  ZoomService zoom;
  // Declared before `again`, so it is destroyed after the subscription which that store holds.
  ZoomService restarted;
  std::unique_ptr<PartitionPreferences> prefs = OpenPrefs();  // no file yet
  PartitionZoomStore store(prefs.get(), u"/p/one");
  EXPECT_EQ(store.GetDefaultZoomLevel(), 0);
  store.Init(&zoom);
  const std::string key = store.partition_key();

  zoom.SetHostLevel("a.test", 2);
  zoom.SetTemporaryLevel(1, 2, 5);  // a view's own level is not kept
  Flush(prefs.get());
  // The level reads 2.0 rather than 2 because a change is stored as a double.
  EXPECT_EQ(ReadPrefs(),
            R"({"partition":{"per_host_zoom_levels":{")" + key + R"(":{"a.test":2.0}}}})");
  // No default is stored, so it is 0 and this level equals it. The entry goes, but the partition's
  // dictionary stays, now empty.
  zoom.SetHostLevel("a.test", 0);
  Flush(prefs.get());
  EXPECT_EQ(ReadPrefs(), R"({"partition":{"per_host_zoom_levels":{")" + key + R"(":{}}}})");

  // A second store over the same file, as after a restart.
  zoom.SetHostLevel("b.test", 1.25);
  Flush(prefs.get());
  std::unique_ptr<PartitionPreferences> reread = OpenPrefs();
  PartitionZoomStore again(reread.get(), u"/p/one");
  again.Init(&restarted);
  EXPECT_EQ(restarted.GetHostLevel("b.test"), 1.25);
}

TEST_F(PartitionZoomStoreTest, ADamagedFileStartsEmptyAndIsReplaced) {
  WritePrefs("{not json");
  ZoomService zoom;
  std::unique_ptr<PartitionPreferences> prefs = OpenPrefs();
  EXPECT_TRUE(prefs->read_error());
  PartitionZoomStore store(prefs.get(), u"/p/one");
  store.Init(&zoom);
  EXPECT_TRUE(zoom.host_levels().empty());
  zoom.SetHostLevel("a.test", 3);
  Flush(prefs.get());
  // Nothing of the unreadable text is carried over; the file holds just the level set after Init.
  EXPECT_EQ(ReadPrefs(), R"({"partition":{"per_host_zoom_levels":{")" + store.partition_key() +
                             R"(":{"a.test":3.0}}}})");
}

}  // namespace
}  // namespace app
