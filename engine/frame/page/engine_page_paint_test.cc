// Engine views paint their documents and ask for frames when something changed: a committed
// document, an app region, a script's or a click's change, a full-screen request, and the media
// queries of a resize.

#include "engine/frame/page/engine_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

// The view paints its document: a box with a background shows its colour at its centre, the
// canvas elsewhere.
TEST_F(EnginePageTest, TheViewPaintsItsDocumentsBoxes) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { background: #3366cc; height: "
      "40px "
      "}</style><div></div>");
  std::string record;
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap, &record));
  EXPECT_NE(record.find("#FF3366CC"), std::string::npos) << record;
  EXPECT_EQ(bitmap.GetRow32(20)[400], 0xFF3366CCu);
  EXPECT_EQ(bitmap.GetRow32(300)[400], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The view asks for a frame when there is something new to show: a committed document, then an
// update its frame view schedules (as the document's style and layout marks do); a view brought
// up to date and left alone asks for nothing, and one whose callback was taken away asks no more.
TEST_F(EnginePageTest, TheViewWantsAFrameOnlyWhenItsDocumentChanged) {
  int wanted = 0;
  view_->SetFrameWantedCallback([&wanted] { ++wanted; });
  Commit("<style>div { height: 20px }</style><div></div>");
  EXPECT_GE(wanted, 1);
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  wanted = 0;
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  runner_->RunUntilIdle();
  EXPECT_EQ(wanted, 0);

  FrameView* frame_view = static_cast<EnginePageFrame*>(main_.frame)->frame_view();
  ASSERT_NE(frame_view, nullptr);
  frame_view->ScheduleVisualUpdate();
  EXPECT_EQ(wanted, 1);
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  EXPECT_EQ(wanted, 1);

  view_->SetFrameWantedCallback({});
  frame_view->ScheduleVisualUpdate();
  Commit("<div></div>");
  EXPECT_EQ(wanted, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Boxes with an app region give the frame its regions in document coordinates, in tree order; a
// layout that leaves them as they were tells the client nothing, one that moves, changes or
// removes them tells it once.
TEST_F(EnginePageTest, AppRegionsOfBoxesReachTheClientWhenALayoutChangesThem) {
  Commit(
      "<style>html, body, div, p { display: block; margin: 0 } p { height: 5px }"
      ".d { -webkit-app-region: drag; width: 100px; height: 40px; margin-top: 7px }"
      ".n { -webkit-app-region: no-drag; width: 20px; height: 10px; margin-left: 5px }"
      ".wide { width: 300px }</style><div class=d><div class=n></div></div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  using Regions = std::vector<runtime_base::RegionRecord>;
  EXPECT_EQ(main_.frame->DocumentRegions(),
            (Regions{{true, {0, 7, 100, 40}}, {false, {5, 7, 20, 10}}}));
  EXPECT_EQ(main_.region_changes, 1);

  struct Step {
    const char* script;
    Regions regions;
    int changes;
  };
  const Step steps[] = {
      // A layout that leaves the regions where they were.
      {"var body = document.documentElement.lastChild, d = body.firstChild, n = d.firstChild;"
       "body.appendChild(document.createElement('p'))",
       {{true, {0, 7, 100, 40}}, {false, {5, 7, 20, 10}}},
       1},
      // A box above moves both down; a wider drag box.
      {"body.insertBefore(document.createElement('p'), d); d.setAttribute('class', 'd wide')",
       {{true, {0, 12, 300, 40}}, {false, {5, 12, 20, 10}}},
       2},
      // The inner box loses its region.
      {"n.setAttribute('class', '')", {{true, {0, 12, 300, 40}}}, 3},
      {"body.removeChild(d)", {}, 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    RunInFrame(MainInProcessFrame(), step.script);
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    EXPECT_EQ(main_.frame->DocumentRegions(), step.regions);
    EXPECT_EQ(main_.region_changes, step.changes);
  }
}

// A script's change after the load reaches the next paint: a new class changes the box's colour
// and width, a style property its colour, an appended element and a changed text get boxes of
// their own; each change makes the view ask for a frame.
TEST_F(EnginePageTest, ScriptChangesAfterTheLoadReachTheNextPaint) {
  int wanted = 0;
  view_->SetFrameWantedCallback([&wanted] { ++wanted; });
  Commit(
      "<style>html, body, div, p { display: block; margin: 0 } div { height: 40px }"
      ".a { background: #3366cc; width: 100px } .b { background: #cc3366; width: 300px }"
      "p { height: 30px; background: #33cc66 } .t { height: auto; background: #663399 "
      "}</style><div class=a></div>");
  auto paint = [this](gfx2d::Bitmap* bitmap) { ASSERT_TRUE(PaintIntoBitmap(bitmap)); };
  gfx2d::Bitmap before;
  paint(&before);
  EXPECT_EQ(before.GetRow32(20)[50], 0xFF3366CCu);
  EXPECT_EQ(before.GetRow32(20)[200], 0xFFFFFFFFu);

  wanted = 0;
  RunInFrame(MainInProcessFrame(),
             "document.documentElement.lastChild.firstChild.setAttribute('class', 'b')");
  EXPECT_GE(wanted, 1);
  gfx2d::Bitmap changed;
  paint(&changed);
  EXPECT_EQ(changed.GetRow32(20)[50], 0xFFCC3366u);
  EXPECT_EQ(changed.GetRow32(20)[200], 0xFFCC3366u);
  EXPECT_EQ(changed.GetRow32(20)[350], 0xFFFFFFFFu);

  wanted = 0;
  RunInFrame(MainInProcessFrame(),
             "const div = document.documentElement.lastChild.firstChild;"
             "div.style.background = '#112233';"
             "div.parentNode.appendChild(document.createElement('p'));");
  EXPECT_GE(wanted, 1);
  gfx2d::Bitmap added;
  paint(&added);
  EXPECT_EQ(added.GetRow32(20)[50], 0xFF112233u);
  EXPECT_EQ(added.GetRow32(55)[50], 0xFF33CC66u);
  EXPECT_EQ(added.GetRow32(80)[50], 0xFFFFFFFFu);

  // An empty paragraph has no height until a text is set into it.
  RunInFrame(MainInProcessFrame(),
             "const text = document.createElement('p'); text.setAttribute('class', 't');"
             "div.parentNode.appendChild(text);");
  gfx2d::Bitmap empty;
  paint(&empty);
  EXPECT_EQ(empty.GetRow32(75)[400], 0xFFFFFFFFu);
  wanted = 0;
  RunInFrame(MainInProcessFrame(), "text.textContent = 'x'");
  EXPECT_GE(wanted, 1);
  gfx2d::Bitmap filled;
  paint(&filled);
  EXPECT_EQ(filled.GetRow32(75)[400], 0xFF663399u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A block whose text gives way to a block child paints the child alone: the lines of its earlier
// text, whose boxes are gone, are not painted again.
TEST_F(EnginePageTest, ABlockWhoseTextGivesWayToABlockChildPaintsOnlyTheChild) {
  Commit(
      "<style>html, body, div, p { display: block; margin: 0 }"
      "p { height: 20px; background: #3366cc }</style><div id=d>some text</div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  RunInFrame(MainInProcessFrame(),
             "d.textContent = ''; d.appendChild(document.createElement('p'))");
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  EXPECT_EQ(bitmap.GetRow32(10)[5], 0xFF3366CCu);
  EXPECT_EQ(bitmap.GetRow32(30)[5], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A click whose handler changes the clicked box's class: the view asks for a frame, and the next
// paint shows the box in its new colour.
TEST_F(EnginePageTest, AClickThatChangesAClassShowsTheNewColourInTheNextPaint) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px }"
      ".a { background: #3366cc } .b { background: #cc3366 }</style>"
      "<div class=a onclick=\"this.setAttribute('class', 'b')\"></div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  int wanted = 0;
  view_->SetFrameWantedCallback([&wanted] { ++wanted; });
  for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
    view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, 50, 20, 50, 20, runtime_base::kMouseButtonLeft, /*click_count=*/1,
        runtime_base::kModifierLeftButton, 1000.0));
  }
  EXPECT_GE(wanted, 1);
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FFCC3366"), std::string::npos) << record;
  EXPECT_EQ(record.find("#FF3366CC"), std::string::npos) << record;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A click asks for full screen from its listener: the request counts as the user's, reaches the
// frame's client, and the client's answer shows the element; a request made later, outside any
// input, is refused.
TEST_F(EnginePageTest, AClickMayAskForFullScreenAndTheClientsAnswerShowsTheElement) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px }</style>"
      "<div id=d onclick='this.requestFullscreen()'></div><script>var heard = [];"
      "document.addEventListener('fullscreenchange', e => heard.push('change ' + e.target.id));"
      "document.addEventListener('fullscreenerror', e => heard.push('error ' + e.target.id));"
      "</script>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  main_.answers_full_screen = true;
  log_.clear();
  for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
    view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, 50, 20, 50, 20, runtime_base::kMouseButtonLeft, /*click_count=*/1,
        runtime_base::kModifierLeftButton, 1000.0));
  }
  runner_->RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>({"main: full screen asked"}));
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "heard.splice(0).join() + ' ' + document.fullscreenElement.id"),
            "change d d");

  RunInFrame(MainInProcessFrame(), "document.exitFullscreen()");
  runner_->RunUntilIdle();
  EXPECT_EQ(
      RunInFrame(MainInProcessFrame(), "heard.splice(0).join() + ' ' + document.fullscreenElement"),
      "change d null");
  RunInFrame(MainInProcessFrame(), "document.getElementById('d').requestFullscreen()");
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.join()"), "error d");
  // The refusal is explained on the console.
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[1], "main: full screen left");
  EXPECT_EQ(log_[2].rfind("main: console 2 ", 0), 0u) << log_[2];
}

