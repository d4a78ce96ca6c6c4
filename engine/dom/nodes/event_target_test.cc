/*
 * Exercises how an event target registers, removes, copies and fires listeners, by dispatching
 * events at a lone TestEventTarget and comparing what ran with an expected log. The listeners made
 * by the fixture's Listener() append a line to one shared log_, so the order of its strings is the
 * order of the calls. A test that fires more than once clears the log in between where it compares
 * the later firing on its own. Tests of the passive rules also install EventHooks, which are
 * process-wide state and are cleared again after each test.
 */
#include "engine/dom/events/event_target.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

InternedString Type(const char* name) { return InternedString(name); }

class EventTargetTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    target_ = MakeGarbageCollected<TestEventTarget>(document(), /*is_window=*/false);
  }
  void TearDown() override {
    // The hooks a test installs are locals of its body and are gone by now, so the pointer to them
    // is dropped before any later test can dispatch through it.
    SetEventHooks(nullptr);
    DomTest::TearDown();
  }

  // The listener keeps a pointer to log_ and writes its name with the event phase, such as "a
  // phase 2 at target".
  LoggingListener* Listener(const char* name) {
    return MakeGarbageCollected<LoggingListener>(name, &log_);
  }
  Event* NewEvent(const char* type, bool cancelable = false) {
    return Event::CreateWithCurrentTime(Str(type), /*bubbles=*/false, cancelable);
  }
  // Dispatches a fresh event of `type` at the test target.
  DispatchResult Fire(const char* type) { return target_->DispatchAtTarget(NewEvent(type)); }

  TestEventTarget* target_ = nullptr;
  std::vector<std::string> log_;
};

// Type, listener and capture flag together identify a registration: the same listener is taken
// once with capture false and once with capture true.
TEST_F(EventTargetTest, AListenerIsRegisteredOncePerCaptureValue) {
  LoggingListener* a = Listener("a");
  EXPECT_TRUE(target_->AddListenerWithOptions(Type("x"), a, false));
  EXPECT_FALSE(target_->AddListenerWithOptions(Type("x"), a, false));
  EXPECT_TRUE(target_->AddListenerWithOptions(Type("x"), a, true));
  // Passive and once do not make another registration.
  AddEventListenerOptionsOrBoolean passive;
  passive.kind = AddEventListenerOptionsOrBoolean::kDictionary;
  // A dictionary member counts only when its given flag is set too, so the tests set both in one
  // chained assignment.
  passive.dictionary.passive_given = passive.dictionary.passive = true;
  passive.dictionary.once_given = passive.dictionary.once = true;
  EXPECT_FALSE(target_->AddListenerWithUnion(Type("x"), a, passive));
  EXPECT_FALSE(target_->AddListenerWithOptions(Type("x"), nullptr, false));
  Fire("x");
  // One line for each of the two capture values; the refused passive once registration adds no
  // third. Both show phase 2 because the event is dispatched at the target itself.
  EXPECT_EQ(log_, (std::vector<std::string>{"a phase 2 at target", "a phase 2 at target"}));
  // Removing what is not registered changes nothing; removing the last listener drops the type.
  EXPECT_FALSE(target_->RemoveEventListener(Type("y"), a, false));
  // This b is a new listener that was never added, so the type is known but the removal still
  // answers false.
  EXPECT_FALSE(target_->RemoveEventListener(Type("x"), Listener("b"), false));
  EXPECT_TRUE(target_->RemoveEventListener(Type("x"), a, false));
  // The capture registration of a remains, so type x stays listed until that one is removed as
  // well.
  ASSERT_EQ(target_->EventTypes().size(), 1u);
  EXPECT_TRUE(target_->RemoveEventListener(Type("x"), a, true));
  EXPECT_EQ(target_->EventTypes().size(), 0u);
  EXPECT_FALSE(target_->HasEventListeners(Type("x")));
}

