/*
 * Checks how a custom event's detail travels between the main world and an isolated one, and how
 * the constructor and initCustomEvent treat their arguments. The fixture sets up a second context
 * in an isolated world; tests enter it with a Context::Scope and use Expose to give one native
 * event a wrapper in each world. Most expectations are script expressions run in whichever context
 * is current, so the scope around a line decides which world it tests.
 */
#include "engine/dom/events/custom_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

class CustomEventTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // Done once per context: this call serves the main context, the one below the isolated context
    // while it is entered.
    InstallInterface();
    world_ = EnsureIsolatedWorld(isolate(), 91);
    isolated_ = v8::Global<v8::Context>(isolate(), NewContext(world_.get()));
    v8::Context::Scope in_isolated(isolated_.Get(isolate()));
    InstallInterface();
  }
  // The isolated context and its world are released before the base class tears down, since both
  // were made on top of its isolate.
  void TearDown() override {
    isolated_.Reset();
    world_ = PlainRefPointer<ScriptWorld>();
    BindingTest::TearDown();
    // Events the contexts' wrappers kept, and what they own, go once the contexts are gone.
    CollectGarbageNow();
    CollectGarbageNow();
  }

  void InstallInterface() {
    SetGlobal("CustomEvent", CreateInterfaceObject(isolate(), &CustomEvent::kWrapperTypeRecord));
  }
  v8::Local<v8::Context> isolated() const { return isolated_.Get(isolate()); }

  // The event of the global `name` of the current context.
  CustomEvent* EventOf(const char* name) {
    // The name is evaluated as script in the current context. The raw pointer stays valid only
    // while something, such as that global's wrapper, keeps the event alive.
    v8::Local<v8::Value> value = Run(name);
    return static_cast<CustomEvent*>(NativeOfWrapper(value.As<v8::Object>()));
  }
  // Makes the event the global `name` of the current context (its wrapper in this world).
  void Expose(const char* name, CustomEvent* event) {
    SetGlobal(name, WrapNative(event, isolate()->GetCurrentContext()->Global(), isolate()));
  }

  PlainRefPointer<ScriptWorld> world_;
  v8::Global<v8::Context> isolated_;
};

TEST_F(CustomEventTest, AMainWorldDetailReadsBackAsTheSameObject) {
  Run("var d = {n: 1}; var e = new CustomEvent('ping', {detail: d, bubbles: true});");
  EXPECT_TRUE(RunBool("e.detail === d && e.detail === e.detail"));
  EXPECT_TRUE(RunBool("e.type == 'ping' && e.bubbles && !e.cancelable && !e.composed"));
  // Scripts without a window read every time stamp as 0.
  EXPECT_TRUE(RunBool("e instanceof CustomEvent && e.eventPhase == 0 && e.timeStamp === 0"));
  // A main-world detail is not serialised, so no other world reads it.
  CustomEvent* event = EventOf("e");
  EXPECT_EQ(event->serialized_detail(), nullptr);
  v8::Context::Scope in_isolated(isolated());
  // The event has neither a serialised copy nor a creator state, so the reader in this world falls
  // through to null.
  Expose("e", event);
  EXPECT_TRUE(RunBool("e.detail === null"));
}

TEST_F(CustomEventTest, AnIsolatedWorldsDetailIsCopiedForTheMainWorld) {
  CustomEvent* event = nullptr;
  {
    v8::Context::Scope in_isolated(isolated());
    Run("var d = {list: [1, 2]}; var e = new CustomEvent('x', {detail: d});");
    EXPECT_TRUE(RunBool("e.detail === d"));
    event = EventOf("e");
  }
  // Fatal on failure, because the reads below can only work from the serialised copy.
  ASSERT_NE(event->serialized_detail(), nullptr);
  Expose("e", event);
  // The second half proves the caching: without it each read would deserialise a separate object.
  EXPECT_TRUE(RunBool("e.detail.list[1] === 2 && e.detail === e.detail"));
  // Shows that the copy was built in the main context and not in the isolated one, whose
  // Object.prototype is a different object.
  EXPECT_TRUE(RunBool("Object.getPrototypeOf(e.detail) === Object.prototype"));
  // The copy is the main world's own: changing it leaves the isolated world's detail alone.
  Run("e.detail.list.push(3)");
  // Back in the isolated world the wrapper's own slot answers: its list still has 2 elements,
  // while the main world's copy now has 3.
  v8::Context::Scope in_isolated(isolated());
  EXPECT_TRUE(RunBool("e.detail === d && d.list.length == 2"));
}

