/*
 * Runs emissions from native objects into a real script engine and checks both directions. The
 * fixture installs script helpers, and NewEmitter gives each wrapper an emitting method that
 * records the call and then runs the listeners registered under the event's name. Tests set those
 * listeners from script, emit from C++, and compare the returned flag with the expected answer and
 * the script's record with the expected arguments.
 */
#include "app/api/binding/script_events.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/values/value_list.h"

namespace app {
namespace {

// Emits "closed" while it is being deleted, as objects that report their end do.
class Emitter : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  explicit Emitter(int* closed_answers = nullptr)
      : ScriptExposedObject(&kScriptClass), closed_answers_(closed_answers) {}
  ~Emitter() override {
    // This body runs before the base destructor detaches the wrapper, so a direct delete could
    // still reach listeners, while after a collection the wrapper is already gone. Adding 10 for
    // handled and 1 for not handled lets one total show both the answer and the number of
    // emissions; zero means the destructor never emitted.
    if (closed_answers_ != nullptr) *closed_answers_ += EmitEvent(this, "closed") ? 10 : 1;
  }

 private:
  // Not owned; when set, the counter must outlive the emitter, whose deletion may come as late as
  // a collection.
  int* closed_answers_;
};
const ScriptClassTag Emitter::kScriptClass = {"Emitter", nullptr};

// The script side of the wrappers: listeners per event name, and a record of every emission.
constexpr char kScriptSide[] = R"(
  var emitted = [];
  var listeners = {};
  function makeEmitting(wrapper) {
    wrapper._emitNativeEvent = function(name, event, ...payload) {
      emitted.push({name: name, sameSender: event.sender === this, payload: payload});
      for (const listener of listeners[name] || []) listener(event, ...payload);
    };
  }
)";

class ScriptEventsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // The helpers must exist before NewEmitter calls makeEmitting, and each test starts from an
    // empty record.
    ASSERT_FALSE(Run(kScriptSide).IsEmpty()) << LastErrorMessage();
  }

  // A new emitter whose wrapper is the global `name`.
  Emitter* NewEmitter(const char* name, int* closed_answers = nullptr) {
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
    // AttachWrapper traps unless the wrapper has exactly one internal field.
    tmpl->SetInternalFieldCount(1);
    v8::Local<v8::Object> wrapper = tmpl->NewInstance(context()).ToLocalChecked();
    // The global is what keeps the wrapper alive once the local handles are gone, since the
    // emitter holds it only weakly. The name is also pasted into the script source below, so it
    // must be a valid identifier.
    SetGlobal(name, wrapper);
    EXPECT_FALSE(Run(std::string("makeEmitting(") + name + ")").IsEmpty());
    // The wrapper protocol owns the emitter from the attachment on, so tests use the returned
    // pointer without deleting it.
    auto* emitter = new Emitter(closed_answers);
    emitter->AttachWrapper(isolate(), wrapper);
    return emitter;
  }

  // A script that fails is recorded as a test failure and gives an empty text, so the caller's
  // comparison still runs.
  std::string RunToText(const std::string& source) {
    v8::Local<v8::Value> result = Run(source);
    EXPECT_FALSE(result.IsEmpty()) << LastErrorMessage();
    return result.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(result);
  }
};

TEST_F(ScriptEventsTest, TheAnswerIsTheHandledFlagAfterTheListenersRan) {
  Emitter* emitter = NewEmitter("w");
  struct Case {
    const char* listeners;
    bool handled;
  };
  const Case kCases[] = {
      {"[]", false},
      {"[e => {}]", false},
      {"[e => e.preventDefault()]", true},
      {"[e => { e.defaultPrevented = 1; }]", true},
      {"[e => { e.defaultPrevented = 0; }]", false},
      {"[e => {}, e => e.preventDefault()]", true},
      // The flag is read after a listener threw.
      {"[e => { e.preventDefault(); throw new Error('listener'); }]", true},
      {"[e => { throw new Error('listener'); }]", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.listeners);
    ASSERT_FALSE(Run(std::string("listeners.ping = ") + c.listeners).IsEmpty());
    EXPECT_EQ(EmitEvent(emitter, "ping"), c.handled);
  }
  // One emission for each of the eight cases: the record is pushed before the listeners run, so
  // those that throw are counted too.
  EXPECT_EQ(RunToText("String(emitted.length) + ' ' + emitted.every(e => e.sameSender)"), "8 true");
}