// A load handler is no answer to the user: its request is refused, and the frame has seen no
// activation until a press reaches it.
TEST_F(EnginePageTest, ALoadHandlersFullScreenRequestIsRefusedUntilTheUserActivatesTheFrame) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px }</style>"
      "<div id=d onclick='this.requestFullscreen()'></div><script>var heard = [];"
      "document.addEventListener('fullscreenerror', e => heard.push('error ' + e.target.id));"
      "window.onload = () => document.getElementById('d').requestFullscreen();</script>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  runner_->RunUntilIdle();
  main_.answers_full_screen = true;
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.splice(0).join()"), "error d");
  EXPECT_FALSE(MainInProcessFrame()->has_received_user_activation());

  log_.clear();
  for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
    view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, 50, 20, 50, 20, runtime_base::kMouseButtonLeft, /*click_count=*/1,
        runtime_base::kModifierLeftButton, 1000.0));
  }
  runner_->RunUntilIdle();
  EXPECT_TRUE(MainInProcessFrame()->has_received_user_activation());
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.join() + ' ' + document.fullscreenElement.id"),
            " d");
}

// The embedder's page zoom scales what the page shows, not what its scripts read of its style.
TEST_F(EnginePageTest, APageZoomOfTwoDoublesTheBoxesButNotTheirComputedLengths) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { background: #3366cc; "
      "width: 100px; height: 40px } body { height: 3000px }</style><div id=d></div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  InProcessFrame* frame = MainInProcessFrame();
  // The text zoom alone leaves the scroll position; the page zoom keeps it in proportion.
  frame->view()->SetScrollOffset(0, 100);
  ASSERT_EQ(frame->view()->scroll_offset_y(), 100);
  ASSERT_TRUE(frame->SetTextZoomFactor(1.5f));
  EXPECT_EQ(frame->view()->scroll_offset_y(), 100);
  ASSERT_TRUE(frame->SetPageZoomFactor(2));
  EXPECT_EQ(frame->view()->scroll_offset_y(), 200);
  frame->view()->SetScrollOffset(0, 0);
  EXPECT_EQ(frame->page_zoom_factor(), 2.0f);

  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  // 200 device pixels wide and 80 high.
  EXPECT_EQ(bitmap.GetRow32(10)[199], 0xFF3366CCu);
  EXPECT_EQ(bitmap.GetRow32(10)[200], 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.GetRow32(79)[10], 0xFF3366CCu);
  EXPECT_EQ(bitmap.GetRow32(80)[10], 0xFFFFFFFFu);
  EXPECT_EQ(RunInFrame(frame, "getComputedStyle(document.getElementById('d')).width"), "100px");
}

