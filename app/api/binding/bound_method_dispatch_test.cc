/*
 * Evaluates script snippets in a V8 context against C++ functions bound through the dispatch
 * templates, and checks the result, the error and what the native side saw. SetUp publishes the
 * wrapped objects and bound functions as script globals. Two table tests then run one expression
 * per row, turning the result into JSON so that one string comparison fits every result kind.
 * Several natives append to the shared g_calls, which lets the first table prove that a refused
 * call never reached its native. The last two tests cover the lifetime of bound state and how a
 * dictionary stores numbers a double cannot hold.
 */
#include "app/api/binding/bound_method_dispatch.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/keyword_choice.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// What the bound natives saw; reset by every test.
std::vector<std::string> g_calls;

class Item : public ScriptExposedObject {
 public:
  // Run-time identity of the class. NameReference reads the name through class_tag(), and the
  // `stranger` rows expect an object carrying another tag to be refused where an Item is wanted.
  static const ScriptClassTag kScriptClass;
  Item() : ScriptExposedObject(&kScriptClass) {}

  // The result counts bytes of the std::string, not characters; the row uses plain ASCII, so 'abc'
  // gives 3 either way.
  int32_t Measure(const std::string& text) {
    g_calls.push_back("measure " + text);
    return static_cast<int32_t>(text.size());
  }
  void Touch() { g_calls.push_back("touch"); }
  std::u16string Title() const { return u"t\u00eftle"; }
  // Returns an empty handle without throwing; the row expects script to see undefined, not an
  // error.
  v8::Local<v8::Value> Nothing() { return {}; }
  // Reads the cursor position without consuming anything. `item.readRest(1, 2)` logs 0, so the
  // receiver does not take up an argument index.
  bool ReadRest(ArgumentCursor* cursor) {
    g_calls.push_back("rest at " + std::to_string(cursor->next_index()));
    return true;
  }
};
const ScriptClassTag Item::kScriptClass = {"Item", nullptr};

// Exposed like Item but unrelated to it. Its wrapper is made from Item's template, so script finds
// `measure` on it and only the native type can make the call fail.
class Stranger : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  Stranger() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag Stranger::kScriptClass = {"Stranger", nullptr};

void TakeTwo(const std::string& first, int32_t second) {
  g_calls.push_back("two " + first + " " + std::to_string(second));
}
// The cursor follows a converted parameter, so it starts where that one stopped: `name` uses index
// 0 and the log shows 1, even though the script passes no second argument.
bool NameThenCursor(const std::string& name, ArgumentCursor* cursor) {
  g_calls.push_back(name + " next " + std::to_string(cursor->next_index()));
  return true;
}
// The two escaped bytes are the UTF-8 form of one accented letter. The row expects that single
// letter back, so narrow strings must be decoded as UTF-8 on the way to script.
std::string Greeting() { return "h\xc3\xa9llo"; }
void TakePath(const base::FilePath& path) { g_calls.push_back("path " + path.ToUtf8Text()); }
bool Flip(bool value) { return !value; }
int32_t Echo(int32_t value) { return value; }
// The isolate parameter is not filled from script. The row passes a 1 that no parameter takes, and
// the call still succeeds.
void NoResult(v8::Isolate*) { g_calls.push_back("void"); }
std::vector<std::string> Names() { return {"a", "b"}; }
void Pair(Item* item, const std::string& text) {
  g_calls.push_back("pair " + std::to_string(item != nullptr) + " " + text);
}

