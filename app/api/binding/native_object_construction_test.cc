/*
 * Builds four script classes on one call handler, varying the creator and the number of internal
 * fields, then runs script against them. One `new` must succeed; the other calls must each fail
 * with the error that belongs to their cause.
 */
#include "app/api/binding/native_object_construction.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-template.h>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class Widget final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  Widget() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag Widget::kScriptClass = {"Widget", nullptr};

// Attaches the wrapper itself, because ConstructNativeObject does no more with the returned
// pointer than test it for null.
ScriptExposedObject* MakeWidget(ArgumentCursor* cursor) {
  auto* widget = new Widget;
  widget->AttachWrapper(cursor->isolate(), cursor->info().This());
  return widget;
}
ScriptExposedObject* MakeNothing(ArgumentCursor*) { return nullptr; }
// Null comes with a pending exception here, unlike MakeNothing, so the two tell a rethrown error
// from the argument error.
ScriptExposedObject* ThrowInstead(ArgumentCursor* cursor) {
  ThrowErrorKindB(cursor->isolate(), "the creator's own error");
  return nullptr;
}

// The creator is a template argument because a v8::FunctionCallback is a plain function pointer
// and cannot carry it as state.
template <NativeObjectCreator kCreator>
void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(kCreator, &cursor);
}

using NativeObjectConstructionTest = ScriptEngineTest;

TEST_F(NativeObjectConstructionTest, OnlyNewMakesTheObjectAndCreatorErrorsPassThrough) {
  v8::HandleScope scope(isolate());
  struct Case {
    const char* name;
    v8::FunctionCallback callback;
    int fields;
  };
  // Fieldless uses the creator that works for Widget, so its failure can come only from the field
  // count of 0.
  const Case classes[] = {
      {"Widget", &Construct<&MakeWidget>, 1},
      {"Nothing", &Construct<&MakeNothing>, 1},
      {"Throwing", &Construct<&ThrowInstead>, 1},
      {"Fieldless", &Construct<&MakeWidget>, 0},
  };
  for (const Case& c : classes) {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate(), c.callback);
    // Set before GetFunction, since a template must not change once it has been instantiated.
    tmpl->InstanceTemplate()->SetInternalFieldCount(c.fields);
    SetGlobal(c.name, tmpl->GetFunction(context()).ToLocalChecked());
  }

  v8::Local<v8::Value> made = Run("new Widget(1, 2)");
  ASSERT_FALSE(made.IsEmpty()) << LastErrorMessage();
  EXPECT_NE(UnwrapScriptObject<Widget>(isolate(), made), nullptr);

  struct Failure {
    const char* source;
    const char* kind;
    const char* message;
  };
  const Failure failures[] = {
      {"Widget()", "Error", kConstructWithoutNewMessage},
      {"new Nothing()", "TypeError", ""},
      {"new Throwing()", "Error", "the creator's own error"},
      {"new Fieldless()", "TypeError", ""},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.source);
    EXPECT_TRUE(Run(f.source).IsEmpty());
    EXPECT_EQ(LastErrorKind(), f.kind);
    // An empty message means that the kind alone is checked, as for the two argument errors.
    if (f.message[0] != '\0') {
      EXPECT_EQ(LastErrorMessage(), f.message);
    }
  }
}

}  // namespace
}  // namespace app
