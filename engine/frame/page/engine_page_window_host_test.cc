// The window's members about the window that shows the page, in a running page: its position and
// outer size as the frame's client reports them, moving and resizing it (a child frame never
// does), the screen object, the device pixel ratio and the orientation, the modal dialogs with the
// sandbox that refuses them, printing (waiting for the end of loading) and window.open's targets.

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

class EnginePageWindowHostTest : public EnginePageTest {
 protected:
  std::string Run(const std::string& source) { return RunInFrame(MainInProcessFrame(), source); }
  // The main frame client's log lines that start with `prefix`, in order, without the client's
  // name.
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : log_) {
      if (line.rfind("main: " + prefix, 0) == 0) lines.push_back(line.substr(6));
    }
    return lines;
  }
  FeatureUseRecorder& Features() { return MainInProcessFrame()->page()->feature_use_recorder(); }
  InProcessFrame* ChildFrame() {
    InProcessFrame* child = MainInProcessFrame()->first_child();
    EXPECT_NE(child, nullptr);
    return child;
  }
};

TEST_F(EnginePageWindowHostTest, TheHostWindowsRectangleMovesAndResizesWithSaturation) {
  Commit("<p>page");
  EXPECT_EQ(Run("[screenX, screenY, screenLeft, screenTop, outerWidth, outerHeight].join()"),
            "10,20,10,20,800,600");
  struct Case {
    const char* script;
    const char* rect;
  } cases[] = {
      {"moveTo(5, 6)", "window rect 5,6 800x600"},
      {"moveBy(-10, 4)", "window rect -5,10 800x600"},
      {"resizeTo(300, 200)", "window rect -5,10 300x200"},
      {"resizeBy(20, -50)", "window rect -5,10 320x150"},
      // Sums saturate rather than wrap: a huge growth keeps the largest size, never a negative
      // one.
      {"resizeBy(2147483647, 2147483647)", "window rect -5,10 2147483647x2147483647"},
      {"resizeTo(-2147483600, 100); resizeBy(-100, 0)", "window rect -5,10 -2147483648x100"},
      {"moveTo(2147483600, 0); moveBy(100, -1)", "window rect 2147483647,-1 -2147483648x100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    log_.clear();
    Run(c.script);
    std::vector<std::string> rects = Logged("window rect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back(), c.rect);
  }
  EXPECT_EQ(Run("try { moveTo(1) } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("outerWidth = 'mine'; outerWidth"), "mine");
}

TEST_F(EnginePageWindowHostTest, AChildFramesWindowNeverMovesTheHostWindow) {
  Commit("<iframe srcdoc='<p>inside'></iframe>");
  log_.clear();
  EXPECT_EQ(RunInFrame(ChildFrame(),
                       "moveTo(1, 2); moveBy(3, 4); resizeTo(5, 6); resizeBy(7, 8);"
                       "[screenX, outerWidth].join()"),
            "10,800");
  EXPECT_TRUE(Logged("window rect").empty());
}

TEST_F(EnginePageWindowHostTest, TheScreenPositionIsInDevicePixelsOnlyWithTheSetting) {
  main_.screen_known = true;
  main_.screen.device_scale_factor = 1.5f;
  Commit("<p>page");
  EXPECT_EQ(Run("[screenX, screenY, outerWidth, outerHeight].join()"), "10,20,800,600");
  MainInProcessFrame()->GetSettings()->SetScreenReportedInDevicePixels(true);
  EXPECT_EQ(Run("[screenX, screenY, outerWidth, outerHeight].join()"), "15,30,1200,900");
}

TEST_F(EnginePageWindowHostTest, TheOrientationReadsAThreeQuarterTurnAsMinusNinety) {
  main_.screen_known = true;
  Commit("<p>page");
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0"}, {90, "90"}, {180, "180"}, {270, "-90"}};
  for (const auto& [angle, expected] : cases) {
    SCOPED_TRACE(angle);
    main_.screen.orientation_angle = angle;
    EXPECT_EQ(Run("orientation"), expected);
  }
  main_.screen_known = false;
  EXPECT_EQ(Run("orientation"), "0");
}

// The screen object reads the main frame client's screen afresh each time (the same object every
// time, in a child frame too); its orientation type follows the shape and the turn. Without a
// screen every member reads 0 but the depth, which keeps the default.
TEST_F(EnginePageWindowHostTest, TheScreenObjectReadsTheClientsScreen) {
  Commit("<iframe srcdoc='<p>child'></iframe>");
  runner_->RunUntilIdle();
  const char kRead[] =
      "[screen.width, screen.height, screen.availLeft, screen.availTop, screen.availWidth,"
      " screen.availHeight, screen.colorDepth, screen.pixelDepth, screen.orientation.angle,"
      " screen.orientation.type, screen === window.screen].join()";
  EXPECT_EQ(Run(kRead), "0,0,0,0,0,0,24,24,0,landscape-primary,true");
  main_.screen_known = true;
  main_.screen.width = 1280;
  main_.screen.height = 800;
  main_.screen.available_x = 10;
  main_.screen.available_y = 20;
  main_.screen.available_width = 1270;
  main_.screen.available_height = 740;
  main_.screen.depth = 30;
  EXPECT_EQ(Run(kRead), "1280,800,10,20,1270,740,30,30,0,landscape-primary,true");
  EXPECT_EQ(RunInFrame(ChildFrame(), "[screen.width, screen.availHeight].join()"), "1280,740");
  struct Case {
    int32_t width;
    int32_t height;
    uint16_t angle;
    const char* type;
  };
  for (const Case& c :
       {Case{1280, 800, 180, "landscape-secondary"}, Case{800, 1280, 90, "portrait-primary"},
        Case{800, 1280, 270, "portrait-secondary"}}) {
    SCOPED_TRACE(c.type);
    main_.screen.width = c.width;
    main_.screen.height = c.height;
    main_.screen.orientation_angle = c.angle;
    EXPECT_EQ(Run("screen.orientation.type"), c.type);
  }
}

// devicePixelRatio is the screen's scale the view was told of, times the page zoom.
TEST_F(EnginePageWindowHostTest, TheDevicePixelRatioFollowsTheScreensScaleAndTheZoom) {
  Commit("<p>page");
  EXPECT_EQ(Run("devicePixelRatio"), "1");
  view_->ScreenChanged(2);
  EXPECT_EQ(Run("devicePixelRatio"), "2");
  EXPECT_EQ(Run("matchMedia('(min-resolution: 2dppx)').matches"), "true");
  ASSERT_TRUE(view_->SetPageZoomFactor(1.5));
  EXPECT_EQ(Run("devicePixelRatio"), "3");
  // A scale that is none changes nothing.
  view_->ScreenChanged(0);
  view_->ScreenChanged(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Run("devicePixelRatio"), "3");
}

// The screen and its orientation are interface objects whose members live on the prototypes;
// the orientation is an event target.
TEST_F(EnginePageWindowHostTest, TheScreenAndItsOrientationAreInterfaceObjects) {
  Commit("<p>page");
  EXPECT_EQ(Run("[screen instanceof Screen, screen.orientation instanceof ScreenOrientation,"
                " screen.orientation instanceof EventTarget, screen.hasOwnProperty('width'),"
                " Screen.prototype.hasOwnProperty('width'),"
                " ScreenOrientation.prototype.hasOwnProperty('onchange'),"
                " screen.orientation === screen.orientation, String(screen)].join()"),
            "true,true,true,false,true,true,true,[object Screen]");
  EXPECT_EQ(Run("try { new Screen(); 'made' } catch (e) { e.name }"), "TypeError");
}

// The screen of a window whose frame went reads 0 everywhere, the depths too; its orientation is
// the one it made before, else a new one.
TEST_F(EnginePageWindowHostTest, TheScreenOfAWindowWithoutItsFrameReadsZero) {
  Commit("<iframe srcdoc='<p>child'></iframe><iframe srcdoc='<p>child'></iframe>");
  runner_->RunUntilIdle();
  main_.screen_known = true;
  main_.screen.width = 1280;
  EXPECT_EQ(Run("var kept = frames[0].screen, turn = kept.orientation, bare = frames[1].screen;"
                " [kept.width, bare.width].join()"),
            "1280,1280");
  EXPECT_EQ(
      Run("while (document.querySelector('iframe')) document.querySelector('iframe').remove();"
          " [kept.width, kept.height, kept.availLeft, kept.availTop, kept.availWidth,"
          " kept.availHeight, kept.colorDepth, kept.pixelDepth, kept.orientation.angle,"
          " kept.orientation === turn, String(bare.orientation)].join()"),
      "0,0,0,0,0,0,0,0,0,true,[object ScreenOrientation]");
}

// With an isolated world about, wrappers are looked up in the current context's world; a removed
// frame's context keeps its state, and reading its screen's orientation still answers (it crashed
// the process).
TEST_F(EnginePageWindowHostTest, ARemovedFramesScreenAnswersWhileAnotherWorldExists) {
  Commit("<iframe srcdoc='<p>child'></iframe><iframe srcdoc='<p>child'></iframe>");
  runner_->RunUntilIdle();
  main_.screen_known = true;
  main_.screen.width = 1280;
  EXPECT_EQ(RunInIsolatedWorld(MainInProcessFrame(), 9, "screen.width"), "1280");
  EXPECT_EQ(
      Run("var kept = frames[0].screen, turn = kept.orientation, bare = frames[1].screen;"
          " while (document.querySelector('iframe')) document.querySelector('iframe').remove();"
          " [kept.width, kept.orientation === turn, String(bare.orientation)].join()"),
      "0,true,[object ScreenOrientation]");
}

// A script that kept a removed frame's window, document, constructors and functions goes on using
// them: objects are made and events constructed in the frame's context, which keeps its binding
// state after the frame let it go (each of these crashed the process), with another world about
// and without.
TEST_F(EnginePageWindowHostTest, WhatAScriptKeptOfARemovedFrameWorksOn) {
  const char* kept =
      "var w = frames[0], d = w.document, b = d.body, E = w.CustomEvent, MO = w.MutationObserver,"
      " f = w.eval('(function () { return document.body.localName })'), st = w.setTimeout;"
      " document.querySelector('iframe').remove();";
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"d.createElement('p').localName", "p"},
      {"b.firstChild.textContent", "child"},
      {"new E('x', {detail: 2}).detail", "2"},
      {"typeof new MO(() => 0)", "object"},
      {"f()", "body"},
      {"typeof st(() => 0)", "number"},
      {"b.dispatchEvent(new Event('click'))", "true"},
      {"d.querySelectorAll('p').length", "1"},
      {"typeof b.getBoundingClientRect()", "object"},
  };
  for (int worlds = 1; worlds <= 2; ++worlds) {
    Commit("<iframe srcdoc='<p>child'></iframe>");
    runner_->RunUntilIdle();
    if (worlds == 2) {
      ASSERT_EQ(RunInIsolatedWorld(MainInProcessFrame(), 9, "1"), "1");
    }
    ASSERT_EQ(Run(kept), "undefined");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.expression) + " in " + std::to_string(worlds) + " worlds");
      EXPECT_EQ(Run(std::string("String(") + c.expression + ")"), c.result);
    }
  }
}