// The further argument and result kinds.
std::string WideOrNull(const NullableWideString& text) {
  // Narrows each wide character to a char, which is faithful for ASCII only. The brackets make the
  // empty text that comes from null visible as [].
  return "[" + std::string(text.text.begin(), text.text.end()) + "]";
}
double Half(double value) { return value / 2; }
int32_t CountEntries(const base::ValueDictionary& dictionary) {
  return static_cast<int32_t>(dictionary.size());
}
int32_t CountElements(const base::ValueList& list) { return static_cast<int32_t>(list.size()); }
int64_t Beyond53() { return (int64_t{1} << 53) + 1; }
// The value is -12884901888 - 5 = -12884901893. Its low 32 bits alone would read as -5, so the row
// catches a result cut to 32 bits. The shift is done on a positive number and negated afterwards.
int64_t NegativeIdentity() { return -(int64_t{3} << 32) - 5; }
// 4294967295 would come out as -1 if the result passed through a signed 32-bit integer.
uint32_t Largest() { return std::numeric_limits<uint32_t>::max(); }
runtime_base::ParsedUrl Address() { return runtime_base::ParsedUrl("http://a.test/b"); }
// Null and undefined arrive with neither native nor object, giving "none". "broken" would mean an
// object came through without its native; the rows expect a plain {} to be refused before this
// function runs.
std::string NameReference(const NativeReference& reference) {
  if (reference.native == nullptr) return reference.object.IsEmpty() ? "none" : "broken";
  return reference.native->class_tag()->name;
}
// The callback runs before this function returns, which the row relies on: it reads `seen`
// straight after the call.
void CallWithTwo(v8::Isolate* isolate, const TwoValueScriptCallback& callback) {
  callback.Run(v8::Integer::New(isolate, 1), MakeScriptString(isolate, "two"));
}
// A keyword converts to its position in the list, so reordering the words changes the numbers the
// rows expect. The flag decides case folding: with false 'Keep' is refused, with true in the next
// table 'TEXT' is accepted as 0.
constexpr KeywordTable kExactModes = {{"clear", "keep", "activate"}, false};
constexpr KeywordTable kFoldedFormats = {{"text", "bundle", "single"}, true};
int32_t ExactMode(KeywordChoice<kExactModes> mode) { return mode.value; }
int32_t FoldedFormat(KeywordChoice<kFoldedFormats> format) { return format.value; }
// The second handle is empty on purpose. The row expects it to become an undefined element and not
// to fail the whole array.
std::vector<v8::Local<v8::Object>> Handles(v8::Isolate* isolate) {
  return {v8::Object::New(isolate), v8::Local<v8::Object>()};
}

class BoundMethodDispatchTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    g_calls.clear();
    v8::Local<v8::FunctionTemplate> item_class = v8::FunctionTemplate::New(isolate());
    // The template has to be complete, internal field and methods alike, before the first
    // NewInstance below, because V8 does not support changing a function template once it has been
    // instantiated.
    item_class->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> proto = item_class->PrototypeTemplate();
    proto->Set(isolate(), "measure", CreateMemberTemplate(isolate(), BindMethod(&Item::Measure)));
    proto->Set(isolate(), "touch", CreateMemberTemplate(isolate(), BindMethod(&Item::Touch)));
    proto->Set(isolate(), "title", CreateMemberTemplate(isolate(), BindMethod(&Item::Title)));
    proto->Set(isolate(), "nothing", CreateMemberTemplate(isolate(), BindMethod(&Item::Nothing)));
    proto->Set(isolate(), "readRest", CreateMemberTemplate(isolate(), BindMethod(&Item::ReadRest)));
    v8::Local<v8::Object> item = NewInstance(item_class);
    (new Item)->AttachWrapper(isolate(), item);
    SetGlobal("item", item);
    v8::Local<v8::Object> gone = NewInstance(item_class);
    // The pointer is kept so that a test can delete the native while the script object `gone`
    // stays reachable.
    item_ = new Item;
    item_->AttachWrapper(isolate(), gone);
    SetGlobal("gone", gone);
    // Uses Item's template for a Stranger, so the wrapper has the right shape and methods but the
    // wrong native class.
    v8::Local<v8::Object> stranger = NewInstance(item_class);
    (new Stranger)->AttachWrapper(isolate(), stranger);
    SetGlobal("stranger", stranger);

    Install("takeTwo", CreateFunctionTemplate(isolate(), &TakeTwo));
    Install("nameThenCursor", CreateFunctionTemplate(isolate(), &NameThenCursor));
    Install("greeting", CreateFunctionTemplate(isolate(), &Greeting));
    Install("takePath", CreateFunctionTemplate(isolate(), &TakePath));
    Install("flip", CreateFunctionTemplate(isolate(), &Flip));
    Install("echo", CreateFunctionTemplate(isolate(), &Echo));
    Install("noResult", CreateFunctionTemplate(isolate(), &NoResult));
    Install("names", CreateFunctionTemplate(isolate(), &Names));
    Install("pair", CreateFunctionTemplate(isolate(), &Pair));
    Install("wideOrNull", CreateFunctionTemplate(isolate(), &WideOrNull));
    Install("half", CreateFunctionTemplate(isolate(), &Half));
    Install("countEntries", CreateFunctionTemplate(isolate(), &CountEntries));
    Install("countElements", CreateFunctionTemplate(isolate(), &CountElements));
    Install("beyond53", CreateFunctionTemplate(isolate(), &Beyond53));
    Install("negativeIdentity", CreateFunctionTemplate(isolate(), &NegativeIdentity));
    Install("largest", CreateFunctionTemplate(isolate(), &Largest));
    Install("address", CreateFunctionTemplate(isolate(), &Address));
    Install("nameReference", CreateFunctionTemplate(isolate(), &NameReference));
    Install("callWithTwo", CreateFunctionTemplate(isolate(), &CallWithTwo));
    Install("handles", CreateFunctionTemplate(isolate(), &Handles));
    Install("exactMode", CreateFunctionTemplate(isolate(), &ExactMode));
    Install("foldedFormat", CreateFunctionTemplate(isolate(), &FoldedFormat));
    // Objects as results: none, one with its wrapper, one without, and a maker's pair.
    unwrapped_ = std::make_unique<Item>();
    // Looks the object up through script, so it must come after the global `item` is set.
    Item* wrapped = UnwrapScriptObject<Item>(isolate(), Run("item"));
    Item* unwrapped = unwrapped_.get();
    // The two pointers are bound in advance and script supplies only `which`, an index that must
    // be 0 to 2. The rows expect null for the null pointer, the existing wrapper for 1, and
    // undefined for the object without a wrapper.
    Install("objectResult", CreateFunctionTemplate(
                                isolate(), base::BindRepeating(
                                               [](Item* wrapped, Item* unwrapped, int32_t which) {
                                                 Item* items[] = {nullptr, wrapped, unwrapped};
                                                 return items[which];
                                               },
                                               wrapped, unwrapped)));
    // Returning {} gives an empty handle with a null pointer, which the row expects as undefined;
    // a plain null Item* from objectResult(0) gives null instead. With `made` true, script gets
    // the very same object as `item`.
    Install(
        "pairResult",
        CreateFunctionTemplate(
            isolate(), base::BindRepeating(
                           [](Item* wrapped, bool made) -> std::pair<v8::Local<v8::Object>, Item*> {
                             if (!made) return {};
                             return {wrapped->GetWrapper(), wrapped};
                           },
                           wrapped)));
  }

  // ToLocalChecked ends the process on an empty handle, so a broken setup stops here and not in a
  // later row.
  v8::Local<v8::Object> NewInstance(v8::Local<v8::FunctionTemplate> tmpl) {
    return tmpl->GetFunction(context()).ToLocalChecked()->NewInstance(context()).ToLocalChecked();
  }
  void Install(std::string_view name, v8::Local<v8::FunctionTemplate> function_template) {
    SetGlobal(name, function_template->GetFunction(context()).ToLocalChecked());
  }

  Item* item_ = nullptr;  // the native object of `gone`, deleted by the tests that need it
  std::unique_ptr<Item> unwrapped_;  // an object that never had a wrapper
};

