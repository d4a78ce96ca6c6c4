/*
 * Checks the application object's quit, exit, launch and desktop notifications by comparing a log
 * of what its observers heard with an expected string. The fixture supplies what the object needs
 * in order not to end the test process: an exit-code slot and a task loop. Window tests use pages
 * that stay open until the test destroys them, so a quit can be held halfway. The cases in which
 * the process really ends run without the fixture, as death tests.
 */
#include "app/host/application_object.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/host/executable_texts.h"
#include "app/host/exit_code_slot.h"
#include "app/host/test/test_windows.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/file_operations.h"
#include "base/files/path_keys.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

using test::RecordingWindow;
using test::TestPageContents;
using test::TestPageHost;

// Plain functions, since ExecutableTextSources holds raw function pointers.
std::string NoText() { return ""; }
std::string FixedVersion() { return "9.9"; }
std::string FixedName() { return "Fixed"; }

// Appends events to a log as "event(name) ", so two recorders on one log also show the order
// between observers, for example "requested(a) requested(b) ". It registers itself on construction
// and unregisters on destruction, and therefore has to be declared after the application and the
// log it points to.
class Recorder : public ApplicationObserver {
 public:
  Recorder(ApplicationObject* application, std::string* log, const char* name)
      : application_(application), log_(log), name_(name) {
    application_->observers().Add(this);
  }
  ~Recorder() override { application_->observers().Remove(this); }

  void OnQuitRequested(bool* prevent) override {
    Note("requested");
    if (prevent_requested) *prevent = true;
  }
  void OnQuitImminent(bool* prevent) override {
    Note("imminent");
    if (prevent_imminent) *prevent = true;
  }
  void OnAllWindowsClosed() override { Note("all-closed"); }
  void OnQuit() override { Note("quit"); }
  void OnLaunchStarting() override { Note("starting"); }
  void OnLaunched(const base::ValueDictionary* info) override {
    // A null dictionary is logged under a different word, so a lost argument fails the comparison
    // of the log.
    Note(info != nullptr ? "launched" : "launched-without-info");
  }
  void OnLogin(LoginRequest*, const base::ValueDictionary* details) override {
    Note(details != nullptr ? "login" : "login-without-details");
  }
  void OnAccessibilitySupportChanged() override { Note("accessibility"); }
  void OnAfterLaunch() override { Note("after-launch"); }
  void OnOpenFile(const std::u16string& path, bool* prevent) override {
    // The temporary text lives until the end of the full expression, so the pointer stays valid
    // throughout Note.
    Note(("open-file " + base::ConvertWideToUtf8(path)).c_str());
    if (claim_files) *prevent = true;
  }
  void OnOpenUrl(const std::u16string& url) override {
    Note(("open-url " + base::ConvertWideToUtf8(url)).c_str());
  }
  void OnActivate(int32_t window_count) override {
    Note(("activate " + std::to_string(window_count)).c_str());
  }

  // These switches are read at the moment of the event, so a scenario can change them between two
  // calls.
  bool prevent_requested = false;
  bool claim_files = false;
  bool prevent_imminent = false;

 private:
  // The trailing space is part of the format; the expected strings end with one too.
  void Note(const char* event) { *log_ += std::string(event) + "(" + name_ + ") "; }

  ApplicationObject* application_;
  std::string* log_;
  const char* name_;
};

// One open window whose page closes when asked, unless told to keep itself.
struct OpenWindow {
  OpenWindow() : host(&contents), window(&host, ScriptDictionary()) {}
  // The order of these members matters: the host takes the contents' address and the window the
  // host's. Destruction runs the other way, so the window goes while both still exist.
  TestPageContents contents;
  TestPageHost host;
  RecordingWindow window;
};

