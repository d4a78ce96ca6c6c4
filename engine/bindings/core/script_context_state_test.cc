/*
 * Checks the per-context data through the fixture's main-world context: lookup against creation of
 * interface objects, the live-record count, the cloning of wrappers, and the choice of the current
 * activity logger. The tests share the fixture's already entered context and state, and make
 * further records or an isolated-world context where they need them.
 */
#include "engine/bindings/core/script_context_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/support/world_activity_logger.h"

namespace engine {
namespace {

using ScriptContextDataTest = BindingTest;

TEST_F(ScriptContextDataTest, FindingNeverCreatesWhilePrototypeOfTypeDoes) {
  ScriptContextData* data = state()->per_context_data();
  const WrapperTypeRecord* record = &TestChildWrappable::kWrapperTypeRecord;
  v8::Local<v8::Function> interface_object;
  v8::Local<v8::Object> prototype;
  EXPECT_FALSE(data->FindInterfaceAndPrototype(context(), record, MainScriptWorld(),
                                               &interface_object, &prototype));
  EXPECT_TRUE(interface_object.IsEmpty());
  EXPECT_TRUE(prototype.IsEmpty());
  // Asking again shows that the first failed lookup cached nothing on its way.
  EXPECT_FALSE(data->FindInterfaceAndPrototype(context(), record, MainScriptWorld(),
                                               &interface_object, &prototype));

  // This call fills the cache, so the same lookup succeeds from here on and must give the very
  // objects that the creating calls give.
  v8::Local<v8::Object> made = data->PrototypeOfType(context(), record, MainScriptWorld());
  ASSERT_FALSE(made.IsEmpty());
  ASSERT_TRUE(data->FindInterfaceAndPrototype(context(), record, MainScriptWorld(),
                                              &interface_object, &prototype));
  EXPECT_EQ(prototype, made);
  EXPECT_EQ(interface_object, data->InterfaceObject(context(), record, MainScriptWorld()));
  // The parent's interface object was made on the way, as the child's prototype.
  EXPECT_TRUE(data->FindInterfaceAndPrototype(context(), &TestWrappable::kWrapperTypeRecord,
                                              MainScriptWorld(), &interface_object, &prototype));
}

TEST_F(ScriptContextDataTest, LiveRecordsAreCountedWhileCountingIsOn) {
  // Only differences from this starting value are compared, as counted records may already exist.
  // From 0 the count would go to 2 with the first and second records, stay at 2 when the
  // unswitched one goes, then fall to 1 and back to 0.
  const int64_t before = LiveContextDataCount();
  auto unswitched = std::make_unique<ScriptContextData>(isolate());
  SetContextDataCountingEnabled(true);
  auto first = std::make_unique<ScriptContextData>(isolate());
  auto second = std::make_unique<ScriptContextData>(isolate());
  EXPECT_EQ(LiveContextDataCount(), before + 2);
  // A record made before the switch was on never entered the count, so it leaves nothing.
  unswitched.reset();
  first.reset();
  EXPECT_EQ(LiveContextDataCount(), before + 1);
  // Switched off, a counted record still leaves the count once.
  SetContextDataCountingEnabled(false);
  // Made with counting off, so neither its making nor its end may move the count.
  auto uncounted = std::make_unique<ScriptContextData>(isolate());
  second.reset();
  uncounted.reset();
  EXPECT_EQ(LiveContextDataCount(), before);
}

TEST_F(ScriptContextDataTest, WrappersAreFreshClonesOfOneBoilerplate) {
  ScriptContextData* data = state()->per_context_data();
  const WrapperTypeRecord* record = &TestWrappable::kWrapperTypeRecord;
  v8::Local<v8::Object> first =
      data->CreateWrapperFromBoilerplate(context(), record, MainScriptWorld());
  ASSERT_FALSE(first.IsEmpty());
  // The mark goes on the first clone. If the boilerplate itself had been handed out, the second
  // wrapper would carry the mark too, which the last check rules out.
  first->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "mark"), v8::True(isolate()))
      .Check();
  v8::Local<v8::Object> second =
      data->CreateWrapperFromBoilerplate(context(), record, MainScriptWorld());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetPrototype(), second->GetPrototype());
  // The prototype must be the context's own prototype object for the interface, not merely the
  // same one in both clones.
  EXPECT_EQ(first->GetPrototype(), data->PrototypeOfType(context(), record, MainScriptWorld()));
  EXPECT_EQ(second->InternalFieldCount(), first->InternalFieldCount());
  EXPECT_FALSE(
      second->Has(context(), v8::String::NewFromUtf8Literal(isolate(), "mark")).FromJust());
}

// The current context's logger: the main world's context answers its own, but not as the logger
// of an isolated world; an isolated world's context answers it both ways; outside any context
// there is none.
TEST_F(ScriptContextDataTest, TheCurrentActivityLoggerFollowsTheContextAndItsWorld) {
  WorldActivityLogger main_logger;
  WorldActivityLogger isolated_logger;
  state()->per_context_data()->set_activity_logger(&main_logger);
  EXPECT_EQ(CurrentActivityLogger(), &main_logger);
  EXPECT_EQ(CurrentIsolatedWorldActivityLogger(), nullptr);

  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 7);
  v8::Local<v8::Context> isolated_context = NewContext(isolated.get());
  {
    v8::Context::Scope entered(isolated_context);
    // Each context has its own data, so this leaves the main context's logger as it was.
    ScriptContextState::FromContext(isolated_context)
        ->per_context_data()
        ->set_activity_logger(&isolated_logger);
    EXPECT_EQ(CurrentActivityLogger(), &isolated_logger);
    EXPECT_EQ(CurrentIsolatedWorldActivityLogger(), &isolated_logger);
  }
  // Leaving the scope makes the main-world context current again, and its logger must not be given
  // as an isolated world's.
  EXPECT_EQ(CurrentIsolatedWorldActivityLogger(), nullptr);
  // The data keeps a bare pointer to a logger on this test's stack, while the fixture's state
  // outlives the test body.
  state()->per_context_data()->set_activity_logger(nullptr);
}

}  // namespace
}  // namespace engine
