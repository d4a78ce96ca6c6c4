#include "engine/html/forms/input_behavior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/html/forms/input_types.h"
#include "engine/dom/nodes/node_inertness.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/input_behavior_registry.h"
#include "engine/html/forms/test/form_test_support.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

class InputBehaviorTest : public FormTest {
 protected:
  std::string ValueOf(InputElement* input) { return Utf8Of(input->Value()); }
  std::string Message(InputElement* input) {
    return Utf8Of(input->behavior()->ValidationMessages().first);
  }
};

TEST_F(InputBehaviorTest, TypeKeywordsNormaliseToTheTablesKeys) {
  struct Case {
    const char* written;
    const char* keyword;
  } cases[] = {
      {"FILE", "file"},    {"File", "file"},  {"datetime-LOCAL", "datetime-local"},
      {"week", "week"},    {"", "text"},      {"text", "text"},
      {"number ", "text"}, {"bogus", "text"}, {"datetime", "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(Utf8Of(InputBehavior::CanonicalTypeName(Str(c.written)).string()), c.keyword);
    InputElement* input = NewInput({{"type", c.written}});
    EXPECT_EQ(Utf8Of(input->type_keyword().string()), c.keyword);
    EXPECT_EQ(Utf8Of(input->behavior()->TypeName().string()), c.keyword);
  }
  EXPECT_EQ(Utf8Of(InputBehavior::CanonicalTypeName(RefString()).string()), "text");

  const auto& keywords = InputBehaviorRegistry::Get().keywords();
  ASSERT_EQ(keywords.size(), 21u);
  EXPECT_EQ(Utf8Of(keywords.front().string()), "button");
  EXPECT_EQ(Utf8Of(keywords[6].string()), "file");
  EXPECT_EQ(Utf8Of(keywords.back().string()), "week");

  // Removing the attribute goes back to the text type.
  InputElement* input = NewInput({{"type", "RADIO"}});
  RemoveAttr(input, "type");
  EXPECT_EQ(Utf8Of(input->type_keyword().string()), "text");
}

TEST_F(InputBehaviorTest, ScriptSteppingSnapsOntoTheGridFirst) {
  struct Case {
    FormAttributes attributes;
    double count;
    const char* value;
  } cases[] = {
      // Snapping consumes one step in either direction.
      {{{"min", "-100"}, {"step", "3"}, {"value", "3"}}, 1, "5"},
      {{{"min", "-100"}, {"step", "3"}, {"value", "3"}}, -1, "2"},
      {{{"min", "-100"}, {"step", "3"}, {"value", "3"}}, 2, "8"},
      {{{"min", "-100"}, {"step", "3"}, {"value", "2"}}, 1, "5"},
      // Above the maximum: the largest grid value not above it.
      {{{"min", "0"}, {"max", "10"}, {"step", "3"}, {"value", "20"}}, 1, "9"},
      {{{"max", "10"}, {"value", "50"}}, 1, "10"},
      // Below the minimum: the first grid value in the range.
      {{{"min", "0.5"}, {"step", "2"}, {"value", "-7"}}, 1, "0.5"},
      // Decimal steps stay exact.
      {{{"step", "0.1"}, {"value", "0.2"}}, 1, "0.3"},
      {{{"step", "0.1"}, {"value", "0.3"}}, -3, "0"},
      // An empty value counts as 0; the value attribute is the step base without min.
      {{{"step", "5"}}, 1, "5"},
      {{{"step", "5"}, {"value", "1"}}, 2, "11"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewNumberInput(c.attributes);
    input->behavior()->StepUp(c.count, &errors_);
    EXPECT_FALSE(errors_.HadError());
    EXPECT_EQ(ValueOf(input), c.value);
  }
}

TEST_F(InputBehaviorTest, SteppingThatDoesNotApply) {
  // A step of `any`: script stepping raises InvalidStateError and changes nothing.
  InputElement* any = NewNumberInput({{"step", "ANY"}, {"value", "1.5"}});
  any->behavior()->StepUp(1, &errors_);
  EXPECT_EQ(errors_.code(), 9);
  EXPECT_EQ(ValueOf(any), "1.5");
  errors_.Clear();

  // An empty range is left alone silently.
  InputElement* empty_range = NewNumberInput({{"min", "10"}, {"max", "5"}, {"value", "7"}});
  empty_range->behavior()->StepUp(1, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(ValueOf(empty_range), "7");

  // A type without numbers does not step.
  InputElement* text = NewInput({{"value", "7"}});
  text->behavior()->StepUp(1, &errors_);
  EXPECT_EQ(errors_.code(), 9);
  EXPECT_EQ(ValueOf(text), "7");
  errors_.Clear();

  // Neither do the date and number setters of the shared base.
  text->behavior()->SetValueAsDouble(3, ValueChangeEventBehavior::kNone, &errors_);
  EXPECT_EQ(errors_.code(), 9);
  errors_.Clear();
  text->behavior()->SetValueAsDate(0, &errors_);
  EXPECT_EQ(errors_.code(), 9);
  errors_.Clear();
  EXPECT_EQ(ValueOf(text), "7");
}

TEST_F(InputBehaviorTest, SpinControlSteppingUsesTheDefaultStepForAnyAndFiresChange) {
  struct Case {
    FormAttributes attributes;
    int32_t count;
    const char* value;
    int changes;
  } cases[] = {
      // `any` steps by the default step without snapping, and still clamps.
      {{{"step", "any"}, {"value", "1.5"}}, 1, "2.5", 1},
      {{{"step", "any"}, {"min", "0"}, {"max", "2"}, {"value", "1.5"}}, 1, "2", 1},
      // The step base is the value attribute without min: the largest grid value not above
      // the maximum is then 1.5 itself, so nothing changes.
      {{{"step", "any"}, {"max", "2"}, {"value", "1.5"}}, 1, "1.5", 0},
      // An empty value is seeded from the default (0), clamped so that one step lands in the
      // range, without an event; the step itself then fires one.
      {{{"min", "5"}, {"max", "9"}}, 1, "5", 1},
      {{{"min", "5"}, {"max", "9"}}, -1, "5", 1},
      {{{"min", "-9"}, {"max", "-5"}}, 1, "-5", 1},
      {{}, 1, "1", 1},
      // Outside the range, the control jumps to the edge it is stepped towards.
      {{{"min", "5"}, {"value", "1"}}, 1, "5", 1},
      // At the edge it is stepped past, nothing happens.
      {{{"max", "5"}, {"value", "5"}}, 1, "5", 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = Append(Root(), NewNumberInput(c.attributes));
    events_.clear();
    RecordEvents(input, &events_, {"change", "input"});
    input->behavior()->StepUpFromSpinControl(c.count);
    EXPECT_EQ(ValueOf(input), c.value);
    EXPECT_EQ(static_cast<int>(events_.size()), c.changes);
    for (const std::string& event : events_) EXPECT_EQ(event.substr(0, 12), "event change");
  }
}

// A range's value is always a number in its range on its step's grid, whatever the attributes
// say: a maximum below the minimum is the minimum, a step that is no positive number (NaN
// included) is 1, a value that is no number the middle; a place on the track maps the same way.
TEST_F(InputBehaviorTest, RangeValuesStayInTheRangeOnTheGrid) {
  struct Case {
    FormAttributes attributes;
    const char* value;
    const char* at_place;  // ValueAtFraction(0.55)
  } cases[] = {
      {{}, "50", "55"},
      {{{"value", "none"}}, "50", "55"},
      {{{"min", "50"}, {"max", "10"}, {"value", "30"}}, "50", "50"},
      {{{"step", "NaN"}, {"value", "33.3"}}, "33", "55"},
      {{{"step", "-2"}, {"value", "33.6"}}, "34", "55"},
      {{{"max", "10"}, {"step", "3"}, {"value", "10"}}, "9", "6"},
      {{{"step", "any"}, {"value", "33.3"}}, "33.3", "55"},
      {{{"min", "-1e38"}, {"max", "1e38"}, {"value", "1e39"}}, "0", "1e+37"},
      // A grid too fine to count is no grid.
      {{{"max", "1"}, {"step", "1e-320"}, {"value", "0.5"}}, "0.5", "0.55"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = Append(Root(), NewInput(c.attributes));
    SetAttr(input, "type", "range");
    EXPECT_EQ(ValueOf(input), c.value);
    auto* range = dynamic_cast<RangeInputBehavior*>(input->behavior());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(Utf8Of(range->ValueAtFraction(0.55)), c.at_place);
    EXPECT_EQ(Utf8Of(range->ValueAtFraction(NAN)), Utf8Of(range->ValueAtFraction(0)));
  }
}

TEST_F(InputBehaviorTest, RangeStatesAndFlags) {
  struct Case {
    FormAttributes attributes;
    bool underflow, overflow, in_range, out_of_range, step_mismatch;
  } cases[] = {
      {{{"min", "1"}, {"max", "5"}, {"value", "3"}}, false, false, true, false, false},
      {{{"min", "1"}, {"max", "5"}, {"value", "0"}}, true, false, false, true, false},
      {{{"min", "1"}, {"max", "5"}, {"value", "6"}}, false, true, false, true, false},
      {{{"min", "0"}, {"step", "2"}, {"value", "3"}}, false, false, true, false, true},
      // Without min the value attribute is the step base: on the grid.
      {{{"step", "2"}, {"value", "3"}}, false, false, false, false, false},
      // A value that does not parse: no flag, but it matches :in-range.
      {{{"min", "1"}, {"max", "5"}, {"value", "abc"}}, false, false, true, false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewNumberInput(c.attributes);
    InputBehavior* behavior = input->behavior();
    RefString value = input->Value();
    EXPECT_EQ(behavior->IsRangeUnderflow(value), c.underflow);
    EXPECT_EQ(behavior->IsRangeOverflow(value), c.overflow);
    EXPECT_EQ(behavior->IsInRange(value), c.in_range);
    EXPECT_EQ(behavior->IsOutOfRange(value), c.out_of_range);
    EXPECT_EQ(behavior->IsStepMismatch(value), c.step_mismatch);
    EXPECT_EQ(input->Valid(), !(c.underflow || c.overflow || c.step_mismatch));
  }
}

TEST_F(InputBehaviorTest, ValidationMessagesNameTheNearestValidValues) {
  struct Case {
    FormAttributes attributes;
    const char* message;
  } cases[] = {
      {{{"min", "0"}, {"step", "3"}, {"value", "4"}},
       "The value is not one this field allows; the nearest allowed values are 3 and 6."},
      // Below the nearest valid value the smaller candidate still comes first.
      {{{"min", "0"}, {"step", "3"}, {"value", "2"}},
       "The value is not one this field allows; the nearest allowed values are 0 and 3."},
      // The other candidate would lie above the maximum.
      {{{"min", "0"}, {"step", "3"}, {"max", "5"}, {"value", "4"}},
       "The value is not one this field allows; the nearest allowed value is 3."},
      {{{"min", "0"}, {"step", "0.25"}, {"value", "0.3"}},
       "The value is not one this field allows; the nearest allowed values are 0.25 and 0.5."},
      {{{"min", "2"}, {"value", "1"}}, "The value must be 2 or more."},
      {{{"max", "2"}, {"value", "3"}}, "The value must be 2 or less."},
      {{{"value", "3"}}, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewNumberInput(c.attributes);
    EXPECT_EQ(Message(input), c.message);
    EXPECT_EQ(Utf8Of(input->behavior()->DefaultToolTip()), c.message);
  }
  // A form that does not validate shows no tool tip (its owner is set in the association code).
}

// A text type whose every non-empty value misses the pattern.
class PatternMissBehavior final : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;
  InternedString TypeName() const override { return InternedString("text"); }
  bool IsPatternMismatch(const RefString& value) override { return !value.IsEmpty(); }
};

TEST_F(InputBehaviorTest, ValidationMessagesForPatternAndLength) {
  struct Case {
    FormAttributes attributes;
    const char* typed;  // a user edit, or null
    bool pattern_misses;
    const char* message;
    const char* sub_message;
  } cases[] = {
      {{{"title", "Lower case only"}},
       "abc",
       true,
       "The value does not have the form this field asks for.",
       "Lower case only"},
      {{}, "abc", true, "The value does not have the form this field asks for.", ""},
      {{{"maxlength", "3"}},
       "abcdef",
       false,
       "The text is 6 characters long; this field takes at most 3.",
       ""},
      {{{"minlength", "4"}},
       "ab",
       false,
       "The text is 2 characters long; this field needs at least 4.",
       ""},
      // The limits apply to what the user typed, not to the value attribute.
      {{{"maxlength", "3"}, {"value", "abcdef"}}, nullptr, false, "", ""},
      // A value missing is reported before the length.
      {{{"minlength", "4"}, {"required", ""}}, "", false, "This field must be filled in.", ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    InputElement* input = NewInput(c.attributes);
    if (c.pattern_misses) input->UseBehavior(MakeGarbageCollected<PatternMissBehavior>(*input));
    if (c.typed != nullptr) input->SetValueByUserEdit(Str(c.typed));
    auto [message, sub_message] = input->behavior()->ValidationMessages();
    EXPECT_EQ(Utf8Of(message), c.message);
    EXPECT_EQ(Utf8Of(sub_message), c.sub_message);
  }
}

// A type that records the values it was asked to warn about.
class WarningRecorderBehavior final : public InputBehavior {
 public:
  using InputBehavior::InputBehavior;
  InternedString TypeName() const override { return InternedString("text"); }
  void WarnOnInvalidValue(const RefString& value) override {
    warned.push_back(RefStringToUtf8(value));
  }
  std::vector<std::string> warned;
};

TEST_F(InputBehaviorTest, CountsAndWarningsOnlyForVisibleControls) {
  DomLog log;
  FakeStyleEngine style_engine(&log);
  ScopedDomServices scope({.style = &style_engine});
  InputElement* input = Append(Root(), NewInput());
  auto* behavior = MakeGarbageCollected<WarningRecorderBehavior>(*input);
  input->UseBehavior(behavior);
  constexpr uint16_t kFeature = 77;
  // Without any style the control is not rendered.
  behavior->CountIfRendered(kFeature);
  behavior->WarnInvalidVisibleValue(Str("none"));
  EXPECT_EQ(document()->FeatureUseCount(kFeature), 0);
  // A kept style stands for a control without a box: visible, then hidden (1).
  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
  input->StoreNonAttachedStyle(style);
  behavior->CountIfRendered(kFeature);
  behavior->WarnInvalidVisibleValue(Str("visible"));
  style_engine.visibility = 1;
  behavior->CountIfRendered(kFeature);
  behavior->WarnInvalidVisibleValue(Str("hidden"));
  EXPECT_EQ(document()->FeatureUseCount(kFeature), 1);
  EXPECT_EQ(behavior->warned, std::vector<std::string>{"visible"});
  // The fake engine keeps no counts: the style is released here.
  input->ElementExtra()->SetNonAttachedStyle(nullptr);
  runtime_base::ComputedStyle::Release(style);
}

TEST_F(InputBehaviorTest, SetValueWithEventBehaviours) {
  InputElement* input = Append(Root(), NewInput());
  RecordEvents(input, &events_, {"change", "input"});
  struct Case {
    const char* value;
    ValueChangeEventBehavior events;
    std::vector<std::string> expected;
  } cases[] = {
      {"a", ValueChangeEventBehavior::kNone, {}},
      {"b",
       ValueChangeEventBehavior::kInputThenChange,
       {"event input at input", "event change at input"}},
      {"c", ValueChangeEventBehavior::kChange, {"event change at input"}},
      // An unchanged value dispatches nothing.
      {"c", ValueChangeEventBehavior::kInputThenChange, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    events_.clear();
    input->SetValue(Str(c.value), c.events);
    EXPECT_EQ(ValueOf(input), c.value);
    ASSERT_EQ(events_.size(), c.expected.size());
    for (size_t i = 0; i < events_.size(); ++i) {
      EXPECT_EQ(events_[i].substr(0, c.expected[i].size()), c.expected[i]);
    }
  }
  EXPECT_TRUE(input->value_dirty());
}

TEST_F(InputBehaviorTest, FormDataAndValidityDirtiness) {
  InputElement* unnamed = NewInput({{"value", "x"}});
  EXPECT_FALSE(unnamed->behavior()->ContributesToFormData());
  InputElement* named = NewNumberInput({{"name", "n"}, {"value", "4"}});
  ASSERT_TRUE(named->behavior()->ContributesToFormData());
  FormData data;
  named->behavior()->AddToFormData(data);
  ASSERT_EQ(data.entries().size(), 1u);
  EXPECT_EQ(Utf8Of(data.entries()[0].name), "n");
  EXPECT_EQ(Utf8Of(data.entries()[0].value), "4");

  // Stepping stores without events: the value is dirty and validity is marked.
  named->TakeValidityDirty();
  named->behavior()->StepUp(1, &errors_);
  EXPECT_TRUE(named->value_dirty());
  EXPECT_TRUE(named->TakeValidityDirty());
  EXPECT_EQ(ValueOf(named), "5");
}

// Records the pseudo-class invalidations scheduled.
class PseudoStateIds final : public StyleDomHooks {
 public:
  void ScheduleInvalidationForPseudoState(Document&, int32_t pseudo_id, Element&) override {
    ids.push_back(pseudo_id);
  }
  std::vector<int32_t> ids;
};

TEST_F(InputBehaviorTest, StoredValuesOfSteppableTypesInvalidateTheRangeStates) {
  PseudoStateIds style;
  ScopedDomServices scope({.style = &style});
  InputElement* number = Append(Root(), NewNumberInput({{"min", "0"}, {"max", "9"}}));
  InputElement* text = Append(Root(), NewInput());
  const int32_t lifecycle = document()->lifecycle_state();
  struct Case {
    InputElement* input;
    const char* value;
    bool in_style_recalc;
    bool expects_range_states;
  } cases[] = {
      {number, "4", false, true},
      {number, "40", false, true},  // out of range now: the same two states
      {number, "5", true, false},   // nothing is scheduled during style recalculation
      {text, "x", false, false},    // a type without steps has no range states
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.in_style_recalc) document()->SetLifecycleState(kLifecycleStyleRecalcRunning);
    style.ids.clear();
    c.input->SetValue(Str(c.value), ValueChangeEventBehavior::kNone);
    document()->SetLifecycleState(lifecycle);
    std::vector<int32_t> range;
    for (int32_t id : style.ids) {
      if (id == kInRangePseudoState || id == kOutOfRangePseudoState) range.push_back(id);
    }
    const std::vector<int32_t> expected =
        c.expects_range_states ? std::vector<int32_t>{70, 71} : std::vector<int32_t>();
    EXPECT_EQ(range, expected);
  }
}

// Top-layer elements with a data-modal attribute are modal.
bool HasModalMark(const Element& element) {
  return !element.GetStoredAttribute(AttributeName("data-modal")).IsNull();
}

TEST_F(InputBehaviorTest, InertControlsAreNotKeyboardFocusable) {
  ModalElementTest previous = SetModalElementTest(&HasModalMark);
  Element* modal = Append(Root(), NewElement("div"));
  SetAttr(modal, "data-modal", "");
  Element* plain_layer = Append(Root(), NewElement("div"));
  InputElement* inside = Append(modal, NewInput());
  InputElement* outside = Append(Root(), NewInput());
  InputElement* loose = NewInput();
  struct Case {
    const char* label;
    Element* layer;  // added to the top layer, or null
    bool inside_focusable;
    bool outside_focusable;
  } cases[] = {
      {"no top layer", nullptr, true, true},
      {"a modal element", modal, true, false},
      {"a top-layer element that is not modal", plain_layer, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.layer != nullptr) document()->AddToTopLayer(c.layer);
    EXPECT_EQ(inside->behavior()->IsKeyboardFocusable(), c.inside_focusable);
    EXPECT_EQ(outside->behavior()->IsKeyboardFocusable(), c.outside_focusable);
    EXPECT_EQ(IsInertForInteraction(*outside), !c.outside_focusable);
    // A disconnected control is never focusable.
    EXPECT_FALSE(loose->behavior()->IsKeyboardFocusable());
    if (c.layer != nullptr) document()->RemoveFromTopLayer(c.layer);
  }
  // Without the element classes' test nothing is modal.
  document()->AddToTopLayer(modal);
  SetModalElementTest(nullptr);
  EXPECT_TRUE(outside->behavior()->IsKeyboardFocusable());
  document()->RemoveFromTopLayer(modal);
  SetModalElementTest(previous);
}

}  // namespace
}  // namespace engine
