/*
 * Checks the event record through its public methods: slots and copied texts after Initialize and
 * MoveFrom, the JSON for values, ids, flows, scopes and filters, the readable line and the memory
 * estimate. Most JSON checks search the output for an exact fragment, so they depend on member
 * spelling and spacing; others parse it with the JSON reader to show that the whole document is
 * well formed. The tests share one category and small helpers, and each builds its own events.
 */
#include "base/trace/trace_event.h"

#include <math.h>

#include <limits>
#include <sstream>
#include <string>

#include "base/callback/bind.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// The JSON and readable-line tests compare against this exact category name.
const TraceCategory* TestCategory() { return GetCategoryEnabled("kiln.event_test"); }

// Writes a nested object, so a test can tell JSON embedded as structure from JSON quoted as text.
// It leaves EstimateOverhead to the base class, whose figure MemoryEstimate checks.
class JsonObject : public TraceArgumentObject {
 public:
  void AppendAsJson(std::string* out) const override { out->append("{\"inner\":[1,2]}"); }
};

// The default filter is empty, which lets all arguments through.
std::string ToJson(const TraceEvent& event, const TraceArgumentFilter& filter = {}) {
  std::string json;
  event.AppendAsJson(&json, filter);
  return json;
}

// Callers check the result for null before using it, which is how text that does not parse shows
// up as a failure.
std::unique_ptr<ValueDictionary> Parse(const std::string& json) {
  return ValueDictionary::TakeFromOwned(ReadJson(json));
}

TEST(TraceEventTest, FreshEventAndArgumentSlots) {
  TraceEvent event;
  EXPECT_EQ(event.duration(), -1);
  EXPECT_EQ(event.phase(), 'B');

  // One more argument than an event keeps, to exercise the limit of two.
  const char* names[] = {"a", "b", "c"};
  const uint8_t types[] = {kTraceArgInt, kTraceArgBool, kTraceArgUint};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(-4),
                                       TraceArgumentValue::FromBool(true),
                                       TraceArgumentValue::FromUint(9)};
  event.Initialize(7, 100, 0, 'X', TestCategory(), "three", nullptr, 0, 0, 3, names, types, values,
                   nullptr, 0);
  // Compares addresses, not characters: without the copy flag the event must point at the caller's
  // own texts.
  EXPECT_EQ(event.arg_name(0), names[0]);
  EXPECT_EQ(event.arg_name(1), names[1]);
  EXPECT_EQ(event.duration(), -1);

  // Fills the same record again with one argument. Slot 1 held "b" from the first call and must
  // now read as unused, although the arrays passed in still have entries there.
  event.Initialize(7, 100, 0, 'X', TestCategory(), "one", nullptr, 0, 0, 1, names, types, values,
                   nullptr, 0);
  EXPECT_EQ(event.arg_name(1), nullptr);
  EXPECT_EQ(event.arg_type(1), kTraceArgUint);
  EXPECT_EQ(event.arg_value(1).bits(), 0u);
  // No copy flag and no copied-string argument, so no buffer may be allocated.
  EXPECT_EQ(event.copied_strings(), nullptr);
}

