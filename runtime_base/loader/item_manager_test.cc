#include "runtime_base/loader/item_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

const std::string kBody = TestBodyPattern(200000);
constexpr size_t kFirstPart = 70000;

// Records what an item reports and ends the current run when `until` holds.
class Watcher : public ItemObserver {
 public:
  void OnItemUpdated(Item* item) override {
    ++updates;
    states.push_back(item->GetState());
    if (on_update) on_update(item);
    if (until && until(item) && quit) quit.Run();
  }
  void OnItemDestroyed(Item*) override { ++destroyed; }
  int updates = 0;
  int destroyed = 0;
  std::vector<int32_t> states;
  std::function<bool(Item*)> until;
  std::function<void(Item*)> on_update;
  base::Callback<void()> quit;
};

class ItemManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.CreateUnique());
    // The whole body, or from a range when asked (with the same validator).
    server_.Route("/files/report.txt", [](const TestHttpRequest& request, TestHttpConnection& c) {
      std::string range = request.Header("range");
      if (range.rfind("bytes=", 0) == 0 && request.Header("if-range") == "\"v1\"") {
        size_t from = std::stoul(range.substr(6));
        WriteTestAnswer(c, 206, kBody.substr(from),
                        "ETag: \"v1\"\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                            std::to_string(kBody.size() - 1) + "/" + std::to_string(kBody.size()) +
                            "\r\n");
        return;
      }
      WriteTestAnswer(c, 200, kBody, "ETag: \"v1\"\r\nContent-Type: text/plain\r\n");
    });
    // The first part, then nothing until the test lets it go on.
    server_.Route("/held/report.txt", [this](const TestHttpRequest& request,
                                             TestHttpConnection& c) {
      if (!request.Header("range").empty()) {
        size_t from = std::stoul(request.Header("range").substr(6));
        WriteTestAnswer(c, 206, kBody.substr(from), "ETag: \"v1\"\r\n");
        return;
      }
      c.Write("HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " + std::to_string(kBody.size()) +
              "\r\n\r\n" + kBody.substr(0, kFirstPart));
      release_.Wait();
      c.Close();
    });
    // Announces more than it sends.
    server_.Route("/short.bin", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
      c.Close();
    });
    ASSERT_TRUE(server_.Start());
    manager_ = std::make_unique<ItemManager>(
        MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context()), folder_.path());
  }

  void TearDown() override {
    release_.Open();
    manager_.reset();
    net_.RunOn([] {});  // the transfers' last network tasks have run
  }

  // Runs the owner's loop until the watcher's condition holds.
  void RunUntil(Watcher* watcher, std::function<bool(Item*)> until) {
    base::LoopRun run;
    watcher->until = std::move(until);
    watcher->quit = run.QuitCallback();
    run.Run();
    watcher->until = nullptr;
  }

  // Watchers outlive the manager, whose items tell them when they go.
  Watcher* NewWatcher() {
    watchers_.push_back(std::make_unique<Watcher>());
    return watchers_.back().get();
  }

  std::string FileOf(Item* item) {
    std::string text;
    base::ReadWholeFile(item->GetPath(), &text);
    return text;
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  NetworkTestThread net_;
  LoopbackHttpServer server_;
  TestGate release_;
  base::TemporaryDirectory folder_;
  std::vector<std::unique_ptr<Watcher>> watchers_;
  std::unique_ptr<ItemManager> manager_;
};

TEST_F(ItemManagerTest, FetchesIntoTheFolderWithProgressThenCompletes) {
  Item* item = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  ASSERT_NE(item, nullptr);
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(item->GetState(), kItemComplete);
  EXPECT_GT(watcher.updates, 2);
  EXPECT_EQ(std::count(watcher.states.begin(), watcher.states.end(), kItemComplete), 1);
  EXPECT_EQ(item->GetReceivedBytes(), static_cast<int64_t>(kBody.size()));
  EXPECT_EQ(item->GetTotalBytes(), static_cast<int64_t>(kBody.size()));
  EXPECT_EQ(item->GetMimeType(), "text/plain");
  EXPECT_EQ(item->GetPath(), folder_.path().AddAsciiComponent("report.txt"));
  EXPECT_EQ(FileOf(item), kBody);

  // A second item of the same name gets a file of its own.
  Item* second = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  EXPECT_EQ(second->GetPath(), folder_.path().AddAsciiComponent("report (1).txt"));
  second->Remove();
  EXPECT_EQ(manager_->size(), 1u);
}

