/*
 * Exercises the dictionary conversion helpers with two hand-written record types that scripts fill
 * and read back. ConvertOptions checks that the value is an object, lets ConvertBase read the
 * inherited flags, then reads its own members by their index in kOptionKeys, returning at the
 * first error. OptionsToScript goes the other way and writes selected members onto a script
 * object. The tests share one pattern: run a script in the fixture's context, convert the result
 * with a SilentBindingErrorState, then check both the recorded code and the native fields.
 */
#include "engine/bindings/conversions/dictionary_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Two dictionary types as the interface glue writes them: a base of three flags defaulting to
// false, and a derived one with a script value, a nullable string, an enumeration with a default,
// a string sequence, an interface member and a required number.
const char* const kBaseKeys[] = {"bubbles", "cancelable", "composed"};
// The position of a key is its identity: ConvertOptions and OptionsToScript pass bare indices, so
// 1 is "label" and 5 is "width". Inserting or reordering a key means changing those indices and
// the count of 6 passed along with the array.
const char* const kOptionKeys[] = {"detail", "label", "mode", "tags", "target", "width"};
const char* const kModes[] = {"auto", "manual"};

class BaseInit : public DictionaryRecord {
 public:
  bool bubbles = false;
  bool cancelable = false;
  bool composed = false;
};

// Members that can be missing show it in different ways: label by a null string, tags and width by
// a has_ flag, target by a null pointer. The mode string always has a value, because the
// constructor stores "auto" before any conversion runs.
class Options : public BaseInit {
 public:
  Options() { MakeRefStringFromUtf8(&mode, "auto", 4); }
  ContextualScriptValue detail;
  RefString label;
  RefString mode;
  bool has_tags = false;
  BufferVector<RefString> tags;
  TestWrappable* target = nullptr;
  bool has_width = false;
  double width = 0;

  // target is a bare pointer to a collected object, so it has to be reported to the tracer here.
  // The base call keeps whatever the parent types trace in the chain.
  void Trace(GcTracer* tracer) const override {
    TraceGcElement(tracer, target);
    BaseInit::Trace(tracer);
  }
};

// Fills the three flags. A member that is undefined leaves its field as the caller set it, so
// defaults come from the record and not from this function.
void ConvertBase(v8::Isolate* isolate, v8::Local<v8::Value> value, BaseInit& out,
                 BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  if (!BeginDictionaryConversion(value, &object, errors)) return;
  DictionaryMemberReader reader(isolate, object, kBaseKeys, 3, errors);
  // Pairs each flag with the key at the same index in kBaseKeys; the two orders must match, or a
  // value would land in the wrong flag.
  bool* flags[] = {&out.bubbles, &out.cancelable, &out.composed};
  for (size_t i = 0; i < 3; ++i) {
    v8::Local<v8::Value> member;
    // A failed read ends the conversion at once, with the flags converted so far left in place.
    if (!reader.Read(i, &member)) return;
    if (member->IsUndefined()) continue;
    *flags[i] = ToBooleanFast(isolate, member, errors);
  }
}

// Converts in a fixed order that scripts can observe through getters: inherited members first,
// then kOptionKeys from 0 to 5. On failure `out` keeps the members already converted, so callers
// must look at `errors` before using it.
void ConvertOptions(v8::Isolate* isolate, v8::Local<v8::Value> value, Options& out,
                    BindingErrorState& errors) {
  v8::Local<v8::Object> object;
  // A false result covers two cases. For 5 an error is already recorded and is left alone; for
  // null or undefined there is none yet, so the missing width is reported here.
  if (!BeginDictionaryConversion(value, &object, errors)) {
    // A conversion that read nothing still needs its required member.
    if (!errors.HadError() && !value.IsEmpty())
      errors.ThrowTypeError(
          DictionaryMemberMessage("Options", "width", kMemberMustBeGiven).c_str());
    return;
  }
  ConvertBase(isolate, value, out, errors);
  // ConvertBase returns nothing, so its failure shows only in `errors`. Without this check the own
  // members would still be read after an inherited getter threw.
  if (errors.HadError()) return;
  DictionaryMemberReader reader(isolate, object, kOptionKeys, 6, errors);
  v8::Local<v8::Value> member;
  if (!reader.Read(0, &member)) return;
  if (!member->IsUndefined())
    out.detail = ContextualScriptValue(
        ScriptContextState::FromContext(isolate->GetCurrentContext()), member);
  if (!reader.Read(1, &member)) return;
  // The `true` makes the member nullable: script null gives a null RefString, while the text
  // 'null' stays a four-character string.
  if (!member->IsUndefined() && !ConvertStringMember(isolate, member, true, &out.label, errors))
    return;
  if (!reader.Read(2, &member)) return;
  if (!member->IsUndefined() &&
      !ConvertEnumerationMember(isolate, member, kModes, 2, "Mode", &out.mode, errors))
    return;
  if (!reader.Read(3, &member)) return;
  if (!member->IsUndefined()) {
    // has_tags is set after the whole sequence has converted, so a failure part way leaves it
    // false even if some elements reached out.tags.
    if (!ConvertScriptValueToSequenceInto<StringElement>(member, 0, isolate, errors, out.tags))
      return;
    out.has_tags = true;
  }
  if (!reader.Read(4, &member)) return;
  if (!member->IsUndefined()) {
    // This instance check must come before the cast below, which does no checking of its own. A
    // plain `{}` fails here with a type error.
    if (!EngineInstanceData::From(isolate)->HasInstance(&TestWrappable::kWrapperTypeRecord,
                                                        member)) {
      errors.ThrowTypeError(DictionaryMemberTypeMessage("Options", "target",
                                                        kMemberObjectOfTypePrefix, "TestWrappable")
                                .c_str());
      return;
    }
    out.target = static_cast<TestWrappable*>(NativeOfWrapper(member.As<v8::Object>()));
  }
  if (!reader.Read(5, &member)) return;
  // width has no default, so undefined is an error here, unlike for the other members. Being last
  // in key order, it is reported after the others have been read.
  if (member->IsUndefined()) {
    reader.ReportMissingRequired("Options", 5);
    return;
  }
  out.width = ConvertToRestrictedDouble(isolate, member, errors);
  // The converter's return value does not reveal a failure, so the flag is taken from the error
  // state. For NaN an error is recorded and has_width stays false.
  out.has_width = !errors.HadError();
}

