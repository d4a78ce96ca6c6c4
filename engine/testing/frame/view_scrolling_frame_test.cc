// A laid-out page in an 800 x 600 view: the scrollbar a tall page gets, a script's scroll moving
// what hit tests find and what is painted where (boxes fixed to the viewport staying put), the
// fragment anchor and the :target it styles, the quiet scroll types and the media type printing
// switches to.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/events/touch_list.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_paint_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/hit_test_result.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

class CountingClient final : public PageClient {
 public:
  void ScrollOffsetChanged(InProcessFrame*) override { ++scroll_notices; }
  int scroll_notices = 0;
};

// Ten 100 px bands, the fifth (#part) green once it is the target.
constexpr char kBands[] =
    "<!doctype html><style>body { margin: 0 } div { height: 100px }"
    " :target { background: rgb(0, 128, 0) }</style>"
    "<div id=b0></div><div id=b1></div><div id=b2></div><div id=b3></div>"
    "<div id=part></div><div id=b5></div><div id=b6></div><div id=b7></div>"
    "<div id=b8></div><div id=b9></div>";

class ViewScrollingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(markup);
    view_->set_page_client(&client_);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The id of the element a hit test finds under the root-frame point, or "none"; over text,
  // the text and the id of the element it sits in, `"ab" in p`.
  std::string IdAt(float x, float y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, x, y), kHitTestReadOnly);
    Node* node = result.inner_node();
    std::string text;
    if (node != nullptr && node->IsTextNode()) {
      text = "\"" + RefStringToUtf8(static_cast<CharacterData*>(node)->data()) + "\" in ";
      node = node->parentNode();
    }
    if (node == nullptr || !node->IsElementNode()) return "none";
    RefString name;
    MakeRefString(&name, "id");
    return text + RefStringToUtf8(static_cast<Element*>(node)->GetAttributeByName(name));
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  std::string Background(const char* id) {
    return Run(std::string("getComputedStyle(document.getElementById('") + id +
               "')).backgroundColor");
  }

  CountingClient client_;
};

TEST_F(ViewScrollingFrameTest, ATallPageGetsAVerticalScrollbarAndIsLaidOutBesideIt) {
  Load(kBands);
  ASSERT_NE(view_->VerticalScrollbar(), nullptr);
  EXPECT_EQ(view_->HorizontalScrollbar(), nullptr);
  EXPECT_EQ(view_->contents_size(), (ViewSize{785, 1000}));
  EXPECT_EQ(view_->VerticalScrollbar()->frame_rect(), (IntRect{785, 0, 15, 600}));
  EXPECT_EQ(Run("document.getElementById('b0').getBoundingClientRect().width"), "785");
  EXPECT_EQ(Run("document.documentElement.clientWidth"), "785");
}

TEST_F(ViewScrollingFrameTest, AShortPageKeepsTheWholeWidth) {
  // The first layout's trial scrollbar goes again.
  Load("<!doctype html><style>body { margin: 0 }</style><div id=d style='height:10px'></div>");
  EXPECT_EQ(view_->VerticalScrollbar(), nullptr);
  EXPECT_EQ(Run("document.getElementById('d').getBoundingClientRect().width"), "800");
}

