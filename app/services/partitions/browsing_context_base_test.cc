/*
 * Tests how contexts are found, shared, destroyed, mapped to folders and given preferences, with a
 * subclass that counts its destructions. The fixture points path key 11000 at a fresh temporary
 * directory, so no test sees files left by another. Contexts come from GetOrCreate, which looks in
 * the live table before making one, and go when their uses do. The preference tests also register
 * a task loop as the service thread and drive it by hand.
 */
#include "app/services/partitions/browsing_context_base.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cctype>

#include <fstream>
#include <iterator>
#include <string>

#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// The counter belongs to the test and must outlive every context made over it, which is why tests
// declare it before their uses.
class CountedContext : public BrowsingContextBase {
 public:
  CountedContext(std::string name, bool in_memory, int* destroyed)
      : BrowsingContextBase(std::move(name), in_memory), destroyed_(destroyed) {}
  ~CountedContext() override { ++*destroyed_; }

 protected:
  void RegisterPreferences(PreferenceRegistry* registry) override {
    // Runs after the added functions: a key they registered keeps their default.
    registry->RegisterDefault("front_end.dock_side", base::Value("left"));
    // Registered nowhere else, so finding this key proves that the override ran.
    registry->RegisterDefault("counted.own_key", base::Value(7));
  }

 private:
  int* destroyed_;
};

// Every call adds one use, so two calls for the same pair give one context with a count of 2.
BrowsingContextUse<CountedContext> GetOrCreate(const std::string& name, bool in_memory,
                                               int* destroyed) {
  BrowsingContextUse<CountedContext> use = FindLiveBrowsingContext<CountedContext>(name, in_memory);
  if (use) return use;
  // No smart pointer may own the context as well: ReleaseUse destroys it when the last use goes.
  auto* context = new CountedContext(name, in_memory, destroyed);
  // Must come before the next lookup of the pair, since only an initialized context is in the
  // table; otherwise that lookup would miss it and a second context would be made.
  context->Initialize();
  return BrowsingContextUse<CountedContext>(context);
}

// False for a missing path as well as for a plain file; stat follows symbolic links, so a link to
// a folder counts as a folder.
bool IsDirectory(const base::FilePath& path) {
  struct stat info;
  return stat(path.ToUtf8Text().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class BrowsingContextBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base::MakeTempDirectory(u"kiln-partitions", &root_));
    // Has to be in place before any context is initialized, because a persistent context's folder
    // is made under this directory.
    ASSERT_TRUE(base::OverridePathForKey(11000, root_, true, false));
  }
  // The test body's uses are already gone here, so no context outlives the override or the folder.
  void TearDown() override {
    base::ClearPathKeyOverridesForTesting();
    base::DeletePath(root_, true);
  }
  base::FilePath root_;
};

TEST_F(BrowsingContextBaseTest, SamePairSharesALiveContextAndAFreshOneAfter) {
  int destroyed = 0;
  BrowsingContextUse<CountedContext> first = GetOrCreate("main", false, &destroyed);
  BrowsingContextUse<CountedContext> again = GetOrCreate("main", false, &destroyed);
  // The flag is part of the key, so the same name yields another context, with a count of its own.
  BrowsingContextUse<CountedContext> memory = GetOrCreate("main", true, &destroyed);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), memory.get());
  EXPECT_EQ(first->use_count(), 2);
  ASSERT_NE(first->request_context_getter(), nullptr);

  // The count goes from 2 to 1 here, and the second reset takes it to 0 and destroys the context.
  first.reset();
  EXPECT_EQ(destroyed, 0);
  again.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(FindLiveBrowsingContext<CountedContext>("main", false));
  // The count of 1 marks a new context. Its address would prove nothing, as the allocator may
  // reuse the freed block.
  BrowsingContextUse<CountedContext> fresh = GetOrCreate("main", false, &destroyed);
  EXPECT_EQ(fresh->use_count(), 1);
  EXPECT_EQ(memory->use_count(), 1);
}