// Writes the base flags first, then label, mode and width. A null label and an unset width are
// left out of the object instead of being written as null or 0; detail, tags and target are not
// written. Returns false at the first refused write, and properties written before it remain.
bool OptionsToScript(v8::Isolate* isolate, const Options& options, v8::Local<v8::Object> target) {
  DictionaryMemberWriter base(isolate, target, kBaseKeys, 3);
  if (!base.Write(0, v8::Boolean::New(isolate, options.bubbles)) ||
      !base.Write(1, v8::Boolean::New(isolate, options.cancelable)) ||
      !base.Write(2, v8::Boolean::New(isolate, options.composed)))
    return false;
  DictionaryMemberWriter own(isolate, target, kOptionKeys, 6);
  if (!options.label.IsNull() && !own.Write(1, StringMemberToScript(isolate, options.label, true)))
    return false;
  if (!own.Write(2, StringMemberToScript(isolate, options.mode, false))) return false;
  if (options.has_width && !own.Write(5, v8::Number::New(isolate, options.width))) return false;
  return true;
}

// Adapts OptionsToScript to a different argument order; the unnamed object parameter has no
// influence on the result.
bool ConvertDictionaryToScriptObject(const Options& options, v8::Local<v8::Object> target,
                                     v8::Local<v8::Object>, v8::Isolate* isolate) {
  return OptionsToScript(isolate, options, target);
}

using DictionaryTest = BindingTest;

TEST_F(DictionaryTest, UndefinedNullAndEmptyObjectKeepTheDefaults) {
  for (const char* script : {"undefined", "null", "({})"}) {
    SCOPED_TRACE(script);
    BaseInit base;
    // Starting from true tells "left alone" apart from "overwritten with false", which the other
    // two flags could not show.
    base.cancelable = true;  // as if a default
    SilentBindingErrorState errors(isolate());
    ConvertBase(isolate(), Run(script), base, errors);
    EXPECT_EQ(errors.code(), kNoError);
    EXPECT_FALSE(base.bubbles);
    EXPECT_TRUE(base.cancelable);
  }
  Options options;
  EXPECT_EQ(TextOf(options.mode), "auto");
  EXPECT_TRUE(options.label.IsNull());
  EXPECT_FALSE(options.has_tags);
}