TEST_F(ViewScrollingFrameTest, TheRootsOverflowDecidesTheModes) {
  struct Case {
    const char* name;
    const char* style;
    const char* height;
    int32_t horizontal_mode;
    int32_t vertical_mode;
    bool horizontal;
    bool vertical;
  };
  const Case cases[] = {
      {"hidden turns both off", "html { overflow: hidden }", "2000px", 1, 1, false, false},
      {"scroll keeps both on a short page", "html { overflow: scroll }", "10px", 2, 2, true, true},
      {"one axis each", "html { overflow-x: hidden; overflow-y: scroll }", "10px", 1, 2, false,
       true},
      // The root's visible overflow hands the viewport's to the body.
      {"the body's", "body { overflow: hidden }", "2000px", 1, 1, false, false},
      {"automatic", "", "2000px", 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(std::string("<!doctype html><style>body { margin: 0 } ") + c.style +
         "</style><div style='height:" + c.height + "'></div>");
    EXPECT_EQ(view_->horizontal_scrollbar_mode(), c.horizontal_mode);
    EXPECT_EQ(view_->vertical_scrollbar_mode(), c.vertical_mode);
    EXPECT_EQ(view_->HorizontalScrollbar() != nullptr, c.horizontal);
    EXPECT_EQ(view_->VerticalScrollbar() != nullptr, c.vertical);
    view_.reset();
    frame_->document()->TearDown();
    frame_ = nullptr;
  }
}

TEST_F(ViewScrollingFrameTest, AScriptsScrollMovesWhatAHitTestFinds) {
  Load(kBands);
  EXPECT_EQ(IdAt(10, 10), "b0");
  Run("document.documentElement.scrollTop = 500");
  EXPECT_EQ(Run("document.documentElement.scrollTop"), "400");  // at most 1000 - 600
  // The movement waits for the next update, which repaints what it moved.
  EXPECT_EQ(view_->pending_scroll_delta_y(), 400);
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->pending_scroll_delta_y(), 0);
  EXPECT_EQ(view_->scroll_offset_y(), 400);
  EXPECT_EQ(IdAt(10, 10), "part");
  EXPECT_EQ(IdAt(10, 150), "b5");
  EXPECT_EQ(Run("document.getElementById('b5').getBoundingClientRect().top"), "100");
  // Over the scrollbar the contents are not hit; past the view nothing is.
  EXPECT_EQ(IdAt(10, 650), "none");
  // A script's scroll is not the user's: the page client hears nothing of it.
  EXPECT_EQ(client_.scroll_notices, 0);
}

TEST_F(ViewScrollingFrameTest, AFixedBoxIsHitAndPaintedWhereTheViewShowsItWhenScrolled) {
  // A fixed bar (red) at the view's top, an absolute box (blue) beside it that scrolls with the
  // page, and a fixed box inside a transformed block, which takes it and moves it with the page.
  Load(
      "<!doctype html><style>body { margin: 0 }</style>"
      "<div id=flow style='height:2000px'>"
      "<div id=bar style='position:fixed; top:0; left:0; width:200px; height:50px;"
      " background: rgb(255, 0, 0)'></div>"
      "<div id=abs style='position:absolute; top:0; left:300px; width:100px; height:50px;"
      " background: rgb(0, 0, 255)'></div>"
      "<div id=taken style='transform: translateX(0px); margin-top:100px; height:10px'>"
      "<div id=inner style='position:fixed; top:0; left:500px; width:50px; height:50px'></div>"
      "</div></div>");
  Run("document.documentElement.scrollTop = 500");
  view_->RunFullLifecycle();
  ASSERT_EQ(view_->scroll_offset_y(), 500);
  struct Case {
    float x, y;
    const char* id;
  };
  const Case cases[] = {
      {10, 10, "bar"},   {199, 49, "bar"},
      {10, 50, "flow"},  {350, 10, "flow"},  // the absolute box went up with the page
      {520, 10, "flow"},                     // so did the one its transformed block holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(IdAt(c.x, c.y), c.id);
  }
  // Scrolled back to where the transformed block shows, its fixed box is hit there.
  Run("document.documentElement.scrollTop = 60");
  view_->RunFullLifecycle();
  EXPECT_EQ(IdAt(520, 50), "inner");
  EXPECT_EQ(IdAt(10, 10), "bar");

  // Painting keeps the bar at the view's top too.
  Run("document.documentElement.scrollTop = 500");
  view_->RunFullLifecycle();
  base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view_.get());
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
  EXPECT_EQ(bitmap.GetRow32(10)[10], 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetRow32(49)[199], 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetRow32(60)[10], 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.GetRow32(10)[350], 0xFFFFFFFFu);
}