// Gives each test a script engine, a task loop and an exit-code slot that points to a member of
// the fixture.
class ApplicationObjectTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // With a slot set, ExitWithCode stores the code and goes on. Without one it would end the
    // whole test program.
    SetExitCodeSlot(&exit_code_);
  }
  void TearDown() override {
    // The slot points into this fixture and must be cleared before the fixture is gone.
    SetExitCodeSlot(nullptr);
    ScriptEngineTest::TearDown();
  }

  // Runs the thread's loop until the application's stop task ends it; false when the loop had
  // to be stopped by the test's own task instead.
  bool LoopEndsByItself() {
    base::LoopRun run;
    bool stopped_by_test = false;
    // The task after 60 seconds is a guard: if the application never posted its stop task, the
    // test fails instead of hanging.
    loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE,
                                       base::BindOnce(
                                           [](base::LoopRun* run, bool* stopped) {
                                             *stopped = true;
                                             run->Quit();
                                           },
                                           &run, &stopped_by_test),
                                       base::Duration::FromSeconds(60));
    run.Run();
    return !stopped_by_test;
  }

  // Installs exit(code) in the script context: it calls Exit on `app` and answers how many
  // arguments the cursor consumed, or -1 when it found none.
  void InstallExit(ApplicationObject* app) {
    // V8 takes a plain function here, so the lambda captures nothing and the application travels
    // as the callback's data. `app` must outlive the script calls to exit.
    v8::Local<v8::FunctionTemplate> exit = v8::FunctionTemplate::New(
        isolate(),
        [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          ArgumentCursor cursor(info);
          static_cast<ApplicationObject*>(info.Data().As<v8::External>()->Value())->Exit(&cursor);
          // exit(42) answers 1. exit('x') answers 0, because the text is not consumed, and exit()
          // answers -1.
          info.GetReturnValue().Set(cursor.insufficient() ? -1 : cursor.next_index());
        },
        v8::External::New(isolate(), app));
    SetGlobal("exit", exit->GetFunction(context()).ToLocalChecked());
  }

  // Also gives the thread its current task runner, without which FinishQuit would end the process.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  // Starts at -1 so that a stored code of 0 can be told from no code at all.
  int32_t exit_code_ = -1;
};