TEST_F(ItemManagerTest, PauseKeepsTheBytesAndResumeAsksForTheRest) {
  Item* item = manager_->StartItem(ParsedUrl(server_.Url("/held/report.txt")));
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  RunUntil(&watcher,
           [](Item* item) { return item->GetReceivedBytes() >= static_cast<int64_t>(kFirstPart); });
  item->Pause();
  EXPECT_TRUE(item->IsPaused());
  EXPECT_TRUE(item->CanResume());
  release_.Open();
  item->Resume();
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(item->GetState(), kItemComplete);
  EXPECT_EQ(FileOf(item), kBody);
  std::vector<TestHttpRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Header("range"), "bytes=" + std::to_string(kFirstPart) + "-");
  EXPECT_EQ(requests[1].Header("if-range"), "\"v1\"");
}

TEST_F(ItemManagerTest, InterruptionsKeepTheirReason) {
  struct Case {
    std::string path;
    int32_t reason;
  } cases[] = {
      {"/short.bin", kItemReasonServerShort},
      {"/missing.bin", kItemReasonServerFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Item* item = manager_->StartItem(ParsedUrl(server_.Url(c.path)));
    Watcher& watcher = *NewWatcher();
    item->AddObserver(&watcher);
    RunUntil(&watcher, [](Item* item) { return item->GetState() == kItemInterrupted; });
    EXPECT_EQ(item->interrupt_reason(), c.reason);
    EXPECT_FALSE(item->IsFinished());
    EXPECT_TRUE(item->CanResume());
    item->RemoveObserver(&watcher);
  }
  EXPECT_STREQ(ItemInterruptReasonText(kItemReasonServerShort), "server-short");
}

TEST_F(ItemManagerTest, CancelDeletesTheFileAndCreationObserversMayCancel) {
  Item* item = manager_->StartItem(ParsedUrl(server_.Url("/held/report.txt")));
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  RunUntil(&watcher, [](Item* item) { return item->GetReceivedBytes() > 0; });
  item->Cancel();
  EXPECT_EQ(item->GetState(), kItemCancelled);
  EXPECT_TRUE(item->IsFinished());
  EXPECT_FALSE(base::IsExistingPath(item->GetPath()));
  item->Resume();  // nothing: a cancelled item stays cancelled
  EXPECT_EQ(item->GetState(), kItemCancelled);

  struct Canceller : ItemManager::Observer {
    void OnItemCreated(ItemManager*, Item* item) override { item->Cancel(); }
  } canceller;
  manager_->AddObserver(&canceller);
  Item* refused = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  manager_->RemoveObserver(&canceller);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->GetState(), kItemCancelled);
  net_.RunOn([] {});
  EXPECT_EQ(server_.requests().size(), 1u);  // the cancelled item never asked

  // An observer may also remove the new item outright.
  struct Remover : ItemManager::Observer {
    void OnItemCreated(ItemManager*, Item* item) override { item->Remove(); }
  } remover;
  manager_->AddObserver(&remover);
  EXPECT_EQ(manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt"))), nullptr);
  manager_->RemoveObserver(&remover);
  EXPECT_EQ(manager_->size(), 2u);

  // Removing tells the observers.
  item->Remove();
  EXPECT_EQ(watcher.destroyed, 1);
}

// A transfer cancelled while the manager and the last other hold on a context it owns go: the
// request is deleted on the network thread while its context is still there.
TEST_F(ItemManagerTest, ACancelledTransferEndsBeforeTheContextItWasTheLastToHold) {
  auto manager = std::make_unique<ItemManager>(
      MakeStandaloneRequestContextGetter(net_.thread().Runner(), nullptr), folder_.path());
  Item* item = manager->StartItem(ParsedUrl(server_.Url("/held/report.txt")));
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  RunUntil(&watcher, [](Item* item) { return item->GetReceivedBytes() > 0; });

  // The network thread waits while the item is cancelled and the manager goes, so the transfer's
  // own close task is the last to hold the getter.
  TestGate held;
  TestGate waiting;
  net_.thread().Runner()->PostTask(KILN_FROM_HERE, base::BindOnce([](TestGate* held,
                                                                     TestGate* waiting) {
                                     waiting->Open();
                                     held->Wait();
                                   },
                                   &held, &waiting));
  waiting.Wait();
  item->Cancel();
  manager.reset();
  {
    // The progress reports still queued here hold the transfer too: they go first.
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  held.Open();
  net_.RunOn([] {});
  net_.RunOn([] {});
  EXPECT_EQ(watcher.destroyed, 1);
}

TEST_F(ItemManagerTest, RestoredItemsAreInterruptedAndCheckedFirst) {
  ItemDescription description;
  description.url_chain = {ParsedUrl(server_.Url("/files/report.txt"))};
  description.path = folder_.path().AddAsciiComponent("restored.txt");
  description.etag = "\"v1\"";
  description.received = static_cast<int64_t>(kFirstPart);
  description.total = static_cast<int64_t>(kBody.size());
  std::string part = kBody.substr(0, kFirstPart);
  ASSERT_EQ(base::WriteWholeFile(description.path, part.data(), static_cast<int>(part.size())),
            static_cast<int>(part.size()));
  Item* item = manager_->RestoreItem(description);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetState(), kItemInterrupted);
  EXPECT_TRUE(server_.requests().empty());
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  item->Resume();
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(FileOf(item), kBody);

  ItemDescription relative = description;
  relative.path = base::FilePath::FromUtf8Text("relative.txt");
  EXPECT_EQ(manager_->RestoreItem(relative), nullptr);
  // An absolute path may still climb out of its folder.
  ItemDescription climbing = description;
  climbing.path = folder_.path().AddAsciiComponent("..").AddAsciiComponent("outside.txt");
  EXPECT_EQ(manager_->RestoreItem(climbing), nullptr);
  ItemDescription no_url = description;
  no_url.url_chain.clear();
  EXPECT_EQ(manager_->RestoreItem(no_url), nullptr);
}

// A target delegate that keeps each question until the test answers it.
class HeldTargets final : public ItemManager::TargetDelegate {
 public:
  void ChooseItemTarget(Item* item, ItemManager::TargetCallback done) override {
    asked.push_back({item->id(), item->GetContentDisposition(), item->GetForcedPath()});
    pending.push_back(std::move(done));
    if (quit) quit.Run();
  }
  struct Question {
    uint32_t id;
    std::string disposition;
    base::FilePath forced;
  };
  std::vector<Question> asked;
  std::vector<ItemManager::TargetCallback> pending;
  base::Callback<void()> quit;
};

// With a delegate an item has no path and writes nothing until the delegate answered, after the
// response started; its answer is where the body goes.
TEST_F(ItemManagerTest, TheDelegateDecidesWhereTheBodyGoesBeforeAByteIsWritten) {
  HeldTargets targets;
  manager_->SetTargetDelegate(&targets);
  ItemStartOptions options;
  options.forced_path = folder_.path().AddAsciiComponent("forced.txt");
  options.owner_window = 7;
  Item* item = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")), options);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetPath().empty());
  EXPECT_EQ(item->owner_window(), 7u);
  {
    base::LoopRun run;
    targets.quit = run.QuitCallback();
    run.Run();
    targets.quit = nullptr;
  }
  ASSERT_EQ(targets.asked.size(), 1u);
  EXPECT_EQ(targets.asked[0].forced, options.forced_path) << "the delegate sees the forced path";
  EXPECT_TRUE(item->IsAwaitingTarget());
  EXPECT_EQ(item->GetMimeType(), "text/plain") << "asked once the response started";
  EXPECT_EQ(item->GetReceivedBytes(), 0);
  EXPECT_FALSE(base::IsExistingPath(options.forced_path));
  EXPECT_EQ(manager_->UniquePath("report.txt"), folder_.path().AddAsciiComponent("report.txt"))
      << "nothing written to the folder";

  const base::FilePath chosen = folder_.path().AddAsciiComponent("chosen.txt");
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  targets.pending[0](chosen);
  EXPECT_EQ(item->GetPath(), chosen);
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(item->GetState(), kItemComplete);
  EXPECT_EQ(FileOf(item), kBody);
  EXPECT_FALSE(base::IsExistingPath(options.forced_path));
  manager_->SetTargetDelegate(nullptr);
}

// An empty answer cancels the item; an answer for an item paused, removed or started again since
// it asked is dropped, and the next transfer asks anew.
TEST_F(ItemManagerTest, NoPathCancelsAndLateAnswersAreDropped) {
  HeldTargets targets;
  manager_->SetTargetDelegate(&targets);
  auto wait_for_question = [&](size_t count) {
    while (targets.asked.size() < count) {
      base::LoopRun run;
      targets.quit = run.QuitCallback();
      run.Run();
      targets.quit = nullptr;
    }
  };
  Item* cancelled = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  wait_for_question(1);
  targets.pending[0](base::FilePath());
  EXPECT_EQ(cancelled->GetState(), kItemCancelled);
  EXPECT_TRUE(cancelled->GetPath().empty());

  Item* paused = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  wait_for_question(2);
  paused->Pause();
  EXPECT_FALSE(paused->IsAwaitingTarget());
  targets.pending[1](folder_.path().AddAsciiComponent("late.txt"));
  EXPECT_TRUE(paused->GetPath().empty()) << "a late answer is dropped";
  paused->Resume();
  wait_for_question(3);
  EXPECT_EQ(targets.asked[2].id, paused->id());
  targets.pending[1](folder_.path().AddAsciiComponent("late.txt"));
  EXPECT_TRUE(paused->GetPath().empty()) << "the first answer stays dropped after a restart";
  const base::FilePath again = folder_.path().AddAsciiComponent("again.txt");
  Watcher& watcher = *NewWatcher();
  paused->AddObserver(&watcher);
  targets.pending[2](again);
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(FileOf(paused), kBody);
  EXPECT_FALSE(base::IsExistingPath(folder_.path().AddAsciiComponent("late.txt")));

  Item* removed = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")));
  wait_for_question(4);
  removed->Remove();
  targets.pending[3](folder_.path().AddAsciiComponent("gone.txt"));  // nothing to reach
  EXPECT_FALSE(base::IsExistingPath(folder_.path().AddAsciiComponent("gone.txt")));
  manager_->SetTargetDelegate(nullptr);
}

// Without a delegate a forced path is written as it stands.
TEST_F(ItemManagerTest, WithoutADelegateAForcedPathIsTheFile) {
  ItemStartOptions options;
  options.forced_path = folder_.path().AddAsciiComponent("forced.txt");
  Item* item = manager_->StartItem(ParsedUrl(server_.Url("/files/report.txt")), options);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetPath(), options.forced_path);
  Watcher& watcher = *NewWatcher();
  item->AddObserver(&watcher);
  RunUntil(&watcher, [](Item* item) { return item->IsFinished(); });
  EXPECT_EQ(FileOf(item), kBody);
}

TEST(ItemFileNameTest, KeepsOnlySafeCharacters) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://a.test/dir/file.zip", "file.zip"},
      {"http://a.test/", "download"},
      {"http://a.test/..", "download"},
      {"http://a.test/%2e%2e%2fetc%2fpasswd", "2e2e2fetc2fpasswd"},
      {"http://a.test/.hidden", "hidden"},
      {"http://a.test/a%00b", "a00b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(ItemManager::FileNameForUrl(ParsedUrl(c.url)), c.name);
  }
}

}  // namespace
}  // namespace runtime_base