// A clipping box clips what is laid out against it or a box inside it, but not a positioned box
// laid out against a box outside it: an absolute box whose containing block is above the clipper,
// or a fixed box. Both are painted and hit where they lie outside the clip; an absolute box in a
// positioned clipper stays clipped.
TEST_F(ViewScrollingFrameTest, PositionedBoxesLaidOutOutsideAClippingBoxEscapeItsClip) {
  Load(
      "<!doctype html><style>body { margin: 0 } div { position: absolute }"
      " .clip { position: static; overflow: hidden; width: 50px; height: 50px;"
      " background: rgb(0, 0, 255) }</style>"
      "<div class=clip id=plain>"
      "<div id=away style='left: 100px; top: 10px; width: 40px; height: 40px;"
      " background: rgb(255, 0, 0)'></div>"
      "<div id=pinned style='position: fixed; left: 200px; top: 10px; width: 40px; height: 40px;"
      " background: rgb(255, 0, 0)'></div>"
      "<p id=tall style='margin: 0; padding-top: 300px'>tall</p></div>"
      "<div style='top: 100px; left: 0'><div class=clip id=held style='position: relative'>"
      "<div id=inside style='left: 100px; top: 10px; width: 40px; height: 40px;"
      " background: rgb(255, 0, 0)'></div></div></div>"
      "<div style='top: 200px; left: 0'><div class=clip>"
      "<div class=clip style='width: 20px; height: 20px; background: rgb(0, 255, 255)'>"
      "<div style='position: static; width: 100px; height: 100px; background: rgb(255, 0, 0)'>"
      "</div></div></div></div>"
      "<div style='top: 300px; left: 0'><div class=clip><span style='position: relative'>"
      "<div id=spanned style='left: 100px; top: 10px; width: 40px; height: 40px;"
      " background: rgb(255, 0, 0)'></div></span></div></div>");
  struct Case {
    float x;
    float y;
    const char* id;
  } cases[] = {
      {10, 10, "tall"},  {110, 20, "away"},  {210, 20, "pinned"},
      {10, 110, "held"}, {110, 120, "none"},  // the positioned clipper keeps its absolute child
                                              // inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    std::string id = IdAt(c.x, c.y);
    if (std::string(c.id) == "none") {
      EXPECT_NE(id, "inside");
    } else {
      EXPECT_EQ(id, c.id);
    }
  }
  base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view_.get());
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
  EXPECT_EQ(bitmap.GetRow32(10)[10], 0xFF0000FFu);
  EXPECT_EQ(bitmap.GetRow32(20)[110], 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetRow32(20)[210], 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetRow32(120)[110], 0xFFFFFFFFu);
  // A clipping box inside another clips its own contents too.
  EXPECT_EQ(bitmap.GetRow32(210)[10], 0xFFFF0000u);
  EXPECT_EQ(bitmap.GetRow32(230)[30], 0xFF0000FFu);
  // An absolute box in a relatively positioned inline box is laid out against the block that
  // inline box sits in, here the clipper: it stays clipped.
  EXPECT_NE(IdAt(110, 320), "spanned");
  EXPECT_EQ(bitmap.GetRow32(320)[110], 0xFFFFFFFFu);
  EXPECT_EQ(Run("spanned.getBoundingClientRect().left"), "100");
  // Scrolling the clipper moves what lies in it; the fixed box stays.
  Run("document.getElementById('plain').scrollTop = 5");
  view_->RunFullLifecycle();
  EXPECT_EQ(IdAt(210, 12), "pinned");
}

