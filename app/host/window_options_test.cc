/*
 * Evaluates script object literals and checks what reaches a window from them, both through
 * ApplyWindowOptions and through the window's constructor. The fixture turns source text into a
 * ScriptDictionary, and RecordingWindow logs interface calls as strings. The table test joins that
 * log and compares it whole, so an extra call or a changed order fails as surely as a missing one.
 * The other tests cover the title fallback and the constructor's flags, including their later
 * effect on drag regions and on view host backgrounds.
 */
#include "app/host/window_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/application_object.h"
#include "app/host/test/test_windows.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/page/view_host.h"

namespace app {
namespace {

using test::RecordingWindow;
using test::TestPageContents;
using test::TestPageHost;

std::string Notes() { return "Notes"; }
std::string NoText() { return ""; }

// The separator goes in front of a call once something has been joined, so {"Center", "Show"}
// gives "Center; Show" and an empty log gives an empty string.
std::string Join(const std::vector<std::string>& calls) {
  std::string joined;
  for (const std::string& call : calls) joined += (joined.empty() ? "" : "; ") + call;
  return joined;
}

class WindowOptionsTest : public ScriptEngineTest {
 protected:
  // The parentheses make the script engine parse the braces as an object literal. A bare {x: 10,
  // y: 20} at the start of a script would be read as a block with labels instead. If the source
  // throws or yields no object, the failure message carries the script error.
  ScriptDictionary Options(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_TRUE(!value.IsEmpty() && value->IsObject()) << LastErrorMessage();
    return ScriptDictionary(isolate(), value.As<v8::Object>());
  }

