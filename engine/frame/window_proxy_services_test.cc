// What window proxies tell and ask the services around them: the debugger link, the per-type
// installation hook, the activity loggers, the popup controller and the context-disposal notifier.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/engine_idle_notifier.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/per_type_installation_hook.h"
#include "engine/bindings/support/world_activity_logger.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/page_popup_controller.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Records what the debugger is told, as "created <world> <origin>", "destroyed <world>" and
// "reset <group>".
class RecordingDebugger : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  // The origin is recorded as passed at creation time, with "none" standing for a null pointer, so
  // an isolated world's own origin can be told from its frame's.
  void ContextCreated(ScriptContextState* context, const void* frame,
                      const runtime_base::SecurityOrigin* origin) override {
    events.push_back("created " + std::to_string(context->world().id()) + " " +
                     (origin != nullptr ? origin->ToString() : "none"));
    // Only creations add a frame, so the nth entry belongs to the nth "created" event and not to
    // the nth entry of the event list. The pointers are compared by identity and not followed.
    frames.push_back(frame);
  }
  void ContextWillBeDestroyed(ScriptContextState* context) override {
    events.push_back("destroyed " + std::to_string(context->world().id()));
  }
  void ResetContextGroup(uint64_t group_id) override {
    events.push_back("reset " + std::to_string(group_id));
  }
  std::vector<std::string> events;
  std::vector<const void*> frames;
};

class WindowProxyServicesTest : public FrameTest {
 protected:
  // ForWorld alone would give an uninitialised proxy without a script context. Running an empty
  // script list in the world first makes the context, so the chained calls have something to
  // return. Frame and world must therefore still accept a context.
  v8::Local<v8::Context> IsolatedContextOf(InProcessFrame* frame, int32_t world_id) {
    frame->script().ExecuteScriptInIsolatedWorld(world_id, {}, nullptr);
    PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), world_id);
    return frame->script().window_proxies().ForWorld(*world)->script_context()->GetContext();
  }
  // The tests look the data up again for each check rather than keeping the pointer, since
  // navigation replaces the context it belongs to.
  ScriptContextData* DataOf(v8::Local<v8::Context> context) {
    return ScriptContextState::FromContext(context)->per_context_data();
  }
};

TEST_F(WindowProxyServicesTest, TheDebuggerHearsOfContextsAndAClosedRootResetsItsGroup) {
  RecordingDebugger debugger(isolate());
  // The link is installed before any context exists, so no creation is missed. The recorder lives
  // on this stack, so the link is cleared again before the test returns.
  EngineDebuggerLink::Install(isolate(), &debugger);
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "b.example", main);
  MainContextOf(main);
  MainContextOf(child);
  // World 5 needs its origin before its context is made, because that is when the debugger is told
  // of it. The origin is registered by world id and not on the frame, so it is cleared straight
  // afterwards.
  SetIsolatedWorldOrigin(5, runtime_base::SecurityOrigin::Create("https", "ext.example", 0));
  IsolatedContextOf(main, 5);
  SetIsolatedWorldOrigin(5, nullptr);
  // The main frame appears twice, once for world 0 and once for world 5, with the child's single
  // context between them.
  EXPECT_EQ(debugger.frames, (std::vector<const void*>{main, child, main}));
  // Navigating disposes of both of the main frame's contexts, world 0 before world 5. No script
  // runs in the frame afterwards, so no further "created" event follows.
  main->Navigate("https://a.example/next",
                 runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  child->Detach();
  // The main frame has no live context left by now, so closing it adds only the reset of its
  // group.
  main->Detach();
  EngineDebuggerLink::Install(isolate(), nullptr);
  EXPECT_EQ(debugger.events,
            (std::vector<std::string>{"created 0 https://a.example", "created 0 https://b.example",
                                      "created 5 https://ext.example", "destroyed 0", "destroyed 5",
                                      // The child closes without a reset: it is no root.
                                      "destroyed 0", "reset " + std::to_string(main->id())}));
}

TEST_F(WindowProxyServicesTest, TheInstallationHookRunsForMainWorldWindowsOnly) {
  // The lambda below captures nothing and can reach the list only because it is static. Clearing
  // it lets the test run more than once in one process.
  static std::vector<const WrapperTypeRecord*> records;
  records.clear();
  SetPerTypeInstallationHook([](const WrapperTypeRecord* record, ScriptContextState* state,
                                v8::Local<v8::Object> prototype,
                                v8::Local<v8::Function> interface) {
    records.push_back(record);
    // For a window the hook gets neither a prototype nor an interface object, so it has to put its
    // member on the context's global, which it reaches through the script context state.
    EXPECT_TRUE(prototype.IsEmpty());
    EXPECT_TRUE(interface.IsEmpty());
    // A member switched on for this context only.
    v8::Local<v8::Context> context = state->GetContext();
    v8::Isolate* isolate = state->isolate();
    context->Global()
        ->Set(context, EngineStringFromText(isolate, "trialMember"), v8::True(isolate))
        .Check();
  });
  InProcessFrame* frame = NewFrame("https", "a.example");
  // The first script in the frame makes its main-world context, and the hook has run by the time
  // the script does: the member holds true, so its type is "boolean".
  EXPECT_EQ(RunInFrame(frame, "typeof trialMember"), "boolean");
  v8::Local<v8::Context> isolated = IsolatedContextOf(frame, 6);
  {
    v8::Context::Scope scope(isolated);
    EXPECT_EQ(RunString("typeof trialMember"), "undefined");
  }
  SetPerTypeInstallationHook(nullptr);
  // Two contexts were made while the hook was set, yet one record is expected: the isolated
  // world's context did not add a second.
  EXPECT_EQ(records, (std::vector<const WrapperTypeRecord*>{&WindowObject::kWrapperTypeRecord}));
  // Without a hook a new context gets nothing more.
  EXPECT_EQ(RunInFrame(NewFrame("https", "b.example"), "typeof trialMember"), "undefined");
}