// Where the settings report the screen in device pixels, its sizes and places are scaled (to the
// nearest pixel); the depths are not.
TEST_F(EnginePageWindowHostTest, TheScreenInDevicePixelsIsScaledButItsDepthIsNot) {
  Commit("<p>page");
  main_.screen_known = true;
  main_.screen.device_scale_factor = 1.5;
  main_.screen.width = 1280;
  main_.screen.height = 801;
  main_.screen.available_x = 3;
  main_.screen.available_width = 1280;
  main_.screen.depth = 30;
  MainInProcessFrame()->GetSettings()->SetScreenReportedInDevicePixels(true);
  EXPECT_EQ(Run("[screen.width, screen.height, screen.availLeft, screen.availWidth,"
                " screen.colorDepth, screen.pixelDepth].join()"),
            "1920,1202,5,1920,30,30");
}

// A turn of the screen reaches every window of the page in tree order as a trusted
// orientationchange that neither bubbles nor cancels (the window's handler property and the
// body's attribute are one), then the orientation objects scripts made hear a change.
TEST_F(EnginePageWindowHostTest, AScreenTurnReachesEveryWindowThenTheOrientations) {
  Commit(
      "<body onorientationchange=\"log.push('main ' + event.isTrusted + event.bubbles +"
      " event.cancelable)\"><iframe srcdoc=\"<script>addEventListener('orientationchange',"
      " () => parent.log.push('child')); screen.orientation.onchange = e =>"
      " parent.log.push('child orientation ' + e.type)</script>\"></iframe><script>var log = [];"
      " screen.orientation.addEventListener('change', () => log.push('main orientation'));"
      "</script>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[typeof onorientationchange, document.body.onorientationchange ==="
                " onorientationchange].join()"),
            "function,true");
  view_->ScreenOrientationChanged();
  EXPECT_EQ(Run("log.join()"),
            "main truefalsefalse,child,main orientation,child orientation change");
}