  // Gives the windows a title when the options hold none; the "SetTitle Notes" in the expected
  // calls comes from the Notes source passed here.
  ApplicationObject application_{ApplicationObject::ExecutableTextSources{&NoText, &Notes}};
  // Declared before host_, which takes its address, so it is constructed first and destroyed last.
  TestPageContents contents_;
  TestPageHost host_{&contents_};
};

// One row per behaviour of the option reader; the calls are the window interface operations
// ApplyWindowOptions makes, in order.
TEST_F(WindowOptionsTest, OptionsTable) {
  // The calls that end the log for an opaque window with no options: full screen allowed, default
  // background, application's name, shown. A row that changes one of them spells out the whole
  // ending instead of using this.
  const std::string tail =
      "SetFullScreenAllowed true; SetBackgroundColor #FFFF; SetTitle Notes; Show";
  // With no limit given the content limits go back unchanged, never through the frame.
  const std::string no_limits = "SetContentSizeConstraints min 0 0 max 0 0";
  struct Row {
    const char* options;
    std::string calls;
    // Passed to the window's constructor as a creation flag, not to ApplyWindowOptions. A
    // translucent window gets no default background, but a colour the options name is still
    // applied.
    bool translucent = false;
    // Content limits the window holds before the options are applied. They show where an
    // unspecified side comes from: with prior {10, 20, 30, 40}, minWidth -5 gives minimum 0 0,
    // because the given value is raised to 0 and the missing height defaults to 0, while the
    // maximum stays 30 40.
    WindowSizeConstraints prior{};
  };
  // Some rows pin rules that are easy to break. A position needs both x and y as integers, and
  // then wins over centre; x alone leaves centre in force. Giving one maximum makes the other
  // 2147483647, so maxHeight 600 yields 2147483647 600. An explicit sizeOfContents false beats
  // sizeIsContentSize true, whereas fillScreen false does not stop startFullScreen true.
  const Row rows[] = {
      {"{}", no_limits + "; " + tail},
      {"{x: 10, y: -20}",
       "SetPosition 10 -20 false; SetPosition 10 -20 false; " + no_limits + "; " + tail},
      {"{x: 10, centre: true}", "Center; " + no_limits + "; " + tail},
      {"{x: 10, y: 20, centre: true}",
       "SetPosition 10 20 false; SetPosition 10 20 false; " + no_limits + "; " + tail},
      {"{x: 1.5, y: 2}", no_limits + "; " + tail},
      {"{centre: false}", no_limits + "; " + tail},
      {"{minWidth: -5}", "SetSizeConstraints min 0 0 max 30 40; " + tail, false, {10, 20, 30, 40}},
      {"{maxHeight: 600}", "SetSizeConstraints min 0 0 max 2147483647 600; " + tail},
      {"{maxWidth: -1, minHeight: 50}", "SetSizeConstraints min 0 50 max 0 2147483647; " + tail},
      {"{}", "SetContentSizeConstraints min 1 2 max 3 4; " + tail, false, {1, 2, 3, 4}},
      {"{sizeOfContents: false}",
       "SetContentSizeConstraints min 1 2 max 3 4; " + tail,
       false,
       {1, 2, 3, 4}},
      {"{minWidth: 100, minHeight: 50, maxWidth: 800, sizeOfContents: true}",
       "SetContentSizeConstraints min 100 50 max 800 2147483647; " + tail},
      {"{canClose: false, canMove: true, useShadow: false, opacity: 0.5}",
       no_limits + "; SetClosable false; SetMovable true; SetShadowEnabled false; " +
           "SetOpacity 0.5; " + tail},
      {"{minWidth: 10, sizeIsContentSize: true}",
       "SetContentSizeConstraints min 10 0 max 0 0; " + tail},
      {"{minWidth: 10, sizeOfContents: false, sizeIsContentSize: true}",
       "SetSizeConstraints min 10 0 max 0 0; " + tail},
      {"{opacity: '0.5', canClose: 0}", no_limits + "; " + tail},
      {"{opacity: 1}", no_limits + "; SetOpacity 1; " + tail},
      {"{keepInFront: true}", no_limits + "; SetTopmost true overlaid 0 no-error-text; " + tail},
      {"{keepInFront: false}", no_limits + "; " + tail},
      {"{fillScreen: true, canFillDisplay: false}",
       no_limits + "; SetFullScreenAllowed false; SetFullScreen true; SetBackgroundColor #FFFF; "
                   "SetTitle Notes; Show"},
      {"{startFullScreen: true}",
       no_limits + "; SetFullScreenAllowed true; SetFullScreen true; SetBackgroundColor #FFFF; "
                   "SetTitle Notes; Show"},
      {"{fillScreen: false, startFullScreen: true}",
       no_limits + "; SetFullScreenAllowed true; SetFullScreen true; SetBackgroundColor #FFFF; "
                   "SetTitle Notes; Show"},
      {"{startFullScreen: false}", no_limits + "; " + tail},
      {"{taskbarless: false, booth: true}",
       no_limits + "; SetFullScreenAllowed true; SetHiddenFromTaskbar false; " +
           "SetLockedFullScreen true; SetBackgroundColor #FFFF; SetTitle Notes; Show"},
      {"{booth: false}", no_limits + "; " + tail},
      {"{backgroundShade: '#80FF0000'}",
       no_limits + "; SetFullScreenAllowed true; SetBackgroundColor #80FF0000; " +
           "SetTitle Notes; Show"},
      {"{}", no_limits + "; SetFullScreenAllowed true; SetTitle Notes; Show", true},
      {"{backgroundShade: '#123'}",
       no_limits + "; SetFullScreenAllowed true; SetBackgroundColor #123; SetTitle Notes; Show",
       true},
      {"{title: 'Hello', show: false}",
       no_limits + "; SetFullScreenAllowed true; SetBackgroundColor #FFFF; SetTitle Hello"},
      {"{title: 5, show: 'no'}", no_limits + "; " + tail},
      {"{caption: 'Mine'}",
       no_limits + "; SetFullScreenAllowed true; SetBackgroundColor #FFFF; SetTitle Mine; Show"},
      {"{caption: 'Mine', title: 'Given'}",
       no_limits + "; SetFullScreenAllowed true; SetBackgroundColor #FFFF; SetTitle Given; Show"},
      {"{caption: 7}", no_limits + "; " + tail},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.options) + (row.translucent ? " (translucent)" : ""));
    ScriptDictionary options = Options(row.options);
    // Kept apart from the row's options so that the constructor sees nothing but the translucent
    // flag.
    ScriptDictionary flags = Options(row.translucent ? "{translucent: true}" : "{}");
    RecordingWindow window(&host_, flags);
    window.SetContentSizeConstraints(row.prior);
    // Installing the prior limits goes through a recorded call itself, so the log is emptied here
    // to leave just what ApplyWindowOptions does.
    window.calls.clear();
    ApplyWindowOptions(&window, options);
    EXPECT_EQ(Join(window.calls), row.calls);
  }
}

TEST_F(WindowOptionsTest, TheTitleFallsBackToTheApplicationsName) {
  application_.SetName("Named");
  RecordingWindow window(&host_, Options("{}"));
  // With show false, SetTitle is the last call made, which is what lets the check look at
  // calls.back(); otherwise Show would follow it.
  ApplyWindowOptions(&window, Options("{show: false}"));
  EXPECT_EQ(window.calls.back(), "SetTitle Named");
}

