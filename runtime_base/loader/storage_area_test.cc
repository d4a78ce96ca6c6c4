/*
 * Runs a StorageArea over a temporary folder and a network thread and checks what its writes,
 * flushes and clearings leave behind. Seed stores a known set of entries and cookies, Clear
 * removes part of it, and Left reads the entry files and the cookie store directly, so the outcome
 * is not judged by the area's own Read. Flush and ClearData report through a done callback, so the
 * tests start them inside RunUntilDone, which turns the task loop until that callback has run. The
 * cookie store is touched through tasks on the network thread.
 */
#include "runtime_base/loader/storage_area.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

// The two origins differ in scheme, host and port. kHere carries a path and an implied port to
// show that entries go by origin: its files are named http_a.test_80.
const ParsedUrl kHere("http://a.test/page");
const ParsedUrl kOther("https://other.test:8443/");

class StorageAreaTest : public ::testing::Test {
 protected:
  // The cookie store has to be in the context before Seed and Left, which fetch it from there on
  // the network thread.
  void SetUp() override {
    ASSERT_TRUE(folder_.CreateUnique());
    net_.RunOn([this] { net_.context()->set_cookie_store(std::make_unique<CookieStore>()); });
    area_ = MakeArea(folder_.path());
  }
  void TearDown() override {
    area_.reset();
    // With the area gone, an empty task takes its turn on the network thread, behind work queued
    // there earlier, before the members that such work may use are destroyed.
    net_.RunOn([] {});
  }

  // An empty `folder` makes an in-memory area. The getter only borrows the context of net_, so an
  // area made here must be gone before net_ is.
  std::unique_ptr<StorageArea> MakeArea(const base::FilePath& folder) {
    return std::make_unique<StorageArea>(
        folder, MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context()),
        net_.thread().Runner());
  }

  // Runs the loop until the done callback handed to `start` has run.
  void RunUntilDone(const std::function<void(StorageArea::Done)>& start) {
    base::LoopRun run;
    start(run.QuitCallback());
    // The test waits here for the quit callback, so an area that dropped its done callback would
    // show as a test that does not return.
    run.Run();
  }

  // The default times span the whole range, and an origin made by ParsedUrl() stands for every
  // origin.
  void Clear(uint32_t kinds, uint32_t quotas, const ParsedUrl& origin,
             base::WallTime begin = base::WallTime(), base::WallTime end = base::WallTime::Max()) {
    RunUntilDone([&](StorageArea::Done done) {
      area_->ClearData(kinds, quotas, origin, {}, begin, end, std::move(done));
    });
  }

  // Two kinds in two quotas for both origins, flushed to files; a cookie for each host.
  void Seed() {
    for (uint32_t kind : {kStorageTables, kStorageRecords}) {
      for (uint32_t quota : {kQuotaTransient, kQuotaPersisting}) {
        for (const ParsedUrl* origin : {&kHere, &kOther}) {
          // A failed ASSERT leaves only Seed, not the test that called it; the comparison of
          // Left() with the full set then catches the missing entries.
          ASSERT_TRUE(area_->Write(kind, quota, *origin, "bytes"));
        }
      }
    }
    // Left looks for files, so the writes must have left memory before it is called.
    RunUntilDone([&](StorageArea::Done done) { area_->Flush(std::move(done)); });
    net_.RunOn([this] {
      CookieStore* cookies = net_.context()->cookie_store();
      cookies->SetCookieFromLine(ParsedUrl("http://a.test/"), "here=1; Max-Age=600");
      cookies->SetCookieFromLine(ParsedUrl("https://www.other.test/"),
                                 "other=1; Domain=other.test; Max-Age=600");
    });
  }

  // What is left, as "tables/transient/here" and "cookie:here".
  std::set<std::string> Left() {
    std::set<std::string> left;
    for (uint32_t kind : {kStorageTables, kStorageRecords}) {
      for (uint32_t quota : {kQuotaTransient, kQuotaPersisting}) {
        for (const ParsedUrl* origin : {&kHere, &kOther}) {
          base::FilePath file =
              area_->EntryFolder(kind, quota).AddAsciiComponent(StorageOriginFileName(*origin));
          std::string bytes;
          // A file that cannot be read counts as gone; the bytes themselves are not compared.
          if (base::ReadWholeFile(file, &bytes)) {
            left.insert(std::string(StorageKindName(kind)) + "/" + QuotaKindName(quota) + "/" +
                        (origin == &kHere ? "here" : "other"));
          }
        }
      }
    }
    // The lambda fills a local set by reference, which works because RunOn returns only after the
    // task has run.
    net_.RunOn([&] {
      for (const CookieRecord& cookie : net_.context()->cookie_store()->GetAllCookies()) {
        left.insert("cookie:" + cookie.name);
      }
    });
    return left;
  }

  // Members are destroyed in reverse order, so the area goes before the folder, the network thread
  // and the loop it works with. Keep area_ last.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  NetworkTestThread net_;
  base::TemporaryDirectory folder_;
  std::unique_ptr<StorageArea> area_;
};