// A point on an inline box's padding or border, off its text, hits the inline box (a padded link
// is clicked on its padding), the innermost where boxes nest; past them the block is hit.
TEST_F(ViewScrollingFrameTest, AnInlineBoxIsHitOnItsPaddingAndBorder) {
  // On the line from 20 to 30 the link's 20 px left padding comes first, then its text "go "
  // (20 to 50), the bold box's 5 px border, "on" (55 to 75), the border again and the link's
  // right padding (80 to 100); " end" follows from 100. The link's padding reaches 10 px above
  // and below its text, the bold box's border 5 px.
  Load(
      "<!doctype html><style>body { margin: 0; font-size: 10px } p { margin: 20px 0 0 }"
      " a { padding: 10px 20px } b { border: 5px solid }</style>"
      "<p id=para><a id=link href=#>go <b id=bold>on</b></a> end</p>");
  struct Case {
    float x;
    float y;
    const char* id;
  } cases[] = {
      {30, 25, "\"go \" in link"},    // its text
      {10, 25, "link"},               // its left padding, before the text
      {30, 13, "link"},               // its top padding, above the text
      {90, 25, "link"},               // its right padding, past the bold box
      {90, 13, "link"},               // the corner of its padding
      {52, 17, "bold"},               // the bold box's border, inside the link's padding
      {60, 25, "\"on\" in bold"},     // the bold text
      {110, 25, "\" end\" in para"},  // the text after the link
      {150, 25, "para"},              // past them all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(IdAt(c.x, c.y), c.id);
  }
}

// A positioned box that escapes a clipping box is laid out from its parent inside the clipper's
// scrolled contents, but its containing block lies outside the clipper: scrolling the clipper
// moves neither where it is painted, where it is hit nor its client rectangle. A box at its
// static position stays there too; inside a scrolled clipper that its containing block holds,
// a box follows the containing block's own scrolling only.
TEST_F(ViewScrollingFrameTest, ScrollingAClipperLeavesTheBoxesThatEscapeItInPlace) {
  Load(
      "<!doctype html><style>body { margin: 0 }"
      " .clip { overflow: hidden; width: 50px; height: 50px; background: rgb(0, 0, 255) }"
      " .tall { height: 300px } .box { position: absolute; width: 40px; height: 40px;"
      " background: rgb(255, 0, 0) }</style>"
      "<div id=plain class=clip><div class=tall></div>"
      "<div id=away class=box style='left: 100px; top: 10px'></div>"
      "<div id=pinned class=box style='position: fixed; left: 200px; top: 10px'></div>"
      "<div id=still class=box style='left: 300px'></div></div>"
      "<div id=outer class=clip style='position: absolute; left: 0; top: 400px; width: 200px;"
      " height: 100px; background: rgb(0, 255, 255)'>"
      "<div id=inner class=clip><div class=tall></div>"
      "<div id=held class=box style='left: 100px; top: 10px'></div></div>"
      "<div class=tall></div></div>");
  Run("plain.scrollTop = 30; inner.scrollTop = 30; outer.scrollTop = 5");
  view_->RunFullLifecycle();
  ASSERT_EQ(Run("[plain.scrollTop, inner.scrollTop, outer.scrollTop].join()"), "30,30,5");
  struct Case {
    const char* id;
    int x, y;  // a point inside the box where it should be
    int top;   // its client rectangle's top and left
    int left;
  } cases[] = {
      {"away", 110, 45, 10, 100},
      {"pinned", 210, 45, 10, 200},
      {"still", 310, 335, 300, 300},
      {"held", 110, 440, 405, 100},  // 400 + 10, less the outer box's 5
  };
  base::RefPtr<gfx2d::DisplayList> list = PaintFrameViewContents(view_.get());
  ASSERT_NE(list, nullptr);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(800, 600)));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(IdAt(static_cast<float>(c.x), static_cast<float>(c.y)), c.id);
    EXPECT_EQ(
        Run(std::string("(r => [r.left, r.top].join())(") + c.id + ".getBoundingClientRect())"),
        std::to_string(c.left) + "," + std::to_string(c.top));
    EXPECT_EQ(bitmap.GetRow32(c.y)[c.x], 0xFFFF0000u);
    // Its top edge is where its containing block puts it, not moved up with the scroll.
    EXPECT_NE(bitmap.GetRow32(c.top - 1)[c.x], 0xFFFF0000u);
  }
}