// The separator is added only once there is text before it: {"a", "b"} gives "a; b", and an empty
// log gives "", which is what refused calls are compared with.
std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += (text.empty() ? "" : "; ") + call;
  return text;
}

TEST_F(BoundMethodDispatchTest, CallsConvertTheirArgumentsOrRefuseTheCall) {
  delete item_;  // `gone` is now an empty shell
  struct Case {
    const char* script;
    const char* result;  // JSON of the result, or "" when the call throws
    const char* kind;
    const char* message;
    const char* calls;
  };
  // A released native is reported differently by role: as receiver, `gone.measure('x')` throws a
  // plain Error, while as argument, `pair(gone, 'p')` throws the TypeError for argument 0. An
  // empty last column on a successful row only means that the native does not log.
  const Case kCases[] = {
      {"item.measure('abc')", "3", "", "", "measure abc"},
      {"item.measure()", "", "TypeError", "This call is missing an argument.", ""},
      {"item.measure(5)", "", "TypeError", "Argument 0 is not of a kind this call takes: 5", ""},
      {"item.measure.call({}, 'x')", "", "Error", "Native object is released", ""},
      {"gone.measure('x')", "", "Error", "Native object is released", ""},
      {"stranger.measure('x')", "", "TypeError", "Argument 0 is not of a kind this call takes: x", ""},
      {"item.touch()", "\"undefined\"", "", "", "touch"},
      {"item.nothing()", "\"undefined\"", "", "", ""},
      {"item.title()", "\"t\u00eftle\"", "", "", ""},
      {"item.readRest(1, 2)", "true", "", "", "rest at 0"},
      {"takeTwo('a', 2)", "\"undefined\"", "", "", "two a 2"},
      // A failing converter does not advance, and the next one still reads: here it takes the
      // 1 that the string converter refused.
      {"takeTwo(1, 'b')", "", "TypeError", "Argument 0 is not of a kind this call takes: 1", ""},
      {"takeTwo('a')", "", "TypeError", "This call is missing an argument.", ""},
      // The holder check fails first; the string converter's own error replaces it.
      {"gone.measure(5)", "", "TypeError", "Argument 0 is not of a kind this call takes: 5", ""},
      {"nameThenCursor('n')", "true", "", "", "n next 1"},
      {"greeting()", "\"h\u00e9llo\"", "", "", ""},
      {"takePath(null)", "\"undefined\"", "", "", "path "},
      {"takePath('/a\\0b')", "\"undefined\"", "", "", "path /a"},
      {"takePath(1)", "", "TypeError", "Argument 0 is not of a kind this call takes: 1", ""},
      {"flip(false)", "true", "", "", ""},
      {"flip(0)", "", "TypeError", "Argument 0 is not of a kind this call takes: 0", ""},
      {"echo(-7)", "-7", "", "", ""},
      {"echo(1.5)", "", "TypeError", "Argument 0 is not of a kind this call takes: 1.5", ""},
      {"noResult(1)", "\"undefined\"", "", "", "void"},
      {"names()", "[\"a\",\"b\"]", "", "", ""},
      {"pair(item, 'p')", "\"undefined\"", "", "", "pair 1 p"},
      {"pair(stranger, 'p')", "", "TypeError", "Argument 0 is not of a kind this call takes: [object Object]",
       ""},
      {"pair(gone, 'p')", "", "TypeError", "Argument 0 is not of a kind this call takes: [object Object]", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    // Cleared per row, so that the comparison at the end sees this row's calls alone.
    g_calls.clear();
    v8::HandleScope scope(isolate());
    // JSON.stringify(undefined) yields undefined and not a string, so it is replaced by the word
    // first; `item.touch()` therefore gives "undefined" in quotes. The expression is evaluated as
    // the arrow function's argument, so whatever it throws leaves the whole script.
    std::string wrapped =
        std::string("(r => JSON.stringify(r === undefined ? 'undefined' : r))(") + c.script + ")";
    v8::Local<v8::Value> result = Run(wrapped);
    // An empty column can stand for a throw because no JSON text is empty.
    if (*c.result == '\0') {
      EXPECT_TRUE(result.IsEmpty());
      EXPECT_EQ(LastErrorKind(), c.kind);
      EXPECT_EQ(LastErrorMessage(), c.message);
    } else {
      // Stops the whole test, not just the row, since the next check needs a value; the script's
      // error message is printed with the failure.
      ASSERT_FALSE(result.IsEmpty()) << LastErrorMessage();
      EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(result), c.result);
    }
    // Checked for throwing rows too: there it shows that the native was not entered, even when
    // some arguments had converted.
    EXPECT_EQ(Joined(g_calls), c.calls);
  }
}

