/*
 * Drives the script objects of download items: a loopback server supplies the bytes, an item
 * manager runs the items, and scripts read them through a global `item`. The fixture replaces the
 * item's emit with a logger, so the tests judge events from a script array. Work alternates
 * between the main loop and a network thread until a condition holds. An object is deleted in a
 * task posted after its done event, so whatever a test needs later is saved while that event runs.
 */
#include "app/api/partition/item_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "app/api/page/download_target_chooser.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/item_dialog.h"

namespace app {
namespace {

TEST(ItemObjectTextTest, StateNamesAndStartTimes) {
  struct StateCase {
    int32_t state;
    size_t length;
  } states[] = {{0, 11}, {1, 9}, {2, 9}, {3, 11}, {4, 0}, {-1, 0}};
  // The states 4 and -1 both give the empty text and collapse into one entry, so six cases leave
  // five names; two states sharing a name would leave fewer.
  std::set<std::string> names;
  for (const StateCase& c : states) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(strlen(ItemObject::StateToScriptText(c.state)), c.length);
    names.insert(ItemObject::StateToScriptText(c.state));
  }
  EXPECT_EQ(names.size(), 5u);  // four names and the empty one

  // The microsecond count that maps to 0 seconds: 1500000 above it gives 1.5, and 1000000 below it
  // gives -1. A raw 0 is a case of its own, since plain subtraction would give -11644473600.
  constexpr int64_t kOffset = 11644473600000000;
  struct TimeCase {
    int64_t microseconds;
    double seconds;
  } times[] = {{0, 0}, {kOffset, 0}, {kOffset + 1500000, 1.5}, {kOffset - 1000000, -1}};
  for (const TimeCase& c : times) {
    SCOPED_TRACE(c.microseconds);
    EXPECT_EQ(ItemObject::StartTimeSeconds(c.microseconds), c.seconds);
  }
  // The largest count stands for no finite time and must become infinity, not a huge number of
  // seconds.
  EXPECT_TRUE(std::isinf(ItemObject::StartTimeSeconds(std::numeric_limits<int64_t>::max())));
}

class ItemObjectTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(folder_.CreateUnique());
    server_.Route("/a/notes.txt",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(
                        c, 200, runtime_base::TestBodyPattern(100000),
                        "Content-Disposition: attachment; filename=\"../week 1.txt\"\r\n");
                  });
    // Sends two of the ten promised bytes and then blocks until the gate opens, so an item on this
    // route stays unfinished until a test cancels or removes it.
    server_.Route(
        "/slow", [this](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
          c.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01");
          release_.Wait();
          c.Close();
        });
    ASSERT_TRUE(server_.Start());
    // Made last, because it needs the folder's path, which exists only once the folder was
    // created.
    manager_ = std::make_unique<runtime_base::ItemManager>(
        runtime_base::MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context()),
        folder_.path());
  }
  void TearDown() override {
    // The gate opens first, or a handler still waiting in "/slow" would never return. The manager
    // goes while the script engine still lives, and the network thread gets a turn before the
    // engine is torn down.
    release_.Open();
    manager_.reset();
    net_.RunOn([] {});
    ScriptEngineTest::TearDown();
  }

  // The item's object as the global `item`, with an emit that logs "name:state" into `log`.
  ItemObject* Expose(runtime_base::Item* item) {
    auto [wrapper, object] = ItemObject::GetOrCreate(isolate(), item);
    SetGlobal("item", wrapper);
    // Each call starts an empty log, so a test that exposes a second item sees only that item's
    // events. `atDone` is filled inside the event because the members stop answering once the
    // object is deleted.
    Run("var log = []; var atDone = '';"
        "item._emitNativeEvent = (name, event, state) => {"
        "  log.push(name + ':' + state);"
        "  if (name === 'done') atDone = [item.getState(), item.isDone(), item.getReceivedBytes(),"
        "      item.getTotalBytes(), item.getFilename(), item.getURLChain().length,"
        "      item.getURL() === item.getURLChain()[0], item.hasUserGesture(), item.isPaused(),"
        "      typeof item.getStartTime()].join();"
        "};");
    return object;
  }
  std::string Log() {
    v8::String::Utf8Value text(isolate(), Run("log.join(' ')"));
    return *text;
  }
  // Runs the loop until nothing is left to do now, `count` times over.
  void RunUntil(std::function<bool()> done) {
    // Each round drains the main loop without blocking, then runs an empty task on the network
    // thread so that it can make progress. There is no time limit: a condition that never holds
    // keeps the test here.
    while (!done()) {
      base::LoopRun run;
      run.StopWhenIdle();
      run.Run();
      net_.RunOn([] {});
    }
  }

  // Declared first, so it is built before the other members and destroyed after them.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  runtime_base::NetworkTestThread net_;
  runtime_base::LoopbackHttpServer server_;
  runtime_base::TestGate release_;
  base::TemporaryDirectory folder_;
  std::unique_ptr<runtime_base::ItemManager> manager_;
};