TEST_F(ScriptEventsTest, PayloadsKeepTheirOrderAndKinds) {
  Emitter* emitter = NewEmitter("w");
  // A script value passes through unconverted, whereas the list below is turned into a script
  // array.
  v8::Local<v8::Value> object = Run("({k: 'v'})");
  base::ValueList launch;
  launch.AddString("--flag");
  EXPECT_FALSE(
      EmitEvent(emitter, "values", int32_t{-7}, true, std::string("t\xc3\xa9xt"), object, launch));
  // Without payload values, the rest parameter on the script side is an empty array.
  EXPECT_FALSE(EmitEvent(emitter, "none"));
  EXPECT_EQ(RunToText("JSON.stringify(emitted.map(e => [e.name, e.payload]))"),
            "[[\"values\",[-7,true,\"t\u00e9xt\",{\"k\":\"v\"},[\"--flag\"]]],[\"none\",[]]]");
}

TEST_F(ScriptEventsTest, CallbackPayloadsBecomeOneShotFunctions) {
  Emitter* emitter = NewEmitter("w");
  std::vector<std::string> answers;
  auto with_cursor = base::BindOnce(
      [](std::vector<std::string>* answers, ArgumentCursor* cursor) {
        answers->push_back("cursor " + std::to_string(cursor->count()));
      },
      &answers);
  auto with_choice = base::BindOnce(
      [](std::vector<std::string>* answers, TwoValuedChoice choice) {
        answers->push_back("choice " + std::to_string(choice.value));
      },
      &answers);
  // The listener takes the event first and the payload after it, so the two callbacks arrive as
  // its third and fourth parameters.
  ASSERT_FALSE(Run("listeners.ask = [(e, text, reply, choose) => {"
                   "  reply(1, 2); choose(true); e.preventDefault(); }]")
                   .IsEmpty());
  EXPECT_TRUE(EmitEvent(emitter, "ask", std::string("question"), with_cursor, with_choice));
  // Emission is synchronous, so both answers are in by now, in call order. The cursor counts the
  // two arguments of reply(1, 2), and passing true to choose yields the choice value 0.
  EXPECT_EQ(answers, (std::vector<std::string>{"cursor 2", "choice 0"}));
  EXPECT_EQ(RunToText("emitted[0].payload.map(p => typeof p).join(' ')"),
            "string function function");
}

TEST_F(ScriptEventsTest, EventObjectsAndModifiers) {
  struct Case {
    uint32_t flags;
    const char* modifiers;
  };
  // 0x1E is 0x02 + 0x04 + 0x08 + 0x10, so it sets all four keys; 0x01 matches none of them, and
  // the last row sets only the outer two.
  const Case kCases[] = {
      {0x1E, "true true true true"},
      {0x01, "false false false false"},
      {0x02 | 0x10, "true false false true"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    SetGlobal("m", EventFlagsToModifiers(isolate(), c.flags));
    EXPECT_EQ(RunToText("[m.shiftKey, m.ctrlKey, m.altKey, m.metaKey].join(' ')"), c.modifiers);
  }
  v8::Local<v8::Object> sender = v8::Object::New(isolate());
  SetGlobal("s", sender);
  SetGlobal("e", CreateEventObjectWithPrototype(isolate(), sender,
                                                EventFlagsToModifiers(isolate(), 0x04)));
  // The modifiers show through the prototype while the sender sits on the event itself; the flag
  // is undefined until something marks the event.
  EXPECT_EQ(
      RunToText("[e.ctrlKey, e.shiftKey, e.sender === s, String(e.defaultPrevented)].join(' ')"),
      "true false true undefined");
  // The marking member still works after the prototype was replaced.
  EXPECT_EQ(RunToText("e.preventDefault(); String(e.defaultPrevented)"), "true");
}

TEST_F(ScriptEventsTest, WithoutAWrapperOrAnEmittingMethodNothingIsEmitted) {
  int closed_answers = 0;
  {
    // The inner scope drops the local handles to the wrapper, and the script clears the global; a
    // leftover of either would keep the wrapper alive through the collection.
    v8::HandleScope scope(isolate());
    NewEmitter("w", &closed_answers);
    ASSERT_FALSE(Run("listeners.closed = [e => e.preventDefault()]; w = null").IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(closed_answers, 1);  // emitted after the wrapper was collected: false
  EXPECT_EQ(RunToText("String(emitted.length)"), "0");

  // Never attached, so its isolate is null and EmitEvent returns before touching the engine.
  Emitter unattached;
  EXPECT_FALSE(EmitEvent(&unattached, "ping"));

  Emitter* plain = NewEmitter("p");
  // Here the wrapper is alive but has no method to call, so no listener can mark the event and the
  // flag reads as false.
  ASSERT_FALSE(Run("delete p._emitNativeEvent").IsEmpty());
  EXPECT_FALSE(EmitEvent(plain, "ping"));
}

}  // namespace
}  // namespace app
