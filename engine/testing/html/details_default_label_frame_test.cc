// The default label of a details without a summary child, in a shown page: "Details" after the
// disclosure triangle, in the details' shadow tree where the page's rules do not reach it, shown
// only while no summary heads the details, and a click on it opens and closes the details.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/events/mouse_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/details_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class DetailsDefaultLabelFrameTest : public RenderedFrameTest {
 protected:
  DetailsElement* Details(const char* id) {
    return dynamic_cast<DetailsElement*>(frame_->document()->GetElementById(InternedString(id)));
  }
  void Show(const std::string& html) {
    ShowPage("<!doctype html>" + html);
    view_->RunFullLifecycle();
  }
  void Click(Node* target) {
    MouseEventInit init;
    init.bubbles = true;
    init.cancelable = true;
    auto* event = MakeGarbageCollected<MouseEvent>();
    RefString name;
    MakeRefString(&name, "click");
    event->ConstructFromInit(name, init);
    event->SetTrusted();
    DispatchEventAtNode(target, event->CreateDispatchRecord());
    view_->RunFullLifecycle();
  }
  bool LabelShows(DetailsElement* details) {
    return details->default_label() != nullptr &&
           details->default_label()->GetLayoutBox() != nullptr;
  }
};

// Rules a page might write for summaries, divs and the details' own generated content.
constexpr char kPageRules[] =
    "<style>summary, div, span { display: none } details::before { content: 'X' }</style>";

TEST_F(DetailsDefaultLabelFrameTest, OnlyADetailsWithoutASummaryShowsTheLabel) {
  struct Case {
    const char* markup;
    bool label;
  };
  const Case kCases[] = {
      {"<details id=d>contents</details>", true},
      {"<details id=d open><p>contents</p></details>", true},
      {"<details id=d><summary>own</summary>contents</details>", false},
      // A summary anywhere among the children heads the details; one deeper down does not.
      {"<details id=d><p>a</p><summary>own</summary></details>", false},
      {"<details id=d><div><summary>deep</summary></div></details>", true},
  };
  for (const Case& c : kCases) {
    Show(c.markup);
    DetailsElement* details = Details("d");
    ASSERT_NE(details, nullptr) << c.markup;
    EXPECT_EQ(LabelShows(details), c.label) << c.markup;
    ASSERT_NE(details->default_label(), nullptr);
    EXPECT_EQ(RefStringToUtf8(details->default_label()->TextContent()), "Details");
  }
}

TEST_F(DetailsDefaultLabelFrameTest, ThePagesRulesDoNotReachTheLabel) {
  Show(std::string(kPageRules) + "<details id=d>contents</details>");
  DetailsElement* details = Details("d");
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(LabelShows(details));
  // The triangle is the label's first part.
  Node* marker = details->default_label()->firstChild();
  ASSERT_NE(marker, nullptr);
  EXPECT_NE(marker->GetLayoutBox(), nullptr);
}

TEST_F(DetailsDefaultLabelFrameTest, ClickingTheLabelOpensAndClosesTheDetails) {
  Show("<details id=d><p id=p>contents</p></details>");
  DetailsElement* details = Details("d");
  ASSERT_NE(details, nullptr);
  Element* contents = frame_->document()->GetElementById(InternedString("p"));
  EXPECT_EQ(contents->GetLayoutBox(), nullptr);
  // A click on the label's text reaches the label.
  Click(details->default_label()->lastChild());
  EXPECT_TRUE(details->IsOpen());
  EXPECT_NE(contents->GetLayoutBox(), nullptr);
  EXPECT_TRUE(LabelShows(details));
  Click(details->default_label());
  EXPECT_FALSE(details->IsOpen());
  EXPECT_EQ(contents->GetLayoutBox(), nullptr);
  // A click on the details' contents beside the label does nothing.
  Run("d.open = true");
  view_->RunFullLifecycle();
  Click(contents);
  EXPECT_TRUE(details->IsOpen());
}

TEST_F(DetailsDefaultLabelFrameTest, ASummaryComingAndGoingHidesAndShowsTheLabel) {
  Show("<details id=d open>contents</details>");
  DetailsElement* details = Details("d");
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(LabelShows(details));
  Run("s = document.createElement('summary'); s.textContent = 'own'; d.prepend(s)");
  view_->RunFullLifecycle();
  EXPECT_FALSE(LabelShows(details));
  Run("s.remove()");
  view_->RunFullLifecycle();
  EXPECT_TRUE(LabelShows(details));
  Run("d.textContent = ''; d.append(document.createElement('summary'))");
  view_->RunFullLifecycle();
  EXPECT_FALSE(LabelShows(details));
  // A clone builds a label of its own.
  Run("c = d.cloneNode(false); document.body.append(c)");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("c.querySelector('summary') === null"), "true");
}

}  // namespace
}  // namespace engine