TEST_F(DictionaryTest, ConversionErrors) {
  struct Case {
    const char* script;
    int32_t code;
    const char* message_part;
  };
  // Each row fails for one reason, so rows about other members supply a valid width where the
  // conversion would otherwise get that far. An empty message_part is found at position 0 of any
  // text, so those rows test the code alone.
  const Case kCases[] = {
      {"5", kTypeErrorCode, "must be an object"},
      {"'text'", kTypeErrorCode, "must be an object"},
      {"({label: 'x'})", kTypeErrorCode, "Options.width must be given."},
      {"({width: 1, mode: 'sideways'})", kTypeErrorCode, "Mode"},
      {"({width: 1, target: {}})", kTypeErrorCode, "Options.target must be an object of type"},
      {"({width: 1, tags: 7})", kTypeErrorCode, "sequence"},
      {"({width: NaN})", kTypeErrorCode, ""},
      {"({get label() { throw 1; }, width: 1})", kRethrowCode, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    Options options;
    SilentBindingErrorState errors(isolate());
    ConvertOptions(isolate(), Run(c.script), options, errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_NE(TextOf(errors.message()).find(c.message_part), std::string::npos)
        << TextOf(errors.message());
  }
}

TEST_F(DictionaryTest, NullableStringNullDiffersFromTheStringNull) {
  Options nullable;
  SilentBindingErrorState errors(isolate());
  ConvertOptions(isolate(), Run("({label: null, mode: 'manual', width: 2})"), nullable, errors);
  EXPECT_EQ(errors.code(), kNoError);
  EXPECT_TRUE(nullable.label.IsNull());
  EXPECT_EQ(TextOf(nullable.mode), "manual");

  Options text;
  // Reuses `errors` from the first conversion. That works because the first one succeeded: with an
  // error already set, ConvertOptions would return right after ConvertBase.
  ConvertOptions(isolate(), Run("({label: 'null', width: 2})"), text, errors);
  EXPECT_FALSE(text.label.IsNull());
  EXPECT_EQ(TextOf(text.label), "null");
}

TEST_F(DictionaryTest, MembersAreReadInheritedFirstThenInKeyOrderAndStopAtAThrow) {
  // The trap logs each key before it may throw, so "tags" appears in the log while "target" and
  // "width" do not. Other keys answer undefined, which leaves mode at its default.
  Run("var order = [];"
      "var probe = new Proxy({}, {get(t, k) { order.push(k); if (k == 'tags') throw 't'; }});");
  Options options;
  SilentBindingErrorState errors(isolate());
  ConvertOptions(isolate(), Run("probe"), options, errors);
  EXPECT_EQ(errors.code(), kRethrowCode);
  EXPECT_EQ(RunString("order.join()"), "bubbles,cancelable,composed,detail,label,mode,tags");
  EXPECT_EQ(TextOf(options.mode), "auto");  // converted members stay
}

TEST_F(DictionaryTest, ScriptValueMemberIsAbsentForUndefinedAndPresentForNull) {
  SilentBindingErrorState errors(isolate());
  Options absent;
  ConvertOptions(isolate(), Run("({detail: undefined, width: 1})"), absent, errors);
  EXPECT_TRUE(absent.detail.ToLocal(isolate()).IsEmpty());
  Options present;
  ConvertOptions(isolate(), Run("({detail: null, width: 1})"), present, errors);
  // Presence and value are separate questions: a null member is stored as a real script value, so
  // the handle is not empty and holds null.
  ASSERT_FALSE(present.detail.ToLocal(isolate()).IsEmpty());
  EXPECT_TRUE(present.detail.ToLocal(isolate())->IsNull());
}

TEST_F(DictionaryTest, RoundTripThroughAScriptObject) {
  auto* target = MakeGarbageCollected<TestWrappable>();
  SetGlobal("target", WrapNative(target, context()->Global(), isolate()));
  Options options;
  SilentBindingErrorState errors(isolate());
  // The inputs need conversion on purpose: 1 becomes true and '2.5' becomes 2.5. The key `extra`
  // is in neither key table, so it is never asked for.
  ConvertOptions(isolate(),
                 Run("({bubbles: 1, tags: ['a', 'b'], target: target, width: '2.5', extra: 3})"),
                 options, errors);
  ASSERT_EQ(errors.code(), kNoError);
  EXPECT_TRUE(options.bubbles);
  EXPECT_EQ(options.tags.size(), 2u);
  EXPECT_EQ(options.target, target);
  EXPECT_EQ(options.width, 2.5);

  v8::Local<v8::Object> object = v8::Object::New(isolate());
  ASSERT_TRUE(OptionsToScript(isolate(), options, object));
  SetGlobal("written", object);
  EXPECT_EQ(RunString("JSON.stringify(written)"),
            "{\"bubbles\":true,\"cancelable\":false,\"composed\":false,\"mode\":\"auto\","
            "\"width\":2.5}");
  // A frozen target refuses the properties.
  EXPECT_FALSE(OptionsToScript(isolate(), options, Run("Object.freeze({})").As<v8::Object>()));
  // With the nullable argument false, a null string comes out as an empty script string, not as
  // script null.
  EXPECT_EQ(StringMemberToScript(isolate(), RefString(), false).As<v8::String>()->Length(), 0);
}

TEST_F(DictionaryTest, RecordSequencesAsScriptArrays) {
  std::vector<Options> records(2);
  records[1].bubbles = true;
  records[1].has_width = true;
  records[1].width = 3;
  v8::Local<v8::Value> array = NativeSequenceToScriptArray(isolate(), records, context()->Global());
  ASSERT_FALSE(array.IsEmpty());
  SetGlobal("records", array);
  // The first record never set has_width, so its object has no width property and the template
  // prints "undefined" instead of the field's 0.
  EXPECT_EQ(RunString("records.map(r => `${r.bubbles}/${r.mode}/${r.width}`).join()"),
            "false/auto/undefined,true/auto/3");
}

TEST_F(DictionaryTest, KeyNamesAreMadeOncePerInstance) {
  EXPECT_EQ(DictionaryKeyNames(isolate(), kOptionKeys, 6),
            DictionaryKeyNames(isolate(), kOptionKeys, 6));
}

}  // namespace
}  // namespace engine
