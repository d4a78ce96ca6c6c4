/*
 * Checks how binding errors are recorded, given a lead-in and thrown, along with the message
 * builders and error objects they rest on. Most tests record into an error state inside an inner
 * block, read its code and message there, and inspect try_catch() after the block, once the state
 * has been destroyed. Other tests cover the forms that never throw, recording while the instance
 * is terminating, and the two number ranges in use: small codes for DOM exceptions and 1000 to
 * 1004 for native errors. SetGlobal hands a caught or made value to script, so that its class and
 * text are judged as a page would see them.
 */
#include "engine/bindings/conversions/binding_error_state.h"

#include <gtest/gtest.h>

#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// Copies code unit by code unit, one char for each, so it suits ASCII text; a unit above 0x7F is
// not expanded into a multi-byte sequence.
std::string Utf8(const RefString& string) {
  std::string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

using BindingErrorStateTest = BindingTest;

// For a type error the lead-in belongs to the thrown text alone: message() still gives "m" while
// the script error says "Setting Y.x: m". The rows that expect a bare "m" cover a missing member
// name and kinds that take no lead-in even when names are given.
TEST_F(BindingErrorStateTest, ThrownMessageHasTheLeadInOfItsContextKind) {
  struct Case {
    int32_t kind;
    const char* interface_name;
    const char* member_name;
    const char* thrown;
  };
  const Case kCases[] = {
      {kSetterContext, "Y", "x", "Setting Y.x: m"},
      {kGetterContext, "Y", "x", "Reading Y.x: m"},
      {kOperationContext, "Y", "x", "Calling Y.x: m"},
      {kConstructorContext, "Y", nullptr, "Constructing Y: m"},
      {kIndexedSetterContext, "Y", nullptr, "Setting an item of Y: m"},
      {kOperationContext, "Y", nullptr, "m"},  // a member kind without its member name
      {kNoContext, "Y", "x", "m"},             // kind 10 never gets a lead-in
      {kFurtherContext, "Y", nullptr, "m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.thrown);
    // Without this reset, a row that threw nothing would be judged by the exception left over from
    // the row before.
    try_catch().Reset();
    {
      BindingErrorState errors(isolate(), c.kind, c.interface_name, c.member_name);
      errors.ThrowTypeError("m");
      EXPECT_EQ(errors.code(), kTypeErrorCode);
      EXPECT_EQ(Utf8(errors.message()), "m");  // stored unchanged
    }
    // Stops the test here when nothing was thrown, since the lines below need a real exception
    // value.
    ASSERT_TRUE(try_catch().HasCaught());
    v8::Local<v8::Value> error = try_catch().Exception();
    EXPECT_TRUE(error->IsNativeError());
    SetGlobal("caught", error);
    // The expression gives the message only for a TypeError; for another class it gives false,
    // which matches no row.
    EXPECT_EQ(RunString("caught instanceof TypeError && caught.message"), c.thrown);
  }
}

// An empty message stays empty: with a lead-in, script would see "Setting Y.x: " with nothing
// after the colon.
TEST_F(BindingErrorStateTest, EmptyMessageGetsNoLeadIn) {
  {
    BindingErrorState errors(isolate(), kSetterContext, "Y", "x");
    errors.ThrowTypeError("");
    EXPECT_TRUE(errors.message().IsEmpty());
  }
  SetGlobal("caught", try_catch().Exception());
  EXPECT_EQ(RunString("caught.message"), "");
}

TEST_F(BindingErrorStateTest, MessageBuildersFromATable) {
  // The last digit picks the ending except in the teens: 21 and 101 take "st", while 11 and 111
  // take "th". Zero and negative numbers take "th" too, so -1 does not follow 1.
  const std::pair<int32_t, const char*> kOrdinals[] = {
      {1, "1st"},   {21, "21st"}, {101, "101st"}, {11, "11th"}, {111, "111th"}, {12, "12th"},
      {22, "22nd"}, {13, "13th"}, {23, "23rd"},   {0, "0th"},   {-1, "-1th"},   {2, "2nd"}};
  for (auto [n, text] : kOrdinals) EXPECT_EQ(Utf8(BuildOrdinalText(n)), text) << n;

  // The noun follows the expected count and the verb the given one, so both change between the
  // rows: 1 and 0 give "argument" with "were", 2 and 1 give "arguments" with "was".
  const struct {
    uint32_t expected, given;
    const char* text;
  } kCounts[] = {
      {1, 0, "At least 1 argument is needed; 0 were given."},
      {2, 1, "At least 2 arguments are needed; 1 was given."},
      {3, 2, "At least 3 arguments are needed; 2 were given."},
  };
  for (const auto& c : kCounts) {
    EXPECT_EQ(Utf8(BuildArgumentCountMessage(c.expected, c.given)), c.text);
  }
  // The division gives positive infinity, and the type name passed along does not show up in this
  // text.
  EXPECT_EQ(Utf8(BuildNonFiniteMessage(1.0 / 0.0, "long")),
            "The value given is infinite; it must be a finite number.");
  EXPECT_EQ(Utf8(FormatDoubleForMessage(2.5)), "2.5");
  // The bound is exclusive, so index 3 already fails against bound 3. Being equal and being beyond
  // have separate wordings.
  EXPECT_EQ(Utf8(BuildIndexBoundMessage(3, 3)),
            "The index 3 is out of range: it reaches the bound 3.");
  EXPECT_EQ(Utf8(BuildIndexBoundMessage(4, 3)),
            "The index 4 is out of range: it is past the bound 3.");
  // An operation or a constructor that fails without a message says only that it failed.
  EXPECT_EQ(Utf8(BuildContextMessage(kOperationContext, "Y", "x", RefString())),
            "Calling Y.x failed.");
  EXPECT_EQ(Utf8(BuildContextMessage(kConstructorContext, "Y", nullptr, RefString())),
            "Constructing Y failed.");
}

// Recording does not throw on the spot. A second recording replaces both code and message, so a
// single error comes out, built from the later pair.
TEST_F(BindingErrorStateTest, TheLastOfTwoRecordingsIsThrown) {
  {
    BindingErrorState errors(isolate(), kNoContext, nullptr, nullptr);
    errors.ThrowTypeError("first");
    errors.ThrowSecondNativeError("second");
    EXPECT_EQ(errors.code(), kSecondNativeErrorCode);
    EXPECT_EQ(Utf8(errors.message()), "second");
  }
  SetGlobal("caught", try_catch().Exception());
  // The class is checked as well as the text, which shows that the first call's TypeError kind did
  // not survive.
  EXPECT_TRUE(RunBool("caught instanceof RangeError && caught.message === 'second'"));
}

// An empty rethrow still counts as a recording: it replaces the earlier type error's code and
// clears its message, yet holds no value to throw. The earlier error is therefore dropped as well,
// not thrown in its place.
TEST_F(BindingErrorStateTest, RethrowingAnEmptyValueThrowsNothing) {
  {
    BindingErrorState errors(isolate(), kNoContext, nullptr, nullptr);
    errors.ThrowTypeError("earlier");
    errors.RethrowValue(v8::Local<v8::Value>());
    EXPECT_EQ(errors.code(), kRethrowCode);
    EXPECT_TRUE(errors.message().IsNull());
    EXPECT_FALSE(errors.HasException());
  }
  EXPECT_FALSE(try_catch().HasCaught());
}

// Both forms keep the code so that a caller can ask whether something failed, but leave no
// exception pending when their blocks end.
TEST_F(BindingErrorStateTest, SilentFormNeverThrows) {
  {
    SilentBindingErrorState errors(isolate());
    errors.ThrowDomException(9, "state");
    EXPECT_EQ(errors.code(), 9);
    EXPECT_FALSE(errors.HasException());
    errors.RethrowValue(v8::Integer::New(isolate(), 1));
    EXPECT_EQ(errors.code(), kRethrowCode);
  }
  {
    NonThrowingErrorState errors;
    errors.ThrowTypeError("never thrown");
    EXPECT_EQ(errors.code(), kTypeErrorCode);
  }
  EXPECT_FALSE(try_catch().HasCaught());
}

// The record-only form needs no engine instance: it keeps the code and the message with its
// lead-in, and there is nothing to throw.
TEST(BindingErrorStateRecordOnlyTest, RecordsCodesAndPrefixedMessagesWithoutAnInstance) {
  // Leaving out the isolate selects the record-only form. Here message() itself carries the
  // lead-in, since no later throw could add it.
  BindingErrorState errors(kOperationContext, "Node", "appendChild");
  EXPECT_TRUE(errors.IsRecordOnly());
  errors.ThrowDomException(kHierarchyRequestErrorCode, "The new child contains the parent.");
  EXPECT_EQ(errors.code(), kHierarchyRequestErrorCode);
  EXPECT_EQ(Utf8(errors.message()), "Calling Node.appendChild: The new child contains the parent.");
  EXPECT_FALSE(errors.HasException());
  errors.ThrowTypeError("plain");
  EXPECT_EQ(errors.code(), kTypeErrorCode);
  // There is no instance to make a value in, so an empty handle is passed; the code is still
  // replaced.
  errors.RethrowValue(v8::Local<v8::Value>());
  EXPECT_EQ(errors.code(), kRethrowCode);
}

TEST_F(BindingErrorStateTest, WhileTerminatingTheCodeIsKeptAndNothingThrown) {
  // Both start out opposite to the expected results, -1 against 9 and true against false, so the
  // test fails if the callback never runs.
  int32_t code_seen = -1;
  bool value_seen = true;
  DefineFunction("recordWhileTerminating", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    // This only requests termination; it takes effect when script next runs, which is why the
    // callback goes on to run a script of its own.
    isolate->TerminateExecution();
    // Running script now ends at once and leaves the instance terminating.
    v8::Local<v8::Script> script = v8::Script::Compile(isolate->GetCurrentContext(),
                                                       EngineStringFromText(isolate, "for (;;) {}"))
                                       .ToLocalChecked();
    EXPECT_TRUE(script->Run(isolate->GetCurrentContext()).IsEmpty());
    EXPECT_TRUE(isolate->IsExecutionTerminating());
    // The state is created and destroyed inside the callback, so its whole life falls within the
    // termination.
    BindingErrorState errors(isolate, kOperationContext, "Y", "x");
    errors.ThrowDomException(9, "late");
    code_seen = errors.code();
    value_seen = errors.HasException();
  });
  // The trailing 1 would be the result if script carried on after the call; an empty result shows
  // that the termination unwound it.
  EXPECT_TRUE(Run("recordWhileTerminating(); 1").IsEmpty());
  EXPECT_TRUE(try_catch().HasTerminated());
  // Termination has to be cancelled before the last check, which runs script again to show that
  // the instance is still usable.
  isolate()->CancelTerminateExecution();
  EXPECT_EQ(code_seen, 9);
  EXPECT_FALSE(value_seen);
  EXPECT_EQ(RunString("'alive'"), "alive");
}

TEST_F(BindingErrorStateTest, DomExceptionCarriesNameMessageCodeAndCompanionStack) {
  DefineFunction("failWithState", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    BindingErrorState errors(info.GetIsolate(), kOperationContext, "Widget", "open");
    // The recorded code and the one script reads are separate numberings: 9 selects
    // InvalidStateError, whose `code` property is 11.
    errors.ThrowDomException(9, "not now");
    // Unlike a type error, a DOM exception has its lead-in in the stored message already.
    EXPECT_EQ(Utf8(errors.message()), "Calling Widget.open: not now");
  });
  // Two prototype steps lead from the exception to Error.prototype, through its own class
  // prototype. The function name `where` is looked for in the stack text to show that the stack
  // was taken at the failing call.
  EXPECT_TRUE(RunBool(R"(
    function where() { try { failWithState(); } catch (e) { return e; } }
    var e = where();
    e.name === 'InvalidStateError' && e.code === 11 &&
        e.message === "Calling Widget.open: not now" &&
        Object.prototype.toString.call(e) === '[object DOMException]' &&
        e instanceof Error && Object.getPrototypeOf(Object.getPrototypeOf(e)) === Error.prototype &&
        typeof e.stack === 'string' && e.stack.indexOf('not now') >= 0 &&
        e.stack.indexOf('where') >= 0)"));
  v8::Local<v8::Value> e = Run("e");
  v8::Local<v8::Value> companion;
  // The companion is a native error stored under a private key, which script cannot list or read.
  ASSERT_TRUE(e.As<v8::Object>()
                  ->GetPrivate(context(), EngineInstanceData::From(isolate())->ErrorCompanionKey())
                  .ToLocal(&companion));
  EXPECT_TRUE(companion->IsNativeError());
}

TEST_F(BindingErrorStateTest, DomExceptionTableAndConsoleText) {
  // A null message selects the default text of the code, here code 22 with the legacy number 25.
  DomException* clone = CreateErrorFromCode(22, RefString(), RefString());
  EXPECT_EQ(Utf8(clone->name()), "DataCloneError");
  EXPECT_EQ(clone->legacy_code(), 25);
  EXPECT_EQ(Utf8(clone->message()), DomExceptionDefaultMessage(22));
  // The third argument is the fuller text: only the unsanitized console form shows it, while the
  // other form keeps to the script-visible message.
  DomException* security = CreateErrorFromCode(15, Str("short"), Str("full detail"));
  EXPECT_EQ(Utf8(security->ToConsoleTextUnsanitized()), "SecurityError: full detail");
  EXPECT_EQ(Utf8(security->ToConsoleText()), "SecurityError: short");
  // Code 36 has a name but no legacy number, so it reports 0. With no fuller text, the unsanitized
  // form falls back to the message.
  DomException* later = CreateErrorFromCode(36, Str("gone"), RefString());
  EXPECT_EQ(later->legacy_code(), 0);
  EXPECT_EQ(Utf8(later->ToConsoleTextUnsanitized()), "InvalidPointerId: gone");
}

TEST_F(BindingErrorStateTest, NativeErrorKindsAreDistinct) {
  const char* kKinds[] = {"Error", "TypeError", "RangeError", "SyntaxError", "ReferenceError"};
  // The codes are consecutive and index the table directly: 1002 reads kKinds[2], "RangeError".
  // Renumbering them would break the lookup.
  for (int32_t code = 1000; code <= 1004; ++code) {
    SetGlobal("made", MakeNativeEngineError(isolate(), code, RefString()));
    EXPECT_EQ(RunString("made.constructor.name"), kKinds[code - 1000]);
    EXPECT_EQ(RunString("made.message"), "");  // no message is the empty one
  }
  // An empty value still becomes an own `value` property holding undefined, and `done` is created
  // first.
  SetGlobal("step", CreateIteratorResultObject(isolate(), true, v8::Local<v8::Value>()));
  EXPECT_TRUE(
      RunBool("step.done === true && step.value === undefined && "
              "Object.keys(step).join() === 'done,value'"));
}

using BindingErrorStateDeathTest = BindingTest;

// The block runs in a child process, so the trap does not end the test run; the text is matched
// against what the child prints to its error output.
TEST_F(BindingErrorStateDeathTest, RecordingCodeZeroTraps) {
  EXPECT_DEATH(
      {
        SilentBindingErrorState errors(isolate());
        errors.SetErrorCode(0, RefString());
      },
      "recorded with a code");
}

}  // namespace
}  // namespace engine
