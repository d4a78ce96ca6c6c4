// The script debugger host of the main engine instance: rejection texts, the debugger's repeating
// timers, console levels, pauses, tasks run at an interrupt, context descriptions, and the engine
// debugger's sessions (methods claimed, state across sessions, wrapped objects and their groups),
// then a whole session over a page's inspection connection: evaluate, break and resume.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/text/base64.h"
#include "base/time/time_values.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/frame/page.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/worker_script_debugger.h"

namespace engine {
namespace {

// Each text is kept as UTF-8 in arrival order, replies apart from notifications; the call id is
// dropped, so a test that needs it must find it in the text. Connect takes the channel as a raw
// pointer, so tests declare it before the session: locals are destroyed in reverse order, and the
// channel then outlives the session.
class RecordingChannel : public ScriptDebuggerChannel {
 public:
  void SendScriptReply(int32_t call_id, RefString text) override {
    replies.push_back(RefStringToUtf8(text));
  }
  void SendScriptNotification(RefString text) override {
    notifications.push_back(RefStringToUtf8(text));
  }
  void FlushNotifications() override {}
  std::vector<std::string> replies;
  std::vector<std::string> notifications;
};

// The page is committed before the host is requested, so the group id and the default context
// belong to a frame that already has its document. The fixture does not own host_: the engine
// instance's data does, and a test that clears that owner must also null host_.
class ScriptDebuggerHostTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit("<body id=b><p>text</p></body>");
    host_ = MainThreadScriptDebuggerHost::EnsureForEngine(MainInProcessFrame()->isolate(),
                                                          MainInProcessFrame());
    ASSERT_NE(host_, nullptr);
    group_ = MainThreadScriptDebuggerHost::ContextGroupIdOfFrame(MainInProcessFrame());
  }
  // With the default null state a session starts afresh; a test that resumes an earlier session
  // passes the text it took from StateText.
  std::unique_ptr<ScriptDebugger> Connect(RecordingChannel* channel,
                                          const RefString& state = RefString()) {
    return host_->Connect(group_, channel, state);
  }
  // The returned handle lives in whichever HandleScope is open at the call, so a test that goes on
  // using the context opens its own scope first.
  v8::Local<v8::Context> MainContext() { return host_->GroupDefaultContext(group_); }

  MainThreadScriptDebuggerHost* host_ = nullptr;
  int32_t group_ = 0;
};

TEST_F(ScriptDebuggerHostTest, RejectionMessagesGetTheInsertAfterThePrefix) {
  struct Case {
    const char* message;  // null: a null text
    const char* reported;
  };
  // The prefix "Uncaught " is 9 characters with its space, and the insert goes in after the 8th.
  // "Uncaught TypeError: no" is thus cut into "Uncaught" and " TypeError: no", with " (in
  // promise)" between them. "Uncaught" alone and "UncaughtX y" lack the space in ninth place, so
  // they do not match the prefix and stay unchanged.
  const Case cases[] = {
      {nullptr, "Uncaught (in promise)"},
      {"", "Uncaught (in promise)"},
      {"Uncaught TypeError: no", "Uncaught (in promise) TypeError: no"},
      {"Uncaught ", "Uncaught (in promise) "},
      {"Uncaught", "Uncaught"},
      {"UncaughtX y", "UncaughtX y"},
      {"Error: plain", "Error: plain"},
  };
  for (const Case& c : cases) {
    // A null pointer becomes a null RefString and "" becomes an empty one. Both have to give the
    // default message, so the two cases are built differently on purpose.
    RefString message = c.message != nullptr ? MakeProtocolText(c.message) : RefString();
    EXPECT_EQ(RefStringToUtf8(ScriptDebuggerHost::RejectionMessageText(message)), c.reported)
        << (c.message != nullptr ? c.message : "(null)");
  }
}

