/*
 * Exercises the internal-field variants by adding, removing and replacing functions, then reading
 * the hidden array back through script as a short text of its live indices and its length. That
 * text shows holes and length together.
 */
#include "engine/bindings/callbacks/hidden_references.h"

#include <gtest/gtest.h>

#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

// The last of the three fields NewWrapper reserves, 0 to 2.
constexpr int kField = 2;

class HiddenReferenceTest : public BindingTest {
 protected:
  v8::Local<v8::Object> NewWrapper() {
    v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate());
    shape->SetInternalFieldCount(3);
    v8::Local<v8::Object> wrapper = shape->NewInstance(context()).ToLocalChecked();
    SetGlobal("wrapper", wrapper);
    return wrapper;
  }
  // Object.keys skips holes, so "0/2" means one element at index 0 in an array of length 2, and
  // "/1" a lone hole.
  std::string Held(v8::Local<v8::Object> wrapper) {
    SetGlobal("held", wrapper->GetInternalField(kField));
    return RunString("Array.isArray(held) ? Object.keys(held).join() + '/' + held.length : 'none'");
  }
};

TEST_F(HiddenReferenceTest, AddTwiceRemoveOnce) {
  v8::Local<v8::Object> wrapper = NewWrapper();
  v8::Local<v8::Value> f = Run("(function f() {})");
  v8::Local<v8::Value> g = Run("(function g() {})");
  EXPECT_EQ(Held(wrapper), "none");
  EXPECT_TRUE(AddHiddenReference(isolate(), wrapper, f, kField));
  EXPECT_TRUE(AddHiddenReference(isolate(), wrapper, f, kField));
  EXPECT_EQ(Held(wrapper), "0,1/2");
  RemoveHiddenReference(isolate(), wrapper, g, kField);  // never added
  EXPECT_EQ(Held(wrapper), "0,1/2");
  RemoveHiddenReference(isolate(), wrapper, f, kField);
  EXPECT_EQ(Held(wrapper), "0/2");  // the later index went; the length stays
}

TEST_F(HiddenReferenceTest, ReplaceWithNullRemovesAndAddsNothing) {
  v8::Local<v8::Object> wrapper = NewWrapper();
  v8::Local<v8::Value> handler = Run("(function handler() {})");
  ScriptEventListener* listener =
      GetScriptEventListener(context(), handler, true, kFindOrCreateListener);
  ReplaceHiddenReference(isolate(), wrapper, nullptr, handler, kField);
  EXPECT_EQ(Held(wrapper), "0/1");
  ReplaceHiddenReference(isolate(), wrapper, listener, Run("null"), kField);
  // The null value is not a function, so only the removal acts: index 0 becomes a hole and the
  // length stays 1.
  EXPECT_EQ(Held(wrapper), "/1");
}

}  // namespace
}  // namespace engine