TEST(TraceEventTest, CopyFlagCopiesTextsAndTurnsStringsIntoCopiedStrings) {
  // Held in strings that can be overwritten later, so that a pointer kept by mistake would show
  // the changed text.
  std::string name = "name";
  std::string scope = "scope";
  std::string arg_name = "arg";
  std::string text = "text";
  const char* names[] = {arg_name.c_str()};
  const uint8_t types[] = {kTraceArgString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromString(text.c_str())};

  // The control case: without the flag neither the type nor the address of the text changes.
  TraceEvent plain;
  plain.Initialize(1, 1, 0, 'I', TestCategory(), name.c_str(), nullptr, 0, 0, 1, names, types,
                   values, nullptr, 0);
  EXPECT_EQ(plain.arg_type(0), kTraceArgString);
  EXPECT_EQ(plain.arg_value(0).AsString(), text.c_str());

  TraceEvent copied;
  copied.Initialize(1, 1, 0, 'I', TestCategory(), name.c_str(), scope.c_str(), 0, 0, 1, names,
                    types, values, nullptr, kTraceFlagCopy);
  ASSERT_NE(copied.copied_strings(), nullptr);
  // Name, scope, argument name and value, each with its terminator: 20 bytes in one buffer.
  EXPECT_EQ(copied.copied_strings()->size(), 5u + 6u + 4u + 5u);
  EXPECT_EQ(copied.arg_type(0), kTraceArgCopiedString);
  // Overwrites each source with a text of equal length. The expectations below hold only if the
  // event reads its own copies.
  name = "XXXX";
  scope = "YYYYY";
  arg_name = "ZZZ";
  text = "WWWW";
  EXPECT_STREQ(copied.name(), "name");
  EXPECT_STREQ(copied.scope(), "scope");
  EXPECT_STREQ(copied.arg_name(0), "arg");
  EXPECT_STREQ(copied.arg_value(0).AsString(), "text");

  // A copied-string argument is copied even without the flag.
  const uint8_t copy_types[] = {kTraceArgCopiedString};
  std::string own = "own";
  const TraceArgumentValue own_values[] = {TraceArgumentValue::FromString(own.c_str())};
  TraceEvent partly;
  partly.Initialize(1, 1, 0, 'I', TestCategory(), "n", nullptr, 0, 0, 1, names, copy_types,
                    own_values, nullptr, 0);
  own = "xyz";
  EXPECT_STREQ(partly.arg_value(0).AsString(), "own");
  // Only the value is copied in this case; the argument name still points at the caller's text.
  EXPECT_EQ(partly.arg_name(0), names[0]);

  // Moving keeps the texts where the buffer put them.
  TraceEvent moved;
  moved.MoveFrom(&copied);
  EXPECT_STREQ(moved.name(), "name");
  EXPECT_STREQ(moved.arg_value(0).AsString(), "text");
  // The source must give up its buffer and also its pointers into it, and read as a fresh event.
  EXPECT_EQ(copied.copied_strings(), nullptr);
  EXPECT_EQ(copied.name(), nullptr);
  EXPECT_EQ(copied.phase(), 'B');
}

TEST(TraceEventTest, ValuesAsJsonText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Rows cover the limits of the 64-bit types, doubles that need ".0" and ones that do not, and
  // the quoted forms for NaN and the infinities. The smallest signed value is spelled as a
  // subtraction because its digits without the sign do not fit a long long. The last two rows use
  // types that append nothing.
  struct Case {
    uint8_t type;
    TraceArgumentValue value;
    const char* expected;
  } cases[] = {
      {kTraceArgBool, TraceArgumentValue::FromBool(true), "true"},
      {kTraceArgBool, TraceArgumentValue::FromBool(false), "false"},
      {kTraceArgUint, TraceArgumentValue::FromUint(18446744073709551615ull),
       "18446744073709551615"},
      {kTraceArgInt, TraceArgumentValue::FromInt(-9223372036854775807ll - 1),
       "-9223372036854775808"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(3), "3.0"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(0.5), "0.5"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(-0.25), "-0.25"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(1e21), "1e+21"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(-0.0), "-0.0"},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(nan), "\"NaN\""},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(inf), "\"Infinity\""},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(-inf), "\"-Infinity\""},
      {kTraceArgPointer, TraceArgumentValue::FromUint(0xbeef), "\"0xbeef\""},
      {kTraceArgString, TraceArgumentValue::FromString("a\"b\n<"), "\"a\\\"b\\n\\u003Cb\""},
      {kTraceArgCopiedString, TraceArgumentValue::FromString(nullptr), "\"(null)\""},
      {0, TraceArgumentValue::FromUint(1), ""},
      {kTraceArgObject, TraceArgumentValue::FromUint(1), ""},
  };
  for (const Case& c : cases) {
    std::string out;
    // Called without an event, as the method is static and works on the type and value alone.
    TraceEvent::AppendValueAsJson(c.type, c.value, &out);
    SCOPED_TRACE(c.expected);
    // This row is recognised by its expected text, so changing the text in the table means
    // changing it here too.
    if (std::string(c.expected) == "\"a\\\"b\\n\\u003Cb\"") {
      // The escape letter case is the writer's; compare through the reader.
      std::unique_ptr<Value> read = ReadJson(out);
      ASSERT_NE(read, nullptr);
      std::string text;
      ASSERT_TRUE(read->AsString(&text));
      EXPECT_EQ(text, "a\"b\n<");
      continue;
    }
    EXPECT_EQ(out, c.expected);
  }
}