TEST_F(ScriptDebuggerHostTest, FindsItselfFromTheEngineInstance) {
  EXPECT_EQ(ScriptDebuggerHost::FromEngineInstance(MainInProcessFrame()->isolate()), host_);
  EXPECT_EQ(ScriptDebuggerHost::FromEngineInstance(nullptr), nullptr);
  EXPECT_EQ(MainThreadScriptDebuggerHost::Instance(), host_);
  // A second request finds the same host.
  EXPECT_EQ(MainThreadScriptDebuggerHost::EnsureForEngine(MainInProcessFrame()->isolate(),
                                                          MainInProcessFrame()),
            host_);
}

// The timer callbacks are plain function pointers and can capture nothing, so they reach the
// running test's state through g_timer_log. A test sets that pointer before it advances time and
// clears it at its end, because the log is a local of the test body.
struct TimerLog {
  std::vector<std::string> fired;
  ScriptDebuggerHost* host = nullptr;
  void* stop_on_fire = nullptr;
};
TimerLog* g_timer_log = nullptr;
// Only the addresses of these two integers matter: they are the data pointers that tell one
// registration from another. Their values are never read.
int g_first_data = 0;
int g_second_data = 0;

// The firing is logged before the stop, so the entry is there even when the callback removes its
// own timer. With stop_on_fire equal to its data, the stop reaches the host while the host is
// still inside this timer's firing.
void FiredA(void* data) {
  g_timer_log->fired.push_back(data == &g_first_data ? "a:first" : "a:second");
  if (g_timer_log->stop_on_fire == data) g_timer_log->host->StopRepeatingTimer(data);
}
void FiredB(void* data) {
  g_timer_log->fired.push_back(data == &g_first_data ? "b:first" : "b:second");
}

TEST_F(ScriptDebuggerHostTest, TimersAreStoppedByTheirDataPointerFirstOneFirst) {
  TimerLog log;
  log.host = host_;
  g_timer_log = &log;
  // Counts are compared with this starting value and not with zero, so a timer that the page or
  // the debugger already runs does not upset the test.
  const size_t before = host_->timer_count();
  // The interval is in seconds: 0.01 is 10 milliseconds, so each advance by 10 milliseconds below
  // fires every one of these timers once. Two registrations share one data pointer with different
  // callbacks, which shows which of them a stop removes.
  host_->AddRepeatingTimer(0.01, &FiredA, &g_first_data);
  host_->AddRepeatingTimer(0.01, &FiredB, &g_first_data);
  host_->AddRepeatingTimer(0.01, &FiredA, &g_second_data);
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  EXPECT_EQ(log.fired, (std::vector<std::string>{"a:first", "b:first", "a:second"}));
  // The first registration with the pointer goes; the second with it stays.
  host_->StopRepeatingTimer(&g_first_data);
  EXPECT_EQ(host_->timer_count(), before + 2);
  log.fired.clear();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  // The host keeps timers, callbacks and data in three parallel vectors. Removing the first entry
  // must shift all three alike; otherwise FiredB would be paired with the wrong data, or FiredA
  // would run in its place.
  EXPECT_EQ(log.fired, (std::vector<std::string>{"b:first", "a:second"}));
  // A pointer never registered changes nothing.
  int other = 0;
  host_->StopRepeatingTimer(&other);
  EXPECT_EQ(host_->timer_count(), before + 2);
  // FiredB's registration is now the first with this pointer, so the same call that removed
  // FiredA's timer before removes FiredB's here.
  host_->StopRepeatingTimer(&g_first_data);
  host_->StopRepeatingTimer(&g_second_data);
  EXPECT_EQ(host_->timer_count(), before);
  g_timer_log = nullptr;
}

TEST_F(ScriptDebuggerHostTest, ATimerStoppedFromItsOwnCallbackGoesAfterTheCallback) {
  TimerLog log;
  log.host = host_;
  log.stop_on_fire = &g_first_data;
  g_timer_log = &log;
  const size_t before = host_->timer_count();
  host_->AddRepeatingTimer(0.01, &FiredA, &g_first_data);
  host_->AddRepeatingTimer(0.01, &FiredB, &g_second_data);
  // In the first advance the first timer logs "a:first" and stops itself, and the second still
  // fires as "b:second" although its place in the vectors has moved from 1 to 0. The second
  // advance adds one more "b:second", which makes three entries. The stopped timer object must
  // survive until its callback returns, since its firing is still on the call stack.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  // The stopped timer fired once and never again; the other one kept its own callback and data.
  EXPECT_EQ(log.fired, (std::vector<std::string>{"a:first", "b:second", "b:second"}));
  EXPECT_EQ(host_->timer_count(), before + 1);
  host_->StopRepeatingTimer(&g_second_data);
  g_timer_log = nullptr;
}

