#include "engine/dom/events/event_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/custom_event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class CountingContext final : public ExecutionContext {
 public:
  bool CanExecuteScripts(int32_t) const override { return true; }
  std::vector<uint16_t> counted;
};

constexpr char kTextEventName[] = "TextEvent";
constexpr char kInputEventName[] = "InputEvent";
constexpr char kHashChangeEventName[] = "HashChangeEvent";

// An event a higher layer's creator makes, known by its interface name.
template <const char* kName>
class InstalledEvent final : public Event {
 public:
  const char* InterfaceName() const override { return kName; }
};

template <const char* kName>
Event* MakeInstalled() {
  return MakeGarbageCollected<InstalledEvent<kName>>();
}

class EventFactoryTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    hooks_.count_feature = [](ExecutionContext* owner, uint16_t id) {
      static_cast<CountingContext*>(owner)->counted.push_back(id);
    };
    SetScriptEngineStartupHooks(&hooks_);
    // The text, input and hash-change events are classes of a higher layer, which installs their
    // creators; these stand for them here (the real ones are tested with the HTML layer).
    previous_text_ = InstallEventCreator("textevent", &MakeInstalled<kTextEventName>);
    previous_input_ = InstallEventCreator("inputevent", &MakeInstalled<kInputEventName>);
    previous_hash_change_ =
        InstallEventCreator("hashchangeevent", &MakeInstalled<kHashChangeEventName>);
  }
  void TearDown() override {
    (void)InstallEventCreator("textevent", previous_text_);
    (void)InstallEventCreator("inputevent", previous_input_);
    (void)InstallEventCreator("hashchangeevent", previous_hash_change_);
    SetScriptEngineStartupHooks(nullptr);
    BindingTest::TearDown();
    // The events made here, and what they own, go once the context is gone.
    CollectGarbageNow();
    CollectGarbageNow();
  }

  Event* Create(const char* name) {
    RefString text;
    MakeRefStringFromUtf8(&text, name, strlen(name));
    return CreateEventByInterfaceName(&context_, text);
  }

  CountingContext context_;
  ScriptEngineStartupHooks hooks_;
  EventCreator previous_text_ = nullptr;
  EventCreator previous_input_ = nullptr;
  EventCreator previous_hash_change_ = nullptr;
};

TEST_F(EventFactoryTest, EveryNameMakesItsClassAndCountsItsFeature) {
  struct Case {
    const char* name;
    const char* interface_name;
    uint16_t feature;  // 0: none counted
  };
  const Case kCases[] = {
      {"AnimationEvent", "AnimationEvent", 1162},
      {"BeforeUnloadEvent", "BeforeUnloadEvent", 1166},
      {"CompositionEvent", "CompositionEvent", 1168},
      {"CustomEvent", "CustomEvent", 0},
      {"DragEvent", "DragEvent", 1169},
      {"ErrorEvent", "ErrorEvent", 1170},
      {"Event", "Event", 0},
      {"FocusEvent", "FocusEvent", 1171},
      {"HashChangeEvent", "HashChangeEvent", 1172},
      {"KeyboardEvent", "KeyboardEvent", 0},
      {"MessageEvent", "MessageEvent", 0},
      {"MouseEvent", "MouseEvent", 0},
      {"MutationEvent", "MutationEvent", 1173},
      {"PageTransitionEvent", "PageTransitionEvent", 1174},
      {"ProgressEvent", "ProgressEvent", 1176},
      {"TextEvent", "TextEvent", 1182},
      {"TouchEvent", "TouchEvent", 0},
      {"TransitionEvent", "TransitionEvent", 1183},
      {"UIEvent", "UIEvent", 0},
      {"WheelEvent", "WheelEvent", 1184},
      {"InputEvent", "InputEvent", 1186},
      // Aliases make the class of the name they stand for.
      {"WebKitAnimationEvent", "AnimationEvent", 1187},
      {"Events", "Event", 0},
      {"HTMLEvents", "Event", 0},
      {"KeyboardEvents", "KeyboardEvent", 1228},
      {"MouseEvents", "MouseEvent", 0},
      {"mouseevents", "MouseEvent", 0},
      {"MOUSEEVENTS", "MouseEvent", 0},
      {"mOuSeEvEnTs", "MouseEvent", 0},
      {"MutationEvents", "MutationEvent", 1188},
      {"SVGEvents", "Event", 1190},
      {"UIEvents", "UIEvent", 0},
      {"WebKitTransitionEvent", "TransitionEvent", 1191},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    context_.counted.clear();
    Event* event = Create(c.name);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->InterfaceName(), c.interface_name);
    EXPECT_EQ(context_.counted,
              c.feature == 0 ? std::vector<uint16_t>{} : std::vector<uint16_t>{c.feature});
    // Every event is made empty.
    EXPECT_TRUE(event->type().EqualsCString(""));
    EXPECT_FALSE(event->bubbles() || event->cancelable() || event->composed());
    EXPECT_EQ(event->event_phase(), kEventPhaseNone);
  }
}

TEST_F(EventFactoryTest, AClassWithoutItsInstalledCreatorIsNotOffered) {
  (void)InstallEventCreator("inputevent", nullptr);
  EXPECT_EQ(Create("InputEvent"), nullptr);
  EXPECT_TRUE(context_.counted.empty());
}

TEST_F(EventFactoryTest, UnlistedNamesGiveNullAndCountNothing) {
  // "\u017f" (long s) folds to "s" only outside ASCII; the Kelvin sign likewise to "k".
  for (const char* name : {"", "mouseevent ", "mouseeventss", "mouse", "mouseevent\xC5\xBF",
                           "\xE2\x84\xAA"
                           "eyboardevent",
                           "PointerEvent", "event_"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Create(name), nullptr);
  }
  EXPECT_TRUE(context_.counted.empty());
}

TEST_F(EventFactoryTest, TheErrorEventRecordsTheCallingWorld) {
  auto* main = static_cast<ErrorEvent*>(Create("errorevent"));
  EXPECT_EQ(main->world(), &MainScriptWorld());
  EXPECT_EQ(main->position().line, 0u);
  EXPECT_TRUE(main->position().file_name.IsNull());

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 81);
  v8::Context::Scope in_other(NewContext(world.get()));
  auto* isolated = static_cast<ErrorEvent*>(Create("ErrorEvent"));
  EXPECT_EQ(isolated->world(), world.get());
}

TEST_F(EventFactoryTest, ANullContextCountsNothing) {
  RefString name;
  MakeRefString(&name, "svgevents");
  Event* event = CreateEventByInterfaceName(nullptr, name);
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->InterfaceName(), "Event");
}

}  // namespace
}  // namespace engine
