// The fixture of the host window tests: a script engine for the options, a UI task loop on the
// headless desktop, and helpers that make a window from script options, run the loop until idle,
// read the primary work area and read back a window's pixels from a desktop dump.
//
//   TEST_F(HostWindowTest, Something) {
//     std::unique_ptr<HostWindow> window = Make("{width: 300, show: false}");
//     RunUntilIdle();
//   }
//
// Main thread only. TearDown drains the loop, then restores the desktop's default monitors.

#ifndef APP_API_WINDOW_TEST_HOST_WINDOW_FIXTURE_H_
#define APP_API_WINDOW_TEST_HOST_WINDOW_FIXTURE_H_

#include <memory>
#include <string>

#include "app/api/window/host_window.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "win/desktop/window_surface.h"

namespace app {

class HostWindowTest : public ScriptEngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window made from the options the script expression gives, the options applied as a script
  // window applies them (shown unless `show: false`).
  std::unique_ptr<HostWindow> Make(const std::string& options_source, HostWindow* parent = nullptr);

  // Runs the task loop until it has nothing left to do.
  void RunUntilIdle();

  // The primary display's work area, DIP.
  static WindowRect WorkArea();

  // The PNG the desktop dump writes for the window titled `title`; an empty image (and a test
  // failure) when there is none.
  win::SurfaceImage DumpedImage(const std::string& title);

  std::unique_ptr<base::TaskLoop> loop_;
};

}  // namespace app

#endif  // APP_API_WINDOW_TEST_HOST_WINDOW_FIXTURE_H_
