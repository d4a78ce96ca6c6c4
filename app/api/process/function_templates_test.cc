/*
 * Runs scripts against the three kinds of template and checks what reached the native side, what
 * was thrown, and when callback states are destroyed. The fixture installs one global function per
 * kind, and the recording functions behind them write to file-level variables that the tests read
 * afterwards. The later tests leave scripts aside: they build data objects around a state that
 * counts its destruction, to follow ownership through garbage collection and teardown.
 */
#include "app/api/process/function_templates.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_function_data.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// What the bound native functions saw; reset by every test.
std::vector<std::u16string> g_strings;
std::vector<bool> g_dictionary_had_key;
int g_no_argument_calls = 0;

void RecordString(const std::u16string& text) { g_strings.push_back(text); }
void RecordDictionary(const ScriptDictionary& options) {
  bool flag = false;
  // One entry per call: true only when the key was read and holds true, so a missing key and
  // {flag: false} both record false.
  g_dictionary_had_key.push_back(options.GetBoolean("flag", &flag) && flag);
}
void CountCall() { ++g_no_argument_calls; }

class FunctionTemplateTest : public ScriptEngineTest {
 protected:
  // The base SetUp comes first, because isolate() and context() are needed below. The recorders
  // are file-level and outlive a test, hence the clearing.
  void SetUp() override {
    ScriptEngineTest::SetUp();
    g_strings.clear();
    g_dictionary_had_key.clear();
    g_no_argument_calls = 0;
    Install("text", CreateWideStringFunctionTemplate(isolate(), &RecordString));
    Install("options", CreateDictionaryFunctionTemplate(isolate(), &RecordDictionary));
    Install("tick", CreateNoArgumentFunctionTemplate(isolate(), &CountCall));
  }

  void Install(std::string_view name, v8::Local<v8::FunctionTemplate> function_template) {
    SetGlobal(name, function_template->GetFunction(context()).ToLocalChecked());
  }
};

TEST_F(FunctionTemplateTest, WideStringFunctionGetsUtf16AndReturnsUndefined) {
  // The doubled backslashes leave the escapes for the script parser. The result is seven UTF-16
  // units: five for "café" and the space, two for the surrogate pair of U+1F600.
  v8::Local<v8::Value> result = Run("text('caf\\u00e9 \\u{1F600}', 'ignored')");
  ASSERT_FALSE(result.IsEmpty()) << LastErrorMessage();
  EXPECT_TRUE(result->IsUndefined());
  ASSERT_EQ(g_strings.size(), 1u);
  EXPECT_EQ(g_strings[0], u"caf\u00e9 \U0001F600");
  // An empty string is a proper argument, not a missing one, so the call succeeds and records an
  // entry.
  ASSERT_FALSE(Run("text('')").IsEmpty());
  EXPECT_EQ(g_strings.back(), u"");
}