// A name is scheme, host and port joined by underscores, with the host in lower case and a default
// port written out (80 or 443). An underscore inside the host becomes %5F, so it cannot be taken
// for a separator. URLs without a usable host give an empty name.
TEST(StorageOriginFileNameTest, NamesOneFilePerOrigin) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://a.test/x?y", "http_a.test_80"},
      {"https://A.Test:8443/", "https_a.test_8443"},
      {"https://a.test:443/", "https_a.test_443"},
      {"http://[::1]:8080/", "http_%5B%3A%3A1%5D_8080"},
      {"http://a_b.test/", "http_a%5Fb.test_80"},
      {"file:///tmp/x", ""},
      {"not a url", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(StorageOriginFileName(ParsedUrl(c.url)), c.name);
  }
}

// Writes wait in memory until a flush writes each as its own file in the layout; reads see both.
TEST_F(StorageAreaTest, WritesWaitForTheFlushAndReadBack) {
  ASSERT_TRUE(area_->Write(kStorageKeyedEntries, kQuotaPersisting, kHere, "first"));
  // Refused writes: the cookie kind, a kind and a quota outside the known ones, and a file URL,
  // whose origin has no file name.
  EXPECT_FALSE(area_->Write(kStorageCookies, kQuotaPersisting, kHere, "x"));
  EXPECT_FALSE(area_->Write(0x100, kQuotaPersisting, kHere, "x"));
  EXPECT_FALSE(area_->Write(kStorageTables, 0x8, kHere, "x"));
  EXPECT_FALSE(area_->Write(kStorageTables, kQuotaPersisting, ParsedUrl("file:///x"), "x"));
  const base::FilePath file = folder_.path()
                                  .AddAsciiComponent("Storage")
                                  .AddAsciiComponent("keyedentries")
                                  .AddAsciiComponent("persisting")
                                  .AddAsciiComponent("http_a.test_80");
  std::string bytes;
  EXPECT_FALSE(base::ReadWholeFile(file, &bytes));
  ASSERT_TRUE(area_->Read(kStorageKeyedEntries, kQuotaPersisting, kHere, &bytes));
  EXPECT_EQ(bytes, "first");

  // A fixed mask keeps the mode check independent of the caller's. Under 022 a file asked for with
  // 0666 would come out as 0644, so 0600 has to be requested by the area itself. The old mask is
  // put back because it belongs to the whole process.
  const mode_t old_mask = umask(022);
  RunUntilDone([&](StorageArea::Done done) { area_->Flush(std::move(done)); });
  umask(old_mask);
  ASSERT_TRUE(base::ReadWholeFile(file, &bytes));
  EXPECT_EQ(bytes, "first");
  // Private to the user: the file 0600, every folder the flush made 0700.
  for (base::FilePath path = file; path != folder_.path(); path = path.Parent()) {
    SCOPED_TRACE(path.ToUtf8Text());
    struct stat status;
    ASSERT_EQ(stat(path.ToUtf8Text().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, path == file ? 0600u : 0700u);
  }
  ASSERT_TRUE(area_->Write(kStorageKeyedEntries, kQuotaPersisting, kHere, "second"));
  RunUntilDone([&](StorageArea::Done done) { area_->Flush(std::move(done)); });
  // Emptied so that the "first" left from the earlier read cannot pass for a result.
  bytes.clear();
  ASSERT_TRUE(area_->Read(kStorageKeyedEntries, kQuotaPersisting, kHere, &bytes));
  EXPECT_EQ(bytes, "second");
  EXPECT_FALSE(area_->Read(kStorageKeyedEntries, kQuotaTransient, kHere, &bytes));
}

// Each clearing covers exactly its kinds, quotas, origin and time range; cookies go by the
// hosts that receive them.
TEST_F(StorageAreaTest, ClearingCoversItsKindsQuotasAndOrigin) {
  const std::set<std::string> all = {"tables/transient/here",
                                     "tables/transient/other",
                                     "tables/persisting/here",
                                     "tables/persisting/other",
                                     "records/transient/here",
                                     "records/transient/other",
                                     "records/persisting/here",
                                     "records/persisting/other",
                                     "cookie:here",
                                     "cookie:other"};
  // `gone` lists what the clearing must remove from `all`; an empty `origin` means every origin.
  // The one-origin case uses another path than kHere, as only the origin counts. The "no quota"
  // case still loses both cookies, because quotas do not apply to them.
  struct Case {
    const char* name;
    uint32_t kinds;
    uint32_t quotas;
    const char* origin;
    std::set<std::string> gone;
  } cases[] = {
      {"everything", kStorageAllKinds, kStorageAllQuotas, "", all},
      {"no kind", 0, kStorageAllQuotas, "", {}},
      {"tables of one origin",
       kStorageTables,
       kStorageAllQuotas,
       "http://a.test/other/page",
       {"tables/transient/here", "tables/persisting/here"}},
      {"cookies of one origin",
       kStorageCookies,
       kStorageAllQuotas,
       "https://other.test:8443/",
       {"cookie:other"}},
      {"one quota",
       kStorageAllKinds & ~kStorageCookies,
       kQuotaTransient,
       "",
       {"tables/transient/here", "tables/transient/other", "records/transient/here",
        "records/transient/other"}},
      {"no quota", kStorageAllKinds, 0, "", {"cookie:here", "cookie:other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an emptied and refilled area, and the check after Seed proves the set
    // complete, so a missing name can only come from the clearing under test.
    Clear(kStorageAllKinds, kStorageAllQuotas, ParsedUrl());
    Seed();
    ASSERT_EQ(Left(), all);
    Clear(c.kinds, c.quotas, ParsedUrl(c.origin));
    // For "one quota" four of the ten names go, which leaves the four persisting entries and both
    // cookies.
    std::set<std::string> expected;
    for (const std::string& entry : all) {
      if (c.gone.count(entry) == 0) expected.insert(entry);
    }
    EXPECT_EQ(Left(), expected);
  }
  // A range that ended before anything was stored covers nothing.
  Clear(kStorageAllKinds, kStorageAllQuotas, ParsedUrl());
  Seed();
  Clear(kStorageAllKinds, kStorageAllQuotas, ParsedUrl(), base::WallTime::UnixEpoch(),
        base::WallTime::UnixEpoch());
  EXPECT_EQ(Left(), all);
}

// Waiting writes a clearing covers never reach the disk; files outside the layout stay.
TEST_F(StorageAreaTest, ClearingDropsWaitingWritesAndLeavesOtherFiles) {
  const base::FilePath stranger =
      area_->EntryFolder(kStorageTables, kQuotaTransient).Parent().AddAsciiComponent("notes.txt");
  ASSERT_TRUE(area_->Write(kStorageTables, kQuotaTransient, kHere, "waiting"));
  // This flush creates the tables folder, which must exist before the stranger can be written
  // beside the quota folders.
  RunUntilDone([&](StorageArea::Done done) { area_->Flush(std::move(done)); });
  ASSERT_EQ(base::WriteWholeFile(stranger, "keep", 4), 4);
  ASSERT_TRUE(area_->Write(kStorageTables, kQuotaPersisting, kHere, "waiting"));
  Clear(kStorageAllKinds, kStorageAllQuotas, ParsedUrl());
  // A waiting write that survived the clearing would reach the disk now. The two reads then cover
  // both states: the persisting entry was still waiting when cleared, the transient one already a
  // file.
  RunUntilDone([&](StorageArea::Done done) { area_->Flush(std::move(done)); });
  std::string bytes;
  EXPECT_FALSE(area_->Read(kStorageTables, kQuotaPersisting, kHere, &bytes));
  EXPECT_FALSE(area_->Read(kStorageTables, kQuotaTransient, kHere, &bytes));
  EXPECT_TRUE(base::ReadWholeFile(stranger, &bytes));
}

// An in-memory area keeps its entries in memory, and the done callback comes even when the area
// went before the clearing finished.
TEST_F(StorageAreaTest, InMemoryAreaAndDoneAfterTheAreaWent) {
  std::unique_ptr<StorageArea> memory = MakeArea(base::FilePath());
  ASSERT_TRUE(memory->Write(kStorageRecords, kQuotaMirrored, kHere, "kept"));
  RunUntilDone([&](StorageArea::Done done) { memory->Flush(std::move(done)); });
  std::string bytes;
  ASSERT_TRUE(memory->Read(kStorageRecords, kQuotaMirrored, kHere, &bytes));
  EXPECT_EQ(bytes, "kept");
  EXPECT_TRUE(memory->EntryFolder(kStorageRecords, kQuotaMirrored).empty());
  // The area is deleted before the loop starts to run, so the callback has to arrive without it.
  // Coming back from RunUntilDone is the check itself.
  RunUntilDone([&](StorageArea::Done done) {
    memory->ClearData(kStorageAllKinds, kStorageAllQuotas, ParsedUrl(), {}, base::WallTime(),
                      base::WallTime::Max(), std::move(done));
    memory.reset();
  });
  SUCCEED() << "the done callback ran after the area was deleted";
}

}  // namespace
}  // namespace runtime_base