TEST_F(WindowProxyServicesTest, ContextsTakeTheLoggerOfTheirWorldAndDocument) {
  // Each logger writes to a vector owned by the test, so that vector has to outlive every use of
  // the logger.
  auto make = [](std::vector<std::string>* log) {
    struct Logger : WorldActivityLogger {
      explicit Logger(std::vector<std::string>* log) : log(log) {}
      void LogGetter(const char* name) override { log->push_back(name); }
      std::vector<std::string>* log;
    };
    return std::make_unique<Logger>(log);
  };
  std::vector<std::string> main_log;
  std::vector<std::string> isolated_log;
  // World 0 is looked up by id and URL together, world 7 by id alone. That is why the URL given
  // for world 7 matches none of the lookups below and its logger is still found.
  SetWorldActivityLogger(0, "https://a.example/", make(&main_log));
  SetWorldActivityLogger(7, "https://ignored.example/", make(&isolated_log));
  // A main-world logger must name the URL it watches: this one is refused.
  SetWorldActivityLogger(0, "", make(&main_log));
  WorldActivityLogger* main_logger =
      ActivityLoggerRegistry::FindForContext(0, "https://a.example/");
  WorldActivityLogger* isolated_logger = ActivityLoggerRegistry::FindForContext(7, "");
  struct Lookup {
    int32_t world;
    const char* url;
    WorldActivityLogger* logger;
  } lookups[] = {
      {0, "https://a.example/", main_logger},
      {0, "https://b.example/", nullptr},
      {0, "", nullptr},
      {7, "https://b.example/", isolated_logger},
      {7, "", isolated_logger},
      {8, "https://a.example/", nullptr},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(testing::Message() << l.world << " " << l.url);
    EXPECT_EQ(ActivityLoggerRegistry::FindForContext(l.world, l.url), l.logger);
  }
  // The table compares against these same pointers, so two failed registrations would pass as null
  // equal to null. These checks rule that out, and also guard the call through the logger further
  // down.
  ASSERT_NE(main_logger, nullptr);
  ASSERT_NE(isolated_logger, nullptr);

  InProcessFrame* a = NewFrame("https", "a.example");
  InProcessFrame* b = NewFrame("https", "b.example");
  EXPECT_EQ(DataOf(MainContextOf(a))->activity_logger(), main_logger);
  EXPECT_EQ(DataOf(MainContextOf(b))->activity_logger(), nullptr);
  EXPECT_EQ(DataOf(IsolatedContextOf(b, 7))->activity_logger(), isolated_logger);
  DataOf(MainContextOf(a))->activity_logger()->LogGetter("Document.title");
  EXPECT_EQ(main_log, std::vector<std::string>{"Document.title"});

  // A logger registered later reaches a live context when the document is updated.
  SetWorldActivityLogger(0, "https://b.example/", make(&main_log));
  // The context stays the same one here; the update looks the logger up again and replaces the
  // null that was checked above.
  b->script().UpdateDocument();
  EXPECT_EQ(DataOf(MainContextOf(b))->activity_logger(),
            ActivityLoggerRegistry::FindForContext(0, "https://b.example/"));
  // The next document of another URL has none.
  a->Navigate("https://a.example/other",
              runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_EQ(DataOf(MainContextOf(a))->activity_logger(), nullptr);
  ResetWorldActivityLoggers();
  EXPECT_EQ(ActivityLoggerRegistry::FindForContext(7, ""), nullptr);
}

TEST_F(WindowProxyServicesTest, OnlyPopupPagesGetThePopupController) {
  InProcessFrame* popup = NewFrame("https", "a.example");
  // The controller has to be set before the first script runs in the frame, because the accessor
  // is installed while the context is set up.
  popup->set_page_popup_controller(MakeGarbageCollected<PagePopupController>());
  InProcessFrame* plain = NewFrame("https", "a.example");
  EXPECT_EQ(RunInFrame(popup, "typeof pagePopupController"), "object");
  EXPECT_EQ(RunInFrame(popup, "pagePopupController === globalThis.pagePopupController"), "true");
  // The "in" operator shows that no property exists at all; typeof could not tell a missing
  // accessor from one that returns undefined.
  EXPECT_EQ(RunInFrame(plain, "'pagePopupController' in globalThis"), "false");
  // A navigated popup's next context gets the accessor again.
  popup->Navigate("https://a.example/2",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_EQ(RunInFrame(popup, "typeof pagePopupController"), "object");
}

TEST_F(WindowProxyServicesTest, DisposalsReachTheNotifier) {
  // The notifier is a shared instance and may carry state from earlier tests, so the time taken
  // before the navigation ties the recorded disposal to this one.
  EngineIdleNotifier* notifier = EngineIdleNotifier::Instance();
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "b.example", main);
  // Both contexts must exist first: a proxy disposes only of an initialised context, so without
  // them the navigations would have nothing to report.
  MainContextOf(main);
  MainContextOf(child);
  base::MonotonicTime before = base::MonotonicTime::Now();
  main->Navigate("https://a.example/2",
                 runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_TRUE(notifier->has_disposal());
  EXPECT_TRUE(notifier->disposed_main_frame());
  EXPECT_GE(notifier->last_disposal(), before);
  notifier->Request();
  // Proves that the timer really runs, so that finding it stopped after the child's navigation
  // means something.
  EXPECT_TRUE(notifier->IsTimerRunning());
  // A subframe's disposal stops the timer and is no main frame's.
  child->Navigate("https://b.example/2",
                  runtime_base::SecurityOrigin::Create("https", "b.example", 0));
  EXPECT_FALSE(notifier->IsTimerRunning());
  EXPECT_FALSE(notifier->disposed_main_frame());
}

// Elements tell the logger of the isolated world whose script runs, and only that one, while
// they are in a document.
TEST_F(WindowProxyServicesTest, ElementEventsReachTheRunningIsolatedWorldsLogger) {
  struct Logger : WorldActivityLogger {
    explicit Logger(std::vector<std::string>* log) : log(log) {}
    void LogEvent(const char* name, const std::vector<std::string>& arguments) override {
      std::string line = name;
      // Every argument gets its own bar, so an empty one stays visible: the arguments "script",
      // "a.js" and "" end the line in "a.js|".
      for (const std::string& argument : arguments) line += "|" + argument;
      log->push_back(line);
    }
    std::vector<std::string>* log;
  };
  std::vector<std::string> isolated_log;
  std::vector<std::string> main_log;
  SetWorldActivityLogger(7, "", std::make_unique<Logger>(&isolated_log));
  // The main world gets a logger as well; without it, the empty main log at the end would prove
  // nothing.
  SetWorldActivityLogger(0, "https://a.example/", std::make_unique<Logger>(&main_log));
  InProcessFrame* frame = NewFrame("https", "a.example");
  Document* document = frame->document();
  QualifiedNameRef src = QualifiedNameRef::Adopt(AttributeName("src"));
  QualifiedNameRef type = QualifiedNameRef::Adopt(AttributeName("type"));
  Element* element = Element::Create(QualifiedNameRef::Adopt(HtmlTagName("x")).get(), document);
  // Only src is set. The absent type attribute is what produces the empty arguments in the
  // expected lines.
  element->SetAttribute(src.get(), InternedString("a.js").string());
  auto report = [&] {
    element->ReportToActivityLogWithAttribute("script", src.get());
    element->ReportToActivityLogWithTwoAttributes("script", src.get(), type.get());
    // This call takes no name, and the expected line has "element" in that place rather than the
    // tag name x.
    element->ReportToActivityLogWithThreeAttributes(src.get(), type.get(), src.get());
    // The change is only described to the logger. The element's src stays "a.js" throughout, so
    // repeated reports give the same lines.
    AttributeChange change{src.get(), InternedString("a.js").string(),
                           InternedString("b.js").string(), kAttributeSetDirectly};
    element->ReportToWorldActivityLog("script", change);
  };
  v8::Local<v8::Context> isolated = IsolatedContextOf(frame, 7);
  {
    // Not in a document yet: nothing.
    v8::Context::Scope scope(isolated);
    report();
  }
  BindingErrorState errors;
  document->AppendChild(element, &errors);
  ASSERT_TRUE(element->IsConnected());
  {
    // Entering the context makes world 7 the running one, which decides the logger; the element
    // and its document are the same in every round.
    v8::Context::Scope scope(isolated);
    report();
  }
  {
    // The main world's script is not logged here, whatever its logger.
    v8::Context::Scope scope(MainContextOf(frame));
    report();
  }
  // No script running: nothing.
  report();
  // The report runs four times with four calls each, and just the round in world 7 with the
  // element connected is logged, giving four lines rather than sixteen.
  EXPECT_EQ(isolated_log, (std::vector<std::string>{
                              "Element.added|script|a.js",
                              "Element.added|script|a.js|",
                              "Element.added|element|a.js||a.js",
                              "Element.attributeChanged|script|src|a.js|b.js",
                          }));
  EXPECT_TRUE(main_log.empty());
  // The registered loggers point to vectors on this stack, so the registry is emptied before they
  // go out of scope.
  ResetWorldActivityLoggers();
}

}  // namespace
}  // namespace engine