TEST_F(ScriptDebuggerHostTest, EngineMessageLevelsBecomeConsoleLevels) {
  // The levels are single bits and their numeric order is not one of severity: 8 is the error and
  // 16 the warning. Only an exact 2, 8 or 16 gets a level of its own. 31 is all five bits
  // together, matches none of them, and becomes info just as 0 does.
  const struct {
    int32_t engine_level;
    WorkerConsoleLevel console_level;
  } cases[] = {{2, WorkerConsoleLevel::kVerbose},  {8, WorkerConsoleLevel::kError},
               {16, WorkerConsoleLevel::kWarning}, {4, WorkerConsoleLevel::kInfo},
               {1, WorkerConsoleLevel::kInfo},     {0, WorkerConsoleLevel::kInfo},
               {31, WorkerConsoleLevel::kInfo}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleLevelFromInspectorLevel(c.engine_level), c.console_level) << c.engine_level;
  }
}

// Run returns at once instead of nesting a loop, so a test can look at the host while it still
// counts as paused. The host owns the loop, so the count is kept in the test through a pointer and
// stays readable after the loop is gone.
class CountingPauseLoop : public DebuggerPauseLoop {
 public:
  explicit CountingPauseLoop(int* runs) : runs_(runs) {}
  void Run(InProcessFrame*) override { ++*runs_; }
  void Quit() override {}
  void ResumeWaitingFrame(InProcessFrame*) override {}

 private:
  int* runs_;
};

TEST_F(ScriptDebuggerHostTest, APauseForAGroupWithoutAFrameDoesNothing) {
  int runs = 0;
  host_->SetPauseLoop(std::make_unique<CountingPauseLoop>(&runs));
  // None of these ids belongs to a frame: zero, a negative one, and one near the top of the int32
  // range. The host must neither call the loop nor mark itself paused, since no frame could later
  // be resumed.
  for (int32_t group : {0, -3, 0x7FFFFFF0}) {
    host_->RunPauseLoop(group);
    EXPECT_FALSE(host_->paused()) << group;
  }
  EXPECT_EQ(runs, 0);
  host_->RunPauseLoop(group_);
  // The loop's Run has already returned here, yet the host stays paused: it is QuitPauseLoop that
  // ends the pause, not the return of the loop.
  EXPECT_TRUE(host_->paused());
  EXPECT_EQ(runs, 1);
  host_->QuitPauseLoop();
  EXPECT_FALSE(host_->paused());
  // Taking the loop out destroys it while the counter it points to is still in scope.
  host_->SetPauseLoop(nullptr);
}

TEST_F(ScriptDebuggerHostTest, MutingTwiceAndUnmutingOnceLeavesCountingMuted) {
  Page* page = MainInProcessFrame()->page();
  ASSERT_NE(page, nullptr);
  // Mutes nest: two calls need two resumes. After 2 - 1 = 1 the page is still muted, and only the
  // second resume brings it back.
  host_->SuppressFeatureCounting(group_);
  host_->SuppressFeatureCounting(group_);
  host_->ResumeFeatureCounting(group_);
  EXPECT_TRUE(page->feature_use_recorder().muted());
  host_->ResumeFeatureCounting(group_);
  EXPECT_FALSE(page->feature_use_recorder().muted());
}