TEST_F(BoundMethodDispatchTest, FurtherKindsConvertOrRefuseWithTheArgumentError) {
  struct Case {
    const char* script;
    const char* result;  // JSON of the result, or "" when the call throws
    const char* message;
  };
  // Null and undefined are not interchangeable: wideOrNull takes null but refuses undefined, while
  // nameReference takes both and refuses only a missing argument or an object with no native.
  // Every refusal here must be a TypeError, so the rows carry no kind.
  const Case kCases[] = {
      {"wideOrNull('ab')", "\"[ab]\"", ""},
      {"wideOrNull(null)", "\"[]\"", ""},
      {"wideOrNull(undefined)", "", "Argument 0 is not of a kind this call takes: undefined"},
      {"wideOrNull(1)", "", "Argument 0 is not of a kind this call takes: 1"},
      {"half(3)", "1.5", ""},
      {"half('4')", "", "Argument 0 is not of a kind this call takes: 4"},
      {"half(true)", "", "Argument 0 is not of a kind this call takes: true"},
      {"countEntries({a: 1, b: {c: 2}})", "2", ""},
      {"countEntries('x')", "", "Argument 0 is not of a kind this call takes: x"},
      {"countElements([1, 'two', null])", "3", ""},
      {"countElements({})", "", "Argument 0 is not of a kind this call takes: #<Object>"},
      // 2^53 + 1 has no double of its own; the nearest is 2^53.
      {"beyond53() === 2 ** 53", "true", ""},
      {"negativeIdentity()", "-12884901893", ""},
      {"largest()", "4294967295", ""},
      {"address()", "\"http://a.test/b\"", ""},
      {"nameReference(null)", "\"none\"", ""},
      {"nameReference(undefined)", "\"none\"", ""},
      {"nameReference(item)", "\"Item\"", ""},
      {"nameReference(stranger)", "\"Stranger\"", ""},
      {"nameReference({})", "", "Argument 0 is not of a kind this call takes: #<Object>"},
      {"nameReference()", "", "This call is missing an argument."},
      {"(() => { let seen; callWithTwo((a, b) => { seen = [a, b]; }); return seen; })()",
       "[1,\"two\"]", ""},
      {"callWithTwo({})", "", "Argument 0 is not of a kind this call takes: #<Object>"},
      {"[exactMode('clear'), exactMode('keep'), exactMode('activate')]", "[0,1,2]", ""},
      {"exactMode('Keep')", "", "Argument 0 is not of a kind this call takes: Keep"},
      {"exactMode(1)", "", "Argument 0 is not of a kind this call takes: 1"},
      {"[foldedFormat('TEXT'), foldedFormat('Bundle'), foldedFormat('single')]", "[0,1,2]", ""},
      {"foldedFormat('singl')", "", "Argument 0 is not of a kind this call takes: singl"},
      {"handles().map((h) => typeof h)", "[\"object\",\"undefined\"]", ""},
      {"objectResult(0)", "null", ""},
      {"objectResult(1) === item", "true", ""},
      {"objectResult(2)", "\"undefined\"", ""},
      {"pairResult(true) === item", "true", ""},
      {"pairResult(false)", "\"undefined\"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    v8::HandleScope scope(isolate());
    std::string wrapped =
        std::string("(r => JSON.stringify(r === undefined ? 'undefined' : r))(") + c.script + ")";
    v8::Local<v8::Value> result = Run(wrapped);
    if (*c.result == '\0') {
      EXPECT_TRUE(result.IsEmpty());
      EXPECT_EQ(LastErrorKind(), "TypeError");
      EXPECT_EQ(LastErrorMessage(), c.message);
    } else {
      ASSERT_FALSE(result.IsEmpty()) << LastErrorMessage();
      EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(result), c.result);
    }
  }
}

