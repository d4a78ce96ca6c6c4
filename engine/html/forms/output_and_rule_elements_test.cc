/*
 * Exercises three parts of form markup on a live document: how the output element switches between
 * its default and a script-set value, how a horizontal rule's attributes turn into style, and
 * which options the walk over a select reaches. The fixtures add helpers that build elements or
 * reduce their state to strings, so tables of short literals can state the expected results. Some
 * checks compare child node pointers as well as text, because only identity shows that a call left
 * the tree untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"
#include "engine/html/forms/option_list_iterator.h"
#include "engine/html/forms/output_element.h"
#include "engine/html/forms/select_element.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class OutputElementTest : public FormTest {
 protected:
  // A null text leaves the element childless. Otherwise the text arrives as a child node while the
  // element is still in default-value mode, so it becomes the default value too.
  OutputElement* NewOutput(const char* text) {
    OutputElement* output = OutputElement::Create(*document());
    if (text != nullptr) output->AppendChild(NewText(text), &errors_);
    return output;
  }
};

TEST_F(OutputElementTest, DefaultValueFollowsTheTextUntilScriptSetsTheValue) {
  OutputElement* output = NewOutput(nullptr);
  EXPECT_EQ(Utf8Of(output->DefaultValue()), "");
  EXPECT_TRUE(output->is_default_value_mode());
  output->AppendChild(NewText("12"), &errors_);
  EXPECT_EQ(Utf8Of(output->DefaultValue()), "12");
  // From here value and default part: the text becomes "30" while the default keeps the "12" it
  // last copied.
  output->SetValue(Str("30"));
  EXPECT_FALSE(output->is_default_value_mode());
  EXPECT_EQ(Utf8Of(output->Value()), "30");
  EXPECT_EQ(Utf8Of(output->DefaultValue()), "12");
  // Child changes outside default-value mode leave the default alone.
  output->AppendChild(NewText("!"), &errors_);
  EXPECT_EQ(Utf8Of(output->DefaultValue()), "12");
  EXPECT_EQ(Utf8Of(OutputElement::Type()), "output");
}

TEST_F(OutputElementTest, ResetRestoresTheDefaultText) {
  OutputElement* output = NewOutput("5");
  output->SetValue(Str("42"));
  output->ResetImpl();
  EXPECT_EQ(Utf8Of(output->Value()), "5");
  EXPECT_TRUE(output->is_default_value_mode());

  // Text equal to the default: the reset changes nothing, not even the mode.
  OutputElement* same = NewOutput("7");
  // The text already matches, so SetValue only leaves default-value mode and keeps the existing
  // text node.
  same->SetValue(Str("7"));
  ASSERT_FALSE(same->is_default_value_mode());
  Node* child = same->firstChild();
  same->ResetImpl();
  EXPECT_FALSE(same->is_default_value_mode());
  EXPECT_EQ(same->firstChild(), child);

  // Through the form.
  FormElement* form = Append(Root(), NewForm());
  OutputElement* listed = Append(form, NewOutput("a"));
  listed->SetValue(Str("b"));
  form->Reset();
  // The expected result depends on the document having a frame: with one, the form's reset reaches
  // the output and gives "a"; without one, "b" stays.
  EXPECT_EQ(Utf8Of(listed->Value()), document()->frame() != nullptr ? "a" : "b");
  // Called directly, the reset needs no frame, so "a" is expected on either path.
  listed->ResetImpl();
  EXPECT_EQ(Utf8Of(listed->Value()), "a");
}

TEST_F(OutputElementTest, DefaultValueSetterReplacesTheTextOnlyInDefaultMode) {
  OutputElement* output = NewOutput("1");
  output->SetDefaultValue(Str("2"));
  EXPECT_EQ(Utf8Of(output->Value()), "2");
  output->SetValue(Str("3"));
  // Default-value mode ended with SetValue, so "4" is stored as the default and the text stays
  // "3".
  output->SetDefaultValue(Str("4"));
  EXPECT_EQ(Utf8Of(output->Value()), "3");
  EXPECT_EQ(Utf8Of(output->DefaultValue()), "4");
  // The same default again does nothing.
  Node* child = output->firstChild();
  output->SetDefaultValue(Str("4"));
  EXPECT_EQ(output->firstChild(), child);
}

TEST_F(OutputElementTest, HtmlForAndTheForAttributeFollowEachOther) {
  OutputElement* output = NewOutput(nullptr);
  SetAttr(output, "for", "a b");
  EXPECT_EQ(output->HtmlFor()->Length(), 2u);
  // Goes the other way: the list notifies the element, which writes the serialised tokens to the
  // attribute.
  output->HtmlFor()->SetValue(Str("c d e"));
  EXPECT_EQ(Utf8Of(output->GetStoredAttribute(AttributeName("for"))), "c d e");
  EXPECT_EQ(output->HtmlFor()->Length(), 3u);
  std::vector<RefString> tokens = {Str("f")};
  // Add must reach the attribute just as replacing the whole value does, so three tokens become
  // four in both places.
  output->HtmlFor()->Add(tokens, &errors_);
  EXPECT_EQ(Utf8Of(output->GetStoredAttribute(AttributeName("for"))), "c d e f");
  EXPECT_FALSE(output->WillValidate());
}

class HorizontalRuleTest : public FormTest {
 protected:
  // Returns "-" both when the element has no presentation style and when the property is not
  // declared in it, so a table row can expect "not set".
  std::string Declared(HorizontalRuleElement* rule, int32_t property) {
    MutablePropertySet* style = PresentationAttributeStyle(*rule);
    if (style == nullptr) return "-";
    RefString text = style->GetPropertyText(property);
    return text.IsEmpty() ? "-" : Utf8Of(text);
  }
};

TEST_F(HorizontalRuleTest, AttributesBecomeTheRuleStyle) {
  struct Case {
    const char* name;
    const char* value;
    int32_t property;
    const char* expected;
  };
  // Edge cases worth keeping: align ignores case, a width of "0" is raised to 1px while "0%" stays
  // as written, and a size of 1, 0 or a non-number drops the bottom border. Size 5 gives a height
  // of 3px, two less than the attribute, and declares no bottom border width.
  const Case cases[] = {
      {"align", "LEFT", kPropertyMarginLeft, "0px"},
      {"align", "left", kPropertyMarginRight, "auto"},
      {"align", "right", kPropertyMarginLeft, "auto"},
      {"align", "right", kPropertyMarginRight, "0px"},
      {"align", "center", kPropertyMarginLeft, "auto"},
      {"align", "center", kPropertyMarginRight, "auto"},
      {"width", "0", kPropertyWidth, "1px"},
      {"width", "0%", kPropertyWidth, "0%"},
      {"width", "40", kPropertyWidth, "40px"},
      {"size", "1", kPropertyBorderBottomWidth, "0px"},
      {"size", "0", kPropertyBorderBottomWidth, "0px"},
      {"size", "thick", kPropertyBorderBottomWidth, "0px"},
      {"size", "5", kPropertyHeight, "3px"},
      {"size", "5", kPropertyBorderBottomWidth, "-"},
  };
  for (const Case& c : cases) {
    // A new rule for each row keeps an earlier row's attribute from adding to the style.
    HorizontalRuleElement* rule = HorizontalRuleElement::Create(*document());
    SetAttr(rule, c.name, c.value);
    EXPECT_EQ(Declared(rule, c.property), c.expected) << c.name << "=" << c.value;
  }
}

TEST_F(HorizontalRuleTest, NoShadeGivesGreyOnlyWithoutAColour) {
  HorizontalRuleElement* grey = HorizontalRuleElement::Create(*document());
  SetAttr(grey, "noshade", "");
  EXPECT_EQ(Declared(grey, kPropertyBorderStyle), "solid");
  // The exact grey is not pinned; it only has to be declared here and to differ from the colour
  // given below.
  const std::string grey_colour = Declared(grey, kPropertyBackgroundColor);
  EXPECT_NE(grey_colour, "-");

  HorizontalRuleElement* red = HorizontalRuleElement::Create(*document());
  SetAttr(red, "noshade", "");
  // Set after noshade, the colour must replace the grey background and also become the border
  // colour, while the solid border from noshade stays.
  SetAttr(red, "color", "red");
  EXPECT_EQ(Declared(red, kPropertyBorderStyle), "solid");
  EXPECT_NE(Declared(red, kPropertyBackgroundColor), grey_colour);
  EXPECT_EQ(Declared(red, kPropertyBackgroundColor), Declared(red, kPropertyBorderColor));
  EXPECT_FALSE(red->CanHoldRangeBoundary());
  // A rule can hold a range boundary only once it has a child.
  red->AppendChild(NewText("x"), &errors_);
  EXPECT_TRUE(red->CanHoldRangeBoundary());
}

TEST_F(HorizontalRuleTest, ASelectSeesRulesComeAndGo) {
  SelectElement* select = SelectElement::Create(*document());
  Append(select, OptionElement::Create(*document()));
  // Reading the list before each change matters: the later sizes then show that an already
  // computed list is brought up to date.
  EXPECT_EQ(select->ListItems().size(), 1u);
  HorizontalRuleElement* rule = Append(select, HorizontalRuleElement::Create(*document()));
  EXPECT_EQ(select->ListItems().size(), 2u);
  select->RemoveChild(rule, &errors_);
  EXPECT_EQ(select->ListItems().size(), 1u);
  // In an option group of the select.
  OptionGroupElement* group = Append(select, OptionGroupElement::Create(*document()));
  (void)select->ListItems();
  // The rule sits one level down, yet counts as an item: option, group and rule make three.
  Append(group, rule);
  EXPECT_EQ(select->ListItems().size(), 3u);
  group->RemoveChild(rule, &errors_);
  EXPECT_EQ(select->ListItems().size(), 2u);
  // An option group outside any select tells nobody, and the list stays right.
  OptionGroupElement* loose = OptionGroupElement::Create(*document());
  Append(loose, rule);
  EXPECT_EQ(select->ListItems().size(), 2u);
}

class OptionListIteratorTest : public FormTest {
 protected:
  // "<select>" markup's children built from `shape`: o option, g( ) optgroup, d( ) division.
  Element* Build(Element* parent, const char*& shape) {
    // The cursor is a reference shared with the recursive calls, so a nested call moves it past
    // its children and stops at ")", which the caller then consumes.
    while (*shape != '\0' && *shape != ')') {
      const char kind = *shape++;
      Element* child = nullptr;
      if (kind == 'o') {
        child = OptionElement::Create(*document());
        // Options are numbered in the order they are built, which is document order, and the
        // number is their text; groups and divisions take no number.
        child->AppendChild(NewText(std::to_string(next_++).c_str()), &errors_);
      } else if (kind == 'g') {
        child = OptionGroupElement::Create(*document());
      } else {
        child = NewElement("div");
      }
      parent->AppendChild(child, &errors_);
      if (*shape == '(') {
        ++shape;
        Build(child, shape);
        if (*shape == ')') ++shape;
      }
    }
    return parent;
  }
  std::string Walk(const char* shape) {
    // Restarts the numbering for each shape. Build advances this function's own copy of the
    // pointer, so the caller's shape can still be printed on failure.
    next_ = 1;
    SelectElement* select = SelectElement::Create(*document());
    Build(select, shape);
    std::string out;
    for (ElementTagIterator it(select); it.current() != nullptr; it.Next()) {
      out += (out.empty() ? "" : ",") + Utf8Of(it.current()->TextContent());
    }
    return out;
  }
  int next_ = 1;
};

TEST_F(OptionListIteratorTest, VisitsOptionsAndThoseOfOptionGroupChildren) {
  struct Case {
    const char* shape;
    const char* visited;
  };
  // In "g(og(o)o)" the options are 1, 2 and 3, and 2 lies in a group inside a group, so the walk
  // yields "1,3". In "d(o)o" option 1 lies in a division and is passed over, leaving "2". Empty
  // groups and childless divisions do not stop the walk.
  const Case cases[] = {
      {"og(oo)o", "1,2,3,4"}, {"g(og(o)o)", "1,3"}, {"d(o)o", "2"},  {"g()o", "1"}, {"", ""},
      {"g(do)o", "1,2"},      {"og()g(o)", "1,2"},  {"d(g(o))", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.shape), c.visited) << c.shape;
}

}  // namespace
}  // namespace engine
