#include "engine/html/forms/form_control_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

// The real style hooks, with a log of the pseudo-class invalidations scheduled.
class PseudoStateLog final : public StyleDomHooks {
 public:
  void ScheduleInvalidationForPseudoState(Document&, int32_t pseudo_id, Element& element) override {
    entries.push_back({pseudo_id, &element});
  }
  int Count(int32_t pseudo_id, const Element* element) const {
    int count = 0;
    for (const auto& [id, target] : entries) count += id == pseudo_id && target == element;
    return count;
  }
  std::vector<std::pair<int32_t, Element*>> entries;
};

class FormControlElementTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    services_ = std::make_unique<ScopedDomServices>(DomServices{.style = &style_});
  }
  void TearDown() override {
    services_.reset();
    FormTest::TearDown();
  }
  FieldSetElement* NewFieldSet() { return FieldSetElement::Create(*document()); }
  Element* NewLegend() { return LegendElement::Create(*document()); }
  void AddListener(EventTarget* target, const char* type, std::function<void(Event*)> action) {
    auto* listener = MakeGarbageCollected<LoggingListener>(type, &listened_);
    listener->on_event = std::move(action);
    target->AddListenerWithOptions(InternedString(type), listener, /*capture=*/false);
  }

  std::vector<std::string> listened_;
  PseudoStateLog style_;
  std::unique_ptr<ScopedDomServices> services_;
};

