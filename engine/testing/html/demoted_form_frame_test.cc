// Forms the parser opens inside a table (demoted: closed at once, holding none of the table's
// content) in a shown page: such a form makes no box among the table's parts unless it is shown as
// a table part itself, so the table lays out as if it were not there.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/html/forms/form_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class DemotedFormFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  void Show(const std::string& html) {
    ShowPage("<!doctype html><style>table { border-spacing: 4px }</style>" + html);
    view_->RunFullLifecycle();
  }
};

TEST_F(DemotedFormFrameTest, AFormOpenedInATableBoxesItselfOnlyAsATablePart) {
  struct Case {
    const char* markup;
    bool demoted;
    bool box;
  };
  const Case kCases[] = {
      {"<table><form id=f><tr><td>x</td></tr></table>", true, false},
      {"<table><tr><form id=f><td>x</td></tr></table>", true, false},
      {"<table><tbody><form id=f><tr><td>x</td></tr></table>", true, false},
      {"<table><thead><form id=f><tr><td>x</td></tr></table>", true, false},
      // Shown as a table part, the form takes its place among the parts.
      {"<table><form id=f style='display: table-row'><tr><td>x</td></tr></table>", true, true},
      // A form in a cell is an ordinary form.
      {"<table><tr><td><form id=f>x</form></td></tr></table>", false, true},
      {"<form id=f>x</form>", false, true},
  };
  for (const Case& c : kCases) {
    Show(c.markup);
    auto* form = dynamic_cast<FormElement*>(ById("f"));
    ASSERT_NE(form, nullptr) << c.markup;
    EXPECT_EQ(form->HasStateBit(FormElement::kDemoted), c.demoted) << c.markup;
    EXPECT_EQ(form->GetLayoutBox() != nullptr, c.box) << c.markup;
  }
}

TEST_F(DemotedFormFrameTest, ATableWithADemotedFormIsAsTallAsOneWithout) {
  Show(
      "<table id=a><form id=f><tr><td>x</td></tr></table>"
      "<table id=b><tr><td>x</td></tr></table>");
  EXPECT_EQ(Run("a.offsetHeight === b.offsetHeight && a.offsetHeight > 0"), "true");
  // Moved out of the table by a script, the demoted form is boxed like any other.
  Run("document.body.append(f); f.textContent = 'y'");
  view_->RunFullLifecycle();
  ASSERT_NE(ById("f"), nullptr);
  EXPECT_NE(ById("f")->GetLayoutBox(), nullptr);
  // A form a script puts into a table was not demoted and keeps its box there.
  Run("g = document.createElement('form'); g.id = 'g'; b.append(g)");
  view_->RunFullLifecycle();
  ASSERT_NE(ById("g"), nullptr);
  EXPECT_NE(ById("g")->GetLayoutBox(), nullptr);
  // A clone of a demoted form is demoted too.
  Run("c = f.cloneNode(false); c.id = 'c'; b.append(c)");
  view_->RunFullLifecycle();
  Element* clone = ById("c");
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(static_cast<FormElement*>(clone)->HasStateBit(FormElement::kDemoted));
  EXPECT_EQ(clone->GetLayoutBox(), nullptr);
}

}  // namespace
}  // namespace engine
