// Resize observers in a laid-out frame, driven by scripts: the frame's update delivers content
// rectangles of real boxes after layout, goes deeper pass by pass, and tells the loop error on
// the window's console when a callback keeps resizing shallower targets. Scripts log into a
// global array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/observers/resize_observer_registry.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class ResizeObserverFrameTest : public RenderedFrameTest {
 protected:
  // A frame of https://a.example/ showing `markup` (800 x 600, no body margin), laid out.
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage(
        "<!doctype html><style>body { margin: 0 }</style>"
        "<script>var log = [];</script>" +
        markup);
    Update();
  }
  // One frame update through paint, which runs the resize observers' passes after layout.
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  std::string Log() { return Run("log.splice(0).join(' | ')"); }
  std::vector<std::string> ConsoleErrors() {
    return WindowOfDocument(*frame_->document())->console_errors();
  }
};

// Each entry as "id WxH@x,y".
constexpr char kLogEntries[] =
    "function entries(list) {"
    "  return list.map(e => e.target.getAttribute('id') + ' ' + e.contentRect.width + 'x' +"
    "      e.contentRect.height + '@' + e.contentRect.x + ',' + e.contentRect.y).join(', ');"
    "}";

TEST_F(ResizeObserverFrameTest, ScriptsGetContentRectanglesAfterLayout) {
  Load(
      "<div id=a style='width:100px; height:50px; padding:5px 7px; border:3px solid'></div>"
      "<div id=empty style='width:0; height:0'></div><span id=inline>text</span>");
  Run(kLogEntries);
  Run("var a = document.getElementById('a'), empty = document.getElementById('empty')");
  EXPECT_EQ(
      Run("var ro = new ResizeObserver(function(list, observer) {"
          "  log.push(entries(list) + (observer === ro && this === ro ? ' (ro)' : ''));"
          "  log.push(list[0] instanceof ResizeObserverEntry);"
          "});"
          "for (const id of ['a', 'empty', 'inline']) ro.observe(document.getElementById(id));"
          "ro.observe(a); log.length"),
      "0");
  Update();
  // The content box sits inside the padding; the empty block and the inline box report nothing.
  EXPECT_EQ(Log(), "a 100x50@7,5 (ro) | true");
  Update();
  EXPECT_EQ(Log(), "");
  Run("a.style.width = '120px'; empty.style.height = '4px'");
  Update();
  EXPECT_EQ(Log(), "a 120x50@7,5, empty 0x4@0,0 (ro) | true");
  Run("ro.unobserve(a); a.style.width = '10px'");
  Update();
  EXPECT_EQ(Log(), "");
  Run("ro.disconnect(); empty.style.height = '8px'");
  Update();
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(ConsoleErrors().empty());
}

TEST_F(ResizeObserverFrameTest, AThrowingCallbackLeavesTheOtherObserversDelivered) {
  Load("<div id=a style='height:5px'></div>");
  Run("var a = document.getElementById('a');"
      "new ResizeObserver(() => { log.push('first'); throw new Error('boom'); }).observe(a);"
      "new ResizeObserver(list => log.push('second ' + list.length)).observe(a)");
  Update();
  EXPECT_EQ(Log(), "first | second 1");
  ASSERT_EQ(ConsoleErrors().size(), 1u);
  EXPECT_NE(ConsoleErrors()[0].find("boom"), std::string::npos) << ConsoleErrors()[0];
}

TEST_F(ResizeObserverFrameTest, ArgumentsAreChecked) {
  Load("<div id=a></div>");
  EXPECT_EQ(Run("try { new ResizeObserver(1) } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { ResizeObserver(() => {}) } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("typeof ResizeObserverEntry + ' ' + typeof DOMRectReadOnly"), "function function");
  EXPECT_EQ(Run("try { new ResizeObserver(() => {}).observe(document) } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(Run("try { new ResizeObserver(() => {}).unobserve() } catch (e) { e.name }"),
            "TypeError");
}

TEST_F(ResizeObserverFrameTest, ACallbackThatResizesShallowerTargetsEndsInTheLoopError) {
  Load("<div id=outer style='height:20px'><div id=inner style='height:10px'></div></div>");
  Run(kLogEntries);
  // The first two deliveries of the inner element grow both elements; the outer one is
  // shallower, so the pass after the one that delivered the inner element alone cannot take it,
  // nor the inner one's second change: the frame ends with the loop error.
  Run("var outer = document.getElementById('outer'), inner = document.getElementById('inner')");
  Run("var n = 0, ro = new ResizeObserver(list => {"
      "  log.push(entries(list));"
      "  if (list.some(e => e.target === inner) && n < 2) {"
      "    ++n;"
      "    outer.style.height = 20 + 10 * n + 'px';"
      "    inner.style.height = 10 + n + 'px';"
      "  }"
      "});"
      "ro.observe(outer); ro.observe(inner)");
  Update();
  EXPECT_EQ(Log(), "outer 800x20@0,0, inner 800x10@0,0 | inner 800x11@0,0");
  EXPECT_EQ(ConsoleErrors(), std::vector<std::string>{ResizeObserverRegistry::kLoopErrorMessage});
  // What was left is told in the next frame, which settles.
  Update();
  EXPECT_EQ(Log(), "outer 800x40@0,0, inner 800x12@0,0");
  EXPECT_EQ(ConsoleErrors().size(), 1u);
}

}  // namespace
}  // namespace engine
