// Auto directionality in a styled page: which elements style resolution marks as lying in an auto
// element, and the restyles that content and dir changes below one ask for.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/directionality.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class DirectionalityFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html>" + markup);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element& ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return *element;
  }
};

TEST_F(DirectionalityFrameTest, StyleMarksAutoElementsAndTheirDescendants) {
  Load(
      "<div id=outer dir=auto><p id=deep><span id=inner>abc</span></p></div>"
      "<bdi id=isolate><b id=bold>x</b></bdi><div id=plain dir=ltr><i id=other>y</i></div>");
  for (const char* id : {"outer", "deep", "inner", "isolate", "bold"}) {
    EXPECT_TRUE(SelfOrAncestorHasDirAuto(ById(id))) << id;
  }
  for (const char* id : {"plain", "other"}) EXPECT_FALSE(SelfOrAncestorHasDirAuto(ById(id))) << id;
  // Turning auto off clears the mark below the element at the next style update.
  Run("outer.setAttribute('dir', 'rtl')");
  Update();
  EXPECT_FALSE(SelfOrAncestorHasDirAuto(ById("inner")));
}

TEST_F(DirectionalityFrameTest, AncestorsRestyleOnlyWhenTheirDirectionChanges) {
  Load("<div id=outer dir=auto><span id=inner>abc</span></div>");
  EXPECT_EQ(Run("getComputedStyle(outer).direction"), "ltr");
  uint64_t before = DirectionRestyleCount();
  // A valid dir on the only text leaves the outer element without strong text: still left to
  // right, no restyle.
  Run("inner.setAttribute('dir', 'rtl')");
  EXPECT_EQ(DirectionRestyleCount(), before);
  // Right-to-left text of its own changes its direction: one restyle.
  Run("outer.appendChild(document.createTextNode('\\u05d0'))");
  EXPECT_EQ(DirectionRestyleCount(), before + 1);
  EXPECT_EQ(Run("getComputedStyle(outer).direction"), "rtl");
  // Nothing changed since: no further restyle.
  Run("inner.appendChild(document.createTextNode('more'))");
  EXPECT_EQ(DirectionRestyleCount(), before + 1);
}

TEST_F(DirectionalityFrameTest, TextPutIntoANewChildOfAnAutoElementTurnsIt) {
  Load("<div id=outer dir=auto></div>");
  EXPECT_EQ(Run("getComputedStyle(outer).direction"), "ltr");
  // The new span has no style yet when its text arrives.
  EXPECT_EQ(
      Run("var s = document.createElement('span'); outer.appendChild(s);"
          "s.textContent = '\\u05e9\\u05dc\\u05d5\\u05dd'; getComputedStyle(outer).direction"),
      "rtl");
}

TEST_F(DirectionalityFrameTest, InsertingANestedChainVisitsFewAncestors) {
  // Under an element with no auto around it, and under an auto one: 10,000 nested elements,
  // appended one by one or set as markup, step through a number of ancestors that grows with the
  // chain's length, not with its square.
  Load("<div id=plain></div><div id=automatic dir=auto></div>");
  constexpr int kDepth = 10000;
  const std::string depth = std::to_string(kDepth);
  const std::string append = "for (let i = 0; i < " + depth +
                             "; i++) { const d = document.createElement('div');"
                             " n.appendChild(d); n = d; } n.textContent = 'x';";
  const std::string markup = "n.innerHTML = '<div>'.repeat(" + depth + ") + 'x';";
  for (const char* parent : {"plain", "automatic"}) {
    for (const std::string* build : {&append, &markup}) {
      SCOPED_TRACE(std::string(parent) + ": " + *build);
      uint64_t before = DirectionAncestorVisitCount();
      Run(std::string("var n = ") + parent + "; " + *build);
      EXPECT_LE(DirectionAncestorVisitCount() - before, 2u * kDepth);
      Update();
      EXPECT_EQ(Run(std::string(parent) + ".getElementsByTagName('div').length"), depth);
      Run(std::string(parent) + ".textContent = ''");
      Update();
    }
  }
}

}  // namespace
}  // namespace engine