TEST_F(ViewScrollingFrameTest, ATouchsClientPointIsItsPagePointLessTheScrollOffset) {
  Load(kBands);
  Run("document.documentElement.scrollTop = 300");
  Touch* touch =
      frame_->document()->CreateTouch(nullptr, ById("part"), 1, 50, 450, 60, 520, 1, 1, 0, 1);
  EXPECT_EQ(touch->init().client.x, 50);
  EXPECT_EQ(touch->init().client.y, 150);
  EXPECT_EQ(touch->init().page.y, 450);
}

TEST_F(ViewScrollingFrameTest, APointOutsideTheViewMissesWithoutBringingTheDocumentUpToDate) {
  Load(kBands);
  Run("document.getElementById('b0').style.height = '150px'");
  ASSERT_TRUE(view_->NeedsLayout() || frame_->document()->NeedsLayoutTreeUpdate());
  const int32_t layouts = view_->layout_count();
  // The right edge (x 800) and the bottom edge lie outside the view: no node, no lifecycle.
  for (const IntPoint point : {IntPoint{800, 10}, IntPoint{10, 600}, IntPoint{-1, 10}}) {
    SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
    EXPECT_EQ(IdAt(static_cast<float>(point.x), static_cast<float>(point.y)), "none");
    EXPECT_EQ(view_->layout_count(), layouts);
  }
  // The last pixel inside lays the document out first, so the taller band is found.
  EXPECT_EQ(IdAt(10, 120), "b0");
  EXPECT_GT(view_->layout_count(), layouts);
}

TEST_F(ViewScrollingFrameTest, AFragmentScrollsItsElementIntoViewAndMakesItTheTarget) {
  Load(kBands);
  EXPECT_EQ(Background("part"), "rgba(0, 0, 0, 0)");
  view_->HandleUrlFragment("https://a.example/#part");
  EXPECT_EQ(frame_->document()->target_element(), ById("part"));
  EXPECT_EQ(view_->scroll_offset_y(), 400);
  view_->RunFullLifecycle();
  EXPECT_EQ(Background("part"), "rgb(0, 128, 0)");
  EXPECT_EQ(Background("b5"), "rgba(0, 0, 0, 0)");
  EXPECT_EQ(Run("document.querySelector(':target').id"), "part");

  // "top" names no element: the view scrolls to the top and nothing is the target.
  view_->HandleUrlFragment("https://a.example/#top");
  EXPECT_EQ(view_->scroll_offset_y(), 0);
  EXPECT_EQ(frame_->document()->target_element(), nullptr);
  view_->RunFullLifecycle();
  EXPECT_EQ(Background("part"), "rgba(0, 0, 0, 0)");
  // A fragment that names nothing leaves the view where it is; escapes are decoded.
  Run("document.documentElement.scrollTop = 100");
  view_->HandleUrlFragment("https://a.example/#missing");
  EXPECT_EQ(view_->scroll_offset_y(), 100);
  view_->HandleUrlFragment("https://a.example/#%70art");
  EXPECT_EQ(frame_->document()->target_element(), ById("part"));
}

