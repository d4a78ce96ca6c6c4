/*
 * Drives a key-value iterable through a fake cursor that counts its fetches, and checks what
 * script sees. One path is ForEach, which starts an iteration and calls a script function for each
 * pair until the cursor ends or the function throws. Another is IterableIterator, given a cursor
 * directly and stepped with Next. The last test is separate: it lists the indices of an object
 * whose length comes from native code.
 */
#include "engine/bindings/conversions/iterable_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// Counts through a pointer, so the test can still read the number of fetches when the cursor
// itself is out of reach. The counter must outlive the cursor.
class PairCursor : public IterationCursor<RefString, ObjectOrString> {
 public:
  PairCursor(int count, int* fetches) : count_(count), fetches_(fetches) {}
  bool FetchNextItem(ScriptContextState*, RefString* key, ObjectOrString* value,
                     BindingErrorState&) override {
    // Counted before the end check, so the fetch that reports the end counts too: walking 3 pairs
    // gives 4.
    ++*fetches_;
    if (next_ == count_) return false;
    // Keys k0, k1, ...; the first key is the null string, the last value a null union.
    if (next_ > 0) *key = FromUtf8("k" + std::to_string(next_));
    // Nothing is written for the last value. With 3 pairs the values are v0, v1 and then
    // untouched, so the null expected in the tests also shows that v1 does not carry over.
    if (next_ + 1 < count_) {
      value->tag = ObjectOrString::kString;
      value->string = FromUtf8("v" + std::to_string(next_));
    }
    ++next_;
    return true;
  }

 private:
  int count_;
  int next_ = 0;
  int* fetches_;
};

class Pairs : public KeyValueIterable<RefString, ObjectOrString> {
 public:
  explicit Pairs(int count) : count_(count) {}
  IterationCursor<RefString, ObjectOrString>* StartIteration(ScriptContextState*,
                                                             BindingErrorState&) override {
    // Each iteration gets a new cursor starting at pair 0, but all of them add to the one counter
    // in this object.
    return MakeGarbageCollected<PairCursor>(count_, &fetches);
  }
  int fetches = 0;

 private:
  int count_;
};

using IterableTest = BindingTest;

TEST_F(IterableTest, ForEachPassesValueKeyAndObject) {
  // The key goes through JSON.stringify so that an empty string prints as two quotes and could not
  // be confused with null or a missing key.
  Run("var calls = []; var self = {name: 'self'}; var owner = {name: 'owner'};"
      "function record(value, key, object) {"
      "  calls.push(`${this.name}:${value}:${JSON.stringify(key)}:${object.name}`); return 0; }");
  Pairs pairs(3);
  SilentBindingErrorState errors(isolate());
  pairs.ForEach(state(), ContextualScriptValue(state(), Run("owner")),
                ContextualScriptValue(state(), Run("record")),
                ContextualScriptValue(state(), Run("self")), errors);
  EXPECT_EQ(errors.code(), kNoError);
  EXPECT_EQ(RunString("calls.join('|')"),
            "self:v0:\"\":owner|self:v1:\"k1\":owner|self:null:\"k2\":owner");
  EXPECT_EQ(pairs.fetches, 4);

  Pairs empty(0);
  Run("calls = []");
  empty.ForEach(state(), ContextualScriptValue(state(), Run("owner")),
                ContextualScriptValue(state(), Run("record")),
                ContextualScriptValue(state(), Run("self")), errors);
  // Even with no pairs the cursor is asked once, and the callback does not run.
  EXPECT_EQ(empty.fetches, 1);
  EXPECT_EQ(RunString("String(calls.length)"), "0");
}

TEST_F(IterableTest, ForEachStopsAtAThrow) {
  Pairs pairs(3);
  SilentBindingErrorState errors(isolate());
  pairs.ForEach(
      state(), ContextualScriptValue(state(), Run("({})")),
      ContextualScriptValue(state(), Run("(function(v, k) { if (k == 'k1') throw 'no'; })")),
      ContextualScriptValue(state(), Run("undefined")), errors);
  EXPECT_EQ(errors.code(), kRethrowCode);
  EXPECT_EQ(pairs.fetches, 2);  // the third pair is never fetched
}

TEST_F(IterableTest, IteratorSteps) {
  int fetches = 0;
  // With kEntries each step's value is a [key, value] array.
  auto* iterator = MakeGarbageCollected<IterableIterator<RefString, ObjectOrString>>(
      MakeGarbageCollected<PairCursor>(2, &fetches), IterationKind::kEntries);
  SilentBindingErrorState errors(isolate());
  std::vector<std::string> steps;
  for (int i = 0; i < 3; ++i) {
    ContextualScriptValue result;
    iterator->Next(&result, state(), errors);
    SetGlobal("step", result.ToLocal(isolate()));
    // JSON.stringify drops a property whose value is undefined, so the key list is recorded beside
    // it to show that `value` is present in the final step.
    steps.push_back(RunString("Object.keys(step).join() + '=' + JSON.stringify(step)"));
  }
  EXPECT_EQ(steps[0], "done,value={\"done\":false,\"value\":[\"\",\"v0\"]}");
  EXPECT_EQ(steps[1], "done,value={\"done\":false,\"value\":[\"k1\",null]}");
  EXPECT_EQ(steps[2], "done,value={\"done\":true}");
  // The global `step` still holds the third result here, as each round overwrites it.
  EXPECT_TRUE(RunBool("'value' in step && step.value === undefined"));
}

int32_t LengthOf(const TestWrappable* object) { return object->value; }

TEST_F(IterableTest, IndexedEnumerationListsEveryIndex) {
  v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate());
  // The native pointer goes into field 1, so two fields are the minimum.
  shape->SetInternalFieldCount(2);
  shape->SetHandler(v8::IndexedPropertyHandlerConfiguration(
      [](uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
        // From index 3 on no return value is set, and V8 goes on with its ordinary lookup.
        if (index < 3) info.GetReturnValue().Set(static_cast<int32_t>(index * 10));
      },
      nullptr, nullptr, nullptr, &IndexedPropertyEnumerator<TestWrappable, &LengthOf>));
  v8::Local<v8::Object> object = shape->NewInstance(context()).ToLocalChecked();
  auto* native = MakeGarbageCollected<TestWrappable>();
  native->value = 3;
  object->SetAlignedPointerInInternalField(1, native);
  SetGlobal("indexed", object);
  EXPECT_EQ(RunString("Object.keys(indexed).join()"), "0,1,2");
  EXPECT_EQ(RunString("Reflect.ownKeys(indexed).join()"), "0,1,2");
  // The same object now lists nothing, so the length is read at each enumeration and not stored.
  native->value = 0;
  EXPECT_EQ(RunString("Object.keys(indexed).join()"), "");
}

}  // namespace
}  // namespace engine