// Slot 0 runs through the value types while slot 1 holds an object each time, so each document
// mixes both kinds of argument.
TEST(TraceEventTest, JsonOfEveryArgumentTypeParses) {
  const char* names[] = {"number", "other"};
  struct Case {
    uint8_t type;
    // The NaN row matters here: a bare NaN would make the document unparsable, while the quoted
    // form reads as a text.
    TraceArgumentValue value;
  } cases[] = {
      {kTraceArgBool, TraceArgumentValue::FromBool(true)},
      {kTraceArgUint, TraceArgumentValue::FromUint(12)},
      {kTraceArgInt, TraceArgumentValue::FromInt(-12)},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(2.5)},
      {kTraceArgDouble, TraceArgumentValue::FromDouble(NAN)},
      {kTraceArgPointer, TraceArgumentValue::FromPointer(&names)},
      {kTraceArgString, TraceArgumentValue::FromString("text")},
      {kTraceArgCopiedString, TraceArgumentValue::FromString("copied")},
  };
  for (const Case& c : cases) {
    const uint8_t types[] = {c.type, kTraceArgObject};
    const TraceArgumentValue values[] = {c.value, TraceArgumentValue()};
    // Built anew in each round, because Initialize moves the object out of the array.
    std::unique_ptr<TraceArgumentObject> objects[] = {nullptr, std::make_unique<JsonObject>()};
    TraceEvent event;
    event.Initialize(5, 123, 0, 'I', TestCategory(), "all", nullptr, 0, 0, 2, names, types, values,
                     objects, 0);
    const std::string json = ToJson(event);
    SCOPED_TRACE(json);
    std::unique_ptr<ValueDictionary> parsed = Parse(json);
    ASSERT_NE(parsed, nullptr);
    std::string text;
    EXPECT_TRUE(parsed->LookupStringAtPath("ph", &text));
    EXPECT_EQ(text, "I");
    EXPECT_TRUE(parsed->LookupStringAtPath("cat", &text));
    EXPECT_EQ(text, "kiln.event_test");
    EXPECT_TRUE(parsed->LookupStringAtPath("s", &text));
    // Phase 'I' with no scope flag gives the letter "g".
    EXPECT_EQ(text, "g");
    const Value* number = nullptr;
    // Only presence is checked, since the JSON type of this value differs from row to row.
    EXPECT_TRUE(parsed->LookupPath("args.number", &number));
    const ValueList* inner = nullptr;
    // Finding a list below "other" shows that the object's JSON went in as structure, not as a
    // quoted text.
    EXPECT_TRUE(parsed->LookupListAtPath("args.other.inner", &inner));
    int32_t tid = 0;
    EXPECT_TRUE(parsed->LookupIntegerAtPath("tid", &tid));
    EXPECT_EQ(tid, 5);
  }
}

