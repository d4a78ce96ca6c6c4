#include "engine/html/forms/form_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/collections/live_node_list.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class FormElementTest : public FormTest {
 protected:
  // The ids of the form's listed elements, in order.
  std::string Listed(FormElement* form) {
    std::string ids;
    for (Element* element : form->AssociatedElements()) {
      if (!ids.empty()) ids += ' ';
      ids += Utf8Of(element->GetStoredAttribute(AttributeName("id")));
    }
    return ids;
  }
  void Listen(EventTarget* target, const char* name, const char* type, bool capture) {
    auto* listener = MakeGarbageCollected<LoggingListener>(name, &heard_);
    target->AddListenerWithOptions(InternedString(type), listener, capture);
  }
  std::vector<std::string> heard_;
};

// A control before its form in tree order that the parser associated after the form finished
// parsing is listed (and first) because the walk then starts at the tree root; a control
// elsewhere that names the form by its form attribute is listed while the form is connected.
TEST_F(FormElementTest, ParserAssociatedAndFormAttributeControlsOutsideTheFormAreListed) {
  InputElement* before = Append(Root(), NewInput({{"id", "before"}}));
  InputElement* named = Append(Root(), NewInput({{"id", "named"}, {"form", "g"}}));
  FormElement* form = Append(Root(), NewForm({{"id", "f"}}));
  Append(form, NewInput({{"id", "inside"}}));
  EXPECT_EQ(Listed(form), "inside");
  form->SetStateBit(FormElement::kFinishedParsingChildren);
  before->AssociateWithFormWhileParsing(form);
  EXPECT_TRUE(form->HasStateBit(FormElement::kAssociatedByParser));
  EXPECT_EQ(before->form_owner(), form);
  EXPECT_EQ(Listed(form), "before inside");

  FormElement* other = Append(Root(), NewForm({{"id", "g"}}));
  Append(other, NewInput({{"id", "mine"}}));
  EXPECT_EQ(named->form_owner(), other);
  EXPECT_TRUE(other->HasStateBit(FormElement::kAssociatedThroughFormAttribute));
  EXPECT_FALSE(other->HasStateBit(FormElement::kAssociatedByParser));
  EXPECT_EQ(Listed(other), "named mine");
  EXPECT_EQ(Listed(form), "before inside");
}

// Removing a form whose parser-associated control lies outside its subtree gives that control
// its owner by the rules again (here none).
TEST_F(FormElementTest, RemovingTheFormReassociatesParserControlsLeftBehind) {
  InputElement* before = Append(Root(), NewInput({{"id", "before"}}));
  FormElement* form = Append(Root(), NewForm());
  form->SetStateBit(FormElement::kFinishedParsingChildren);
  before->AssociateWithFormWhileParsing(form);
  ASSERT_EQ(before->form_owner(), form);
  Root()->RemoveChild(form, &errors_);
  EXPECT_EQ(before->form_owner(), nullptr);
}

// A name that found one control keeps finding it after the control is renamed (counting the
// past-name feature); once the control has another form owner the entry finds nothing.
TEST_F(FormElementTest, PastNamesFindARenamedControlUntilItLeavesTheForm) {
  FormElement* form = Append(Root(), NewForm());
  FormElement* other = Append(Root(), NewForm());
  InputElement* input = Append(form, NewInput({{"name", "first"}}));
  InternedString first("first");
  EXPECT_EQ(form->NamedItem(first).element, input);
  EXPECT_EQ(document()->FeatureUseCount(kFormPastNameFeature), 0);

  SetAttr(input, "name", "second");
  EXPECT_EQ(form->NamedItem(first).element, input);
  EXPECT_EQ(form->NamedItem(InternedString("second")).element, input);
  EXPECT_GE(document()->FeatureUseCount(kFormPastNameFeature), 1);

  Append(other, input);
  ASSERT_EQ(input->form_owner(), other);
  EXPECT_TRUE(form->NamedItem(first).IsEmpty());
  EXPECT_TRUE(form->NamedItem(InternedString("second")).IsEmpty());
}

