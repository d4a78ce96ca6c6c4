// Intersection observers in a laid-out frame of 800 x 600: the frame's update measures the
// observed boxes against the viewport or a root element, and the entries reach the callback in a
// task. Scripts log into a global array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/observers/intersection_observer.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class IntersectionObserverFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0 }</style>"
        "<script>var log = [];</script>" +
        markup);
    Update();
  }
  // One frame update through paint, then the tasks it posted (the deliveries).
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
    runner_->RunUntilIdle();
  }
  std::string Log() { return Run("log.splice(0).join(' | ')"); }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

// Each entry as "id ratio in|out target=x,y,WxH hit=x,y,WxH root=...".
constexpr char kLogEntries[] =
    "function r(b) { return b ? b.x + ',' + b.y + ',' + b.width + 'x' + b.height : 'null'; }"
    "function entries(list) {"
    "  return list.map(e => e.target.id + ' ' + e.intersectionRatio +"
    "      (e.isIntersecting ? ' in' : ' out') + ' target=' + r(e.boundingClientRect) +"
    "      ' hit=' + r(e.intersectionRect) + ' root=' + r(e.rootBounds)).join(', ');"
    "}";

TEST_F(IntersectionObserverFrameTest, ViewportObserverReportsThresholdCrossings) {
  Load(
      "<div id=a style='height:100px'></div><div style='height:450px'></div>"
      "<div id=b style='height:100px'></div><div id=c style='height:100px'></div>");
  Run(kLogEntries);
  Run("var io = new IntersectionObserver(function(list, observer) {"
      "  log.push(entries(list) + (observer === io && this === io ? ' (io)' : ''));"
      "  log.push(list[0] instanceof IntersectionObserverEntry && list[0].time >= 0);"
      "}, {threshold: [0.5, 0]});"
      "for (const id of ['a', 'b', 'c']) io.observe(document.getElementById(id));"
      "io.observe(document.getElementById('a')); log.length");
  EXPECT_EQ(Log(), "");
  Update();
  // Every new registration reports once, intersecting or not, all in one callback; b has half
  // its area above the fold. The boxes stand beside the page's vertical scrollbar (15 px).
  EXPECT_EQ(Log(),
            "a 1 in target=0,0,785x100 hit=0,0,785x100 root=0,0,800x600, "
            "b 0.5 in target=0,550,785x100 hit=0,550,785x50 root=0,0,800x600, "
            "c 0 out target=0,650,785x100 hit=0,0,0x0 root=0,0,800x600 (io) | true");
  Update();
  EXPECT_EQ(Log(), "");
  // a shrinks but stays whole; b shows wholly, still past its last threshold; c touches the
  // bottom edge, which counts as intersecting with no area: it crosses threshold 0.
  Run("document.getElementById('a').style.height = '50px'");
  Update();
  EXPECT_EQ(Log(), "c 0 in target=0,600,785x100 hit=0,600,785x0 root=0,0,800x600 (io) | true");
  Run("io.unobserve(document.getElementById('b')); io.disconnect();"
      "document.getElementById('a').style.height = '600px'");
  Update();
  EXPECT_EQ(Log(), "");
}

TEST_F(IntersectionObserverFrameTest, ElementRootWithMarginsAndRemoval) {
  Load(
      "<div id=root style='margin-left:100px; width:200px; height:100px'>"
      "<div id=t style='height:150px'></div></div>");
  Run(kLogEntries);
  Run("var root = document.getElementById('root');"
      "var io = new IntersectionObserver(list => log.push(entries(list)),"
      "    {root: root, rootMargin: '10px 0px 0% 50%', threshold: [0, 0.5, 1]});"
      "io.observe(root); io.observe(document.getElementById('t'));"
      "log.push(io.root === root, io.rootMargin, io.thresholds.join())");
  EXPECT_EQ(Log(), "true | 10px 0px 0% 50% | 0,0.5,1");
  Update();
  // The root grows by 10px upwards and by half its width to the left: 100 of 150 rows show.
  EXPECT_EQ(Log(),
            "t 0.6666666865348816 in target=100,0,200x150 hit=100,0,200x100 "
            "root=0,-10,300x110");
  // A root out of the document measures nothing; back in, the next change is reported.
  Run("var holder = root.parentNode; root.remove()");
  Update();
  EXPECT_EQ(Log(), "");
  Run("holder.appendChild(root); document.getElementById('t').style.height = '100px'");
  Update();
  EXPECT_EQ(Log(), "t 1 in target=100,0,200x100 hit=100,0,200x100 root=0,-10,300x110");
}