TEST_F(ItemObjectTest, UpdatesThenOneDoneThenTheObjectGoesInAPostedTask) {
  runtime_base::Item* item =
      manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/a/notes.txt")));
  ItemObject* object = Expose(item);
  EXPECT_EQ(ItemObject::GetOrCreate(isolate(), item).second, object);
  // Read now, because the object is deleted during the loop below; the id is what later shows that
  // the registry dropped it.
  int32_t id = object->id();
  RunUntil([&] { return ItemObject::FindForItem(isolate(), item) == nullptr; });
  std::string log = Log();
  // The first and the last match agree only if there is a single "done:". They would also agree if
  // there were none, which the next check rules out.
  EXPECT_EQ(log.find("done:"), log.rfind("done:")) << log;
  // "done:completed" has 14 characters, so this compares the end of the log: nothing may follow
  // the done event.
  EXPECT_EQ(log.substr(log.size() - 14), "done:completed") << log;
  EXPECT_NE(log.find("updated:progressing"), std::string::npos) << log;
  // The object removed its item when it went.
  EXPECT_EQ(manager_->size(), 0u);
  EXPECT_EQ(FindRegisteredObject<ItemObject>(isolate(), id), nullptr);
  // Its wrapper is an empty shell now.
  EXPECT_TRUE(Run("item.getState()").IsEmpty());
}

TEST_F(ItemObjectTest, MembersAnswerTheItem) {
  runtime_base::Item* item =
      manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/a/notes.txt")));
  ItemObject* object = Expose(item);
  // An empty manager means the posted deletion has run, so from here on only the text saved in
  // `atDone` can be read.
  RunUntil([&] { return manager_->size() == 0; });
  // At the done event the posted deletion has not run yet: members still answer.
  v8::String::Utf8Value text(isolate(), Run("atDone"));
  EXPECT_STREQ(*text, "completed,true,100000,100000,week1.txt,1,true,false,false,number");
  EXPECT_EQ(ItemObject::FindForItem(isolate(), nullptr), nullptr);
  (void)object;
}

TEST_F(ItemObjectTest, SavePathsMustBeAbsoluteWithoutParentSteps) {
  runtime_base::Item* item = manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/slow")));
  Expose(item);
  // Null clears the path. In the third case the text ends at the NUL character, so "/tmp/b" is
  // stored and the parent steps behind it play no part. A parent step is refused in the middle of
  // a path as well as at its end.
  struct Case {
    const char* script;
    const char* stored;  // null: refused
  } cases[] = {
      {"item.setSavePath('/tmp/a.txt')", "/tmp/a.txt"},
      {"item.setSavePath(null)", ""},
      {"item.setSavePath('/tmp/b\\0/../../etc')", "/tmp/b"},
      {"item.setSavePath('relative.txt')", nullptr},
      {"item.setSavePath('/tmp/../etc/passwd')", nullptr},
      {"item.setSavePath('/tmp/..')", nullptr},
      {"item.setSavePath(5)", nullptr},
  };
  Run("item.setSavePath('/kept')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Set again before each case, so that a refused call can be seen to leave the earlier path in
    // place.
    Run("item.setSavePath('/kept')");
    // An empty result means that the script threw, which is how a refusal shows.
    bool ran = !Run(c.script).IsEmpty();
    EXPECT_EQ(ran, c.stored != nullptr) << LastErrorMessage();
    v8::String::Utf8Value text(isolate(), Run("item.getSavePath()"));
    EXPECT_STREQ(*text, c.stored != nullptr ? c.stored : "/kept");
  }
}

TEST_F(ItemObjectTest, AnItemThatGoesFirstTakesItsObjectWithoutEvents) {
  runtime_base::Item* item = manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/slow")));
  ItemObject* object = Expose(item);
  int32_t id = object->id();
  Run("item.cancel()");
  EXPECT_EQ(item->GetState(), runtime_base::kItemCancelled);
  // A cancelled item finishes: one done event, then the posted deletion removes the item.
  RunUntil([&] { return manager_->size() == 0; });
  // The whole log is compared: cancelling must not send an update before the done event.
  EXPECT_EQ(Log(), "done:cancelled");

  runtime_base::Item* second = manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/slow")));
  ItemObject* other = Expose(second);
  EXPECT_NE(other->id(), id);
  second->Remove();  // the object goes at once, with no event
  EXPECT_EQ(ItemObject::FindForItem(isolate(), second), nullptr);
  // The log is empty because exposing the second item reset it and its removal added nothing.
  EXPECT_EQ(Log(), "");
}