// The quit sequence, one scenario per row: what happens, then what the observers heard and
// where the application stands.
TEST_F(ApplicationObjectTest, QuitTable) {
  struct Row {
    const char* name;
    // A std::function rather than a function pointer, because the exit row captures the fixture.
    std::function<void(ApplicationObject*, Recorder* first, Recorder* second)> scenario;
    const char* heard;
    bool quit_requested;
    bool quit_finished;
  };
  const Row rows[] = {
      {"no windows, nobody prevents",
       [](ApplicationObject* app, Recorder*, Recorder*) { app->Quit(); },
       "requested(a) requested(b) imminent(a) imminent(b) quit(a) quit(b) ", true, true},
      {"one observer prevents: everyone is asked, nothing else happens",
       [](ApplicationObject* app, Recorder* first, Recorder*) {
         // Only the first observer prevents, yet the second must still be in the log.
         first->prevent_requested = true;
         app->Quit();
       },
       "requested(a) requested(b) ", false, false},
      {"a later quit starts over",
       [](ApplicationObject* app, Recorder* first, Recorder*) {
         first->prevent_requested = true;
         app->Quit();
         first->prevent_requested = false;
         app->Quit();
       },
       "requested(a) requested(b) requested(a) requested(b) imminent(a) imminent(b) quit(a) "
       "quit(b) ",
       true, true},
      {"a second quit while one is under way does nothing",
       [](ApplicationObject* app, Recorder* first, Recorder*) {
         // Prevents the end once the window has gone, so this row leaves both flags false and no
         // stop task to run.
         first->prevent_imminent = true;
         OpenWindow window;
         // The two settings make the page stay when it is asked to close, which keeps the first
         // quit under way for the second call.
         window.contents.has_unload_handlers = true;
         window.contents.unload_keeps_page = true;
         app->Quit();
         app->Quit();
         // A single "unload " shows that the second Quit did not ask the window again.
         EXPECT_EQ(window.contents.log, "unload ");
         // Now the last window goes, and the waiting quit moves on to "imminent".
         window.contents.Destroy();
       },
       "requested(a) requested(b) imminent(a) imminent(b) ", false, false},
      {"exit with an argument that is no integer",
       [this](ApplicationObject* app, Recorder*, Recorder*) {
         InstallExit(app);
         v8::Local<v8::Value> consumed = Run("exit('x')");
         EXPECT_EQ(consumed->Int32Value(context()).FromJust(), 0) << "the text stays unread";
         // The slot held -1 before, so 0 proves that a code was stored even though the argument
         // was no integer.
         EXPECT_EQ(exit_code_, 0);
         EXPECT_TRUE(app->exit_requested());
       },
       "quit(a) quit(b) ", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string log;
    // A fresh application for each row, since a finished quit cannot be started over on the same
    // object.
    ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
    Recorder first(&app, &log, "a"), second(&app, &log, "b");
    row.scenario(&app, &first, &second);
    EXPECT_EQ(log, row.heard);
    EXPECT_EQ(app.quit_requested(), row.quit_requested);
    EXPECT_EQ(app.quit_finished(), row.quit_finished);
    // A row without a finished quit has posted no stop task, and the loop would run until the
    // guard stopped it. For the other rows this also uses up the stop task before the next row
    // begins.
    if (row.quit_finished) {
      EXPECT_TRUE(LoopEndsByItself()) << "the stop task ends the loop";
    }
  }
}

TEST_F(ApplicationObjectTest, OpenWindowsAreAskedToCloseAndTheLastCloseFinishesTheQuit) {
  std::string log;
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  Recorder recorder(&app, &log, "a");
  OpenWindow first, second;
  for (OpenWindow* open : {&first, &second}) {
    // Set on both windows before the quit, so that neither close completes inside Quit itself.
    open->contents.has_unload_handlers = true;
    open->contents.unload_keeps_page = true;  // the pages go when the test says so
  }
  app.Quit();
  EXPECT_EQ(first.window.calls, std::vector<std::string>{"Close"});
  EXPECT_EQ(second.window.calls, std::vector<std::string>{"Close"});
  EXPECT_EQ(first.contents.log, "unload ");
  first.contents.Destroy();
  // The window list reports only the last close, so nothing new is heard after the first.
  EXPECT_EQ(log, "requested(a) ") << "one window is still open";
  second.contents.Destroy();
  // The rest of the sequence runs inside Destroy, before the loop is started; the loop is only
  // needed for the stop task.
  EXPECT_EQ(log, "requested(a) imminent(a) quit(a) ");
  EXPECT_TRUE(LoopEndsByItself());
}

TEST_F(ApplicationObjectTest, ACancelledCloseTurnsTheQuitOffSoTheLastCloseIsLeftToObservers) {
  std::string log;
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  Recorder recorder(&app, &log, "a");
  OpenWindow open;
  open.contents.has_unload_handlers = true;
  open.contents.unload_keeps_page = true;
  app.Quit();
  EXPECT_TRUE(app.quit_requested());
  // Called directly to play the refusal. It reaches the application as OnWindowCloseCancelled,
  // which turns the quit off.
  open.window.OnCloseCancelled();  // an unload handler kept the page
  EXPECT_FALSE(app.quit_requested());
  open.contents.Destroy();
  // With both flags off, OnAllWindowsClosed takes its last branch: the log shows "all-closed"
  // where a quit under way would show "imminent".
  EXPECT_EQ(log, "requested(a) all-closed(a) ");
  EXPECT_FALSE(app.quit_finished());
}

TEST_F(ApplicationObjectTest, AnExitFinishesOnceEvenWhenTheLastWindowClosesAfterIt) {
  std::string log;
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  Recorder recorder(&app, &log, "a");
  {
    // The inner scope makes sure that the window has gone before the log is read.
    OpenWindow open;
    app.ExitWithCode(3);
    // An exit goes through DestroyAllWindows, which shows here as a forced close instead of the
    // "Close" that a quit brings.
    EXPECT_EQ(open.window.calls, std::vector<std::string>{"ForceClose false"});
  }
  EXPECT_EQ(exit_code_, 3);
  // Neither "requested" nor "imminent" appears, so observers had no chance to prevent the exit.
  EXPECT_EQ(log, "quit(a) ");
  { OpenWindow late; }  // its closing reaches the finished quit again
  // `exit_requested_` is still set, so the late close calls FinishQuit again, and its
  // `quit_finished_` check returns before a second "quit".
  EXPECT_EQ(log, "quit(a) ");
  EXPECT_TRUE(LoopEndsByItself());
}

TEST_F(ApplicationObjectTest, ExitReadsAnIntegerOrMarksAMissingArgument) {
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  InstallExit(&app);
  // The answer is the number of arguments consumed, not the exit code.
  EXPECT_EQ(Run("exit(42)")->Int32Value(context()).FromJust(), 1);
  EXPECT_EQ(exit_code_, 42);
  EXPECT_EQ(Run("exit()")->Int32Value(context()).FromJust(), -1);
  // The quit finished with the first call, yet the slot is written again: 42 gives way to 0.
  EXPECT_EQ(exit_code_, 0);
}

// Uses no fixture, since the slot and the loop it sets up would keep the process alive.
TEST(ApplicationObjectEndTest, WithoutSlotOrRunnerTheProcessEndsInAnOrderlyWay) {
  // EXPECT_EXIT runs the block in a child process, so ending the process does not end the test
  // program. The empty pattern accepts whatever is written to the error stream.
  EXPECT_EXIT(
      {
        SetExitCodeSlot(nullptr);
        ApplicationObject app;
        app.ExitWithCode(7);
      },
      testing::ExitedWithCode(7), "");
  // Quit finds no window and goes straight on to FinishQuit, which has no runner to post to and so
  // ends the process with 0.
  EXPECT_EXIT(
      {
        ApplicationObject app;
        app.Quit();  // no window, no task runner on this thread
      },
      testing::ExitedWithCode(0), "");
}

TEST(ApplicationObjectTextsTest, VersionAndNameFallBackToTheExecutableThenToEmpty) {
  ApplicationObject fixed(ApplicationObject::ExecutableTextSources{&FixedVersion, &FixedName});
  EXPECT_EQ(fixed.GetVersion(), "9.9");
  EXPECT_EQ(fixed.GetName(), "Fixed");
  fixed.SetVersion("1.2.3");
  fixed.SetName("Notes");
  EXPECT_EQ(fixed.GetVersion(), "1.2.3");
  EXPECT_EQ(fixed.GetName(), "Notes");
  // An empty name clears the one set before instead of being reported as the name.
  fixed.SetName("");
  EXPECT_EQ(fixed.GetName(), "Fixed");

  ApplicationObject empty(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  EXPECT_EQ(empty.GetVersion(), "");
  EXPECT_EQ(empty.GetName(), "");
  EXPECT_EQ(empty.GetStoredInteger(), 0);

  // The default sources are the running program's version resource.
  ApplicationObject real;
  EXPECT_EQ(real.GetName(), "Kiln");
  EXPECT_EQ(real.GetVersion(), GetExecutableVersionText());
  EXPECT_FALSE(real.GetVersion().empty());
  // Three objects are alive at this point, and the one made last is the current one.
  EXPECT_EQ(ApplicationObject::Current(), &real);
}

TEST(ApplicationObjectTextsTest, AFileWithoutVersionResourceGivesTheFixedTexts) {
  base::FilePath directory;
  ASSERT_TRUE(base::MakeTempDirectory(u"executable_texts_test", &directory));
  // The file is never created, so both lookups have nothing to read and must give the fixed texts.
  const base::FilePath missing = directory.AddAsciiComponent("missing.exe");
  EXPECT_EQ(VersionTextOfFile(missing), kFallbackVersionText);
  EXPECT_EQ(NameTextOfFile(missing), kFallbackNameText);
  // Pins the lengths as well, so a change to either fixed text is noticed here.
  EXPECT_EQ(std::string(kFallbackVersionText).size(), 5u);
  EXPECT_EQ(std::string(kFallbackNameText).size(), 8u);
  base::DeletePath(directory, /*recursive=*/true);
}

TEST_F(ApplicationObjectTest, LaunchingMakesTheLaunchDirectoryAndTellsEveryone) {
  base::FilePath directory;
  ASSERT_TRUE(base::MakeTempDirectory(u"application_object_test", &directory));
  // Two levels that do not exist yet, so the launch has to make the parent directory too.
  const base::FilePath launch = directory.AddAsciiComponent("data").AddAsciiComponent("deep");
  // Nothing is created at this point; otherwise the check with stat below would prove nothing
  // about NotifyLaunched.
  ASSERT_TRUE(base::OverridePathForKey(ApplicationObject::kLaunchDirectoryPathKey, launch,
                                       /*is_absolute=*/true, /*create=*/false));
  std::string log;
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  Recorder recorder(&app, &log, "a");
  base::ValueDictionary info;
  app.NotifyLaunchStarting();
  // The starting notification alone must not count as launched.
  EXPECT_FALSE(app.launched());
  app.NotifyLaunched(&info);
  EXPECT_TRUE(app.launched());
  app.NotifyAfterLaunch();
  app.NotifyAccessibilitySupportChanged();
  // A null request will do because Recorder does not look at it. The details are real, or the log
  // would read "login-without-details".
  app.NotifyLogin(nullptr, std::make_unique<base::ValueDictionary>());
  EXPECT_EQ(log, "starting(a) launched(a) after-launch(a) accessibility(a) login(a) ");
  struct stat made;
  EXPECT_EQ(stat(launch.ToUtf8Text().c_str(), &made), 0);
  EXPECT_TRUE(S_ISDIR(made.st_mode));
  // The override would outlast this test and point later ones to a directory that is deleted next.
  base::ClearPathKeyOverridesForTesting();
  base::DeletePath(directory, /*recursive=*/true);
}

TEST_F(ApplicationObjectTest, DesktopRequestsReachEveryObserverAndOneClaimsTheFile) {
  std::string log;
  ApplicationObject app(ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  Recorder first(&app, &log, "a");
  Recorder second(&app, &log, "b");
  EXPECT_FALSE(app.NotifyOpenFile(u"/tmp/one.txt"));
  // One claim is enough, and every observer still hears of it.
  first.claim_files = true;
  // The first observer sets the shared flag and the second leaves it alone, so the claim stands at
  // the end of the walk.
  EXPECT_TRUE(app.NotifyOpenFile(u"/tmp/two.txt"));
  app.NotifyOpenUrl(u"kiln-test://page");
  // No window is open in this test, hence the count 0 in the log.
  app.NotifyActivate();
  EXPECT_EQ(log,
            "open-file /tmp/one.txt(a) open-file /tmp/one.txt(b) open-file /tmp/two.txt(a) "
            "open-file /tmp/two.txt(b) open-url kiln-test://page(a) open-url kiln-test://page(b) "
            "activate 0(a) activate 0(b) ");
}

TEST_F(ApplicationObjectTest, AnObserverMayDestroyTheObjectDuringANotification) {
  auto app = std::make_unique<ApplicationObject>(
      ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  // Not a Recorder, whose destructor would unregister from an application that no longer exists by
  // then.
  struct Destroyer : ApplicationObserver {
    std::unique_ptr<ApplicationObject>* app;
    void OnLaunchStarting() override { app->reset(); }
  } destroyer;
  struct Later : ApplicationObserver {
    bool called = false;
    void OnLaunchStarting() override { called = true; }
  } later;
  destroyer.app = &app;
  app->observers().Add(&destroyer);
  app->observers().Add(&later);
  // `app` becomes null during the call, so the call is made through this pointer. It dangles
  // afterwards and must not be used again.
  ApplicationObject* raw = app.get();
  raw->NotifyLaunchStarting();
  EXPECT_EQ(app, nullptr);
  // The list is a member of the application and dies with it. `later` was added second, so the
  // walk must stop before it reaches it.
  EXPECT_FALSE(later.called) << "the walk ended with its list";
}

}  // namespace
}  // namespace app
