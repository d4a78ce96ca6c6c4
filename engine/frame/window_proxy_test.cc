/*
 * Exercises the script contexts behind a frame's window, across creation, navigation, hand-over to
 * another frame and closing, plus security tokens, named document items, eval policy and metrics.
 * Tests build frames with NewFrame and obtain contexts through MainContextOf or RunInFrame, which
 * also initialise a context again after navigation. Two objects recur: the global proxy that
 * script holds, and the global object behind it, which wraps the window. Identity checks with
 * StrictEquals show which of them survives each step. Run and RunBool take no frame, so they need
 * an entered v8::Context::Scope.
 */
#include "engine/frame/window_proxy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

using WindowProxyTest = FrameTest;

v8::Local<v8::Value> TokenOf(v8::Local<v8::Context> context) { return context->GetSecurityToken(); }

// A histogram that has not been created yet counts as 0, so a count can be taken before the first
// sample is recorded.
int32_t SampleCount(const char* histogram_name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(histogram_name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
}

// The comparison is by identity, so a string token built from origins can never pass as the
// default one.
bool UsesDefaultToken(v8::Local<v8::Context> context) {
  // The default token is the context's global object, the global proxy's prototype.
  return TokenOf(context)->StrictEquals(context->Global()->GetPrototype());
}

TEST_F(WindowProxyTest, ContextTiesTheGlobalToTheWindowAndPublishesTheDocument) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  v8::Local<v8::Context> context = MainContextOf(frame);
  WindowProxy* proxy = frame->script().window_proxies().MainWorldProxy();
  EXPECT_EQ(proxy->lifecycle(), kContextInitialized);
  // Unwrapping the global proxy reaches the window, but the reverse lookup below yields the
  // proxy's prototype and not the proxy itself.
  EXPECT_EQ(NativeOfWrapper(context->Global()), frame->window());
  EXPECT_EQ(frame->client().context_events.back(), std::make_pair(std::string("created"), 0));

  v8::Context::Scope scope(context);
  EXPECT_EQ(FindWrapperOfNative(frame->window(), isolate()), context->Global()->GetPrototype());
  EXPECT_TRUE(Run("document")->StrictEquals(FindWrapperOfNative(frame->document(), isolate())));
  EXPECT_TRUE(RunBool("Object.getPrototypeOf(Object.getPrototypeOf(globalThis)) !== null"));
  // The binding layer's lookups answer from the frame.
  EXPECT_EQ(CurrentWindowObject(isolate()), frame->window());
  EXPECT_EQ(FrameOfContext(context), frame);
  EXPECT_EQ(ResolveScriptContextOwner(context), static_cast<ExecutionContext*>(frame->document()));
  EXPECT_EQ(ContextStateForWorld(&frame->script(), MainScriptWorld()), proxy->script_context());
}

// Follows one WindowProxy through initialised, detached, initialised again and finally closed.
TEST_F(WindowProxyTest, NavigationKeepsTheGlobalProxyAndClosingDropsIt) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // Plants a variable in the first context; it must be gone after the navigation although the
  // global proxy is the same object.
  RunInFrame(frame, "var before = 1");
  v8::Local<v8::Object> first = MainContextOf(frame)->Global();
  // This reference keeps the old state alive past the navigation, so that IsUsable can still be
  // asked of it below.
  PlainRefPointer<ScriptContextState> old_state(
      frame->script().window_proxies().MainWorldProxy()->script_context());

  frame->Navigate("https://a.example/next",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  WindowProxy* proxy = frame->script().window_proxies().MainWorldProxy();
  // Navigation only lets go of the context. No new one exists until MainContextOf asks for it, and
  // until then the state lookup gives null.
  EXPECT_EQ(proxy->lifecycle(), kGlobalObjectIsDetached);
  EXPECT_FALSE(old_state->IsUsable());
  EXPECT_EQ(ContextStateForWorld(&frame->script(), MainScriptWorld()), nullptr);

  v8::Local<v8::Context> next = MainContextOf(frame);
  EXPECT_EQ(proxy->lifecycle(), kContextInitialized);
  EXPECT_TRUE(next->Global()->StrictEquals(first));
  {
    // Script references to the old window are the new window.
    v8::Context::Scope scope(next);
    // The handle taken before the navigation is stored as a global of the new context, so script
    // itself can compare the two.
    SetGlobal("kept", first);
    EXPECT_TRUE(RunBool("kept === globalThis && kept.document === document"));
  }
  EXPECT_EQ(RunInFrame(frame, "typeof before"), "undefined");
  EXPECT_EQ(NativeOfWrapper(next->Global()), frame->window());

  // Unlike navigation, closing also gives up the global proxy, so no later context can be attached
  // to it.
  frame->script().ClearForClose();
  EXPECT_EQ(proxy->lifecycle(), kFrameIsDetached);
  EXPECT_TRUE(proxy->GlobalProxy().IsEmpty());
  EXPECT_EQ(frame->client().context_events.size(), 4u);  // created, released, created, released
}