// Listeners changing the registrations of the firing they run in.
TEST_F(EventTargetTest, AFiringSurvivesChangesToItsListeners) {
  struct Case {
    const char* what;
    // Registers listeners a, b, c (b may act on the others); the expected calls of one firing.
    std::function<void(LoggingListener* a, LoggingListener* b, LoggingListener* c)> act;
    std::vector<std::string> calls;
  };
  auto remove = [this](LoggingListener* listener) {
    EXPECT_TRUE(target_->RemoveEventListener(Type("x"), listener, false));
  };
  // The inner lambdas capture by copy because a, b and c are parameters of act: they are gone when
  // act returns, while on_event runs later, during the firing.
  Case cases[] = {
      {"b removes itself: c still runs once",
       [&](auto*, auto* b, auto*) { b->on_event = [=](Event*) { remove(b); }; },
       {"a phase 2 at target", "b phase 2 at target", "c phase 2 at target"}},
      {"b removes the later c: c does not run",
       [&](auto*, auto* b, auto* c) { b->on_event = [=](Event*) { remove(c); }; },
       {"a phase 2 at target", "b phase 2 at target"}},
      {"b removes the earlier a: c still runs",
       [&](auto* a, auto* b, auto*) { b->on_event = [=](Event*) { remove(a); }; },
       {"a phase 2 at target", "b phase 2 at target", "c phase 2 at target"}},
      {"b adds d: d does not run in this firing",
       [&](auto*, auto* b, auto*) {
         // Listener d is appended while the list is being walked; the firing must end with the
         // listeners it started with, so the expected log has no d.
         b->on_event = [this](Event*) {
           target_->AddListenerWithOptions(Type("x"), Listener("d"), false);
         };
       },
       {"a phase 2 at target", "b phase 2 at target", "c phase 2 at target"}},
      {"b removes every listener: the firing stops after b",
       [&](auto*, auto* b, auto*) {
         // Unlike the removal of c alone, this empties the whole store under the running firing,
         // which must end there without reading on.
         b->on_event = [this](Event*) { target_->RemoveAllListeners(); };
       },
       {"a phase 2 at target", "b phase 2 at target"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one target and some leave listeners behind, such as d or the ones not
    // removed, so each case starts from an empty store.
    target_->RemoveAllListeners();
    LoggingListener* a = Listener("a");
    LoggingListener* b = Listener("b");
    // Called z only because c is the current case; it logs as "c" and is passed as the act's third
    // listener.
    LoggingListener* z = Listener("c");
    for (LoggingListener* listener : {a, b, z})
      target_->AddListenerWithOptions(Type("x"), listener, false);
    // This only sets b's on_event; the change itself happens when the firing below reaches b.
    c.act(a, b, z);
    log_.clear();
    Fire("x");
    EXPECT_EQ(log_, c.calls);
  }
}

// A once listener has to be unregistered before its callback runs. If that happened afterwards,
// the nested dispatch would find it again and recurse without end.
TEST_F(EventTargetTest, AOnceListenerThatDispatchesAgainRunsOnce) {
  LoggingListener* once = Listener("once");
  // A separate event is needed because the outer one is still in flight when the listener
  // dispatches.
  Event* inner = NewEvent("x");
  once->on_event = [&](Event*) { target_->DispatchAtTarget(inner); };
  AddEventListenerOptionsOrBoolean options;
  options.kind = AddEventListenerOptionsOrBoolean::kDictionary;
  options.dictionary.once_given = options.dictionary.once = true;
  ASSERT_TRUE(target_->AddListenerWithUnion(Type("x"), once, options));
  target_->AddListenerWithOptions(Type("x"), Listener("after"), false);
  // The outer firing logs "once", whose callback dispatches inner and logs the first "after"; then
  // the outer firing moves on and logs the second.
  Fire("x");
  // The nested dispatch finds the once listener gone already; the outer firing goes on.
  EXPECT_EQ(log_, (std::vector<std::string>{"once phase 2 at target", "after phase 2 at target",
                                            "after phase 2 at target"}));
  log_.clear();
  Fire("x");
  EXPECT_EQ(log_, std::vector<std::string>{"after phase 2 at target"});
}

// The listener after the one that stopped immediate propagation is not touched: a once listener
// there stays registered and runs in the next dispatch.
TEST_F(EventTargetTest, StoppingImmediatePropagationLeavesTheNextOnceListenerRegistered) {
  LoggingListener* stopper = Listener("stopper");
  stopper->on_event = [](Event* event) { event->StopImmediatePropagation(); };
  target_->AddListenerWithOptions(Type("x"), stopper, false);
  AddEventListenerOptionsOrBoolean once;
  once.kind = AddEventListenerOptionsOrBoolean::kDictionary;
  once.dictionary.once_given = once.dictionary.once = true;
  LoggingListener* next = Listener("next");
  ASSERT_TRUE(target_->AddListenerWithUnion(Type("x"), next, once));
  Fire("x");
  EXPECT_EQ(log_, std::vector<std::string>{"stopper phase 2 at target"});
  // Both registrations are still there: the once listener is removed only when its turn comes, and
  // the firing stopped before that.
  EXPECT_EQ(target_->GetListenerStore()->Find(Type("x"))->size(), 2u);
  // With the stopper gone, the next dispatch reaches the once listener.
  ASSERT_TRUE(target_->RemoveEventListener(Type("x"), stopper, false));
  log_.clear();
  Fire("x");
  EXPECT_EQ(log_, std::vector<std::string>{"next phase 2 at target"});
}

// Script dispatch fails with an invalid state error for an event that was never initialised and
// for one already being dispatched. The second refusal must leave the running dispatch
// undisturbed.
TEST_F(EventTargetTest, ScriptDispatchRefusesUninitialisedAndInFlightEvents) {
  auto* empty = MakeGarbageCollected<Event>();
  BindingErrorState errors;
  EXPECT_FALSE(target_->DispatchEventForScript(empty, &errors));
  EXPECT_EQ(errors.code(), kInvalidStateErrorCode);
  Event* event = NewEvent("x", /*cancelable=*/true);
  LoggingListener* nested = Listener("nested");
  BindingErrorState nested_errors;
  nested->on_event = [&](Event* in_flight) {
    // The flags are compared around the refused call, since a change to them would alter the outer
    // dispatch that is still using this event.
    uint32_t flags = in_flight->flags();
    EXPECT_FALSE(target_->DispatchEventForScript(in_flight, &nested_errors));
    EXPECT_EQ(in_flight->flags(), flags);
    // Cancels the outer dispatch, which makes its answer false as well.
    in_flight->PreventDefault();
  };
  target_->AddListenerWithOptions(Type("x"), nested, false);
  // Trust is set by hand so that the test can see script dispatch take it away.
  event->SetTrusted();
  BindingErrorState outer_errors;
  // Canceled: the script form answers false; the event is no longer trusted.
  EXPECT_FALSE(target_->DispatchEventForScript(event, &outer_errors));
  EXPECT_EQ(nested_errors.code(), kInvalidStateErrorCode);
  // False can mean refused or canceled; the missing error shows that the outer dispatch ran and
  // was canceled.
  EXPECT_FALSE(outer_errors.HadError());
  EXPECT_FALSE(event->IsTrusted());
  // One entry: the refused nested dispatch called no listener.
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_EQ(event->event_phase(), kEventPhaseNone);
  EXPECT_EQ(event->CurrentTarget(), nullptr);
}

TEST_F(EventTargetTest, ALegacyTypeRunsOnlyWhenTheOwnTypeHasNoListener) {
  LoggingListener* legacy = Listener("legacy");
  // Holds the type as seen inside the listener, because the event carries the legacy name only
  // while the legacy listeners run and has its own type back afterwards.
  RefString seen;
  legacy->on_event = [&](Event* event) { seen = event->type(); };
  target_->AddListenerWithOptions(Type("webkitAnimationEnd"), legacy, false);
  Event* event = NewEvent("animationend");
  target_->DispatchAtTarget(event);
  EXPECT_TRUE(seen == Str("webkitAnimationEnd"));
  EXPECT_TRUE(event->type() == Str("animationend"));
  EXPECT_EQ(document()->FeatureUseCount(128), 1);
  target_->AddListenerWithOptions(Type("animationend"), Listener("own"), false);
  log_.clear();
  // Both types now have a listener, and only the one for the event's own type runs.
  target_->DispatchAtTarget(NewEvent("animationend"));
  EXPECT_EQ(log_, std::vector<std::string>{"own phase 2 at target"});
  EXPECT_EQ(document()->FeatureUseCount(130), 1);
}

// Native listeners are no attribute listeners; a class that says so is.
class AttributeListener final : public EventListener {
 public:
  // Wraps a LoggingListener so that its calls still reach the shared log under the inner name.
  explicit AttributeListener(LoggingListener* inner)
      : EventListener(kNativeListener), inner_(inner) {}
  void HandleEvent(ExecutionContext* context, Event* event) override {
    inner_->HandleEvent(context, event);
  }
  bool IsAttributeListener() const override { return true; }
  // The wrapper may be the only holder of the inner listener, so without this trace a garbage
  // collection could free it while it is still registered.
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(inner_); }

 private:
  LoggingListener* inner_;
};

TEST_F(EventTargetTest, AnAttributeListenerStaysSingle) {
  LoggingListener* first = Listener("first");
  LoggingListener* second = Listener("second");
  EXPECT_TRUE(
      target_->SetAttributeListener(Type("x"), MakeGarbageCollected<AttributeListener>(first)));
  // The second handler takes the place of the first instead of joining it, so one firing logs
  // "second" alone.
  EXPECT_TRUE(
      target_->SetAttributeListener(Type("x"), MakeGarbageCollected<AttributeListener>(second)));
  Fire("x");
  EXPECT_EQ(log_, std::vector<std::string>{"second phase 2 at target"});
  // A null handler removes the current one and answers false; as it was the only listener, the
  // target then has none.
  EXPECT_FALSE(target_->SetAttributeListener(Type("x"), nullptr));
  EXPECT_EQ(target_->FindAttributeListener(Type("x")), nullptr);
  EXPECT_FALSE(target_->HasEventListeners());
}

// A handler set again keeps the place of the first among the type's listeners; one removed and
// set anew goes to the end.
TEST_F(EventTargetTest, AReplacedAttributeListenerKeepsItsPlace) {
  EXPECT_TRUE(target_->SetAttributeListener(
      Type("x"), MakeGarbageCollected<AttributeListener>(Listener("first"))));
  EXPECT_TRUE(target_->AddListenerWithOptions(Type("x"), Listener("added"), false));
  EXPECT_TRUE(target_->SetAttributeListener(
      Type("x"), MakeGarbageCollected<AttributeListener>(Listener("second"))));
  Fire("x");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"second phase 2 at target", "added phase 2 at target"}));
  log_.clear();
  // Removal gives up the handler's place, so "third" is registered behind "added" and runs after
  // it.
  EXPECT_FALSE(target_->SetAttributeListener(Type("x"), nullptr));
  EXPECT_TRUE(target_->SetAttributeListener(
      Type("x"), MakeGarbageCollected<AttributeListener>(Listener("third"))));
  Fire("x");
  EXPECT_EQ(log_, (std::vector<std::string>{"added phase 2 at target", "third phase 2 at target"}));
}