TEST_F(WindowOptionsTest, CreationFlagsAreReadByTheWindowCore) {
  // The runner is installed before the first window exists and removed after the last is gone. The
  // inner block destroys the windows first, so tasks posted during their lives or destruction are
  // still run by RunUntilIdle while the handle is in place.
  base::RefPtr<base::ManualClockTaskRunner> runner =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle;
  handle.Install(runner);
  {
    const std::string all =
        "{decor: false, translucent: true, allowSizeBeyondScreens: true, "
        "block: true}";
    RecordingWindow parent(nullptr, Options("{block: true}"));
    EXPECT_TRUE(parent.framed());
    EXPECT_FALSE(parent.blocks_parent()) << "read only with a parent";
    RecordingWindow child(&host_, Options(all), &parent);
    EXPECT_FALSE(child.framed());
    EXPECT_TRUE(child.translucent());
    EXPECT_TRUE(child.allows_oversize());
    EXPECT_TRUE(child.blocks_parent());
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_TRUE(contents_.preferences.transparent_background) << "handed to the page";
    // Neither value is a boolean, so both flags keep their defaults: 0 does not remove the frame,
    // and 'yes' does not make the window translucent.
    RecordingWindow wrong_kinds(nullptr, Options("{decor: 0, translucent: 'yes'}"));
    EXPECT_TRUE(wrong_kinds.framed());
    EXPECT_FALSE(wrong_kinds.translucent());

    // Only the frameless window builds a drag region from the page's rectangles.
    const std::vector<DraggableRegion> regions{{true, {0, 0, 800, 30}}, {false, {760, 0, 40, 30}}};
    DraggableRegionsMessage message(1, regions);
    EXPECT_TRUE(parent.OnMessageReceived(message));
    EXPECT_EQ(parent.drag_region(), nullptr);
    EXPECT_TRUE(child.OnMessageReceived(message));
    ASSERT_NE(child.drag_region(), nullptr);
    // The first rectangle adds x 0 to 799 and the second takes out x 760 to 799, both over y 0 to
    // 29. So 10, 10 can be dragged and 770, 10 cannot.
    EXPECT_TRUE(child.drag_region()->Contains(10, 10));
    EXPECT_FALSE(child.drag_region()->Contains(770, 10));
    child.SetDraggableRegions({});
    ASSERT_NE(child.drag_region(), nullptr);
    EXPECT_TRUE(child.drag_region()->IsEmpty()) << "an empty list gives an empty region";

    // A malformed message is flagged, handled, and leaves the region as it was. A count just
    // under the limit that the bytes left cannot hold is refused before anything is allocated
    // for it (two gigabytes of records otherwise).
    for (int32_t count : {107374182, 107374181, 2}) {
      SCOPED_TRACE(count);
      // One integer follows the count, which is too little even for the two records of the
      // smallest case. The region checked afterwards is the empty one left by
      // SetDraggableRegions({}) above.
      runtime_base::HostMessage malformed(1, DraggableRegionsMessage::kType);
      malformed.WriteInt32(count);
      malformed.WriteInt32(1);
      EXPECT_TRUE(child.OnMessageReceived(malformed));
      EXPECT_TRUE(malformed.dispatch_error());
      EXPECT_TRUE(child.drag_region()->IsEmpty());
    }

    // The translucent window tells a new view host to drop its opaque background.
    struct Host : runtime_base::ViewHost {
      void SetBackgroundOpaque(bool opaque) override { calls.push_back(opaque); }
      std::vector<bool> calls;
    } view_host;
    runtime_base::RegisterViewHost(3, 9, &view_host);
    // Of the three notifications, one should reach view_host: the child is translucent and the
    // pair 3, 9 is registered. The pair 3, 10 has no host, and the parent is opaque, so the log
    // holds a single false.
    child.OnViewHostCreated(3, 9);
    child.OnViewHostCreated(3, 10);  // unknown: nothing
    parent.OnViewHostCreated(3, 9);
    EXPECT_EQ(view_host.calls, std::vector<bool>{false});
    // The registry was given the address of a local object, so the entry is removed before that
    // object goes out of scope.
    runtime_base::UnregisterViewHost(3, 9);
  }
  runner->RunUntilIdle();
  handle.Remove();
}

}  // namespace
}  // namespace app