TEST_F(EnginePageWindowHostTest, DialogsReachTheFramesClientAndAnswerForTheUser) {
  Commit("<p>page");
  log_.clear();
  EXPECT_EQ(Run("alert('hi')"), "undefined");
  EXPECT_EQ(Run("confirm('sure?')"), "false");
  main_.confirm_answer = true;
  EXPECT_EQ(Run("confirm()"), "true");
  EXPECT_EQ(Run("prompt('name?', 'ann')"), "null");
  main_.prompt_accepts = true;
  main_.prompt_answer = u"bob";
  EXPECT_EQ(Run("prompt('name?')"), "bob");
  EXPECT_EQ(Logged("alert").size() + Logged("confirm").size() + Logged("prompt").size(), 5u);
  EXPECT_EQ(Logged("alert")[0], "alert hi");
  EXPECT_EQ(Logged("prompt")[0], "prompt name? [ann]");
  EXPECT_EQ(Logged("prompt")[1], "prompt name? []");
  // The embedder's level 2 selects the second-but-one feature of each dialog.
  EXPECT_FALSE(Features().IsCounted(1733));
  MainInProcessFrame()->document()->set_host_level(2);
  Run("alert('again')");
  EXPECT_TRUE(Features().IsCounted(1733));
  EXPECT_FALSE(Features().IsCounted(767));
}

