// The scope-level queries scripts make of a laid-out page: the elements drawn at a point
// (document and shadow root elementFromPoint and elementsFromPoint, also after a scroll), the
// focused element as each tree sees it, and an element's data-* attributes through dataset.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// A 100 px band with a line of text, a 50 px square positioned over its corner, a host whose
// shadow tree holds a line of text, then twenty 100 px bands: 2300 px of page in a 600 px view.
constexpr char kPage[] =
    "<!doctype html><style>body { margin: 0 } div { height: 100px }"
    "#over { position: absolute; left: 0; top: 0; width: 50px; height: 50px }</style>"
    "<div id=band><span id=line>text text text</span></div><div id=over></div>"
    "<div id=host></div>"
    "<div id=b0></div><div id=b1></div><div id=b2></div><div id=b3></div><div id=b4></div>"
    "<div id=b5></div><div id=b6></div><div id=b7></div><div id=b8></div><div id=b9></div>"
    "<div></div><div></div><div></div><div></div><div></div>"
    "<div></div><div></div><div></div><div></div><div></div>"
    "<div id=field tabindex=0>x</div>";

class TreeScopeQueriesFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(kPage);
    Run("var root = host.attachShadow({mode: 'open'});"
        "root.innerHTML = '<p id=inner style=\"margin: 0\">shadow text</p>';");
    Lifecycle();
  }
  void Lifecycle() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The ids (or tag names) of the elements a script's array holds.
  std::string Names(const std::string& array) {
    return Run("(" + array + ").map(e => e.id || e.tagName).join()");
  }
};

TEST_F(TreeScopeQueriesFrameTest, ElementFromPointNamesTheElementDrawnThere) {
  struct Case {
    const char* point;
    const char* name;
  } cases[] = {
      {"5, 5", "over"},    // the positioned square lies over the band's text
      {"60, 5", "line"},   // the text's own element
      {"60, 90", "band"},  // below the line, the band itself
      {"5, 250", "b0"},    // a band further down
      {"5, 105", "host"},  // text in a shadow tree stands for its host
      {"5, 150", "host"},  // below the shadow tree's line, the host's own box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(Run(std::string("(document.elementFromPoint(") + c.point + ") || {}).id"), c.name);
  }
  // The shadow tree sees its own element; outside the view nothing is drawn.
  EXPECT_EQ(Run("root.elementFromPoint(5, 105).id"), "inner");
  EXPECT_EQ(Run("root.elementFromPoint(5, 150)"), "null");
  EXPECT_EQ(Run("root.elementFromPoint(5, 250)"), "null");
  EXPECT_EQ(Run("document.elementFromPoint(-1, 5)"), "null");
  EXPECT_EQ(Run("document.elementFromPoint(5, 600)"), "null");
  EXPECT_EQ(Run("document.elementFromPoint(800, 5)"), "null");
  EXPECT_EQ(Run("[document.elementFromPoint(1e300, -1e300), "
                "document.elementsFromPoint(-1e300, 1e300).length].join()"),
            ",0");
  EXPECT_EQ(Run("try { document.elementFromPoint(1); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { document.elementFromPoint(NaN, 1); 'no' } catch (e) { e.name }"),
            "TypeError");
}

TEST_F(TreeScopeQueriesFrameTest, ElementFromPointFollowsTheScrollOffset) {
  EXPECT_EQ(Run("scrollTo(0, 500); document.elementFromPoint(5, 5).id"), "b3");
  EXPECT_EQ(Run("document.elementFromPoint(5, 150).id"), "b4");
  EXPECT_EQ(Names("document.elementsFromPoint(5, 5)"), "b3,BODY,HTML");
  EXPECT_EQ(Run("scrollTo(0, 0); document.elementFromPoint(5, 5).id"), "over");
}

TEST_F(TreeScopeQueriesFrameTest, ElementsFromPointListsEachElementOnceTopmostFirst) {
  EXPECT_EQ(Names("document.elementsFromPoint(5, 5)"), "over,line,band,BODY,HTML");
  EXPECT_EQ(Names("document.elementsFromPoint(60, 90)"), "band,BODY,HTML");
  // The shadow tree's text and paragraph are the host, listed once.
  EXPECT_EQ(Names("document.elementsFromPoint(5, 105)"), "host,BODY,HTML");
  EXPECT_EQ(Names("root.elementsFromPoint(5, 105)"), "inner");
  EXPECT_EQ(Run("document.elementsFromPoint(-1, 5).length"), "0");
  EXPECT_EQ(Run("Array.isArray(document.elementsFromPoint(5, 5))"), "true");
}

TEST_F(TreeScopeQueriesFrameTest, TheActiveElementFollowsTheFocus) {
  EXPECT_EQ(Run("document.activeElement === document.body"), "true");
  EXPECT_EQ(Run("field.focus(); document.activeElement.id"), "field");
  EXPECT_EQ(Run("field.blur(); document.activeElement === document.body"), "true");
  // Focus inside the shadow tree: the document sees the host, the tree its own element.
  EXPECT_EQ(Run("var inner = root.getElementById('inner'); inner.tabIndex = 0; inner.focus();"
                "[document.activeElement.id, root.activeElement.id].join()"),
            "host,inner");
  EXPECT_EQ(Run("field.focus(); [document.activeElement.id, root.activeElement].join()"), "field,");
}

TEST_F(TreeScopeQueriesFrameTest, DatasetReachesTheDataAttributes) {
  EXPECT_EQ(Run("band.dataset === band.dataset"), "true");
  EXPECT_EQ(Run("band.dataset.fooBar = 'x'; band.getAttribute('data-foo-bar')"), "x");
  EXPECT_EQ(
      Run("band.setAttribute('data-a--b', '2'); [band.dataset['a-B'], 'fooBar' in band.dataset,"
          " 'nope' in band.dataset, band.dataset.nope].join()"),
      "2,true,false,");
  EXPECT_EQ(Run("Object.keys(band.dataset).join()"), "fooBar,a-B");
  EXPECT_EQ(Run("band.dataset.n = 5; band.getAttribute('data-n')"), "5");
  EXPECT_EQ(Run("delete band.dataset.fooBar; band.hasAttribute('data-foo-bar')"), "false");
  EXPECT_EQ(Run("try { band.dataset['foo-bar'] = 1; 'no' } catch (e) { e.name }"), "SyntaxError");
  EXPECT_EQ(Run("band.hasAttribute('data-foo-bar')"), "false");
  // The named properties come before the prototype's members.
  EXPECT_EQ(Run("band.dataset.toString = 'y'; band.getAttribute('data-to-string')"), "y");
}

}  // namespace
}  // namespace engine