using WindowProxyDeathTest = WindowProxyTest;

// Hands the global proxies of two worlds from one frame to another in three steps: dispose the
// contexts, release the proxies, set them on the new frame. GoogleTest runs suites whose names end
// in DeathTest ahead of the others.
TEST_F(WindowProxyDeathTest, GlobalProxiesMoveToTheFrameThatTakesThePlace) {
  InProcessFrame* old_frame = NewFrame("https", "a.example");
  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 12);
  FrameWindowProxies& old_proxies = old_frame->script().window_proxies();
  v8::Local<v8::Object> main_global = MainContextOf(old_frame)->Global();
  // MainContextOf covers the main world only, so the isolated world's context has to be
  // initialised separately.
  ASSERT_TRUE(old_proxies.ForWorld(*isolated)->InitializeIfNeeded());
  v8::Local<v8::Object> isolated_global = old_proxies.ForWorld(*isolated)->GlobalProxy();

  old_proxies.DisposeContexts(kGlobalObjectIsDetached);
  // With the context disposed, the accessor that demands an initialised context gives an empty
  // handle, while the proxy object itself is still held.
  EXPECT_TRUE(old_proxies.MainWorldProxy()->GlobalProxyIfInitialized().IsEmpty());
  EXPECT_FALSE(old_proxies.MainWorldProxy()->GlobalProxy().IsEmpty());
  std::vector<WorldGlobalProxy> handed;
  old_proxies.ReleaseGlobalProxies(&handed);
  // One entry for each world with a proxy, the main world first. The old frame keeps none of them.
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_TRUE(handed[0].world->IsMainWorld());
  EXPECT_TRUE(handed[0].global_proxy->StrictEquals(main_global));
  EXPECT_EQ(handed[1].world.get(), isolated.get());
  EXPECT_TRUE(handed[1].global_proxy->StrictEquals(isolated_global));
  EXPECT_TRUE(old_proxies.MainWorldProxy()->GlobalProxy().IsEmpty());
  EXPECT_TRUE(old_proxies.ForWorld(*isolated)->GlobalProxy().IsEmpty());

  // The new frame's contexts stand behind the old window objects.
  InProcessFrame* new_frame = NewFrame("https", "a.example");
  FrameWindowProxies& new_proxies = new_frame->script().window_proxies();
  new_proxies.SetGlobalProxies(handed);
  // Setting the proxies initialises both contexts at once; nothing has asked for them yet at this
  // point.
  EXPECT_EQ(new_proxies.MainWorldProxy()->lifecycle(), kContextInitialized);
  EXPECT_EQ(new_proxies.ForWorld(*isolated)->lifecycle(), kContextInitialized);
  v8::Local<v8::Context> context = MainContextOf(new_frame);
  EXPECT_TRUE(context->Global()->StrictEquals(main_global));
  EXPECT_TRUE(new_proxies.MainWorldProxy()->GlobalProxyIfInitialized()->StrictEquals(main_global));
  // The object script holds is unchanged, but the native window behind it is now the new frame's.
  EXPECT_EQ(NativeOfWrapper(context->Global()), new_frame->window());
  EXPECT_TRUE(new_proxies.ForWorld(*isolated)->GlobalProxy()->StrictEquals(isolated_global));
  // Both worlds already hold a proxy here, so a second set is fatal. The statement runs in a child
  // process and leaves this one as it was.
  EXPECT_DEATH(new_proxies.SetGlobalProxies(handed), "a window proxy given a second global proxy");
}