TEST_F(EnginePageWindowHostTest, AChildFramesDialogsGoToThePagesClient) {
  main_.confirm_answer = true;
  Commit("<iframe srcdoc='<p>inside'></iframe>");
  log_.clear();
  EXPECT_EQ(RunInFrame(ChildFrame(), "alert('from the child'); confirm('ok?')"), "true");
  EXPECT_EQ(Logged("alert"), (std::vector<std::string>{"alert from the child"}));
  EXPECT_EQ(Logged("confirm"), (std::vector<std::string>{"confirm ok?"}));
}

TEST_F(EnginePageWindowHostTest, ASandboxWithoutModalsRefusesEveryDialogOnTheConsole) {
  main_.confirm_answer = true;
  main_.prompt_accepts = true;
  Commit("<p>page");
  MainInProcessFrame()->document()->EnforceSandboxFlags(kSandboxModals);
  log_.clear();
  EXPECT_EQ(Run("alert('a'); [confirm('b'), prompt('c')].join()"), "false,");
  EXPECT_EQ(Run("prompt('c')"), "null");
  EXPECT_TRUE(Features().IsCounted(767));
  EXPECT_TRUE(Logged("alert").empty());
  EXPECT_TRUE(Logged("confirm").empty());
  EXPECT_TRUE(Logged("prompt").empty());
  std::vector<std::string> errors = MainInProcessFrame()->window()->console_errors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "alert() was ignored: the document is sandboxed without 'allow-modals'.");
  EXPECT_EQ(errors[2].rfind("prompt() was ignored", 0), 0u) << errors[2];
  ASSERT_EQ(MainInProcessFrame()->window()->console_messages().size(), 4u);
  EXPECT_EQ(MainInProcessFrame()->window()->console_messages().front().source,
            kConsoleSourceSecurity);
}

TEST_F(EnginePageWindowHostTest, APrintAskedForWhileLoadingWaitsForTheEndOfTheLoad) {
  Commit("<script>print(); document.title = 'asked'</script><p>page");
  std::vector<std::string> order;
  for (const std::string& line : log_) {
    if (line == "main: print" || line == "main: stopped") order.push_back(line.substr(6));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"print", "stopped"}));
  EXPECT_FALSE(MainInProcessFrame()->window()->print_deferred());
  // Once loaded, a print goes to the client at once.
  log_.clear();
  Run("print()");
  EXPECT_EQ(Logged("print").size(), 1u);
}

TEST_F(EnginePageWindowHostTest, OpenFindsFramesByTargetAndOpensNothingWithoutAGesture) {
  Commit("<iframe name=kid srcdoc='<p>inside'></iframe>");
  Document* shown = MainInProcessFrame()->document();
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      // No gesture, no pop-up setting: a new window is refused.
      {"open('', '') === null", "true"},
      {"open('b.html') === null", "true"},
      // An existing frame is found by its name.
      {"open('', 'kid') === frames[0]", "true"},
      // The keywords, any case, name this window's top and parent.
      {"open('', '_TOP') === window", "true"},
      {"frames[0].open('', '_Top') === window", "true"},
      {"frames[0].open('', '_parent') === window", "true"},
      {"open('', '_parent') === window", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
  EXPECT_TRUE(Features().IsCounted(475));
  EXPECT_FALSE(Features().IsCounted(476));
  // The top window returned for an empty URL was not navigated.
  EXPECT_EQ(MainInProcessFrame()->document(), shown);
  EXPECT_EQ(Run("open('', 'kid', 'noopener') === null"), "true");
  EXPECT_TRUE(Features().IsCounted(476));
}

TEST_F(EnginePageWindowHostTest, AGestureOrTheSettingLetsOpenAskTheClientForAWindow) {
  Commit("<p>page");
  WindowObject* window = MainInProcessFrame()->window();
  RefString empty;
  RefString blank;
  MakeRefString(&blank, "_blank");
  EXPECT_FALSE(WindowObjectAllowsPopUp(*window));
  {
    GestureTokenScope gesture(UserGestureToken::Create());
    EXPECT_TRUE(WindowObjectAllowsPopUp(*window));
    // The page's client opens no windows: still null, but asked.
    EXPECT_EQ(window->Open(empty, blank, empty, window, window), nullptr);
  }
  MainInProcessFrame()->GetSettings()->SetPopUpsAllowed(true);
  EXPECT_TRUE(WindowObjectAllowsPopUp(*window));
  EXPECT_EQ(Run("open('', '_blank')"), "null");
}

}  // namespace
}  // namespace engine