// The page zoom the embedder gives the view before any document holds for every document the main
// frame commits, from their first script on, and for their child frames; a factor that is none
// changes nothing.
TEST_F(EnginePageTest, ThePageZoomTheViewIsGivenHoldsForLaterDocumentsAndTheirFrames) {
  ASSERT_TRUE(view_->SetPageZoomFactor(2));
  EXPECT_EQ(view_->page_zoom_factor(), 2);
  const std::string page =
      "<style>html, body, div { display: block; margin: 0 } div { background: #3366cc; "
      "width: 100px; height: 40px }</style><div id=d></div>"
      "<script>var early = matchMedia('(resolution: 2dppx)').matches;</script>"
      "<iframe srcdoc='<p>inner</p>'></iframe>";
  for (const char* document : {"first", "second"}) {
    SCOPED_TRACE(document);
    Commit(page);
    InProcessFrame* frame = MainInProcessFrame();
    EXPECT_EQ(frame->page_zoom_factor(), 2.0f);
    EXPECT_EQ(RunInFrame(frame, "early"), "true") << "its scripts run at the page's zoom";
    ASSERT_NE(frame->first_child(), nullptr);
    EXPECT_EQ(frame->first_child()->page_zoom_factor(), 2.0f);
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(PaintIntoBitmap(&bitmap));
    EXPECT_EQ(bitmap.GetRow32(10)[199], 0xFF3366CCu);
    EXPECT_EQ(bitmap.GetRow32(10)[200], 0xFFFFFFFFu);
    EXPECT_EQ(RunInFrame(frame, "getComputedStyle(document.getElementById('d')).width"), "100px");
  }
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 1e-300}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(view_->SetPageZoomFactor(bad));
    EXPECT_EQ(view_->page_zoom_factor(), 2);
    EXPECT_EQ(MainInProcessFrame()->page_zoom_factor(), 2.0f);
  }
  // A change reaches the document shown and its child frames at once.
  ASSERT_TRUE(view_->SetPageZoomFactor(1));
  EXPECT_EQ(MainInProcessFrame()->page_zoom_factor(), 1.0f);
  EXPECT_EQ(MainInProcessFrame()->first_child()->page_zoom_factor(), 1.0f);
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  EXPECT_EQ(bitmap.GetRow32(10)[99], 0xFF3366CCu);
  EXPECT_EQ(bitmap.GetRow32(10)[100], 0xFFFFFFFFu);
}