TEST_F(ScriptDebuggerHostTest, TasksRunAtTheNextInterruptOrAreReleased) {
  // The shared pointer is moved into the bound callback, so the task is the one extra owner of the
  // value. A use count back at 1 therefore proves that the task and its bound arguments were
  // destroyed, not merely that the callback ran.
  auto make_task = [](std::vector<std::string>* ran, std::shared_ptr<int> held) {
    auto task = std::make_unique<InterruptTaskQueue::Task>();
    task->callback = base::BindOnce(
        [](std::vector<std::string>* ran, std::shared_ptr<int>) { ran->push_back("ran"); }, ran,
        std::move(held));
    return task;
  };
  std::vector<std::string> ran;
  auto held = std::make_shared<int>(1);
  MainThreadScriptDebuggerHost::InterruptAndRun(make_task(&ran, held));
  EXPECT_TRUE(ran.empty());
  // Queuing the task from the engine's own thread runs nothing by itself. Any script will do to
  // reach the interrupt, and this trivial one also shows that its result is not disturbed.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "1 + 1"), "2");
  EXPECT_EQ(ran, std::vector<std::string>{"ran"});
  EXPECT_EQ(held.use_count(), 1);
}

// A task handed over from another thread once the host is gone is released there, unrun.
TEST_F(ScriptDebuggerHostTest, ATaskAfterTheHostWentIsReleasedUnrun) {
  EngineInstanceData* data = EngineInstanceData::FromIfAny(MainInProcessFrame()->isolate());
  ASSERT_NE(data, nullptr);
  // Clearing the owner destroys the host, so the fixture's raw pointer would dangle; it is nulled
  // next for that reason.
  data->set_debugger_owner(nullptr);
  host_ = nullptr;
  ASSERT_EQ(MainThreadScriptDebuggerHost::Instance(), nullptr);
  bool ran = false;
  auto held = std::make_shared<int>(1);
  std::thread other([&ran, held] {
    auto task = std::make_unique<InterruptTaskQueue::Task>();
    task->callback =
        base::BindOnce([](bool* ran, std::shared_ptr<int>) { *ran = true; }, &ran, held);
    MainThreadScriptDebuggerHost::InterruptAndRun(std::move(task));
  });
  // The join comes before the count is read: by then the thread's closure and its copy of the
  // pointer are gone, so any count above 1 would mean that the task is still held somewhere.
  other.join();
  EXPECT_EQ(held.use_count(), 1);
  // Running a script gives a task left pending in the engine its chance to run, which makes the
  // check that it did not run meaningful.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "1 + 1"), "2");
  EXPECT_FALSE(ran);
}

// The console's memory value carries the engine heap's figures, used within total.
TEST_F(ScriptDebuggerHostTest, TheHeapUsageValueHasTheHeapFigures) {
  v8::Isolate* isolate = MainInProcessFrame()->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = MainContext();
  ASSERT_FALSE(context.IsEmpty());
  v8::Local<v8::Value> value = host_->HeapUsageValue(isolate, context);
  ASSERT_TRUE(value->IsObject());
  auto member = [&](const char* name) {
    v8::Local<v8::Value> got =
        value.As<v8::Object>()
            ->Get(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked())
            .ToLocalChecked();
    // A member that is missing or not a number reads as -1, which fails the chain of comparisons
    // below: used must be above 0, total at least used, and the limit at least total.
    return got->IsNumber() ? got.As<v8::Number>()->Value() : -1.0;
  };
  const double used = member("usedHeapSize");
  const double total = member("totalHeapSize");
  EXPECT_GT(used, 0);
  EXPECT_LE(used, total);
  EXPECT_LE(total, member("heapSizeLimit"));
  // No context to make the value in: none.
  EXPECT_TRUE(host_->HeapUsageValue(isolate, v8::Local<v8::Context>())->IsNull());
}

// Listing every context forces the page's main-world contexts on, and ending it lets them be;
// a group without a frame changes nothing.
TEST_F(ScriptDebuggerHostTest, EnsuringAllContextsSetsThePageFlagWhileItLasts) {
  Page* page = MainInProcessFrame()->page();
  ASSERT_NE(page, nullptr);
  // The unknown group comes first, while the flag is still off, so a host that set it on the wrong
  // page would be seen.
  host_->BeginEnsureAllContexts(0x7FFFFFF0);
  EXPECT_FALSE(page->settings().ForcesMainWorldContexts());
  host_->BeginEnsureAllContexts(group_);
  EXPECT_TRUE(page->settings().ForcesMainWorldContexts());
  EXPECT_FALSE(MainContext().IsEmpty());
  host_->EndEnsureAllContexts(group_);
  EXPECT_FALSE(page->settings().ForcesMainWorldContexts());
}