TEST_F(CustomEventTest, ANativeDetailIsSerialisedForAnIsolatedWorld) {
  auto* event = MakeGarbageCollected<CustomEvent>();
  // No script wrapper refers to the event yet, so this root keeps it alive through the script run
  // below.
  GcRootHandle<CustomEvent> keep(event);
  event->SetDetailForCreatorWorld(state(), Run("({from: 'native'})"));
  {
    v8::HandleScope scope(isolate());
    v8::Context::Scope in_isolated(isolated());
    Expose("e", event);
    EXPECT_TRUE(RunBool("e.detail.from === 'native' && e.detail === e.detail"));
    // The serialised copy appears only through the read above; SetDetailForCreatorWorld alone does
    // not make one.
    EXPECT_NE(event->serialized_detail(), nullptr);
    Run("e = null");
  }
  // The event (which counts a context state) goes before the test's engine instance.
  keep = nullptr;
  // The wrapper must go first, since it keeps the event alive. With the global cleared and the
  // handle scope closed, a full collection can drop it; kNoHeapPointers tells V8 not to treat the
  // stack as holding references.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(CollectGarbageNow());
}

TEST_F(CustomEventTest, TheLegacyInitialisationCachesOnlyAFourthArgument) {
  Run("var e = new CustomEvent('a', {detail: 1});");
  // Three arguments: type and flags change, the detail stays 1.
  Run("e.initCustomEvent('b', true, true)");
  EXPECT_TRUE(RunBool("e.detail === 1 && e.type == 'b' && e.bubbles"));

  CustomEvent* event = EventOf("e");
  event->set_event_phase(kEventPhaseAtTarget);  // while dispatched nothing changes
  Run("e.initCustomEvent('c', false, false, 2)");
  EXPECT_TRUE(RunBool("e.detail === 1 && e.type == 'b'"));

  // The same call that had no effect during dispatch now changes type, flags and detail.
  event->set_event_phase(kEventPhaseNone);
  Run("e.initCustomEvent('c', false, false, 2)");
  EXPECT_TRUE(RunBool("e.detail === 2 && e.type == 'c' && !e.bubbles"));
}

TEST_F(CustomEventTest, WithoutADetailNullIsReadAndCached) {
  // The first two scripts give no dictionary object; the last two reach the constructor's own test
  // for a null or undefined detail.
  for (const char* script :
       {"new CustomEvent('a')", "new CustomEvent('a', null)",
        "new CustomEvent('a', {detail: undefined})", "new CustomEvent('a', {detail: null})"}) {
    SCOPED_TRACE(script);
    SetGlobal("e", Run(script));
    EXPECT_TRUE(RunBool("e.detail === null"));
    v8::Local<v8::Object> wrapper = Run("e").As<v8::Object>();
    // Spells out the name used by DetailKey, so the two must change together. The constructor
    // stores nothing in these cases, so finding the key shows that the read cached its null.
    v8::Local<v8::Private> key = v8::Private::ForApi(
        isolate(), v8::String::NewFromUtf8Literal(isolate(), "CustomEvent#detail"));
    EXPECT_TRUE(wrapper->HasPrivate(context(), key).FromJust());
  }
}

TEST_F(CustomEventTest, ConstructionErrors) {
  struct Case {
    const char* script;
    const char* check;  // true of the global `error`
  };
  // The last two cases throw strings and compare them exactly, which shows that a script's own
  // exception passes through unwrapped.
  const Case kCases[] = {
      {"CustomEvent('a')", "error instanceof TypeError && error.message.includes(\"'new'\")"},
      {"new CustomEvent()", "error instanceof TypeError && error.message.includes('1 argument')"},
      {"new CustomEvent('a', 5)", "error instanceof TypeError"},
      {"new CustomEvent('a', {get bubbles() { throw 'from getter'; }})", "error === 'from getter'"},
      {"new CustomEvent({toString() { throw 'from type'; }})", "error === 'from type'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    // Setting 'no error' after the script overwrites the previous case's error, so a script that
    // wrongly succeeds cannot pass on a stale value.
    std::string wrapped = std::string("var error; try { ") + c.script +
                          "; error = 'no error'; } catch (e) { error = e; }";
    Run(wrapped);
    EXPECT_TRUE(RunBool(c.check)) << RunString("String(error)");
  }
}

}  // namespace
}  // namespace engine