// What a document counts reaches its page's recorder, once per page load.
TEST_F(EnginePageTest, TheFeaturesADocumentUsesAreCountedOnItsPageForTheLoad) {
  Commit("<p>one</p>");
  InProcessFrame* frame = MainInProcessFrame();
  FeatureUseRecorder& recorder = frame->page()->feature_use_recorder();
  EXPECT_FALSE(recorder.IsCounted(1426));
  frame->document()->CountFeatureUse(1426);
  EXPECT_TRUE(recorder.IsCounted(1426));
  // An id past the recorder's table is the document's alone.
  frame->document()->CountFeatureUse(40000);
  EXPECT_EQ(frame->document()->FeatureUseCount(40000), 1);
  Commit("<p>two</p>");
  EXPECT_FALSE(MainInProcessFrame()->page()->feature_use_recorder().IsCounted(1426));
}

// Code that holds a document or a frame counts through it on the page's recorder; without a
// document or frame nothing is counted and nothing fails.
TEST_F(EnginePageTest, FeaturesCountedForADocumentOrAFrameReachThePage) {
  Commit("<p>one</p>");
  InProcessFrame* frame = MainInProcessFrame();
  FeatureUseRecorder& recorder = frame->page()->feature_use_recorder();
  CountFeatureForDocument(nullptr, 1427);
  CountFeatureForFrame(nullptr, 1427);
  EXPECT_FALSE(recorder.IsCounted(1427));
  CountFeatureForDocument(frame->document(), 1427);
  EXPECT_TRUE(recorder.IsCounted(1427));
  CountFeatureForFrame(frame, 1428);
  EXPECT_TRUE(recorder.IsCounted(1428));
  // The per-document tally is not the page's: counting for the document leaves it alone.
  EXPECT_EQ(frame->document()->FeatureUseCount(1427), 0);
}