// Inside a disabled field set a control is disabled, except inside the field set's first
// legend child; a legend that is not the first, or a first legend's own field set being enabled
// while an outer one is disabled, do not spare it.
TEST_F(FormControlElementTest, ADisabledFieldSetSparesOnlyItsFirstLegend) {
  struct Case {
    const char* where;
    bool disabled;
  } cases[] = {
      {"directly", true},
      {"first legend", false},
      {"second legend", true},
      {"div in first legend", false},
      {"inner enabled field set", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    FieldSetElement* field_set = Append(Root(), NewFieldSet());
    SetAttr(field_set, "disabled", "");
    Element* first = Append(field_set, NewLegend());
    Element* second = Append(field_set, NewLegend());
    InputElement* input = NewInput();
    std::string where = c.where;
    if (where == "directly") Append(field_set, input);
    if (where == "first legend") Append(first, input);
    if (where == "second legend") Append(second, input);
    if (where == "div in first legend") Append(Append(first, NewElement("div")), input);
    if (where == "inner enabled field set") Append(Append(field_set, NewFieldSet()), input);
    EXPECT_EQ(input->IsDisabledFormControl(), c.disabled);
    EXPECT_EQ(input->WillValidate(), !c.disabled);
    // Enabling the field set enables the control.
    RemoveAttr(field_set, "disabled");
    EXPECT_FALSE(input->IsDisabledFormControl());
  }
}

// A control inside a data list never validates: an invalid one passes checkValidity without an
// invalid event, and leaving the data list makes it validate again.
TEST_F(FormControlElementTest, ADataListControlNeverValidates) {
  Element* data_list = Append(Root(), DataListElement::Create(*document()));
  InputElement* input = Append(data_list, NewInput({{"required", ""}}));
  int invalid_events = 0;
  AddListener(input, "invalid", [&](Event*) { ++invalid_events; });
  EXPECT_FALSE(input->WillValidate());
  EXPECT_TRUE(input->CheckValidity(nullptr, kCheckValidityDispatchInvalidEvent));
  EXPECT_EQ(invalid_events, 0);

  Append(Root(), input);
  EXPECT_TRUE(input->WillValidate());
  std::vector<FormControlElement*> unhandled;
  EXPECT_FALSE(input->CheckValidity(&unhandled, kCheckValidityDispatchInvalidEvent));
  EXPECT_EQ(invalid_events, 1);
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_EQ(unhandled[0], input);
}

// A cancelled invalid event keeps the control out of the unhandled list; without events an
// invalid control fires nothing.
TEST_F(FormControlElementTest, ACancelledInvalidEventLeavesTheControlHandled) {
  InputElement* input = Append(Root(), NewInput({{"required", ""}}));
  int invalid_events = 0;
  AddListener(input, "invalid", [&](Event* event) {
    ++invalid_events;
    event->PreventDefault();
  });
  std::vector<FormControlElement*> unhandled;
  EXPECT_FALSE(input->CheckValidity(&unhandled, kCheckValidityDispatchNoEvent));
  EXPECT_EQ(invalid_events, 0);
  EXPECT_FALSE(input->CheckValidity(&unhandled, kCheckValidityDispatchInvalidEvent));
  EXPECT_EQ(invalid_events, 1);
  EXPECT_TRUE(unhandled.empty());
}

// The readonly attribute acts on its presence only: another value while present schedules no
// invalidation; adding and removing it do, and bar and restore validation.
TEST_F(FormControlElementTest, ReadOnlyReactsToPresenceOnly) {
  InputElement* input = Append(Root(), NewInput());
  SetAttr(input, "readonly", "a");
  EXPECT_FALSE(input->WillValidate());
  EXPECT_EQ(style_.Count(kReadOnlyPseudoState, input), 1);
  SetAttr(input, "readonly", "b");
  EXPECT_EQ(style_.Count(kReadOnlyPseudoState, input), 1);
  EXPECT_EQ(style_.Count(kReadWritePseudoState, input), 1);
  RemoveAttr(input, "readonly");
  EXPECT_TRUE(input->WillValidate());
  EXPECT_EQ(style_.Count(kReadOnlyPseudoState, input), 2);
}

// Marking the validity dirty twice without reading it invalidates the validity pseudo-classes of
// the control, its form owner and its field sets once; after a read the next mark invalidates
// again.
TEST_F(FormControlElementTest, TwoDirtyMarksInvalidateOnce) {
  FormElement* form = Append(Root(), NewForm());
  FieldSetElement* outer = Append(form, NewFieldSet());
  FieldSetElement* inner = Append(outer, NewFieldSet());
  InputElement* input = Append(inner, NewInput({{"required", ""}}));
  input->IsValidElement();
  style_.entries.clear();
  input->MarkValidityDirty();
  input->MarkValidityDirty();
  for (Element* element : std::vector<Element*>{input, form, outer, inner}) {
    EXPECT_EQ(style_.Count(kValidPseudoState, element), 1);
    EXPECT_EQ(style_.Count(kInvalidPseudoState, element), 1);
  }
  EXPECT_FALSE(input->IsValidElement());
  input->MarkValidityDirty();
  EXPECT_EQ(style_.Count(kInvalidPseudoState, input), 2);
}

// The cached validity follows the changes that go through MarkValidityDirty: a value that fills
// a required field, a custom message.
TEST_F(FormControlElementTest, CachedValidityFollowsValueAndCustomMessage) {
  InputElement* input = Append(Root(), NewInput({{"required", ""}}));
  EXPECT_FALSE(input->IsValidElement());
  SetAttr(input, "value", "x");
  EXPECT_TRUE(input->IsValidElement());
  input->SetCustomValidationMessage(Str("no"));
  EXPECT_FALSE(input->IsValidElement());
  input->SetCustomValidationMessage(Str(""));
  EXPECT_TRUE(input->IsValidElement());
}

// The form action: the document's URL for a missing or empty attribute, else the attribute
// without surrounding spaces resolved against the document.
TEST_F(FormControlElementTest, FormActionResolvesAgainstTheDocument) {
  InputElement* input = Append(Root(), NewInput());
  std::string url = document()->url();
  EXPECT_EQ(Utf8Of(input->FormAction()), url);
  SetAttr(input, "formaction", "");
  EXPECT_EQ(Utf8Of(input->FormAction()), url);
  SetAttr(input, "formaction", " https://b.example/send ");
  EXPECT_EQ(Utf8Of(input->FormAction()), "https://b.example/send");
}

// After a focus by the mouse a control shows no focus appearance (it draws no focus ring for
// mouse focus); the first keydown brings the appearance back, other events do not, and a focus by
// the keyboard always has it.
TEST_F(FormControlElementTest, TheFirstKeydownAfterAMouseFocusRestoresTheFocusAppearance) {
  constexpr int32_t kMouse = 7;
  InputElement* input = Append(Root(), NewInput());
  input->DispatchFocusEvent(nullptr, kMouse);
  EXPECT_FALSE(input->ShouldHaveFocusAppearance());
  input->WillCallDefaultEventHandler(MakeGarbageCollected<KeyboardEvent>(Str("keyup"), nullptr, 0));
  input->WillCallDefaultEventHandler(
      Event::CreateWithCurrentTime(Str("keydown"), true, true));  // not a keyboard event
  EXPECT_FALSE(input->ShouldHaveFocusAppearance());
  input->WillCallDefaultEventHandler(
      MakeGarbageCollected<KeyboardEvent>(Str("keydown"), nullptr, 0));
  EXPECT_TRUE(input->ShouldHaveFocusAppearance());
  input->DispatchBlurEvent(nullptr, kMouse);
  input->DispatchFocusEvent(nullptr, kFocusTypeForward);
  EXPECT_TRUE(input->ShouldHaveFocusAppearance());
}

// A control's tab index is the one written whether or not it can take the focus now; other HTML
// elements answer -1 while they cannot.
TEST_F(FormControlElementTest, AControlKeepsItsTabIndexWhileDisabled) {
  struct Case {
    const char* name;
    bool control;
    std::vector<std::pair<std::string, std::string>> attributes;
    int32_t tab_index;
  } cases[] = {
      {"disabled control with a tab index", true, {{"tabindex", "3"}, {"disabled", ""}}, 3},
      {"disabled control without one", true, {{"disabled", ""}}, 0},
      {"enabled control, negative", true, {{"tabindex", "-2"}}, -2},
      {"control, unparsable", true, {{"tabindex", "x"}}, 0},
      {"span without a tab index", false, {}, -1},
      {"span with one", false, {{"tabindex", "4"}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element* element =
        c.control ? static_cast<Element*>(NewInput())
                  : document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("span")).get());
    for (const auto& [name, value] : c.attributes) SetAttr(element, name.c_str(), value.c_str());
    Append(Root(), element);
    EXPECT_EQ(element->TabIndex(), c.tab_index);
  }
}

// How the focus came decides the focus appearance; a focus or blur the page itself moves
// (a page focus) keeps what the last focus by the user decided.
TEST_F(FormControlElementTest, FocusAndBlurRememberAMouseFocusExceptForPageFocus) {
  constexpr int32_t kMouse = 7;
  constexpr int32_t kFocusTypePage = 8;
  struct Case {
    const char* name;
    bool blur;
    int32_t second_type;
    bool appearance;
  } cases[] = {
      {"a later page focus keeps the mouse focus", false, kFocusTypePage, false},
      {"a later forward focus replaces it", false, kFocusTypeForward, true},
      {"a page blur keeps it", true, kFocusTypePage, false},
      {"a mouse blur clears it", true, kMouse, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputElement* input = Append(Root(), NewInput());
    input->DispatchFocusEvent(nullptr, kMouse);
    ASSERT_FALSE(input->ShouldHaveFocusAppearance());
    if (c.blur) {
      input->DispatchBlurEvent(nullptr, c.second_type);
    } else {
      input->DispatchFocusEvent(nullptr, c.second_type);
    }
    EXPECT_EQ(input->ShouldHaveFocusAppearance(), c.appearance);
  }
}

}  // namespace
}  // namespace engine