TEST_F(IntersectionObserverFrameTest, ATargetInAScrolledBoxIsMeasuredWhereTheScrollPutIt) {
  Load(
      // 200 x 100 inside its scrollbars.
      "<div id=root style='width:215px; height:115px; overflow:scroll'>"
      "<div style='height:150px'></div><div id=t style='height:50px'></div></div>");
  Run(kLogEntries);
  Run("var io = new IntersectionObserver(list => log.push(entries(list)),"
      "    {root: document.getElementById('root')});"
      "io.observe(document.getElementById('t'))");
  Update();
  EXPECT_EQ(Log(), "t 0 out target=0,150,200x50 hit=0,0,0x0 root=0,0,200x100");
  // Scrolled down by 100: the target's top is at 50 in the root, wholly inside it.
  Run("document.getElementById('root').scrollTop = 100");
  Update();
  EXPECT_EQ(Log(), "t 1 in target=0,50,200x50 hit=0,50,200x50 root=0,0,200x100");
}

TEST_F(IntersectionObserverFrameTest, AScrolledPageMeasuresItsTargetsInClientCoordinates) {
  Load(
      "<div style='height:1000px'></div><div id=t style='height:100px'></div>"
      "<div style='height:1000px'></div>");
  Run(kLogEntries);
  Run("var io = new IntersectionObserver(list => log.push(entries(list)));"
      "io.observe(document.getElementById('t'))");
  Update();
  EXPECT_EQ(Log(), "t 0 out target=0,1000,785x100 hit=0,0,0x0 root=0,0,800x600");
  // Scrolled down by 900: the target shows 100 px below the top of the viewport.
  view_->SetScrollOffset(0, 900);
  ASSERT_EQ(view_->scroll_offset_y(), 900);
  Update();
  EXPECT_EQ(Log(), "t 1 in target=0,100,785x100 hit=0,100,785x100 root=0,0,800x600");
}

// What clips the contents of the boxes between the root and the target clips what shows of it:
// the viewport sees only the part of a target that its overflow-clipping ancestor shows, and an
// element root likewise. A target without area that shows gets the whole ratio.
TEST_F(IntersectionObserverFrameTest, ClippingAncestorsClipTheIntersection) {
  Load(
      "<div id=root style='padding-top:20px'>"
      "<div id=clip style='height:100px; overflow:hidden'>"
      "<div style='height:50px'></div><div id=half style='height:100px'></div>"
      "<div id=hidden style='height:100px'></div></div>"
      "<div id=flat style='height:0'></div></div>");
  Run(kLogEntries);
  struct Case {
    const char* root;
    const char* entries;
  };
  const Case cases[] = {
      {"null",
       "half 0.5 in target=0,70,800x100 hit=0,70,800x50 root=0,0,800x600, "
       "hidden 0 out target=0,170,800x100 hit=0,0,0x0 root=0,0,800x600, "
       "flat 1 in target=0,120,800x0 hit=0,120,800x0 root=0,0,800x600"},
      {"document.getElementById('root')",
       "half 0.5 in target=0,70,800x100 hit=0,70,800x50 root=0,0,800x120, "
       "hidden 0 out target=0,170,800x100 hit=0,0,0x0 root=0,0,800x120, "
       "flat 1 in target=0,120,800x0 hit=0,120,800x0 root=0,0,800x120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    Run(std::string("var io = new IntersectionObserver(list => log.push(entries(list)),"
                    "    {root: ") +
        c.root +
        ", threshold: [0, 0.5, 1]});"
        "for (const id of ['half', 'hidden', 'flat']) io.observe(document.getElementById(id))");
    Update();
    EXPECT_EQ(Log(), c.entries);
    Run("io.disconnect()");
  }
  // Scrolled inside the clip, the hidden target comes into sight.
  Run("var io = new IntersectionObserver(list => log.push(entries(list)));"
      "io.observe(document.getElementById('hidden'));"
      "document.getElementById('clip').scrollTop = 100");
  Update();
  EXPECT_EQ(Log(), "hidden 0.5 in target=0,70,800x100 hit=0,70,800x50 root=0,0,800x600");
}