TEST_F(WindowProxyTest, SecurityTokens) {
  struct Case {
    const char* label;
    const char* host;  // empty: a unique origin
    bool domain_was_set;
    int32_t world_id;        // 0: the main world
    const char* world_host;  // the isolated world's origin, or null
    const char* token;       // null: the default token
  } cases[] = {
      {"main world", "a.example", false, 0, nullptr, "https://a.example"},
      {"domain set by script", "a.example", true, 0, nullptr, nullptr},
      {"opaque origin", "", false, 0, nullptr, nullptr},
      {"isolated world", "a.example", false, 11, "ext.example",
       "https://a.examplehttps://ext.example"},
      {"isolated world, frame domain set", "a.example", true, 12, "ext.example", nullptr},
      {"isolated world without an origin", "a.example", false, 13, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InProcessFrame* frame = NewFrame("https", c.host);
    if (c.domain_was_set) {
      SilentBindingErrorState errors(isolate());
      // The domain is set to the host the frame already has, and those rows still expect the
      // default token: what counts is that it was set, not its value.
      frame->document()->SetDomain(c.host, &errors);
      ASSERT_EQ(errors.code(), kNoError);
    }
    v8::Local<v8::Context> context;
    if (c.world_id == 0) {
      context = MainContextOf(frame);
    } else {
      if (c.world_host != nullptr) {
        // The world's origin has to be in place before the script call below initialises the
        // context, since the token is built from it.
        SetIsolatedWorldOrigin(c.world_id,
                               runtime_base::SecurityOrigin::Create("https", c.world_host, 0));
      }
      // An empty list of scripts is enough to get the world's context created.
      frame->script().ExecuteScriptInIsolatedWorld(c.world_id, {}, nullptr);
      PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), c.world_id);
      context = frame->script().window_proxies().ForWorld(*world)->script_context()->GetContext();
      // The origin is stored by world id, not by frame, so it is reset to keep it from reaching
      // later users of the id. The token checked below is already fixed by then.
      SetIsolatedWorldOrigin(c.world_id, nullptr);
    }
    if (c.token == nullptr) {
      EXPECT_TRUE(UsesDefaultToken(context));
    } else {
      v8::String::Utf8Value token(isolate(), TokenOf(context));
      EXPECT_EQ(std::string(*token), c.token);
    }
  }
}

TEST_F(WindowProxyTest, NamedItemsOfTheDocument) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", frame);
  Document* document = frame->document();
  auto* image = MakeGarbageCollected<TestWrappable>();
  auto* other = MakeGarbageCollected<TestWrappable>();
  auto* inline_frame = MakeGarbageCollected<TestWrappable>();
  // Creates the context first, so that the notifications below meet an initialised proxy.
  MainContextOf(frame);
  // The document's own list changes before the proxies are told, because what the property yields
  // depends on the items the document holds by then.
  auto add = [&](const char* name, WrappableObject* element, InProcessFrame* content) {
    document->AddNamedItem(name, element, content);
    frame->script().window_proxies().NamedItemAdded(document, name);
  };
  auto remove = [&](const char* name, WrappableObject* element) {
    document->RemoveNamedItem(name, element);
    frame->script().window_proxies().NamedItemRemoved(document, name);
  };
  add("pic", image, nullptr);
  add("sub", inline_frame, child);
  add("pair", image, nullptr);
  add("pair", other, nullptr);

  v8::Context::Scope scope(MainContextOf(frame));
  // The value depends on what the name stands for: one plain element gives its wrapper, an element
  // with a content frame gives that frame's global proxy, and several elements give an array.
  EXPECT_TRUE(Run("document.pic")->StrictEquals(FindWrapperOfNative(image, isolate())));
  EXPECT_TRUE(Run("document.sub")->StrictEquals(MainContextOf(child)->Global()));
  EXPECT_TRUE(RunBool("Array.isArray(document.pair) && document.pair.length === 2"));

  // Removing one of two namesakes keeps the property; removing the last deletes it.
  remove("pair", image);
  EXPECT_TRUE(Run("document.pair")->StrictEquals(FindWrapperOfNative(other, isolate())));
  remove("pair", other);
  EXPECT_TRUE(RunBool("!('pair' in document)"));
  // A name that stops being an item while its accessor stays gives what the prototypes give.
  document->RemoveNamedItem("pic", image);
  EXPECT_TRUE(RunBool("document.pic === undefined"));
  document->AddNamedItem("toString", image, nullptr);
  frame->script().window_proxies().NamedItemAdded(document, "toString");
  // Bypasses the remove helper, so the proxies are not told and the accessor stays on the
  // document, hiding the inherited toString. Its getter has to find the inherited function itself.
  document->RemoveNamedItem("toString", image);
  EXPECT_TRUE(RunBool("document.toString === Object.prototype.toString"));
}