// Two controls with one name give a live list, never a single element: a third one joins it.
TEST_F(FormElementTest, EqualNamesGiveALiveList) {
  FormElement* form = Append(Root(), NewForm());
  Append(form, NewInput({{"name", "x"}}));
  Append(form, NewInput({{"id", "x"}}));
  FormNamedItem item = form->NamedItem(InternedString("x"));
  ASSERT_EQ(item.element, nullptr);
  ASSERT_NE(item.list, nullptr);
  EXPECT_EQ(item.list->Length(), 2u);
  Append(form, NewInput({{"name", "x"}}));
  EXPECT_EQ(item.list->Length(), 3u);
  EXPECT_EQ(form->NamedItem(InternedString("x")).list, item.list);
}

// A submit or reset event from a form nested in another stops at the outer form while bubbling
// (the document hears nothing) but reaches the outer form's capturing listener; one targeted at
// the outer form itself goes on to the document. Other events pass.
TEST_F(FormElementTest, InnerSubmitAndResetStopAtTheOuterFormWhenBubbling) {
  struct Case {
    const char* type;
    const char* from_inner;
  } cases[] = {
      {"submit", "outer capture;inner;"},
      {"reset", "outer capture;inner;"},
      {"change", "outer capture;inner;outer;document;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FormElement* outer = Append(Root(), NewForm());
    FormElement* inner = Append(Append(outer, NewElement("div")), NewForm());
    Listen(document(), "document", c.type, false);
    Listen(outer, "outer capture", c.type, true);
    Listen(outer, "outer", c.type, false);
    Listen(inner, "inner", c.type, false);
    auto heard = [&](FormElement* target) {
      heard_.clear();
      target->DispatchTrustedEvent(
          Event::CreateWithCurrentTime(InternedString(c.type).string(), true, true));
      std::string names;
      for (const std::string& line : heard_) names += line.substr(0, line.find(" phase")) + ";";
      return names;
    };
    EXPECT_EQ(heard(inner), c.from_inner);
    EXPECT_EQ(heard(outer), "outer capture;outer;document;");
    Root()->RemoveChild(outer, &errors_);
  }
}

// The autocomplete attribute turns saving off only for "off" in any case.
TEST_F(FormElementTest, AutocompleteOffInAnyCase) {
  FormElement* form = NewForm();
  EXPECT_TRUE(form->ShouldAutocomplete());
  for (const char* value : {"off", "OFF", "Off"}) {
    SetAttr(form, "autocomplete", value);
    EXPECT_FALSE(form->ShouldAutocomplete()) << value;
  }
  for (const char* value : {"on", "", "off "}) {
    SetAttr(form, "autocomplete", value);
    EXPECT_TRUE(form->ShouldAutocomplete()) << value;
  }
}

// A clone of a demoted form is demoted too.
TEST_F(FormElementTest, ACloneKeepsTheDemotedBit) {
  FormElement* form = NewForm();
  form->SetStateBit(FormElement::kDemoted);
  auto* clone = static_cast<FormElement*>(form->CloneWithoutChildren());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->HasStateBit(FormElement::kDemoted));
}

// The form's default button is its first submit button in tree order, a submit or image input
// as well as a button; a plain button or a reset input never is.
TEST_F(FormElementTest, TheFirstSubmitButtonIsTheDefaultOne) {
  FormElement* form = Append(Root(), NewForm({}));
  Append(form, NewInput({{"type", "button"}}));
  Append(form, NewInput({{"type", "reset"}}));
  EXPECT_EQ(form->DefaultButton(), nullptr);
  InputElement* image = Append(form, NewInput({{"type", "image"}}));
  InputElement* submit = Append(form, NewInput({{"type", "submit"}}));
  EXPECT_EQ(form->DefaultButton(), image);
  SetAttr(image, "type", "text");
  EXPECT_EQ(form->DefaultButton(), submit);
}

}  // namespace
}  // namespace engine
