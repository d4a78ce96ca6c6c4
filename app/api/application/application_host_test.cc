/*
 * Drives the application host through its stages by hand and checks what shows from outside: the
 * order of tasks and notifications, the delegates handed over, the shutdown callbacks and the
 * lifetime of the host and its environment. In the stage test the environment, its tasks and an
 * observer append to one shared list, so a single comparison proves their relative order. The
 * environment must be created before a task loop exists and the loop made before the main-loop
 * stage runs. The last test uses a real script engine, since it needs wrappers that live on after
 * their native objects are deleted.
 */
#include "app/api/application/application_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/services/base_layer_delegates.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/process/host_delegates.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {
namespace {

// Bound both as a posted task and as a shutdown callback; it holds a plain pointer, so the list
// has to outlive whatever it is bound into.
void Note(std::vector<std::string>* order, const char* what) { order->push_back(what); }

// An environment without an engine: building it posts tasks to the thread, as the engine's
// instance and the runtime do while an environment is made.
class PostingEnvironment final : public MainScriptEnvironment {
 public:
  // Borrows both pointers. The host lets the environment go without destroying it, so the list and
  // the flag have to stay valid for as long as a stage or a task may still write to them.
  PostingEnvironment(std::vector<std::string>* order, bool* destroyed)
      : order_(order), destroyed_(destroyed) {}
  // Turns the flag on real destruction only; the lifetime test reads it after the host has gone
  // and expects it still false.
  ~PostingEnvironment() override { *destroyed_ = true; }

  bool Create(RuntimeLoopBridge*, std::string*) override {
    // The runner is looked up at the call, so these tasks land in the start-up queue that the host
    // installs while the environment is built.
    base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce(&Note, order_, "task 1"));
    base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce(&Note, order_, "task 2"));
    return true;
  }
  bool Load(std::string*) override {
    // Posted before "loaded" is noted but expected after it: a task that ran in place would put
    // "task 3" ahead of "loaded".
    base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce(&Note, order_, "task 3"));
    order_->push_back("loaded");
    return true;
  }
  node::Environment* environment() const override { return nullptr; }
  v8::Isolate* isolate() const override { return nullptr; }
  v8::Local<v8::Context> context() const override { return {}; }

 private:
  std::vector<std::string>* order_;
  bool* destroyed_;
};

// Turns the three launch notifications into words in the shared list, so their order can be
// compared with that of the kept tasks.
class ReadyRecorder final : public ApplicationObserver {
 public:
  explicit ReadyRecorder(std::vector<std::string>* order) : order_(order) {}
  void OnLaunchStarting() override { order_->push_back("about to start"); }
  void OnLaunched(const base::ValueDictionary*) override { order_->push_back("ready"); }
  void OnAfterLaunch() override { order_->push_back("started"); }

 private:
  std::vector<std::string>* order_;
};

class ApplicationHostTest : public ::testing::Test {
 protected:
  // The command line is empty, so no switch is present and no application path is named; tests
  // that need arguments build their host themselves.
  std::unique_ptr<ApplicationHost> MakeHost() {
    return std::make_unique<ApplicationHost>(
        base::CommandLine(), std::make_unique<PostingEnvironment>(&order_, &destroyed_));
  }

  // These belong to the fixture, so they outlive a host held by a test body and the environment
  // that writes to them.
  std::vector<std::string> order_;
  bool destroyed_ = false;
};

TEST_F(ApplicationHostTest, TasksPostedWhileTheEnvironmentIsBuiltRunAfterTheReadyStageInOrder) {
  std::unique_ptr<ApplicationHost> host = MakeHost();
  ReadyRecorder recorder(&order_);
  host->application()->observers().Add(&recorder);
  std::string error;
  ASSERT_TRUE(host->CreateScriptEnvironment(&error)) << error;
  // No loop yet, and the start-up queue is no longer the thread's runner.
  EXPECT_FALSE(base::HasCurrentTaskRunner());
  // The three tasks are kept back: creating the environment has run both Create and Load, yet
  // nothing but the direct note is in the list.
  EXPECT_EQ(order_, (std::vector<std::string>{"loaded"}));

  // Made only now, after the check above that the thread has no runner; the next stage hands the
  // kept tasks to this loop.
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  host->BeforeMainLoop();
  // The ready flag is set within the stage itself, before the loop has run a single task.
  EXPECT_TRUE(host->application()->launched());
  base::LoopRun run;
  // Asked for before Run, so the run ends once the handed-over tasks are done instead of waiting
  // for a quit that nobody sends.
  run.StopWhenIdle();
  run.Run();
  EXPECT_EQ(order_, (std::vector<std::string>{"loaded", "about to start", "ready", "started",
                                              "task 1", "task 2", "task 3"}));
  // The recorder is declared after the host and so dies first; left in the list, it would be a
  // dangling observer.
  host->application()->observers().Remove(&recorder);
  host->AfterMainLoop();
}