// The hooks are plain function pointers and cannot capture, so the setting and the list of
// violations reach them through globals.
int32_t g_passive_setting = 0;
std::vector<std::string>* g_violations = nullptr;

int32_t PassiveSetting(ExecutionContext*) { return g_passive_setting; }
void RecordViolation(ExecutionContext*, int32_t kind, const RefString&, double) {
  g_violations->push_back("violation " + std::to_string(kind));
}

// Checks how the setting and the caller's own choice combine. With setting 1, a touchstart
// listener that gives no value becomes passive, but a touchmove listener that gives false stays
// blocking and is reported. With setting 2, even a given false turns passive. A click listener is
// left alone under setting 2, as its type does not block scrolling.
TEST_F(EventTargetTest, ScrollBlockingListenersTakeThePassiveDefault) {
  std::vector<std::string> violations;
  g_violations = &violations;
  EventHooks hooks;
  hooks.passive_listener_setting = &PassiveSetting;
  hooks.report_performance_violation = &RecordViolation;
  SetEventHooks(&hooks);
  struct Case {
    const char* type;
    int32_t setting;
    int given;  // -1 not given, else the passive value given
    bool passive;
    bool violation;
  } cases[] = {
      {"touchstart", 1, -1, true, false}, {"touchstart", 2, 0, true, false},
      {"wheel", 0, -1, false, true},      {"mousewheel", 0, 1, true, false},
      {"click", 2, -1, false, false},     {"touchmove", 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " setting " + std::to_string(c.setting));
    g_passive_setting = c.setting;
    violations.clear();
    AddEventListenerOptions options = AddEventListenerOptions::ForCapture(false);
    // With -1 both fields stay as ForCapture made them, standing for a caller that did not mention
    // passive.
    if (c.given >= 0) options.passive_given = true, options.passive = c.given == 1;
    ApplyPassiveListenerDefault(target_, Type(c.type), &options);
    EXPECT_EQ(options.passive, c.passive);
    // The flag is set for every row, even where the caller gave nothing, so only
    // passive_given_by_caller still tells the two apart.
    EXPECT_TRUE(options.passive_given);
    EXPECT_EQ(options.passive_given_by_caller, c.given >= 0);
    EXPECT_EQ(violations.size(), c.violation ? 1u : 0u);
  }
}