// The download chooser reads and sets the save path of an item's script object by the item's id.
TEST_F(ItemObjectTest, TheDownloadChooserFindsTheSavePathOfTheItemsObject) {
  runtime_base::Item* item = manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/slow")));
  ScriptItemSavePaths paths(isolate(), manager_.get());
  EXPECT_TRUE(paths.GetSavePath(item->id()).empty()) << "no script object yet";
  // Without a script object this has nowhere to store the path; the object made next must start
  // with an empty one.
  paths.SetSavePath(item->id(), base::FilePath(u"/srv/none.txt"));
  ItemObject* object = Expose(item);
  EXPECT_TRUE(object->GetSavePath().empty());
  object->SetSavePathText(u"/srv/by-script.txt");
  EXPECT_EQ(paths.GetSavePath(item->id()).Text(), u"/srv/by-script.txt");
  paths.SetSavePath(item->id(), base::FilePath(u"/srv/by-dialog.txt"));
  EXPECT_EQ(object->GetSavePath(), u"/srv/by-dialog.txt");
  EXPECT_TRUE(paths.GetSavePath(item->id() + 1000).empty()) << "no such item";
  item->Cancel();
}

// Attached to the manager, the chooser decides where each item goes: the script's save path, else
// the dialog's answer; without an answer the item is cancelled and nothing is written.
TEST_F(ItemObjectTest, ItemsGoWhereTheScriptOrTheDialogSays) {
  // The dialog answers and the list of shown dialogs are shared by the whole process, so leftovers
  // of another test would spoil the checks below.
  win::DialogResponder::Get().Reset();
  win::ResetShownItemDialogs();
  // Declared before the chooser, which borrows it, so that the chooser is destroyed first.
  ScriptItemSavePaths paths(isolate(), manager_.get());
  DownloadTargetChooser chooser(nullptr, &paths);
  chooser.AttachItems(manager_.get());
  const std::string body = runtime_base::TestBodyPattern(100000);
  // A file that cannot be read gives "(none)", which never equals the expected body.
  auto read = [](const base::FilePath& path) {
    std::string text;
    return base::ReadWholeFile(path, &text) ? text : std::string("(none)");
  };
  // An item with an object goes with it, in a task after its end.
  auto finished = [this](uint32_t id) {
    // Looks the item up by id each time, as an exposed item may already have been deleted with its
    // object. Being gone therefore counts as finished.
    runtime_base::Item* item = manager_->FindItem(id);
    return item == nullptr || item->IsFinished();
  };

  runtime_base::Item* scripted =
      manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/a/notes.txt")));
  Expose(scripted);
  const base::FilePath by_script = folder_.path().AddAsciiComponent("by-script.txt");
  // Handed over as a global, not pasted into the script, so the path needs no quoting.
  SetGlobal("target",
            v8::String::NewFromUtf8(isolate(), by_script.ToUtf8Text().c_str()).ToLocalChecked());
  Run("item.setSavePath(target)");
  const uint32_t scripted_id = scripted->id();
  RunUntil([&] { return finished(scripted_id); });
  EXPECT_EQ(read(by_script), body);
  EXPECT_TRUE(win::DialogResponder::Get().Asked().empty()) << "no dialog for a script's path";

  const base::FilePath by_dialog = folder_.path().AddAsciiComponent("by-dialog.txt");
  win::DialogAnswer answer;
  answer.kind = win::DialogKind::kSaveFile;
  answer.paths = {by_dialog.Text()};
  // Queued before the item starts, so the answer is there whenever the chooser asks.
  win::DialogResponder::Get().AddAnswer(std::move(answer));
  runtime_base::Item* asked =
      manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/a/notes.txt")));
  Expose(asked);
  // Wraps the logging emit instead of replacing it. The path is read during the done event,
  // because the object no longer answers once the loop below has deleted it.
  Run("var chosen = '';"
      "const logged = item._emitNativeEvent;"
      "item._emitNativeEvent = (name, event, state) => {"
      "  if (name === 'done') chosen = item.getSavePath();"
      "  logged(name, event, state);"
      "};");
  const uint32_t asked_id = asked->id();
  RunUntil([&] { return finished(asked_id); });
  EXPECT_EQ(read(by_dialog), body);
  // Without a download folder of its own the dialog opens in the items folder, on a safe name.
  const std::vector<win::ItemDialogSetup> shown = win::ShownItemDialogs();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().folder, folder_.path().Text());
  EXPECT_EQ(shown.back().file_name, u"week1.txt");
  v8::String::Utf8Value chosen(isolate(), Run("chosen"));
  EXPECT_EQ(std::string(*chosen), by_dialog.ToUtf8Text()) << "the dialog's choice is the save path";

  // No answer is queued and no object is made. With no object to remove it, the item stays in the
  // manager after its end, so the pointer can still be read.
  runtime_base::Item* cancelled =
      manager_->StartItem(runtime_base::ParsedUrl(server_.Url("/a/notes.txt")));
  RunUntil([&] { return cancelled->IsFinished(); });
  EXPECT_EQ(cancelled->GetState(), runtime_base::kItemCancelled) << "it has no object to go with";
  EXPECT_TRUE(cancelled->GetPath().empty());
  // The chooser is a local and dies before the manager, so the manager must stop pointing to it
  // here.
  chooser.Detach();
  EXPECT_EQ(manager_->target_delegate(), nullptr);
  win::DialogResponder::Get().Reset();
}

}  // namespace
}  // namespace app