TEST_F(ScriptDebuggerHostTest, TheAuxiliaryTextIsAJsonObject) {
  for (bool main_world : {true, false}) {
    RefString text =
        MainThreadScriptDebuggerHost::AuxiliaryContextText(main_world, MainInProcessFrame());
    std::unique_ptr<ProtocolValue> parsed = ParseJsonValueFromText(text);
    ASSERT_NE(parsed, nullptr) << RefStringToUtf8(text);
    ProtocolObject* object = parsed->AsObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->Get("isDefault"), nullptr);
    // The fallback here is the opposite of the expected value, so a member that is absent or not a
    // boolean fails. For the main world the fallback is false, and true can only come from the
    // text itself.
    EXPECT_EQ(object->BooleanOr("isDefault", !main_world), main_world);
    EXPECT_EQ(object->BooleanOr("isDefault", main_world), main_world);
    RefString frame_id;
    EXPECT_TRUE(object->GetString("frameId", &frame_id));
    EXPECT_FALSE(frame_id.IsEmpty());
  }
}

TEST_F(ScriptDebuggerHostTest, SessionsClaimTheEngineDomainsOnly) {
  RecordingChannel channel;
  std::unique_ptr<ScriptDebugger> session = Connect(&channel);
  // A method is claimed by its domain up to the dot, with case respected: "Runtime" without a dot,
  // the empty text and "runtime.evaluate" are all refused. The page's own domains must be refused
  // too, or their messages would go to the engine debugger.
  const struct {
    const char* method;
    bool claimed;
  } cases[] = {{"Runtime.evaluate", true},
               {"Debugger.enable", true},
               {"Profiler.start", true},
               {"HeapProfiler.enable", true},
               {"Console.enable", true},
               {"Schema.getDomains", true},
               {"NodeTree.enable", false},
               {"FrameTree.getFrameResourceTree", false},
               {"CascadeSheets.enable", false},
               {"Runtime", false},
               {"", false},
               {"runtime.evaluate", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(session->HandlesMethod(MakeProtocolText(c.method)), c.claimed) << c.method;
  }
}

// Whether a session's state holds the debugger domain's enabled flag set to true (the state is
// the engine session's binary record, in Base64).
bool StateSaysDebuggerEnabled(const RefString& state) {
  std::vector<uint8_t> bytes;
  if (!base::DecodeBase64(RefStringToUtf8(state), &bytes)) return false;
  // The record is binary and may hold zero bytes, so the string is built from the iterator range,
  // which keeps its full length.
  const std::string text(bytes.begin(), bytes.end());
  const std::string key = "debuggerEnabled";
  // The key is 15 characters, so a key found at offset 40 has its value byte at 55. The bounds
  // check below covers a record that ends right after the key.
  const size_t at = text.find(key);
  // 0xF5 is the binary record's true.
  return at != std::string::npos && at + key.size() < text.size() &&
         static_cast<uint8_t>(text[at + key.size()]) == 0xF5;
}

TEST_F(ScriptDebuggerHostTest, TheStateTextCarriesEnabledDomainsToTheNextSession) {
  RecordingChannel first_channel;
  std::unique_ptr<ScriptDebugger> first = Connect(&first_channel);
  // The state of an untouched session is the baseline: enabling a domain must change it, and a
  // rejected state text must lead back to it.
  const std::string fresh = RefStringToUtf8(first->StateText());
  first->DispatchMessage(MakeProtocolText(R"({"id":1,"method":"Debugger.enable"})"));
  ASSERT_FALSE(first_channel.replies.empty());
  const RefString state = first->StateText();
  EXPECT_NE(RefStringToUtf8(state), fresh);
  first.reset();

  // The next session starts with the debugger domain enabled (the state names it on).
  RecordingChannel second_channel;
  std::unique_ptr<ScriptDebugger> second = Connect(&second_channel, state);
  EXPECT_TRUE(StateSaysDebuggerEnabled(second->StateText()));
  // This is the counter-check: if the helper also found the flag on in a fresh state, the line
  // before would prove nothing.
  EXPECT_FALSE(StateSaysDebuggerEnabled(MakeProtocolTextFromUtf8(fresh)));
  second.reset();

  // A state text that is not ours starts afresh.
  RecordingChannel third_channel;
  // The percent sign is not in the Base64 alphabet, so this text cannot be decoded as a session
  // record.
  std::unique_ptr<ScriptDebugger> third = Connect(&third_channel, MakeProtocolText("%%%"));
  EXPECT_EQ(RefStringToUtf8(third->StateText()), fresh);
}

TEST_F(ScriptDebuggerHostTest, ANodeWrapperIsWrappedAndUnwrappedAgain) {
  RecordingChannel channel;
  std::unique_ptr<ScriptDebugger> session = Connect(&channel);
  v8::Isolate* isolate = MainInProcessFrame()->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = MainContext();
  ASSERT_FALSE(context.IsEmpty());
  v8::Context::Scope scope(context);
  v8::Local<v8::Value> body =
      context->Global()
          ->Get(context, v8::String::NewFromUtf8Literal(isolate, "document"))
          .ToLocalChecked()
          .As<v8::Object>()
          ->Get(context, v8::String::NewFromUtf8Literal(isolate, "body"))
          .ToLocalChecked();
  // The group name given here is what ReleaseObjectGroup takes below; the id in the record stays
  // valid only until that group is released.
  RefString record = session->WrapObject(context, body, MakeProtocolText("tool"));
  std::unique_ptr<ProtocolValue> parsed = ParseJsonValueFromText(record);
  ASSERT_NE(parsed, nullptr) << RefStringToUtf8(record);
  ProtocolObject* object = parsed->AsObject();
  ASSERT_NE(object, nullptr);
  RefString class_name;
  RefString object_id;
  ASSERT_TRUE(object->GetString("objectId", &object_id)) << RefStringToUtf8(record);
  EXPECT_TRUE(object->GetString("className", &class_name));
  EXPECT_EQ(RefStringToUtf8(class_name), "HTMLBodyElement");
  // The page sees nothing of the wrapping.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "Object.getOwnPropertyNames(window).filter(n => n.startsWith('__kilnWrap'))"
                       ".length"),
            "0");

  RefString error;
  v8::Local<v8::Value> value;
  v8::Local<v8::Context> found_context;
  ASSERT_TRUE(session->UnwrapObject(object_id, &error, &value, &found_context));
  // Strict equality shows that the id leads back to the very same object and not to a copy or a
  // second wrapper.
  EXPECT_TRUE(value->StrictEquals(body));
  EXPECT_EQ(found_context, context);

  // Releasing the group lets the id go.
  session->ReleaseObjectGroup(MakeProtocolText("tool"));
  EXPECT_FALSE(session->UnwrapObject(object_id, &error, &value, &found_context));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_FALSE(
      session->UnwrapObject(MakeProtocolText("not an id"), &error, &value, &found_context));
  EXPECT_FALSE(session->UnwrapObject(RefString(), &error, &value, &found_context));
}