// Each run of a listener that the document-level rule forced passive records whether it tried to
// cancel; listeners passive by their own choice record nothing.
TEST_F(EventTargetTest, ForcedPassiveListenersRecordWhetherTheyTriedToCancel) {
  EventHooks hooks;
  hooks.passive_document_listeners_forced = true;
  SetEventHooks(&hooks);
  base::HistogramRegistry::Instance();
  // Reads the counts of samples 0 and 1, or zeros while the histogram does not exist yet.
  auto counts = [] {
    base::HistogramRoot* histogram =
        base::HistogramRegistry::FindHistogram(kForcedPassiveListenerCancelHistogram);
    if (histogram == nullptr) return std::pair<int32_t, int32_t>{0, 0};
    auto samples = histogram->CopySamples();
    return std::pair{samples->GetCount(0), samples->GetCount(1)};
  };
  // The histogram belongs to the process and may already hold samples, so the test compares
  // differences, not totals.
  const auto before = counts();
  // The forced rule concerns document-level targets, so the listeners go on a target that presents
  // itself as a window.
  TestEventTarget* window = MakeGarbageCollected<TestEventTarget>(document(), /*is_window=*/true);
  LoggingListener* cancels = Listener("cancels");
  cancels->on_event = [](Event* event) { event->PreventDefault(); };
  window->AddListenerWithOptions(Type("touchstart"), cancels, false);
  window->AddListenerWithOptions(Type("touchstart"), Listener("quiet"), true);
  // Passive by its own choice: not the forced rule.
  AddEventListenerOptionsOrBoolean chosen;
  chosen.kind = AddEventListenerOptionsOrBoolean::kDictionary;
  chosen.dictionary.passive_given = chosen.dictionary.passive = true;
  window->AddListenerWithUnion(Type("touchstart"), Listener("chosen"), chosen);
  window->DispatchAtTarget(NewEvent("touchstart", /*cancelable=*/true));
  // All three listeners run but only two samples are added, one for "cancels" and one for "quiet";
  // "chosen" is passive by its own option and adds none.
  EXPECT_EQ(log_.size(), 3u);
  const auto after = counts();
  EXPECT_EQ(after.first - before.first, 1);
  EXPECT_EQ(after.second - before.second, 1);
}

// Copying a store must carry the options of each registration along with its listener.
TEST_F(EventTargetTest, CopiedListenersKeepTheirOptions) {
  LoggingListener* a = Listener("a");
  AddEventListenerOptionsOrBoolean options;
  options.kind = AddEventListenerOptionsOrBoolean::kDictionary;
  options.dictionary.capture_given = options.dictionary.capture = true;
  options.dictionary.once_given = options.dictionary.once = true;
  ASSERT_TRUE(target_->AddListenerWithUnion(Type("x"), a, options));
  auto* copy = MakeGarbageCollected<TestEventTarget>(document(), false);
  target_->GetListenerStore()->CopyToTarget(copy);
  const ListenerEntry& entry = copy->GetListenerStore()->Find(Type("x"))->at(0);
  // The copy refers to the same listener object, not to a duplicate of it.
  EXPECT_EQ(entry.listener(), a);
  EXPECT_TRUE(entry.capture());
  EXPECT_TRUE(entry.once());
  EXPECT_FALSE(entry.passive());
}

}  // namespace
}  // namespace engine
