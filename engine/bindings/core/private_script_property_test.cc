/*
 * Stores hidden values on script objects and in a native holder, then checks who can read them
 * back: symbols of equal name, other contexts of the same world, and an isolated world.
 */
#include "engine/bindings/core/private_script_property.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

using PrivateScriptPropertyTest = BindingTest;

TEST_F(PrivateScriptPropertyTest, RegisteredSymbolsAreSharedAndPlainOnesAreNot) {
  v8::Local<v8::Object> object = Run("({visible: 1})").As<v8::Object>();
  v8::Local<v8::Private> registered = CreateRegisteredPrivateSymbol(isolate(), "Test#hidden");
  object->SetPrivate(context(), registered, v8::Number::New(isolate(), 7)).Check();

  // An equal name reaches the same property; a plain symbol of the name does not.
  v8::Local<v8::Value> back =
      PrivatePropertyKey(CreateRegisteredPrivateSymbol(isolate(), "Test#hidden"), isolate())
          .GetFrom(object);
  ASSERT_FALSE(back.IsEmpty());
  EXPECT_EQ(back.As<v8::Number>()->Value(), 7);
  // The same text gives a new symbol here, so the 7 stored above is not found and the result is
  // empty rather than undefined.
  EXPECT_TRUE(PrivatePropertyKey(CreatePrivateSymbol(isolate(), "Test#hidden"), isolate())
                  .GetFrom(object)
                  .IsEmpty());
  EXPECT_TRUE(PrivatePropertyKey(CreatePrivateSymbol(isolate(), nullptr), isolate())
                  .GetFrom(object)
                  .IsEmpty());
  // An empty object handle returns early, before any lookup that could trap.
  EXPECT_TRUE(PrivatePropertyKey(registered, isolate()).GetFrom({}).IsEmpty());
  // Scripts see nothing of it.
  SetGlobal("o", object);
  // One own key, 'visible', is left: private symbols are missing even from Reflect.ownKeys, which
  // does list ordinary symbols.
  EXPECT_TRUE(
      RunBool("Reflect.ownKeys(o).length === 1 && JSON.stringify(o) === '{\"visible\":1}'"));
}

TEST_F(PrivateScriptPropertyTest, AWorldScopedValueIsOnlyForTheWorldThatStoredIt) {
  // Static because the callback below captures nothing and can reach the value only through a
  // variable with static storage.
  static ContextualScriptValue* stored = nullptr;
  ContextualScriptValue value(state(), Run("({mine: true})"));
  stored = &value;
  DefineFunction("readStored", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    ReturnWorldScopedValue(info, *stored);
  });
  // Comparing two reads shows that the stored object itself comes back, not a copy.
  EXPECT_TRUE(RunBool("readStored().mine === true && readStored() === readStored()"));

  // Another context of the main world shares the world, so it sees the value.
  v8::Local<v8::Context> sibling = NewContext(&MainScriptWorld());
  {
    v8::Context::Scope enter(sibling);
    EXPECT_TRUE(RunBool("readStored() !== null && readStored().mine === true"));
  }
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 31);
  v8::Local<v8::Context> isolated = NewContext(world.get());
  {
    v8::Context::Scope enter(isolated);
    EXPECT_TRUE(RunBool("readStored() === null"));
  }
  ContextualScriptValue nothing;
  // The callback follows the pointer at each call, so swapping it is enough to test the
  // nothing-stored case.
  stored = &nothing;
  EXPECT_TRUE(RunBool("readStored() === null"));
  // Both values are locals of this test, so the static pointer must not outlast them.
  stored = nullptr;
}

}  // namespace
}  // namespace engine