TEST_F(ScriptDebuggerHostTest, WrappersOfNodesListsAndExceptionsHaveSubtypes) {
  v8::Isolate* isolate = MainInProcessFrame()->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = MainContext();
  ASSERT_FALSE(context.IsEmpty());
  v8::Context::Scope scope(context);
  const struct {
    const char* source;
    const char* subtype;  // empty: none
  } cases[] = {
      {"document.body", "node"},
      {"document.createTextNode('t')", "node"},
      {"document.body.childNodes", "array"},
      {"document.getElementsByTagName('p')", "array"},
      {"new DOMException('no')", "error"},
      {"({length: 1})", ""},
      {"[1, 2]", ""},
      {"document.body.classList", ""},
      {"42", ""},
  };
  for (const auto& c : cases) {
    v8::Local<v8::Script> script =
        v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, c.source).ToLocalChecked())
            .ToLocalChecked();
    v8::Local<v8::Value> value = script->Run(context).ToLocalChecked();
    RefString subtype = host_->ValueSubtypeText(value);
    EXPECT_EQ(subtype.IsNull() ? std::string() : RefStringToUtf8(subtype), c.subtype) << c.source;
  }
}

// A pause loop that answers each pause as a tool would: it notes the pause and resumes.
class ResumingPauseLoop : public DebuggerPauseLoop {
 public:
  explicit ResumingPauseLoop(PageInspectionSession* session) : session_(session) {}
  void Run(InProcessFrame*) override {
    ++runs;
    // The resume is dispatched from inside Run, while the paused script is still on the stack, and
    // Run then returns so that the script can go on. The id 90 is used by no other message of the
    // test, so its reply can be told apart.
    session_->DispatchMessage(R"({"id":90,"method":"Debugger.resume"})");
  }
  void Quit() override { ++quits; }
  void ResumeWaitingFrame(InProcessFrame*) override {}
  int runs = 0;
  int quits = 0;