// An owned object moved into a bound state dies with the state, once nothing refers to the
// function any more; a native object bound by pointer is left alone.
struct Tracked {
  explicit Tracked(int* deletions) : deletions(deletions) {}
  // Writes through the pointer, so the counter must outlive the object.
  ~Tracked() { ++*deletions; }
  int* deletions;
};

// Takes the owner by reference because a repeating callback can run many times and must keep its
// state; a result of -1 would show that the pointer had been lost.
int32_t UseOwned(const std::unique_ptr<Tracked>& owned, int32_t value) {
  return owned ? value : -1;
}
int32_t UseBorrowed(Tracked* borrowed, int32_t value) { return borrowed ? value : -1; }

TEST_F(BoundMethodDispatchTest, DroppingTheFunctionFreesItsDataAndState) {
  // Both counters are declared before `borrowed`. Locals are destroyed in reverse order, so its
  // destructor still finds a live counter.
  int owned_deletions = 0;
  int borrowed_deletions = 0;
  Tracked borrowed(&borrowed_deletions);
  {
    // The inner scope ends before the collection; while its handles existed, they would keep both
    // functions reachable.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Function> owned = CreateBoundFunction(
        context(), base::BindRepeating(&UseOwned, std::make_unique<Tracked>(&owned_deletions)));
    v8::Local<v8::Function> lent =
        CreateBoundFunction(context(), base::BindRepeating(&UseBorrowed, &borrowed));
    v8::Local<v8::Value> three = v8::Integer::New(isolate(), 3);
    for (v8::Local<v8::Function> function : {owned, lent}) {
      v8::Local<v8::Value> result;
      // Getting 3 back, not -1, proves that the bound pointer arrived ahead of the script
      // argument.
      ASSERT_TRUE(function->Call(context(), v8::Undefined(isolate()), 1, &three).ToLocal(&result));
      EXPECT_EQ(result->Int32Value(context()).FromJust(), 3);
    }
    // Calling the function must not use up the owned object.
    EXPECT_EQ(owned_deletions, 0);
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(owned_deletions, 1);
  // `borrowed` is still alive on the stack here, so any count above 0 would mean the binding had
  // deleted something it was only lent.
  EXPECT_EQ(borrowed_deletions, 0);
}

TEST_F(BoundMethodDispatchTest, LargestUnsignedIsStoredAsTwoToThe64) {
  ScriptDictionary dictionary = ScriptDictionary::Create(isolate());
  // The largest value is 2^64 - 1, which needs 64 significant bits where a double has 53. The
  // nearest double is 2^64, and the script comparison expects exactly that.
  ASSERT_TRUE(dictionary.SetUnsignedNumber("big", std::numeric_limits<uint64_t>::max()));
  SetGlobal("d", dictionary.GetHandle());
  v8::Local<v8::Value> same = Run("d.big === 2 ** 64");
  ASSERT_FALSE(same.IsEmpty());
  EXPECT_TRUE(same->IsTrue());
  int32_t integer = 0;
  ASSERT_TRUE(dictionary.SetValue("half", v8::Number::New(isolate(), 1.5)));
  // 1.5 has no integer value, so the read must report failure and not round or cut it to 1.
  EXPECT_FALSE(dictionary.GetInteger("half", &integer));
}

}  // namespace
}  // namespace app