// An out-of-flow target is clipped by what clips its containing block: an absolute box laid out
// against the viewport shows below the overflow-clipping box it sits in, one laid out against
// that box is clipped by it. A fixed target in a scrolled page is where the viewport shows it.
TEST_F(IntersectionObserverFrameTest, OutOfFlowTargetsAreClippedByTheirContainingBlocksClips) {
  Load(
      "<div style='height:50px; overflow:hidden'>"
      "<div id=escapes style='position:absolute; top:100px; width:10px; height:10px'></div></div>"
      "<div style='position:relative; height:50px; overflow:hidden'>"
      "<div><div id=held style='position:absolute; top:100px; width:10px; height:10px'></div>"
      "</div></div>"
      "<div style='height:20px; overflow:hidden'>"
      "<div id=fixed style='position:fixed; top:200px; left:0; width:10px; height:10px'></div>"
      "</div><div style='height:2000px'></div>");
  Run(kLogEntries);
  Run("var io = new IntersectionObserver(list => log.push(entries(list)));"
      "for (const id of ['escapes', 'held']) io.observe(document.getElementById(id))");
  Update();
  EXPECT_EQ(Log(),
            "escapes 1 in target=0,100,10x10 hit=0,100,10x10 root=0,0,800x600, "
            "held 0 out target=0,150,10x10 hit=0,0,0x0 root=0,0,800x600");
  Run("io.disconnect(); scrollTo(0, 500);"
      "var fixed_io = new IntersectionObserver(list => log.push(entries(list)));"
      "fixed_io.observe(document.getElementById('fixed'))");
  Update();
  EXPECT_EQ(Log(), "fixed 1 in target=0,200,10x10 hit=0,200,10x10 root=0,0,800x600");
}

// An element root that leaves the document takes its observers out of the document's tracker;
// inserted again, they are measured again.
TEST_F(IntersectionObserverFrameTest, RemovingAnExplicitRootStopsItsObserversUntilItIsBack) {
  Load("<div id=holder><div id=root><div id=t style='height:10px'></div></div></div>");
  Document* document = frame_->document();
  int deliveries = 0;
  auto* callback = MakeGarbageCollected<NativeIntersectionCallback>(
      document, [&](const GcHeapVector<IntersectionObserverEntry*>&, IntersectionObserver&) {
        ++deliveries;
      });
  Element* root = ById("root");
  IntersectionObserver* observer = IntersectionObserver::Construct(callback, root, {}, {0.0f});
  observer->Observe(ById("t"));
  DocumentIntersectionTracker* tracker = document->intersection_tracker();
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsTracked(observer));
  Update();
  EXPECT_EQ(deliveries, 1);
  BindingErrorState errors;
  ById("holder")->RemoveChild(root, &errors);
  EXPECT_FALSE(tracker->IsTracked(observer));
  Update();
  EXPECT_EQ(deliveries, 1);
  ById("holder")->AppendChild(root, &errors);
  EXPECT_TRUE(tracker->IsTracked(observer));
  EXPECT_FALSE(errors.HadError());
  // Back where it was, the target crossed no threshold since its last entry.
  Update();
  EXPECT_EQ(deliveries, 1);
}

