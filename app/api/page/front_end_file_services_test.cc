/*
 * Drives the file services from the test thread, with a real file thread doing the writes and
 * indexing, and canned dialog answers standing in for the user. A test queues an answer, makes a
 * request, then reads the text of the calls the host kept. Answers given within the request are
 * taken at once with TakeCalls, while those that come back from the file thread need WaitForCalls,
 * which runs the loop. Files are checked on disk only after the answer came, since the write is
 * finished by then.
 */
#include "app/api/page/front_end_file_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/page/picked_folder_registry.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "win/dialogs/dialog_responder.h"

namespace app {
namespace {

void IgnoreLog(const std::string&) {}

class TestClient final : public FrontEndFileServices::Client {
 public:
  // The port is there on purpose: the added file system's name turns both "://" and ":" into
  // underscores, while its root URL keeps the origin as it is.
  std::string FrontEndOrigin() override { return "https://front.test:8443"; }
  int32_t FrontEndProcessId() override { return 4242; }
};

// The members are declared so that the services go before the client, host, preferences and index
// they point to, and the loop goes last.
class FrontEndFileServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    win::DialogResponder::Get().Reset();
    win::DialogResponder::SetLogHook(&IgnoreLog);
    // The grants are reached through a shared instance and each test uses process 4242, so a grant
    // left by an earlier test would otherwise answer for this one.
    FolderAccessGrants::Get().Reset();
    ASSERT_TRUE(scratch_.CreateUnique());
    ASSERT_TRUE(file_thread_.Launch());
    index_ = std::make_unique<FileContentIndex>(file_thread_.Runner());
    services_ = std::make_unique<FrontEndFileServices>(&client_, &host_, &preferences_,
                                                       file_thread_.Runner(), index_.get());
    // The sink runs for each call, also outside a loop run, so it counts first and quits only when
    // a run is waiting. The host keeps the call after the sink returns, yet before Run can return,
    // so WaitForCalls still finds it.
    host_.set_sink([this](const std::string&) {
      ++calls_seen_;
      if (run_ != nullptr && calls_seen_ >= calls_wanted_) run_->Quit();
    });
  }
  // The services go first, while the index and the file thread they use still exist; answers
  // arriving later are dropped.
  void TearDown() override {
    services_.reset();
    file_thread_.Shutdown();
    win::DialogResponder::SetLogHook(nullptr);
    win::DialogResponder::Get().Reset();
  }