TEST_F(FunctionTemplateTest, RefusedArgumentsThrowAndRunNothing) {
  struct Case {
    const char* call;
    const char* kind;
    const char* message;
  };
  // The message ends with the refused value as text: a function shows its source, while a String
  // object shows as [object String] and not as its content.
  const Case cases[] = {
      {"text()", "TypeError", "This call is missing an argument."},
      {"text(5)", "TypeError", "Argument 0 is not of a kind this call takes: 5"},
      {"text(new String('x'))", "TypeError", "Argument 0 is not of a kind this call takes: [object String]"},
      {"text(null)", "TypeError", "Argument 0 is not of a kind this call takes: null"},
      {"text(undefined)", "TypeError", "Argument 0 is not of a kind this call takes: undefined"},
      {"options()", "TypeError", "This call is missing an argument."},
      {"options(() => 1)", "TypeError", "Argument 0 is not of a kind this call takes: () => 1"},
      {"options('x')", "TypeError", "Argument 0 is not of a kind this call takes: x"},
      {"options(7)", "TypeError", "Argument 0 is not of a kind this call takes: 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // An empty handle means that the script threw; an undefined result would be a non-empty
    // handle.
    EXPECT_TRUE(Run(c.call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), c.kind);
    EXPECT_EQ(LastErrorMessage(), c.message);
  }
  EXPECT_TRUE(g_strings.empty());
  EXPECT_TRUE(g_dictionary_had_key.empty());
}

TEST_F(FunctionTemplateTest, DictionaryFunctionTakesObjectsAndArrays) {
  // Arrays and dates pass because the test is for an object that is not a function. They have no
  // `flag` key, so they record false.
  ASSERT_FALSE(Run("options({flag: true}); options([]); options(new Date(0))").IsEmpty())
      << LastErrorMessage();
  EXPECT_EQ(g_dictionary_had_key, (std::vector<bool>{true, false, false}));
}

TEST_F(FunctionTemplateTest, NoArgumentFunctionIgnoresArgumentsAndWorksWithNew) {
  // The `new` call counts as well, which depends on the template being made with
  // ConstructorBehavior::kAllow: 1 + 1 + 1 = 3.
  ASSERT_FALSE(Run("tick(); tick(1, 2); new tick()").IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(g_no_argument_calls, 3);
}

// A holder-mode converter refuses a receiver whose native object is gone before it reads any
// argument.
void HolderModeWideString(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  std::u16string text;
  if (ConvertWideStringParameter(&text, &cursor, kHolderParameter)) g_strings.push_back(text);
  // In holder mode the value comes from the receiver, so the cursor must still stand at argument
  // 0, whether the conversion succeeded or not.
  EXPECT_EQ(cursor.next_index(), 0);
}

TEST_F(FunctionTemplateTest, HolderWithoutNativeObjectIsRefusedWithKindB) {
  v8::Local<v8::ObjectTemplate> with_field = v8::ObjectTemplate::New(isolate());
  with_field->SetInternalFieldCount(1);
  v8::Local<v8::Object> released = with_field->NewInstance(context()).ToLocalChecked();
  // A null pointer in field 0 represents a native object that is gone; the object itself remains
  // usable from script.
  released->SetAlignedPointerInInternalField(0, nullptr);
  v8::Local<v8::Object> alive = with_field->NewInstance(context()).ToLocalChecked();
  // The engine accepts only aligned pointers here, which the address of an int satisfies; the
  // value is never read.
  static int native_object = 0;
  alive->SetAlignedPointerInInternalField(0, &native_object);
  SetGlobal("released", released);
  SetGlobal("alive", alive);
  SetGlobal("method", v8::Function::New(context(), &HolderModeWideString).ToLocalChecked());

  // Two ways to have no native object: a null field, and an ordinary object without internal
  // fields. Both must give the same error.
  for (const char* call : {"method.call(released, 'x')", "method.call({}, 'x')"}) {
    SCOPED_TRACE(call);
    EXPECT_TRUE(Run(call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), "Error");
    EXPECT_EQ(LastErrorMessage(), "Native object is released");
  }
  EXPECT_EQ(std::string_view(kNativeObjectGoneMessage).size(), 25u);
  // A live holder is converted itself; an object never converts to a string.
  EXPECT_TRUE(Run("method.call(alive, 'x')").IsEmpty());
  // TypeError instead of Error shows that the receiver passed the native-object check and failed
  // later, in the string conversion.
  EXPECT_EQ(LastErrorKind(), "TypeError");
  EXPECT_TRUE(g_strings.empty());
}

// A bound function data object whose callback state counts its destruction.
struct CountingState : base::BoundCallbackState {
  // Borrowed from the test, whose counter must outlive the state.
  int* destroyed;
};

// Receives the base pointer and casts back to the concrete type, so that delete frees the whole
// object. The count is raised first because the pointer to it lives inside the state.
void DestroyCountingState(base::BoundCallbackState* state) {
  auto* counting = static_cast<CountingState*>(state);
  ++*counting->destroyed;
  delete counting;
}

// Fills the invoke slot that InitHeader takes; the templates built on it are never called.
void InvokeNothing(base::BoundCallbackState*) {}

class CountingFunctionData final : public CallbackFunctionData {
 public:
  CountingFunctionData(v8::Isolate* isolate, const base::BoundCallback& callback)
      : CallbackFunctionData(isolate, callback, 0) {}
};

TEST_F(FunctionTemplateTest, CollectedTemplateDataReleasesItsCallback) {
  int destroyed = 0;
  {
    // The template is reachable only through a handle of this scope, so closing the scope makes it
    // collectable.
    v8::HandleScope scope(isolate());
    auto* state = new CountingState;
    base::BoundCallbackState::InitHeader(
        state, reinterpret_cast<base::BoundCallbackState::InvokeEntry>(&InvokeNothing),
        &DestroyCountingState);
    state->destroyed = &destroyed;
    // The callback takes over the state's first reference; nothing else in the test releases it.
    base::BoundCallback callback = base::AdoptBoundCallbackState(state);
    auto* data = new CountingFunctionData(isolate(), callback);
    v8::FunctionTemplate::New(isolate(), &DispatchNoArgumentCall, data->GetExternal(isolate()));
    // The data object holds its own reference now; the creator's goes here.
  }
  EXPECT_EQ(destroyed, 0);
  // Asks the engine for a full collection now, so the count can be checked on the next line.
  isolate()->LowMemoryNotification();
  EXPECT_EQ(destroyed, 1);
}

// The collector need not release every template's data before the instance goes: the teardown
// deletes what is left, once, and leaves alone what the collector already released.
TEST_F(FunctionTemplateTest, TeardownDeletesTemplateDataTheCollectorLeft) {
  int kept_destroyed = 0;
  int collected_destroyed = 0;
  v8::Global<v8::FunctionTemplate> kept;
  // Both rounds build the same thing with their own counter; only the first template is also held
  // by a Global, so only the second can be collected.
  for (int* destroyed : {&kept_destroyed, &collected_destroyed}) {
    v8::HandleScope scope(isolate());
    auto* state = new CountingState;
    base::BoundCallbackState::InitHeader(
        state, reinterpret_cast<base::BoundCallbackState::InvokeEntry>(&InvokeNothing),
        &DestroyCountingState);
    state->destroyed = destroyed;
    auto* data = new CountingFunctionData(isolate(), base::AdoptBoundCallbackState(state));
    v8::Local<v8::FunctionTemplate> made =
        v8::FunctionTemplate::New(isolate(), &DispatchNoArgumentCall, data->GetExternal(isolate()));
    if (destroyed == &kept_destroyed) kept.Reset(isolate(), made);
  }
  isolate()->LowMemoryNotification();
  EXPECT_EQ(collected_destroyed, 1);
  EXPECT_EQ(kept_destroyed, 0);  // still reachable from the template
  DeleteBoundFunctionDataOf(isolate());
  EXPECT_EQ(kept_destroyed, 1);
  // Still 1: a second deletion of the collected object would have raised it to 2.
  EXPECT_EQ(collected_destroyed, 1);
  DeleteBoundFunctionDataOf(isolate());  // nothing is left to delete
  EXPECT_EQ(kept_destroyed, 1);
  kept.Reset();
}

}  // namespace
}  // namespace app