// Before the main loop the host hands the base layer its two delegates, and runs the switch
// routine only when its switch is present (a value that is no port keeps nothing).
TEST_F(ApplicationHostTest, TheDelegatesGoToTheBaseLayerAndTheSwitchRoutineRunsOnlyWithItsSwitch) {
  struct Case {
    std::vector<std::u16string> arguments;
    uint16_t port;
  };
  // Port 0 stands for nothing requested. The pair 65534 (kept) and 65535 (refused) marks the upper
  // limit, and a switch without a value counts as no port.
  const Case kCases[] = {
      {{u"kiln", u"app"}, 0},
      {{u"kiln", u"--inspection-port=9300", u"app"}, 9300},
      {{u"kiln", u"--inspection-port=99999", u"app"}, 0},
      {{u"kiln", u"--inspection-port=65535", u"app"}, 0},
      {{u"kiln", u"--inspection-port=65534", u"app"}, 65534},
      {{u"kiln", u"--inspection-port", u"app"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Both stores outlive a host, so each round starts by emptying them; otherwise the 9300 of the
    // second case could still be there in the third, which expects 0.
    runtime_base::ClearHostDelegatesForTesting();
    ResetRequestedInspectionPortForTesting();
    base::CommandLine line;
    line.LoadFromArgumentList(c.arguments);
    auto host = std::make_unique<ApplicationHost>(
        line, std::make_unique<PostingEnvironment>(&order_, &destroyed_));
    std::string error;
    ASSERT_TRUE(host->CreateScriptEnvironment(&error)) << error;
    // Shows that making the host and its environment registers nothing, so what is found below
    // comes from the main-loop stage.
    EXPECT_TRUE(runtime_base::RegisteredHostDelegates().empty()) << "not before the stage";
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    host->BeforeMainLoop();
    // Comparing whole lists checks the order and that neither delegate is registered twice.
    EXPECT_EQ(runtime_base::RegisteredHostDelegates(),
              (std::vector<runtime_base::HostDelegate*>{BaseLayerDelegate::Get(),
                                                        GetFrontEndPagesFactory()}));
    EXPECT_EQ(RequestedInspectionPort(), c.port);
    host->AfterMainLoop();
  }
  // Leaves nothing behind for other tests that run in the same process.
  runtime_base::ClearHostDelegatesForTesting();
  ResetRequestedInspectionPortForTesting();
}

TEST_F(ApplicationHostTest, TheHostRegistersTheApplicationSchemeAndKeepsNoResultLocation) {
  std::unique_ptr<ApplicationHost> host = MakeHost();
  EXPECT_TRUE(runtime_base::SchemeRegistry::Get()->IsStandardScheme(kApplicationSchemeName));
  int32_t code = 0;
  EXPECT_FALSE(host->SetResultCodeLocation(&code));
}

TEST_F(ApplicationHostTest, ShutdownCallbacksRunOnceInOrderAndRemovedOnesNever) {
  std::unique_ptr<ApplicationHost> host = MakeHost();
  std::vector<std::string> ran;
  base::Callback<void()> remove_first =
      host->AddCallback(base::BindRepeating(&Note, &ran, "first"));
  base::Callback<void()> remove_second =
      host->AddCallback(base::BindRepeating(&Note, &ran, "second"));
  // Declared ahead so the third callback can hold their addresses; they are still empty then and
  // are filled before the callbacks run.
  base::Callback<void()> remove_fourth;
  base::Callback<void()> remove_third;
  // The third removes the fourth (which then never runs) and itself (nothing is freed twice).
  remove_third = host->AddCallback(base::BindRepeating(
      [](std::vector<std::string>* ran, base::Callback<void()>* fourth,
         base::Callback<void()>* self) {
        ran->push_back("third");
        fourth->Run();
        self->Run();
      },
      &ran, &remove_fourth, &remove_third));
  remove_fourth = host->AddCallback(base::BindRepeating(&Note, &ran, "fourth"));
  // The remover is dropped at once, which must not remove the callback: "fifth" still runs.
  host->AddCallback(base::BindRepeating(&Note, &ran, "fifth"));
  EXPECT_EQ(host->shutdown_callback_count(), 5u);

  remove_second.Run();
  EXPECT_EQ(host->shutdown_callback_count(), 4u);
  remove_second.Run();  // a second removal does nothing
  EXPECT_EQ(host->shutdown_callback_count(), 4u);

  host->AfterMainLoop();
  // "second" was taken out beforehand, "fourth" by "third" while the list was being worked
  // through, and removing itself did not keep "third" from finishing or "fifth" from running.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third", "fifth"}));
  EXPECT_EQ(host->shutdown_callback_count(), 0u);
  // Removing after the run, and after the host has gone, does nothing.
  remove_first.Run();
  host.reset();
  remove_first.Run();
}

TEST_F(ApplicationHostTest, TheEnvironmentOutlivesTheHost) {
  std::unique_ptr<ApplicationHost> host = MakeHost();
  std::string error;
  ASSERT_TRUE(host->CreateScriptEnvironment(&error));
  EXPECT_EQ(ApplicationHost::Get(), host.get());
  int32_t outside = 0;
  EXPECT_FALSE(host->SetResultCodeLocation(&outside));
  host.reset();
  EXPECT_FALSE(destroyed_);
  EXPECT_EQ(ApplicationHost::Get(), nullptr);
}

TEST(ApplicationLocationTest, ArchivesAndFoldersAreResolvedOrRefusedWithThePath) {
  // The first extension is in upper case and still gets the archive's message; the same path
  // without it gets the folder's, so the extension alone picks the branch.
  const struct {
    const char16_t* argument;
    const char* error;
  } cases[] = {
      {u"/nonexistent/app.KILN", "/nonexistent/app.KILN: the application archive cannot be read"},
      {u"/nonexistent/app", "/nonexistent/app: no such application folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ApplicationLocation location;
    std::string error;
    EXPECT_FALSE(ResolveApplicationLocation(base::FilePath(c.argument), &location, &error));
    EXPECT_EQ(error, c.error);
  }
}

class Panel final : public RegisteredScriptObject<Panel> {
 public:
  static const ScriptClassTag kScriptClass;
  // Keeps the address of the caller's pointer, read at destruction, so the other panel may be made
  // after this one.
  explicit Panel(Panel** other = nullptr) : RegisteredScriptObject(&kScriptClass), other_(other) {}
  // Deleting one panel at shutdown deletes the other too, whose own shutdown callback then must
  // not run.
  ~Panel() override {
    if (other_ != nullptr && *other_ != nullptr) {
      // Copied and the caller's pointer cleared before the delete, so the test can see from the
      // null that this path ran.
      Panel* other = *other_;
      *other_ = nullptr;
      delete other;
    }
  }

 private:
  Panel** other_;
};
const ScriptClassTag Panel::kScriptClass = {"Panel", nullptr};

class ApplicationHostObjectsTest : public ScriptEngineTest {};

TEST_F(ApplicationHostObjectsTest, ObjectsAliveAtShutdownAreDeletedAndTheirWrappersRefuseCalls) {
  std::vector<std::string> order;
  bool destroyed = false;
  auto host = std::make_unique<ApplicationHost>(
      base::CommandLine(), std::make_unique<PostingEnvironment>(&order, &destroyed));
  v8::Local<v8::ObjectTemplate> shell = v8::ObjectTemplate::New(isolate());
  // One internal field gives each instance the engine's slot for tying a native pointer to a
  // script object.
  shell->SetInternalFieldCount(1);
  shell->Set(isolate(), "ping",
             CreateMemberTemplate(isolate(), base::BindRepeating([](Panel*) { return 1; })));
  Panel* second = nullptr;
  Panel* first = new Panel(&second);
  v8::Local<v8::Object> wrapper = shell->NewInstance(context()).ToLocalChecked();
  first->AttachWrapper(isolate(), wrapper);
  SetGlobal("panel", wrapper);
  EXPECT_EQ(Run("panel.ping()")->Int32Value(context()).FromJust(), 1);
  // Fills the pointer whose address the first panel holds; from here on deleting the first deletes
  // this one too.
  second = new Panel;
  second->AttachWrapper(isolate(), shell->NewInstance(context()).ToLocalChecked());
  Panel* gone_first = new Panel;
  // Noted while the panel lives, for the lookup after it has been deleted.
  const int32_t second_id = second->id();
  // One callback each for the two wrapped panels and the bare one: the third has no wrapper, so
  // construction is enough to subscribe.
  EXPECT_EQ(host->shutdown_callback_count(), 3u);
  delete gone_first;  // takes its shutdown callback along
  EXPECT_EQ(host->shutdown_callback_count(), 2u);

  // The first panel subscribed first, so its callback runs first; its destructor deletes the
  // second, whose own callback has to leave the list while that list is being run.
  host->AfterMainLoop();
  EXPECT_EQ(host->shutdown_callback_count(), 0u);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(FindRegisteredObject<Panel>(isolate(), second_id), nullptr);
  // The wrapper outlives its native object and refuses its members.
  EXPECT_TRUE(Run("panel.ping()").IsEmpty());
  host.reset();
}

}  // namespace
}  // namespace app