TEST_F(WindowProxyTest, EventTargetsBecomeScriptValues) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  v8::Local<v8::Context> context = MainContextOf(frame);
  v8::Context::Scope scope(context);
  EXPECT_TRUE(EventTargetToScriptValue(nullptr, {}, isolate())->IsNull());
  // The window becomes the global proxy, not the wrapper that FindWrapperOfNative would give, so
  // script never receives the inner global object.
  EXPECT_TRUE(
      EventTargetToScriptValue(frame->window(), {}, isolate())->StrictEquals(context->Global()));
  auto* target = MakeGarbageCollected<TestWrappable>();
  EXPECT_TRUE(EventTargetToScriptValue(target, {}, isolate())
                  ->StrictEquals(FindWrapperOfNative(target, isolate())));
}

TEST_F(WindowProxyTest, DocumentPoliciesGovernCodeGeneration) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  SecurityPolicy refusing;
  refusing.default_directive = ScriptDirective{.allows_eval = false};
  refusing.eval_refusal_message = "no strings as code here";
  SecurityPolicy silent;  // no script directive: allows everything
  // One refusing policy is enough, even behind one that allows everything. Its message becomes the
  // text of the exception.
  frame->document()->policy().policies() = {silent, refusing};
  EXPECT_EQ(RunInFrame(frame, "try { eval('1') } catch (e) { e.message }"),
            "no strings as code here");

  InProcessFrame* open = NewFrame("https", "b.example");
  open->document()->policy().policies() = {silent};
  EXPECT_EQ(RunInFrame(open, "eval('1 + 2')"), "3");
}

TEST_F(WindowProxyTest, InitializationIsTracedAndTimedPerFrameKind) {
  base::HistogramRegistry::Instance();  // so that the histograms made below are registered
  // Histograms are shared by the whole process, so the test compares differences and not totals.
  int32_t main_before = SampleCount(kMainFrameInitializeHistogram);
  int32_t sub_before = SampleCount(kSubframeInitializeHistogram);
  TraceReader trace;
  trace.Start(kWindowProxyTraceCategory);
  InProcessFrame* main = NewFrame("https", "a.example");
  EXPECT_EQ(RunInFrame(main, "1 + 1"), "2");
  InProcessFrame* child = NewFrame("https", "b.example", main);
  EXPECT_EQ(RunInFrame(child, "2 + 2"), "4");
  // A context made again after navigation is a second initialisation of the main frame.
  main->Navigate("https://a.example/next",
                 runtime_base::SecurityOrigin::Create("https", "a.example", 0));
  EXPECT_EQ(RunInFrame(main, "3"), "3");
  std::string events = trace.Finish();

  EXPECT_EQ(SampleCount(kMainFrameInitializeHistogram) - main_before, 2);
  EXPECT_EQ(SampleCount(kSubframeInitializeHistogram) - sub_before, 1);
  int main_events = 0;
  int sub_events = 0;
  size_t line_start = 0;
  while (line_start < events.size()) {
    size_t line_end = events.find('\n', line_start);
    std::string line = events.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (line.find("\"name\":\"WindowProxy::Initialize\"") == std::string::npos) continue;
    // In the trace event format, phase X is a complete event: one record carrying its own
    // duration, with no separate begin and end.
    EXPECT_NE(line.find("\"ph\":\"X\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"dur\":"), std::string::npos) << line;
    // Both values are matched explicitly, so an event without the argument is counted in neither
    // total and the checks below fail.
    if (line.find("\"isMainFrame\":true") != std::string::npos) ++main_events;
    if (line.find("\"isMainFrame\":false") != std::string::npos) ++sub_events;
  }
  EXPECT_EQ(main_events, 2) << events;
  EXPECT_EQ(sub_events, 1) << events;
}

}  // namespace
}  // namespace engine