 private:
  PageInspectionSession* session_;
};

TEST_F(EnginePageTest, AToolEvaluatesBreaksAndResumesInAPage) {
  // The host is there before the page's scripts, as in a page process with a debugger.
  ASSERT_NE(MainThreadScriptDebuggerHost::EnsureForEngine(MainInProcessFrame()->isolate(), nullptr),
            nullptr);
  Commit("<script>function twice(n) {\n  const doubled = n * 2;\n  return doubled;\n}</script>");
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(std::move(text)); });
  auto* host = MainThreadScriptDebuggerHost::Instance();
  ASSERT_NE(host, nullptr);
  auto loop = std::make_unique<ResumingPauseLoop>(session.get());
  // The host takes ownership of the loop, so this raw pointer is valid only until
  // SetPauseLoop(nullptr); the counts are read before that.
  ResumingPauseLoop* pause_loop = loop.get();
  host->SetPauseLoop(std::move(loop));
  auto find = [&sent](const std::string& piece) {
    for (const std::string& text : sent) {
      if (text.find(piece) != std::string::npos) return true;
    }
    return false;
  };

  session->DispatchMessage(R"({"id":1,"method":"Runtime.enable"})");
  EXPECT_TRUE(find(R"("method":"Runtime.executionContextCreated")")) << sent.size();
  EXPECT_TRUE(find(R"("isDefault":true)"));
  session->DispatchMessage(
      R"({"id":2,"method":"Runtime.evaluate","params":{"expression":"twice(20) + 2"}})");
  // twice(20) + 2 is 20 * 2 + 2 = 42, which is possible only if the expression ran where the
  // page's own function is visible.
  EXPECT_TRUE(find(R"("id":2,"result":{"result":{"type":"number","value":42)")) << sent.back();

  sent.clear();
  session->DispatchMessage(R"({"id":3,"method":"Debugger.enable"})");
  // The page's script: the one that ends on its fourth line.
  std::string script_id;
  for (const std::string& text : sent) {
    if (text.find("Debugger.scriptParsed") == std::string::npos ||
        text.find(R"("endLine":3)") == std::string::npos) {
      continue;
    }
    // 12 is the length of the searched piece, from the quote before scriptId to the one that opens
    // the value, so the id starts right there and runs up to the next quote.
    const size_t at = text.find(R"("scriptId":")") + 12;
    script_id = text.substr(at, text.find('"', at) - at);
  }
  ASSERT_FALSE(script_id.empty());
  session->DispatchMessage(R"({"id":4,"method":"Debugger.setBreakpoint","params":{"location":)"
                           R"({"scriptId":")" +
                           script_id + R"(","lineNumber":1}}})");
  EXPECT_TRUE(find(R"("id":4,"result":{"breakpointId")")) << sent.back();
  sent.clear();
  // The whole exchange happens inside this one call: the evaluation stops at the breakpoint, the
  // loop resumes it, and the reply with 4 * 2 = 8 follows. All the messages are therefore in the
  // log when it returns.
  session->DispatchMessage(
      R"js({"id":5,"method":"Runtime.evaluate","params":{"expression":"twice(4)"}})js");
  EXPECT_TRUE(find(R"("method":"Debugger.paused")"));
  EXPECT_TRUE(find(R"("id":90,"result":{})"));
  EXPECT_TRUE(find(R"("method":"Debugger.resumed")"));
  EXPECT_TRUE(find(R"("id":5,"result":{"result":{"type":"number","value":8)"));
  EXPECT_EQ(pause_loop->runs, 1);
  EXPECT_EQ(pause_loop->quits, 1);
  EXPECT_FALSE(host->paused());
  // The loop holds a raw pointer to the session, so it has to go before the session does.
  host->SetPauseLoop(nullptr);
  session.reset();
}