// The temporary stream closes at the end of the statement, so the text can be read back at once.
// The parent folder must exist, since a stream creates none and the failure would go unreported
// here.
void WriteText(const base::FilePath& path, const std::string& text) {
  std::ofstream(path.ToUtf8Text(), std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// with the expected text.
std::string ReadText(const base::FilePath& path) {
  std::ifstream in(path.ToUtf8Text(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default partition keeps its files in the data directory itself; what an earlier run kept
// in its old folder moves up once, and nothing already there is replaced.
TEST_F(BrowsingContextBaseTest, TheDefaultPartitionLivesInTheDataDirectory) {
  // "%" is the folder name that the empty context name escapes to.
  base::FilePath earlier = root_.AddAsciiComponent("Partitions").AddAsciiComponent("%");
  base::FileError error;
  ASSERT_TRUE(base::CreateDirectoryTree(earlier.AddAsciiComponent("Local Storage"), &error));
  WriteText(earlier.AddAsciiComponent("Preferences"), "earlier preferences");
  WriteText(earlier.AddAsciiComponent("Local Storage").AddAsciiComponent("a.db"), "stored");
  WriteText(earlier.AddAsciiComponent("Cookies"), "earlier cookies");
  // The only entry present in both places, to exercise the clash; the other two have nothing in
  // their way.
  WriteText(root_.AddAsciiComponent("Cookies"), "newer cookies");

  int destroyed = 0;
  BrowsingContextUse<CountedContext> first = GetOrCreate("", false, &destroyed);
  EXPECT_EQ(first->data_path(), root_);
  EXPECT_EQ(ReadText(root_.AddAsciiComponent("Preferences")), "earlier preferences");
  EXPECT_EQ(ReadText(root_.AddAsciiComponent("Local Storage").AddAsciiComponent("a.db")), "stored");
  // A name taken in the data directory keeps both files.
  EXPECT_EQ(ReadText(root_.AddAsciiComponent("Cookies")), "newer cookies");
  EXPECT_EQ(ReadText(earlier.AddAsciiComponent("Cookies")), "earlier cookies");
  // The context has to go before the next GetOrCreate, which would otherwise return the live one
  // without running Initialize, and nothing would be moved.
  first.reset();

  // Once the old folder is empty it goes.
  ASSERT_TRUE(base::DeletePath(earlier.AddAsciiComponent("Cookies"), false));
  BrowsingContextUse<CountedContext> again = GetOrCreate("", false, &destroyed);
  EXPECT_EQ(again->data_path(), root_);
  EXPECT_FALSE(IsDirectory(earlier));
  EXPECT_EQ(ReadText(root_.AddAsciiComponent("Preferences")), "earlier preferences");
}

TEST_F(BrowsingContextBaseTest, PersistentContextsKeepAFolderAndInMemoryOnesNothing) {
  int destroyed = 0;
  // '.' is 0x2E and '/' is 0x2F, so each becomes an escape and the whole name stays one folder
  // below "Partitions".
  BrowsingContextUse<CountedContext> disk = GetOrCreate("../escape/me", false, &destroyed);
  base::FilePath expected =
      root_.AddAsciiComponent("Partitions").AddAsciiComponent("%2E%2E%2Fescape%2Fme");
  EXPECT_EQ(disk->data_path(), expected);
  EXPECT_TRUE(IsDirectory(expected));
  std::unique_ptr<CacheBackendFactory> cache = disk->CreateCacheBackendFactory(expected);
  EXPECT_EQ(cache->kind(), CacheBackendFactory::Kind::kDisk);
  EXPECT_EQ(cache->path(), expected);

  BrowsingContextUse<CountedContext> memory = GetOrCreate("in-memory", true, &destroyed);
  EXPECT_TRUE(memory->data_path().empty());
  // This name needs no escaping, so the path checked is exactly the one a persistent context of
  // that name would use.
  EXPECT_FALSE(IsDirectory(root_.AddAsciiComponent("Partitions").AddAsciiComponent("in-memory")));
  EXPECT_EQ(memory->CreateCacheBackendFactory(base::FilePath())->kind(),
            CacheBackendFactory::Kind::kMemory);
  std::vector<std::string> schemes;
  memory->GetCookieableSchemes(&schemes);
  EXPECT_EQ(schemes, (std::vector<std::string>{"http", "https", "ws", "wss"}));
}

// The dock side clashes on purpose with the default that CountedContext registers, to show which
// of the two wins.
void RegisterFrontEndKeys(PreferenceRegistry* registry) {
  registry->RegisterDefault("front_end.dock_side", base::Value("right"));
  registry->RegisterDefault("front_end.zoom", base::Value(1.0));
}

// Preferences go through the service thread's runner, here a loop of the test's own.
class PartitionPreferencesServiceTest : public BrowsingContextBaseTest {
 protected:
  void SetUp() override {
    BrowsingContextBaseTest::SetUp();
    runtime_base::RegisterHostThread(runtime_base::kHostThreadService, loop_.task_runner());
    AddPreferenceRegistrationFunction(&RegisterFrontEndKeys);
  }
  // The runner and the registration function are process-wide; left behind, they would leak into
  // later tests, and the runner would outlast its loop.
  void TearDown() override {
    RemovePreferenceRegistrationFunction(&RegisterFrontEndKeys);
    runtime_base::RegisterHostThread(runtime_base::kHostThreadService, nullptr);
    BrowsingContextBaseTest::TearDown();
  }
  // Returns once the loop has nothing left to run, so work posted to the service runner is done by
  // then.
  void RunWrites() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  // As a member it exists before SetUp and outlives TearDown, so the runner is valid for as long
  // as it is registered.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
};

TEST_F(PartitionPreferencesServiceTest, EveryRegistrationRunsAndOneFileHasOneStore) {
  int destroyed = 0;
  BrowsingContextUse<CountedContext> disk = GetOrCreate("main", false, &destroyed);
  EXPECT_EQ(disk->preferences(), nullptr);
  EXPECT_EQ(disk->GetDownloadDirectoryPreference(), nullptr);  // nothing before the store
  EXPECT_EQ(PartitionRegistry::Find("main", false), disk.get());
  disk->InitializePreferences();
  ASSERT_NE(disk->preferences(), nullptr);
  const PreferenceRegistry* registry = disk->preference_registry();
  ASSERT_NE(registry, nullptr);
  EXPECT_TRUE(registry->IsRegistered(DownloadDirectoryPreference::kKey));
  ASSERT_NE(registry->GetDefault("front_end.dock_side"), nullptr);
  // RegisterFrontEndKeys ran before the subclass, and the first default of a key stays, so "right"
  // holds against "left".
  EXPECT_EQ(*registry->GetDefault("front_end.dock_side"), base::Value("right"));
  EXPECT_TRUE(registry->IsRegistered("front_end.zoom"));
  EXPECT_TRUE(registry->IsRegistered("counted.own_key"));
  EXPECT_EQ(disk->preferences()->file_path(),
            disk->data_path().AddAsciiComponent(PartitionPreferences::kFileName));

  // Whoever else opens the partition's file gets the partition's store.
  std::shared_ptr<PartitionPreferences> other =
      PartitionPreferences::Open(disk->data_path(), loop_.task_runner());
  // Compares addresses: Open returned the store the context already holds, not a second one over
  // the same file.
  EXPECT_EQ(other.get(), disk->preferences());

  BrowsingContextUse<CountedContext> memory = GetOrCreate("main", true, &destroyed);
  memory->InitializePreferences();
  ASSERT_NE(memory->preferences(), nullptr);
  EXPECT_NE(memory->preferences(), disk->preferences());
  EXPECT_TRUE(memory->preferences()->file_path().empty());
  EXPECT_EQ(memory->GetDownloadDirectoryPreference(), nullptr);
}

TEST_F(PartitionPreferencesServiceTest, TheDownloadFolderIsKeptAcrossARestart) {
  base::FilePath downloads = root_.AddAsciiComponent("Downloads");
  ASSERT_TRUE(base::OverridePathForKey(DownloadDirectoryPreference::kDefaultFolderPathKey,
                                       downloads, true, false));
  int destroyed = 0;
  {
    BrowsingContextUse<CountedContext> disk = GetOrCreate("main", false, &destroyed);
    disk->InitializePreferences();
    DownloadDirectoryPreference* folder = disk->GetDownloadDirectoryPreference();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder, disk->GetDownloadDirectoryPreference());
    EXPECT_EQ(folder->value(), downloads);  // an empty value takes the default
    folder->set_value(root_.AddAsciiComponent("Chosen"));
  }
  // The loop runs after the context is gone and before a new one opens the file, so that one finds
  // the stored folder.
  RunWrites();
  EXPECT_EQ(destroyed, 1);
  // The default moves; the partition keeps the folder it stored.
  ASSERT_TRUE(base::OverridePathForKey(DownloadDirectoryPreference::kDefaultFolderPathKey,
                                       root_.AddAsciiComponent("Elsewhere"), true, false));
  BrowsingContextUse<CountedContext> again = GetOrCreate("main", false, &destroyed);
  again->InitializePreferences();
  ASSERT_NE(again->GetDownloadDirectoryPreference(), nullptr);
  // The new default is not taken, because the constructor writes it only over an empty value.
  EXPECT_EQ(again->GetDownloadDirectoryPreference()->value(), root_.AddAsciiComponent("Chosen"));
  DownloadDirectoryPreference::SetDefault(again->preferences());
  // SetDefault works through an object of its own, yet this one sees the change because value()
  // reads the shared store.
  EXPECT_EQ(again->GetDownloadDirectoryPreference()->value(), root_.AddAsciiComponent("Elsewhere"));
}

TEST(BrowsingContextNameTest, FolderNamesStayOneComponent) {
  struct Case {
    const char* name;
    const char* folder;
  };
  // Escaping goes byte by byte: 'M' is 0x4D, so "Main" gives "%4Dain". The name "%4Dain" gives
  // "%254%44ain": '%' becomes "%25", '4' stays and 'D' becomes "%44". The lone "%" of the empty
  // name cannot clash, since in other results two hex digits follow each '%'.
  const Case cases[] = {
      {"main", "main"},
      {"a-b_c9", "a-b_c9"},
      {"", "%"},
      {"..", "%2E%2E"},
      {"a/b", "a%2Fb"},
      {"a\\b", "a%5Cb"},
      {"persist:x", "persist%3Ax"},
      {"\xC3\xA9", "%C3%A9"},
      {"%", "%25"},
      {"Main", "%4Dain"},
      {"MAIN", "%4D%41%49%4E"},
      {"%4Dain", "%254%44ain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BrowsingContextBase::EscapeFolderName(c.name), c.folder);
  }
  // The length is explicit because the literal contains a NUL, where a conversion from a plain C
  // string would stop after "a".
  EXPECT_EQ(BrowsingContextBase::EscapeFolderName(std::string("a\0/..", 5)), "a%00%2F%2E%2E");
  // Names that differ only in case stay apart even where the file system folds case.
  auto folded = [](std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  EXPECT_NE(folded(BrowsingContextBase::EscapeFolderName("Main")),
            folded(BrowsingContextBase::EscapeFolderName("main")));
  // Folded, these are "%4dain" and "%254%44ain"; they differ because a '%' in a name is itself
  // escaped.
  EXPECT_NE(folded(BrowsingContextBase::EscapeFolderName("Main")),
            folded(BrowsingContextBase::EscapeFolderName("%4Dain")));
}

}  // namespace
}  // namespace app
