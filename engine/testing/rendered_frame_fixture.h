// RenderedFrameTest: a frame test (FrameTest) whose frame shows its page as a page does: the HTML
// layer's frame hooks, style resolution with the default style sheets, the test fonts and a
// manual-clock task runner are installed for the test, and ShowPage gives the page a view of
// 800 x 600 that lays it out.
//
//   TEST_F(RenderedFrameTest, Something) {
//     ShowPage("<!doctype html><div id=a style='width: 10px'></div>");
//     view_->RunFullLifecycle();
//     EXPECT_EQ(Run("a.offsetWidth"), "10");
//   }
//
// The document is torn down, and the styles its elements kept are let go, before the frame test
// collects at its end.

#ifndef ENGINE_TESTING_RENDERED_FRAME_FIXTURE_H_
#define ENGINE_TESTING_RENDERED_FRAME_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {

class RenderedFrameTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads `html` into `frame_` (a new frame of https://a.example/ unless the test made one
  // first), runs the tasks the load posted and gives the document its view (800 x 600). A page
  // shown before is replaced: its view goes, and the frame tears its document down. A test may
  // show pages in several frames (making a new `frame_` before each): every frame's document is
  // torn down when the test ends.
  void ShowPage(const std::string& html);
  // Runs `script` in the frame; its result as text.
  std::string Run(const std::string& script) { return RunInFrame(frame_, script); }

  runtime_base::TestFontFamilies fonts_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;

 private:
  // The frames ShowPage gave a view, each once: their documents hold layout trees that must go
  // before the frames are collected.
  std::vector<InProcessFrame*> shown_frames_;
};

}  // namespace engine

#endif  // ENGINE_TESTING_RENDERED_FRAME_FIXTURE_H_