TEST(TraceEventTest, CompleteEventsIdsFlowsAndProcessIds) {
  TraceEvent event;
  // The duration is still unset (-1), so "dur" must be missing even though the phase is 'X'. The
  // thread timestamp of 3 allows "tts" now and "tdur" once a thread duration is set.
  event.Initialize(42, 10, 3, 'X', TestCategory(), "work", "scope", 0x1f, 0xab, 0, nullptr, nullptr,
                   nullptr, nullptr, kTraceFlagHasId | kTraceFlagFlowOut);
  std::string json = ToJson(event);
  EXPECT_EQ(json.find("\"dur\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"tts\":3"), std::string::npos) << json;
  EXPECT_NE(json.find("\"id\":\"0x1f\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"scope\":\"scope\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"bind_id\":\"0xab\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"flow_out\":true"), std::string::npos) << json;
  // Only the outgoing flow flag is set; either flow flag is enough for "bind_id" to be written.
  EXPECT_EQ(json.find("flow_in"), std::string::npos) << json;
  // The "args" member is present even without arguments.
  EXPECT_NE(json.find("\"args\":{}"), std::string::npos) << json;
  // Completes the event in place, after which both durations appear in the output.
  event.set_duration(7);
  event.set_thread_duration(2);
  json = ToJson(event);
  EXPECT_NE(json.find("\"dur\":7"), std::string::npos) << json;
  EXPECT_NE(json.find("\"tdur\":2"), std::string::npos) << json;
  // Without the process id flag, the pid is the recorder's and the thread field stays a thread id.
  EXPECT_NE(json.find("\"pid\":" + std::to_string(GetTraceRecorder()->process_id())),
            std::string::npos);

  // A combination of id flags writes the scope but no id.
  event.Initialize(42, 10, 0, 'n', TestCategory(), "x", "s", 5, 0, 0, nullptr, nullptr, nullptr,
                   nullptr, kTraceFlagHasId | kTraceFlagHasLocalId);
  json = ToJson(event);
  // The search text has no closing quote, so it rules out both "id" and "id2". It cannot match
  // "pid" or "tid", where another letter follows the quote.
  EXPECT_EQ(json.find("\"id"), std::string::npos) << json;
  EXPECT_NE(json.find("\"scope\""), std::string::npos) << json;
  event.Initialize(42, 10, 0, 'n', TestCategory(), "x", nullptr, 5, 0, 0, nullptr, nullptr, nullptr,
                   nullptr, kTraceFlagHasGlobalId);
  // A single id flag selects one form; the global one nests the hexadecimal id under "id2".
  EXPECT_NE(ToJson(event).find("\"id2\":{\"global\":\"0x5\"}"), std::string::npos);

  // The thread-id field holding a process id.
  event.Initialize(977, 10, 0, 'M', TestCategory(), "x", nullptr, 0, 0, 0, nullptr, nullptr,
                   nullptr, nullptr, kTraceFlagHasProcessId);
  json = ToJson(event);
  // The flag moves 977 from the thread field to "pid" and leaves -1 as the thread id.
  EXPECT_NE(json.find("\"pid\":977,\"tid\":-1"), std::string::npos) << json;
}

TEST(TraceEventTest, InstantScopes) {
  // The last case sets both scope bits, 0x8 and 0x10, which stands for no single scope and falls
  // through to "?".
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "g"}, {kTraceFlagScopeProcess, "p"}, {kTraceFlagScopeThread, "t"}, {0x18, "?"}};
  for (const auto& [flags, letter] : cases) {
    TraceEvent event;
    event.Initialize(1, 1, 0, 'I', TestCategory(), "i", nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                     nullptr, flags);
    EXPECT_NE(ToJson(event).find(std::string("\"s\":\"") + letter + "\""), std::string::npos);
  }
}

// Refuses without setting a name filter, so the placeholder replaces the whole argument object.
bool RefuseEvent(const char*, const char*, TraceArgumentNameFilter*) { return false; }
// Goes through std::string to compare characters, since comparing two char pointers would compare
// addresses.
bool KeepOnlyFirst(const char* name) { return std::string(name) == "first"; }
// Accepts the event but hands back a per-name filter, the second stage of filtering: the object is
// written and single values are hidden.
bool AcceptWithNameFilter(const char*, const char*, TraceArgumentNameFilter* name_filter) {
  *name_filter = BindRepeating(&KeepOnlyFirst);
  return true;
}

