// Test doubles for the window core: a page contents with its host, and a recording window that
// implements the platform part of the window interface in memory and logs the interface calls.
//
//   app::test::TestPageContents contents;
//   app::test::TestPageHost host(&contents);
//   app::test::RecordingWindow window(&host, app::ScriptDictionary());
//   window.RequestClose();
//   EXPECT_EQ(contents.log, "close ");
//
// The window keeps its bounds in memory; its content area is the bounds less a fixed frame
// (`frame`, zero by default, the same inset on every side). Close asks the window to close as a
// platform window would (RequestClose); CloseWithoutAsking and ForceClose close it at once
// (NotifyClosed). Single-threaded.

#ifndef APP_HOST_TEST_TEST_WINDOWS_H_
#define APP_HOST_TEST_TEST_WINDOWS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "app/host/window_base.h"
#include "runtime_base/page/page_contents.h"

namespace app::test {

class TestPageView final : public runtime_base::PageView {
 public:
  void Show(uint32_t background_color) override;
  std::vector<uint32_t> shown_with;
};

class TestPageContents final : public runtime_base::PageContents {
 public:
  TestPageContents() = default;
  ~TestPageContents() override;

  void AddObserver(runtime_base::PageContentsObserver* observer) override;
  void RemoveObserver(runtime_base::PageContentsObserver* observer) override;
  bool NeedsUnloadHandlers() override { return has_unload_handlers; }
  // Logs "unload "; the page goes unless `unload_keeps_page`.
  void DispatchUnloadHandlers() override;
  // Logs "close " and destroys the page.
  void Close() override;
  runtime_base::PageView* GetView() override { return &view; }
  runtime_base::PagePreferences* GetPreferences() override { return &preferences; }
  int32_t GetEmbedderKey() override { return embedder_key; }

  // Tells the observers that the page is gone.
  void Destroy();
  void ReportUnresponsive();
  void ReportResponsive();

  bool has_unload_handlers = false;
  bool unload_keeps_page = false;
  bool destroyed = false;
  int32_t embedder_key = 0;
  std::string log;
  TestPageView view;
  runtime_base::PagePreferences preferences;
  std::vector<runtime_base::PageContentsObserver*> observers;
};

class TestPageHost final : public runtime_base::PageHost {
 public:
  explicit TestPageHost(TestPageContents* contents) : contents_(contents) {}
  runtime_base::PageContents* GetContents() override { return contents_; }
  void DetachWindow() override { detached = true; }
  bool detached = false;

 private:
  TestPageContents* contents_;
};

class RecordingWindow : public WindowBase {
 public:
  RecordingWindow(runtime_base::PageHost* host, const ScriptDictionary& options,
                  WindowBase* parent = nullptr)
      : WindowBase(host, options, parent) {}
  ~RecordingWindow() override = default;

  void Close() override;
  void CloseWithoutAsking() override;
  void ForceClose(bool ask_page) override;
  void Show() override { Log("Show"); }
  void SetFullScreen(bool full_screen) override;
  void SetBounds(const WindowRect& bounds, bool animate) override { bounds_ = bounds; }
  WindowRect GetBounds() const override { return bounds_; }
  void SetPosition(WindowPoint position, bool animate) override;
  void SetSizeConstraints(const WindowSizeConstraints& constraints) override;
  void SetContentSizeConstraints(const WindowSizeConstraints& constraints) override;
  void SetMovable(bool movable) override;
  void SetFullScreenAllowed(bool allowed) override;
  void SetClosable(bool closable) override;
  void SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                  std::string* error) override;
  void Center() override { Log("Center"); }
  void SetTitle(const std::string& title) override { Log("SetTitle " + title); }
  void SetHiddenFromTaskbar(bool hidden) override;
  void SetLockedFullScreen(bool locked) override;
  void SetBackgroundColor(const std::string& color) override;
  void SetShadowEnabled(bool enabled) override;
  void SetOpacity(double opacity) override;
  bool IsRevealVetoed() const override { return reveal_vetoed; }
  bool WantsUnresponsiveReport() const override { return wants_unresponsive_report; }
  uint32_t GetViewBackgroundColor() const override { return 0xFF123456; }
  WindowRect ContentBoundsToWindowBounds(const WindowRect& bounds) const override;
  WindowRect WindowBoundsToContentBounds(const WindowRect& bounds) const override;

  // The logged interface calls, one per entry ("SetClosable false"); calls the base part makes
  // while it carries out a logged call are not logged.
  std::vector<std::string> calls;
  int32_t frame = 0;
  bool reveal_vetoed = false;
  bool wants_unresponsive_report = true;
  // When set, Close closes at once instead of asking through RequestClose.
  bool close_at_once = false;

 private:
  void Log(std::string call) {
    if (nested_ == 0) calls.push_back(std::move(call));
  }

  WindowRect bounds_;
  int32_t nested_ = 0;
};

// "min 1 2 max 3 4"
std::string Describe(const WindowSizeConstraints& constraints);

}  // namespace app::test

#endif  // APP_HOST_TEST_TEST_WINDOWS_H_