// A quad of a box's own space lands in the view's frame where the box is laid out, less the
// scroll offset, fraction and all.
TEST_F(ViewScrollingFrameTest, AQuadOfABoxMapsToTheViewFrameLessTheScrollOffset) {
  Load(kBands);
  LayoutNode* node = ById("b5")->GetLayoutNode();
  ASSERT_TRUE(node != nullptr && node->IsBox());
  const auto& box = *static_cast<BoxLayoutNode*>(node);
  const FloatQuad corner{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    float scroll_y;
    float top;  // the quad's top in the view's frame
  } cases[] = {{0, 500}, {120, 380}, {120.5f, 379.5f}, {400, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll_y);
    view_->SetScrollOffset(0, c.scroll_y);
    ASSERT_EQ(view_->scroll_offset_y(), c.scroll_y);
    const FloatQuad mapped = view_->MapQuadToViewFrame(box, corner);
    EXPECT_EQ(mapped.p1.x, 0.0f);
    EXPECT_EQ(mapped.p1.y, c.top);
    EXPECT_EQ(mapped.p3.x, 10.0f);
    EXPECT_EQ(mapped.p3.y, c.top + 10);
  }
}

TEST_F(ViewScrollingFrameTest, TheAnchorIsKeptInViewAfterEachLayoutUntilTheDocumentLoads) {
  Load(kBands);
  frame_->document()->SetReadyState(kReadyStateLoading);
  view_->HandleUrlFragment("https://a.example/#part");
  EXPECT_EQ(view_->scroll_offset_y(), 400);
  ASSERT_EQ(view_->fragment_anchor(), ById("part"));
  // Content above the anchor grows: the next layout scrolls it back into view.
  Run("document.getElementById('b0').style.height = '200px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->scroll_offset_y(), 500);
  // A quiet scroll keeps the anchor and tells nobody; a user's ends the wait.
  view_->SetScrollOffset(0, 10, ViewScrollType::kClamping);
  EXPECT_EQ(view_->fragment_anchor(), ById("part"));
  view_->SetScrollOffset(0, 20, ViewScrollType::kAnchoring);
  EXPECT_EQ(client_.scroll_notices, 0);
  view_->SetScrollOffset(0, 30, ViewScrollType::kUser);
  EXPECT_EQ(view_->fragment_anchor(), nullptr);
  EXPECT_EQ(client_.scroll_notices, 1);

  // Once the document has loaded the anchor is scrolled to one last time and dropped.
  view_->HandleUrlFragment("https://a.example/#part");
  frame_->document()->SetReadyState(kReadyStateComplete);
  Run("document.getElementById('b0').style.height = '300px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->scroll_offset_y(), 600);
  EXPECT_EQ(view_->fragment_anchor(), nullptr);
  Run("document.getElementById('b0').style.height = '100px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->scroll_offset_y(), 400);  // clamped into the shorter page, not re-anchored
}

TEST_F(ViewScrollingFrameTest, PrintingAndBackRestoresTheMediaType) {
  Load("<!doctype html><style>@media print { body { color: rgb(1, 2, 3) } }</style><body>x");
  EXPECT_EQ(RefStringToUtf8(view_->MediaType()), "screen");
  view_->AdjustMediaTypeForPrinting(true);
  EXPECT_EQ(RefStringToUtf8(view_->MediaType()), "print");
  EXPECT_EQ(Run("getComputedStyle(document.body).color"), "rgb(1, 2, 3)");
  view_->AdjustMediaTypeForPrinting(false);
  EXPECT_EQ(RefStringToUtf8(view_->MediaType()), "screen");
  EXPECT_EQ(Run("getComputedStyle(document.body).color"), "rgb(0, 0, 0)");
  // Printing the frame switches its view the same way.
  frame_->SetPrinting(true, {}, {}, 0);
  EXPECT_EQ(RefStringToUtf8(view_->MediaType()), "print");
  EXPECT_EQ(Run("getComputedStyle(document.body).color"), "rgb(1, 2, 3)");
  frame_->SetPrinting(false, {}, {}, 0);
  EXPECT_EQ(RefStringToUtf8(view_->MediaType()), "screen");
}

// Viewport-relative lengths follow the view's size and leave the page zoom out of the size
// they measure: a 50vw box is half the layout width at any zoom.
TEST_F(ViewScrollingFrameTest, ViewportUnitsFollowTheViewsSizeWithoutThePageZoom) {
  Load(
      "<!doctype html><style>body { margin: 0 } div { width: 50vw; height: 10vh }</style>"
      "<div id=half></div>");
  struct Case {
    ViewSize size;
    float zoom;
    float unit_width, unit_height;  // ViewportUnitSize
    int32_t box_width, box_height;  // the box, in whole device pixels
  } cases[] = {
      {{800, 600}, 1, 800, 600, 400, 60},
      {{400, 300}, 1, 400, 300, 200, 30},
      {{800, 600}, 2, 400, 300, 400, 60},
      {{500, 200}, 0.5f, 1000, 400, 250, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " at " << c.zoom);
    ASSERT_TRUE(frame_->SetPageZoomFactor(c.zoom));
    view_->Resize(c.size);
    view_->RunFullLifecycle();
    const ViewportSizeForUnits units = view_->ViewportUnitSize();
    EXPECT_FLOAT_EQ(units.width, c.unit_width);
    EXPECT_FLOAT_EQ(units.height, c.unit_height);
    LayoutNode* node = ById("half")->GetLayoutNode();
    ASSERT_TRUE(node != nullptr && node->IsBox());
    const auto& box = *static_cast<BoxLayoutNode*>(node);
    EXPECT_EQ(box.FrameRect().width().Raw() / 64, c.box_width);
    EXPECT_EQ(box.FrameRect().height().Raw() / 64, c.box_height);
  }
}

class VisibleRectClient final : public PageClient {
 public:
  bool OverrideVisibleRect(const FrameView&, IntRect* rect) override {
    seen.push_back(*rect);
    if (!replace) return false;
    *rect = replacement;
    return true;
  }
  std::vector<IntRect> seen;
  bool replace = false;
  IntRect replacement;
};

class RecordingTarget final : public FrameView::VisibleRectTarget {
 public:
  void SetVisibleRect(const FloatRect& rect) override { rects.push_back(rect); }
  std::vector<FloatRect> rects;
};

// After a scroll the view reports the rectangle it shows (floored offset, the visible size beside
// the scrollbar) to its page client, which may replace it, and hands it on as floats; with the
// setting off nothing is reported.
TEST_F(ViewScrollingFrameTest, TheVisibleRectIsReportedThroughThePageClientAfterAScroll) {
  Load(kBands);
  VisibleRectClient client;
  view_->set_page_client(&client);
  struct Case {
    bool reports;
    bool replace;
    float scroll_y;
    bool expect_report;
    float x, y, width, height;  // what the target gets
  } cases[] = {
      {true, false, 0, true, 0, 0, 785, 600},
      {true, false, 120.7f, true, 0, 120, 785, 600},
      {true, true, 250, true, 5, 6, 7, 8},
      {false, false, 300, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll_y);
    frame_->page()->settings().SetReportsVisibleRect(c.reports);
    client.replace = c.replace;
    client.replacement = IntRect{5, 6, 7, 8};
    client.seen.clear();
    view_->SetScrollOffset(0, c.scroll_y);
    RecordingTarget target;
    view_->ReportVisibleRect(target);
    if (!c.expect_report) {
      EXPECT_TRUE(client.seen.empty());
      EXPECT_TRUE(target.rects.empty());
      continue;
    }
    ASSERT_EQ(client.seen.size(), 1u);
    EXPECT_EQ(client.seen[0], (IntRect{0, static_cast<int32_t>(c.scroll_y), 785, 600}));
    ASSERT_EQ(target.rects.size(), 1u);
    EXPECT_EQ(target.rects[0].x, c.x);
    EXPECT_EQ(target.rects[0].y, c.y);
    EXPECT_EQ(target.rects[0].width, c.width);
    EXPECT_EQ(target.rects[0].height, c.height);
  }
}

}  // namespace
}  // namespace engine