// Media queries see the view's layout size, and a resize across a query's bound restyles.
TEST_F(EnginePageTest, MediaQueriesSeeTheViewsSize) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px; background: "
      "#3366cc } @media (max-width: 500px) { div { background: #cc3366 } }</style><div></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FF3366CC"), std::string::npos) << record;
  view_->Resize(400, 300);
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FFCC3366"), std::string::npos) << record;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Media lists made by a script while the document is parsed, before a view shows it, answer
// for the view's size once it does, and so do the document's sheets.
TEST_F(EnginePageTest, MediaListsMadeWhileParsingFollowTheView) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px; background: "
      "#3366cc } @media (max-width: 500px) { div { background: #cc3366 } }</style>"
      "<script>var narrow = matchMedia('(max-width: 500px)');</script><div></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FF3366CC"), std::string::npos) << record;
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "String([narrow.matches, "
                       "matchMedia('(min-width: 1px)').matches])"),
            "false,true");
  view_->Resize(400, 300);
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FFCC3366"), std::string::npos) << record;
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(narrow.matches)"), "true");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A media query list's change is work for the page's next frame: the resize makes the view ask
// for one, and painting it runs the change listener first, so what the listener changes shows in
// that same paint. Without a paint nothing runs.
TEST_F(EnginePageTest, AMediaQueryListChangeRunsAtTheNextPaintAndShowsInIt) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px; background: "
      "#3366cc } .narrow { background: #cc3366 }</style><div></div>"
      "<script>var changes = []; var list = matchMedia('(max-width: 500px)');"
      "list.addEventListener('change', e => { changes.push(e.matches);"
      "  document.documentElement.lastChild.firstChild.setAttribute('class', 'narrow'); });"
      "list.addListener(e => changes.push('legacy ' + e.media));</script>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find("#FF3366CC"), std::string::npos) << record;

  int wanted = 0;
  view_->SetFrameWantedCallback([&wanted] { ++wanted; });
  view_->Resize(400, 300);
  runner_->RunUntilIdle();
  EXPECT_GE(wanted, 1);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "");

  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "legacy (max-width: 500px),true");
  EXPECT_NE(record.find("#FFCC3366"), std::string::npos) << record;
  EXPECT_EQ(record.find("#FF3366CC"), std::string::npos) << record;

  // Serviced once: the next paint hears nothing new.
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "legacy (max-width: 500px),true");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A resize while a style update is due leaves the media query lists to that update, so that they
// are evaluated once, against the styles the new size gives; with none due they are evaluated at
// once. Either way the change event runs at the next paint.
TEST_F(EnginePageTest, MediaQueryListsWaitForAStyleUpdateThatIsDue) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px }</style><div></div>"
      "<script>var changes = []; matchMedia('(max-width: 500px)').addEventListener('change', "
      "e => changes.push(e.matches));</script>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  Document* document = MainInProcessFrame()->document();

  // Nothing due: the lists are evaluated with the resize.
  // (The frame's own view, so that no layout follows the resize; the page's main view takes its
  // layout size from the page, which the test stands in for.)
  FrameView* frame_view = MainInProcessFrame()->view();
  auto resize = [frame_view](ViewSize size) {
    frame_view->Resize(size);
    frame_view->SetLayoutSize(size);
  };
  ASSERT_FALSE(document->NeedsLayoutTreeUpdate());
  resize({700, 300});
  EXPECT_FALSE(document->media_queries_changed());

  // A style change is due: the lists wait for the update that makes it.
  RunInFrame(MainInProcessFrame(), "document.body.style.color = 'red'");
  ASSERT_TRUE(document->NeedsLayoutTreeUpdate());
  resize({400, 300});
  EXPECT_TRUE(document->media_queries_changed());
  document->RunStyleUpdate();
  EXPECT_FALSE(document->media_queries_changed());
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "true");
}

}  // namespace
}  // namespace engine