  // Runs the loop until `count` more front-end calls came, then takes every call so far.
  std::vector<std::string> WaitForCalls(int count) {
    // Counts from now, so calls that came before do not shorten the wait: with 2 seen and a count
    // of 1, the run ends at the third. The returned list still includes earlier calls not yet
    // taken.
    calls_wanted_ = calls_seen_ + count;
    if (calls_seen_ < calls_wanted_) {
      base::LoopRun run;
      run_ = &run;
      run.Run();
      // The run lives on this stack frame, so the pointer is cleared before a later call could
      // reach it through the sink.
      run_ = nullptr;
    }
    return host_.TakeCalls();
  }
  static void Answer(win::DialogKind kind, const std::string& path, bool cancel = false) {
    win::DialogAnswer answer;
    answer.kind = kind;
    answer.cancelled = cancel;
    if (!path.empty()) answer.paths = {base::FilePath::FromUtf8Text(path).Text()};
    win::DialogResponder::Get().AddAnswer(answer);
  }
  std::string Scratch(const std::string& name) const {
    return scratch_.path().ToUtf8Text() + "/" + name;
  }
  static std::string Contents(const std::string& path) {
    std::string contents;
    // A read that fails gives a marker, so a missing file is told apart from an empty one.
    return base::ReadWholeFile(base::FilePath::FromUtf8Text(path), &contents) ? contents
                                                                              : "<missing>";
  }
  static size_t AskedOfKind(win::DialogKind kind) {
    size_t count = 0;
    for (const win::DialogRecord& record : win::DialogResponder::Get().Asked()) {
      count += record.question.kind == kind;
    }
    return count;
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory scratch_;
  base::LoopThread file_thread_{"front-end file thread"};
  TestClient client_;
  FrontEndHost host_;
  PartitionPreferences preferences_{base::FilePath(), nullptr};
  std::unique_ptr<FileContentIndex> index_;
  std::unique_ptr<FrontEndFileServices> services_;
  int calls_seen_ = 0;
  int calls_wanted_ = 0;
  base::LoopRun* run_ = nullptr;
};

constexpr char kUrl[] = "https://a.test/app.js";

TEST_F(FrontEndFileServicesTest, AUrlIsSavedWhereTheDialogSaidOnceAndAskedAgainOnlyWhenAsked) {
  const std::string first = Scratch("app.js");
  const std::string second = Scratch("copy.js");
  Answer(win::DialogKind::kSaveFile, first);
  services_->Save(kUrl, "one", false);
  EXPECT_EQ(WaitForCalls(1),
            std::vector<std::string>{"frontEndApi.savedURL(\"" + std::string(kUrl) + "\")"});
  // No second answer is queued, so asking again would count as a cancel and leave "one" in the
  // file.
  services_->Save(kUrl, "two", false);
  WaitForCalls(1);
  EXPECT_EQ(AskedOfKind(win::DialogKind::kSaveFile), 1u);
  EXPECT_EQ(Contents(first), "two");

  Answer(win::DialogKind::kSaveFile, second);
  services_->Save(kUrl, "three", true);
  WaitForCalls(1);
  EXPECT_EQ(AskedOfKind(win::DialogKind::kSaveFile), 2u);
  EXPECT_EQ(Contents(first), "two");
  EXPECT_EQ(Contents(second), "three");

  // The append follows the latest choice: it lands in the second file, not the one first picked
  // for this URL.
  services_->Append(kUrl, "+four");
  EXPECT_EQ(WaitForCalls(1),
            std::vector<std::string>{"frontEndApi.appendedToURL(\"" + std::string(kUrl) + "\")"});
  EXPECT_EQ(Contents(second), "three+four");
}

TEST_F(FrontEndFileServicesTest, ACancelledDialogAndAnUnsavedAppendWriteNothing) {
  // No canned answer: the user cancels the save dialog.
  services_->Save(kUrl, "text", false);
  // Taken without running the loop: a cancelled dialog is refused within Save itself, before any
  // write is posted.
  EXPECT_EQ(host_.TakeCalls(),
            std::vector<std::string>{"frontEndApi.fileSaveRefused(\"" + std::string(kUrl) + "\")"});
  services_->Append("https://a.test/never.js", "more");
  // Nothing is pending: a save of another URL is the next and only answer.
  Answer(win::DialogKind::kSaveFile, Scratch("other.js"));
  services_->Save("https://a.test/other.js", "x", false);
  // The wait ends at the first call, so an answer to the earlier append would turn up here and
  // fail the comparison.
  EXPECT_EQ(WaitForCalls(1), std::vector<std::string>{"frontEndApi.savedURL(\"https://a.test/"
                                                      "other.js\")"});
}

TEST_F(FrontEndFileServicesTest, AFailedWriteOrAppendIsReportedAsNotSaved) {
  const std::string refused = "frontEndApi.fileSaveRefused(\"" + std::string(kUrl) + "\")";
  // The chosen folder does not exist, so the write fails.
  Answer(win::DialogKind::kSaveFile, Scratch("missing/app.js"));
  services_->Save(kUrl, "text", false);
  EXPECT_EQ(WaitForCalls(1), std::vector<std::string>{refused});

  // The saved file went away: an append creates nothing and fails.
  const std::string path = Scratch("app.js");
  Answer(win::DialogKind::kSaveFile, path);
  // Asking again makes the dialog supply the new path, whatever the failed save left behind for
  // this URL.
  services_->Save(kUrl, "text", true);
  WaitForCalls(1);
  // The save has been answered, so the file is already written and cannot reappear after the
  // unlink.
  ASSERT_EQ(unlink(path.c_str()), 0);
  services_->Append(kUrl, "more");
  EXPECT_EQ(WaitForCalls(1), std::vector<std::string>{refused});
  EXPECT_EQ(Contents(path), "<missing>");
}

TEST_F(FrontEndFileServicesTest, OnlyAFolderTheUserPickedBecomesAFileSystem) {
  const std::string picked = Scratch("picked");
  const std::string named = Scratch("named");
  ASSERT_EQ(mkdir(picked.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(named.c_str(), 0700), 0);

  // The page names a folder but the user cancels the chooser: nothing is added or granted.
  services_->AddFileSystem(base::FilePath::FromUtf8Text(named).Text());
  EXPECT_TRUE(host_.TakeCalls().empty());
  EXPECT_TRUE(services_->StoredFolders().empty());
  EXPECT_FALSE(FolderAccessGrants::Get().CanReadPath(4242, base::FilePath::FromUtf8Text(named)));
  // Shows that the chooser did open, so nothing was added because of the cancel and not because
  // the request was dropped.
  ASSERT_EQ(AskedOfKind(win::DialogKind::kPickFolder), 1u);

  // The user picks another folder: that one is added, with its grants.
  Answer(win::DialogKind::kPickFolder, picked);
  services_->AddFileSystem(base::FilePath::FromUtf8Text(named).Text());
  // The id is not known in advance, so it is read from the registry; the lookup is dereferenced
  // and needs the folder to be registered by now.
  const std::string id =
      *PickedFolderRegistry::Get().FindFolder(base::FilePath::FromUtf8Text(picked));
  EXPECT_EQ(
      host_.TakeCalls(),
      std::vector<std::string>{
          "frontEndApi.fileSystemAdded({\"fileSystemName\":\"https_front.test_8443:folder_" + id +
          "\",\"fileSystemPath\":\"" + picked +
          "\",\"rootURL\":\"filesystem:https://front.test:8443/picked/" + id + "/folder/\"})"});
  EXPECT_EQ(services_->StoredFolders(), std::set<std::string>{picked});
  // 0xF has four bits set, one for each kind of grant on the file system.
  EXPECT_EQ(FolderAccessGrants::Get().FileSystemGrants(4242, id), 0xFu);
  // The file is never created: the grant is judged by the path alone.
  EXPECT_TRUE(FolderAccessGrants::Get().CanReadPath(
      4242, base::FilePath::FromUtf8Text(picked + "/inside.txt")));
  // This path begins with the granted folder's text but climbs out of it, so a plain prefix
  // comparison would wrongly allow it.
  EXPECT_FALSE(FolderAccessGrants::Get().CanReadPath(
      4242, base::FilePath::FromUtf8Text(picked + "/../named/x")));
  EXPECT_FALSE(FolderAccessGrants::Get().CanReadPath(4242, base::FilePath::FromUtf8Text(named)));

  // Picking it again adds nothing and calls nothing.
  Answer(win::DialogKind::kPickFolder, picked);
  services_->AddFileSystem(u"");
  EXPECT_TRUE(host_.TakeCalls().empty());

  // The list, then the removal, which revokes the file system.
  services_->RequestFileSystems();
  std::vector<std::string> listed = host_.TakeCalls();
  ASSERT_EQ(listed.size(), 1u);
  // A find result of 0 means the call starts with this text; the rest of the record was compared
  // in full above.
  EXPECT_EQ(listed[0].find("frontEndApi.fileSystemsLoaded([{\"fileSystemName\""), 0u);
  services_->RemoveFileSystem(picked);
  EXPECT_EQ(host_.TakeCalls(),
            std::vector<std::string>{"frontEndApi.fileSystemRemoved(\"" + picked + "\")"});
  EXPECT_TRUE(services_->StoredFolders().empty());
  EXPECT_EQ(FolderAccessGrants::Get().FileSystemGrants(4242, id), 0u);
  services_->RequestFileSystems();
  EXPECT_EQ(host_.TakeCalls(), std::vector<std::string>{"frontEndApi.fileSystemsLoaded([])"});
}

TEST_F(FrontEndFileServicesTest, IndexingAndSearchWorkOnlyInAddedFolders) {
  const std::string folder = Scratch("project");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "/src").c_str(), 0700), 0);
  // Adding 1 skips the leading slash, so "/src/util.js" holds "// src/util.js". A search for
  // "main" thus matches two files and one for "util" matches the third.
  for (const char* name : {"/main.js", "/src/main_test.js", "/src/util.js"}) {
    // Each file's content names the file, so the content search finds it by its name.
    const std::string content = std::string("// ") + (name + 1);
    ASSERT_EQ(base::WriteWholeFile(base::FilePath::FromUtf8Text(folder + name), content.data(),
                                   static_cast<int>(content.size())),
              static_cast<int>(content.size()));
  }
  // Not added yet: answered at once, without a turn of the loop.
  services_->IndexFolder(1, folder);
  services_->SearchInFolder(2, folder, "main");
  EXPECT_EQ(host_.TakeCalls(),
            (std::vector<std::string>{"frontEndApi.indexingDone(1, \"" + folder + "\")",
                                      "frontEndApi.searchCompleted(2, \"" + folder + "\", [])"}));

  Answer(win::DialogKind::kPickFolder, folder);
  services_->AddFileSystem(u"");
  // Drops the call that announced the folder, so the indexing calls start the next list.
  host_.TakeCalls();
  services_->IndexFolder(3, folder);
  services_->IndexFolder(3, folder);  // a second request under the same id is ignored
  EXPECT_EQ(services_->indexing_jobs(), 1u);
  // The first file always reports progress; the others come within 200 ms of it.
  std::vector<std::string> indexing = WaitForCalls(3);
  ASSERT_GE(indexing.size(), 3u);
  EXPECT_EQ(indexing.front(), "frontEndApi.indexingTotalWorkCalculated(3, \"" + folder + "\", 3)");
  EXPECT_EQ(indexing[1], "frontEndApi.indexingWorked(3, \"" + folder + "\", 1)");
  // How many progress calls come depends on timing, so only the first two calls are fixed and the
  // rest are gathered until the done call.
  while (indexing.back() != "frontEndApi.indexingDone(3, \"" + folder + "\")") {
    std::vector<std::string> more = WaitForCalls(1);
    ASSERT_FALSE(more.empty());
    indexing.insert(indexing.end(), more.begin(), more.end());
  }
  EXPECT_EQ(services_->indexing_jobs(), 0u);

  services_->SearchInFolder(4, folder, "main");
  std::vector<std::string> found = WaitForCalls(1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].find("frontEndApi.searchCompleted(4, \"" + folder + "\", ["), 0u);
  EXPECT_NE(found[0].find("\"" + folder + "/main.js\""), std::string::npos);
  EXPECT_NE(found[0].find("\"" + folder + "/src/main_test.js\""), std::string::npos);
  EXPECT_EQ(found[0].find("util.js"), std::string::npos);

  // A stopped job answers nothing more: the search sent after it is the next call.
  services_->IndexFolder(5, folder);
  // Stopped before the loop runs again, so none of the job's answers can have been delivered yet.
  services_->StopIndexing(5);
  services_->StopIndexing(6);  // no such job
  services_->SearchInFolder(7, folder, "util");
  found = WaitForCalls(1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0],
            "frontEndApi.searchCompleted(7, \"" + folder + "\", [\"" + folder + "/src/util.js\"])");
}

}  // namespace
}  // namespace app