TEST_F(IntersectionObserverFrameTest, OptionsAreChecked) {
  Load("<div id=a></div>");
  struct Case {
    const char* options;
    const char* result;
  };
  const Case cases[] = {
      {"{}", "0px 0px 0px 0px | 0"},
      {"{rootMargin: '10px'}", "10px 10px 10px 10px | 0"},
      {"{rootMargin: ' 1px 2px  3px '}", "1px 2px 3px 2px | 0"},
      {"{rootMargin: '10px 20%'}", "10px 20% 10px 20% | 0"},
      {"{rootMargin: '2.6px -2.5px'}", "2px -3px 2px -3px | 0"},
      {"{rootMargin: '1px 2px 3px 4px 5px'}", "SyntaxError"},
      {"{rootMargin: '1em'}", "SyntaxError"},
      {"{rootMargin: '5'}", "SyntaxError"},
      {"{threshold: 0.25}", "0px 0px 0px 0px | 0.25"},
      {"{threshold: [0.5, 0, 1]}", "0px 0px 0px 0px | 0,0.5,1"},
      {"{threshold: []}", "0px 0px 0px 0px | 0"},
      {"{threshold: [1.5]}", "RangeError"},
      {"{threshold: [0, -0.1]}", "RangeError"},
      {"{threshold: NaN}", "RangeError"},
      {"{root: document}", "TypeError"},
      {"7", "TypeError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(std::string("try { var o = new IntersectionObserver(() => {}, ") + c.options +
                  "); o.rootMargin + ' | ' + o.thresholds.join() } catch (e) { e.name }"),
              c.result)
        << c.options;
  }
  EXPECT_EQ(Run("try { IntersectionObserver(() => {}) } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { new IntersectionObserver(() => {}).observe(1) } catch (e) { e.name }"),
            "TypeError");
}

TEST_F(IntersectionObserverFrameTest, TargetsKeepTheirObserversAlive) {
  Load("<div id=a style='height:100px; margin-top:700px'></div>");
  Run("new IntersectionObserver(list => log.push(list[0].isIntersecting))"
      "    .observe(document.getElementById('a'))");
  Update();
  EXPECT_EQ(Log(), "false");
  // No script refers to the observer any more: its target keeps it.
  CollectGarbageNow();
  Run("document.getElementById('a').style.marginTop = '0'");
  Update();
  EXPECT_EQ(Log(), "true");
}

TEST_F(IntersectionObserverFrameTest, NativeObserversKeepOneRegistrationPerTarget) {
  Load("<div id=root><div id=t style='height:10px'></div></div>");
  Document* document = frame_->document();
  int deliveries = 0;
  uint32_t entries = 0;
  auto* callback = MakeGarbageCollected<NativeIntersectionCallback>(
      document, [&](const GcHeapVector<IntersectionObserverEntry*>& list, IntersectionObserver&) {
        ++deliveries;
        entries += list.size();
      });
  IntersectionObserver* observer =
      IntersectionObserver::Construct(callback, ById("root"), {}, {0.0f});
  observer->Observe(ById("root"));
  observer->Observe(nullptr);
  EXPECT_EQ(observer->registration_count(), 0u);
  observer->Observe(ById("t"));
  observer->Observe(ById("t"));
  EXPECT_EQ(observer->registration_count(), 1u);
  observer->Deliver();
  EXPECT_EQ(deliveries, 0);
  Update();
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(entries, 1u);
  // A paused document keeps its entries until it resumes.
  observer->Disconnect();
  observer->Observe(ById("t"));
  document->SetContextPaused(true);
  Update();
  EXPECT_EQ(deliveries, 1);
  EXPECT_TRUE(document->intersection_tracker()->delivery_deferred());
  document->SetContextPaused(false);
  runner_->RunUntilIdle();
  EXPECT_EQ(deliveries, 2);
}

// The callback's own document delivers the entries, whichever document the root lies in: while
// its tasks are paused the entries wait, though the root's document goes on.
TEST_F(IntersectionObserverFrameTest, EntriesGoOutThroughTheCallbacksDocument) {
  Load("<div id=root><div id=t style='height:10px'></div></div>");
  InProcessFrame* other = NewFrame("https", "b.example");
  Document* callback_document = other->document();
  int deliveries = 0;
  auto* callback = MakeGarbageCollected<NativeIntersectionCallback>(
      callback_document, [&](const GcHeapVector<IntersectionObserverEntry*>&,
                             IntersectionObserver&) { ++deliveries; });
  IntersectionObserver* observer =
      IntersectionObserver::Construct(callback, ById("root"), {}, {0.0f});
  observer->Observe(ById("t"));
  callback_document->SetContextPaused(true);
  Update();
  EXPECT_EQ(deliveries, 0);
  ASSERT_NE(callback_document->intersection_tracker(), nullptr);
  EXPECT_TRUE(callback_document->intersection_tracker()->delivery_deferred());
  callback_document->SetContextPaused(false);
  runner_->RunUntilIdle();
  EXPECT_EQ(deliveries, 1);
}

}  // namespace
}  // namespace engine