TEST(TraceEventTest, ArgumentFilterWithholdsArguments) {
  const char* names[] = {"first", "second"};
  const uint8_t types[] = {kTraceArgInt, kTraceArgInt};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(1),
                                       TraceArgumentValue::FromInt(2)};
  TraceEvent event;
  event.Initialize(1, 1, 0, 'I', TestCategory(), "f", nullptr, 0, 0, 2, names, types, values,
                   nullptr, 0);
  std::string json = ToJson(event, BindRepeating(&RefuseEvent));
  EXPECT_NE(json.find("\"args\":\"__withheld__\""), std::string::npos) << json;
  json = ToJson(event, BindRepeating(&AcceptWithNameFilter));
  // A hidden argument keeps its name and loses only its value.
  EXPECT_NE(json.find("\"args\":{\"first\":1,\"second\":\"__withheld__\"}"), std::string::npos)
      << json;
  // Shows that the placeholder stands as a valid JSON value, which the fragment search alone would
  // not prove.
  ASSERT_NE(Parse(json), nullptr);

  // An event without arguments is not asked about.
  TraceEvent bare;
  bare.Initialize(1, 1, 0, 'I', TestCategory(), "f", nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                  nullptr, 0);
  EXPECT_NE(ToJson(bare, BindRepeating(&RefuseEvent)).find("\"args\":{}"), std::string::npos);
}

// The quote inside the name must be escaped in the JSON and come back unchanged through the
// reader, while the readable line prints it raw.
TEST(TraceEventTest, EscapedNameAndPrettyPrinted) {
  const char* names[] = {"n", "s"};
  const uint8_t types[] = {kTraceArgInt, kTraceArgString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(3),
                                       TraceArgumentValue::FromString("v")};
  TraceEvent event;
  event.Initialize(1, 1, 0, 'B', TestCategory(), "quote\"d", nullptr, 0, 0, 2, names, types, values,
                   nullptr, 0);
  std::unique_ptr<ValueDictionary> parsed = Parse(ToJson(event));
  ASSERT_NE(parsed, nullptr);
  std::string name;
  parsed->LookupStringAtPath("name", &name);
  EXPECT_EQ(name, "quote\"d");

  std::ostringstream line;
  event.AppendPrettyPrinted(&line);
  // Only the text value has quotes around it, because values use the JSON writer and names do not.
  EXPECT_EQ(line.str(), "quote\"d[kiln.event_test], {n:3, s:\"v\"}");
}

TEST(TraceEventTest, ReusedSlotDoesNotKeepTheOldThreadDuration) {
  TraceEvent event;
  // Phase 'X' and a nonzero thread timestamp are both needed: without either, "tdur" is left out
  // anyway and the test would prove nothing.
  event.Initialize(1, 1, 5, 'X', TestCategory(), "a", nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                   nullptr, 0);
  event.set_thread_duration(99);
  // Reuses the record without calling Destroy, so Initialize alone has to reset the 99.
  event.Initialize(1, 1, 5, 'X', TestCategory(), "b", nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                   nullptr, 0);
  EXPECT_EQ(ToJson(event).find("tdur"), std::string::npos);
}

TEST(TraceEventTest, MemoryEstimate) {
  const uint8_t types[] = {kTraceArgObject};
  const char* names[] = {"o"};
  std::unique_ptr<TraceArgumentObject> objects[] = {std::make_unique<JsonObject>()};
  TraceEvent event;
  // The copy flag makes the event own "estimate" and "o", 9 + 2 = 11 bytes with terminators, so
  // there is a buffer to count. The value array is null because the only argument is an object.
  event.Initialize(1, 1, 0, 'I', TestCategory(), "estimate", nullptr, 0, 0, 1, names, types,
                   nullptr, objects, kTraceFlagCopy);
  OverheadTally tally;
  event.EstimateMemoryOverhead(&tally);
  EXPECT_EQ(tally.Find(kOverheadKindTraceEvent)->allocated_bytes, 144u);
  const OverheadEntry* strings = tally.Find(kOverheadKindCopiedStrings);
  ASSERT_NE(strings, nullptr);
  // The string's capacity depends on the standard library, so the test checks the rule and not one
  // number: a multiple of 16, and at least 32 for the string object plus the floor of 32 for its
  // characters.
  EXPECT_EQ(strings->allocated_bytes % 16, 0u);
  EXPECT_GE(strings->allocated_bytes, 64u);
  EXPECT_EQ(tally.Find(kOverheadKindArgumentObject)->allocated_bytes, 8u);
}

}  // namespace
}  // namespace base