// A page's uncaught error reaches the tool as a thrown exception with its value, message and
// place, once the error event found no handler; a handled one does not.
TEST_F(EnginePageTest, AnUncaughtPageErrorReachesTheToolAsAThrownException) {
  ASSERT_NE(MainThreadScriptDebuggerHost::EnsureForEngine(MainInProcessFrame()->isolate(), nullptr),
            nullptr);
  // As a page's engine does: what no script caught reaches the page's error hooks.
  InstallPageScriptErrorHooks();
  // The listener is registered for all message levels, so none is filtered out before it reaches
  // the page's handler.
  isolate()->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage, v8::Isolate::kMessageAll);
  Commit(
      "<body><button id=b>b</button><script>\n"
      "document.getElementById('b').onclick = () => { throw new TypeError('broken on purpose'); };"
      "\n</script></body>");
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(std::move(text)); });
  session->DispatchMessage(R"({"id":1,"method":"Runtime.enable"})");
  // The matches are returned as copies, so a result already taken stays usable after the log is
  // cleared.
  auto thrown = [&sent]() {
    std::vector<std::string> found;
    for (const std::string& text : sent) {
      if (text.find(R"("method":"Runtime.exceptionThrown")") != std::string::npos) {
        found.push_back(text);
      }
    }
    return found;
  };
  sent.clear();
  // click() runs the handler synchronously, and an exception in an event handler is reported and
  // not passed on to the caller. The evaluation therefore goes on to its final 1, and the log
  // holds both the event and the reply when the call returns.
  session->DispatchMessage(R"js({"id":2,"method":"Runtime.evaluate","params":{"expression":)js"
                           R"js("document.getElementById('b').click(); 1"}})js");
  std::vector<std::string> events = thrown();
  ASSERT_EQ(events.size(), 1u) << sent.size();
  EXPECT_NE(events[0].find("broken on purpose"), std::string::npos) << events[0];
  EXPECT_NE(events[0].find(R"("className":"TypeError")"), std::string::npos) << events[0];
  // The evaluation itself went on past the handler's throw.
  EXPECT_NE(sent.back().find(R"("id":2,"result":{"result":{"type":"number","value":1)"),
            std::string::npos)
      << sent.back();

  sent.clear();
  // An onerror handler that returns true marks the error as handled, so the same click must now
  // produce no event for the tool.
  session->DispatchMessage(
      R"js({"id":3,"method":"Runtime.evaluate","params":{"expression":)js"
      R"js("window.onerror = () => true; document.getElementById('b').click(); 2"}})js");
  // The streamed element is evaluated only when the expectation fails, that is, when the list has
  // a first element; with an empty list it is never indexed.
  EXPECT_TRUE(thrown().empty()) << thrown()[0];
  session.reset();
  // The listener and the hooks were set outside the session and do not go with it, so they are
  // taken down by hand; otherwise they would still be in place after the test body.
  isolate()->RemoveMessageListeners(&HandleMainThreadMessage);
  UninstallPageScriptErrorHooks();
}

}  // namespace
}  // namespace engine
