// What a rectangle of a page's viewport lies over: the deepest content element it hits, the union
// of the boxes found and their visible text line by line, in a laid-out page.

#include "engine/frame/content_under_rect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Lines 20 pixels high, no margins: the first paragraph at y 0 to 20, the second at 20 to 40.
constexpr char kStyle[] =
    "<!doctype html><style>html, body, p, div { margin: 0 } body { font: 16px/20px sans-serif }</style>";

class ContentUnderRectTest : public EnginePageTest {
 protected:
  void Show(const std::string& body) {
    Commit(std::string(kStyle) + body);
    MainInProcessFrame()->document()->RunStyleAndLayoutUpdate();
  }
  // The result as "x,y,width,height|text" with line feeds written as '/', or "none".
  std::string Query(gfx2d::IntRect query) {
    ContentUnderRectResult result = FindContentUnderRect(MainInProcessFrame(), query);
    if (result.nothing_found) return result.text.IsNull() ? "none" : "none with text";
    std::string text = RefStringToUtf8(result.text);
    for (char& c : text) {
      if (c == '\n') c = '/';
    }
    return std::to_string(result.rect.x) + "," + std::to_string(result.rect.y) + "," +
           std::to_string(result.rect.width) + "," + std::to_string(result.rect.height) + "|" +
           text;
  }
};

TEST_F(ContentUnderRectTest, TheDeepestElementHitGivesItsBoxesAndTheirTextByLines) {
  Show("<p id=a>one</p><p id=b>two</p>");
  struct Case {
    const char* name;
    gfx2d::IntRect query;
    const char* result;
  } cases[] = {
      // Inside the first paragraph: its box and its one line.
      {"first", {5, 5, 2, 2}, "0,0,800,20|/one"},
      // Across both: their common parent, each line on its own.
      {"both", {5, 5, 2, 30}, "0,0,800,40|/one/two"},
      // A point query searches one pixel.
      {"point", {5, 25, 0, 0}, "0,20,800,20|/two"},
      {"below", {5, 300, 10, 10}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(c.query), c.result);
  }
}

TEST_F(ContentUnderRectTest, DraggableSubtreesAndUnselectableTextAreLeftOut) {
  Show("<div draggable=true><p>dragged</p></div>"
       "<p style='user-select: none'>hidden <span style='user-select: text'>shown</span></p>");
  // The draggable paragraph is never found.
  EXPECT_EQ(Query({5, 5, 2, 2}), "none");
  // Over the whole paragraph: text that may not be selected gives nothing, its selectable part
  // does.
  EXPECT_EQ(Query({0, 20, 800, 20}), "0,20,800,20|/shown");
}

// A frame's own document is searched too, and what is found there is placed in the root frame.
TEST_F(ContentUnderRectTest, ContentOfAChildFrameIsFoundInItsDocument) {
  Show("<p>above</p><iframe style='display: block; margin-left: 30px; border: 0; width: 300px;"
       " height: 100px' srcdoc=\"" + std::string(kStyle) + "<p>inner</p>\"></iframe>");
  runner_->RunUntilIdle();
  MainInProcessFrame()->document()->RunStyleAndLayoutUpdate();
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->document(), nullptr);
  child->document()->RunStyleAndLayoutUpdate();
  EXPECT_EQ(Query({40, 25, 2, 2}), "30,20,300,20|/inner");
}

TEST_F(ContentUnderRectTest, AQueryTheScaleShrinksStillSearchesAPixel) {
  Show("<p>one</p>");
  ScaledViewport& viewport = MainInProcessFrame()->page()->scaled_viewport();
  viewport.SetSize(800, 600);
  viewport.SetScale(4);
  struct Case {
    gfx2d::IntRect query;
    gfx2d::IntRect converted;
  } cases[] = {
      {{8, 8, 0, 0}, {2, 2, 1, 1}},
      {{8, 8, 2, 2}, {2, 2, 1, 1}},
      {{8, 8, 40, 8}, {2, 2, 10, 2}},
      // A negative size is no query at all.
      {{8, 8, -4, 8}, {2, 2, -1, 2}},
  };
  for (const Case& c : cases) {
    gfx2d::IntRect converted = ConvertQueryToDocument(MainInProcessFrame(), c.query);
    SCOPED_TRACE(std::to_string(c.query.width) + "x" + std::to_string(c.query.height));
    EXPECT_EQ(converted, c.converted);
  }
}

}  // namespace
}  // namespace engine
