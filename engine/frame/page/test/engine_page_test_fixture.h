// EnginePageTest: a frame test with an engine view whose main frame reports to a
// RecordingFrameClient, the task runner of the page's tasks a manual clock's, and the frame's
// HTML hooks and the engine pages installed for the test's engine instance.
//
//   TEST_F(EnginePageTest, Something) {
//     Commit("<title>x</title>");
//     EXPECT_EQ(main_.title, u"x");
//   }
//
// Everything runs on the test's thread; the fixture owns the view, which it closes when the test
// ends, and the clients, which outlive it.

#ifndef ENGINE_FRAME_PAGE_TEST_ENGINE_PAGE_TEST_FIXTURE_H_
#define ENGINE_FRAME_PAGE_TEST_ENGINE_PAGE_TEST_FIXTURE_H_

#include <stdint.h>
#include <v8.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/engine_view.h"

namespace engine {

// A frame client that logs what it hears, answers fetches from `resources` and makes a child
// frame (with a client of its own) for each frame element with a srcdoc, or with a src (written
// as a full address) that `resources` holds.
class RecordingFrameClient final : public runtime_base::EngineFrameClient {
 public:
  RecordingFrameClient(std::vector<std::string>* log, std::string name,
                       std::map<std::string, std::string>* resources);
  ~RecordingFrameClient() override;

  runtime_base::EngineFrame* frame = nullptr;
  std::vector<std::unique_ptr<RecordingFrameClient>> children;
  // The src of each frame element reached, with the referrer its load is to send.
  std::vector<std::pair<std::string, std::string>> frame_referrers;
  std::u16string title;
  // Each selector report's additions (+text) and removals (-text).
  std::vector<std::set<std::string>> selector_reports;

  void DidStopLoading() override;
  void DidCreateDocumentContext(v8::Local<v8::Context> context) override;
  void FetchResource(const std::string& url, runtime_base::FetchCorsMode, FetchDone done) override;
  // Fetches answer, besides the bytes, the facts `response_facts` holds for the URL (none when it
  // holds none); a URL with facts and without bytes in `resources` fails with them (a 404).
  std::map<std::string, runtime_base::FetchResponseFacts> response_facts;
  void FetchResourceWithFacts(const std::string& url, runtime_base::FetchCorsMode mode,
                              FetchFactsDone done) override;
  void DidReachFrameElement(const runtime_base::EngineFrameElement& element) override;
  void DidChangeTitle(const std::u16string& text) override;
  void DidChangeWatchedSelectorMatches(const std::vector<std::string>& added,
                                       const std::vector<std::string>& removed) override;
  void DidAddConsoleMessage(int32_t level, const std::u16string& text, int32_t line,
                            const std::u16string& source, const std::u16string& stack) override;
  // Cookie reads answer `cookies`; writes are logged.
  std::string cookies;
  std::string DocumentCookies() override;
  void SetDocumentCookie(const std::string& line) override;
  // Full-screen requests are logged and, when `answers_full_screen`, granted at once.
  bool answers_full_screen = false;
  void RequestFullScreen() override;
  void ExitFullScreen() override;
  int region_changes = 0;
  void DidChangeDocumentRegions() override;
  void DidChangeIndicator(std::string_view kind) override { indicators.emplace_back(kind); }
  std::vector<std::string> indicators;
  // Times the frame left its parent's tree while the client owned it.
  int detaches = 0;
  void DidDetachFromParent() override { ++detaches; }
  int form_state_changes = 0;
  void DidChangeFormState() override { ++form_state_changes; }
  // The screen the frame is shown on, when `screen_known`.
  bool screen_known = false;
  runtime_base::ScreenInfo screen;
  bool GetScreenInfo(runtime_base::ScreenInfo* info) override {
    if (screen_known) *info = screen;
    return screen_known;
  }
  // A followed link's document is logged and left to the frame to commit.
  bool CommitFollowedLink(const runtime_base::EngineDocumentCommit& commit) override {
    Log("commit followed link " + commit.url + " as " + commit.mime_type);
    return false;
  }
  // New window requests are logged, and taken when `takes_new_windows`.
  bool takes_new_windows = false;
  bool RequestNewWindow(const std::string& url, const std::u16string& name,
                        int32_t disposition) override {
    Log("new window " + url + " named '" + std::string(name.begin(), name.end()) + "' as " +
        std::to_string(disposition));
    return takes_new_windows;
  }
  // The window's rectangle, which move and resize requests (logged) replace.
  runtime_base::HostWindowRect window_rect{10, 20, 800, 600};
  bool GetWindowRect(runtime_base::HostWindowRect* rect) override {
    *rect = window_rect;
    return true;
  }
  void SetWindowRect(const runtime_base::HostWindowRect& rect) override;
  // Dialogs are logged; a confirm answers `confirm_answer`, a prompt `prompt_answer` when
  // `prompt_accepts`. Print requests are logged.
  bool confirm_answer = false;
  bool prompt_accepts = false;
  std::u16string prompt_answer;
  void RunAlertDialog(const std::u16string& message) override;
  bool RunConfirmDialog(const std::u16string& message) override;
  bool RunPromptDialog(const std::u16string& message, const std::u16string& default_value,
                       std::u16string* result) override;
  void PrintRequested() override;
  // Downloads and hyperlink-auditing pings are logged.
  void DownloadFromLink(const std::string& url, const std::u16string& suggested_name) override;
  void SendHyperlinkPing(const std::string& ping_url, const std::string& destination_url) override;

 private:
  void Log(const std::string& what);

  std::vector<std::string>* log_;
  std::string name_;
  std::map<std::string, std::string>* resources_;
};

class EnginePageTest : public FrameTest {
 protected:
  EnginePageTest();
  ~EnginePageTest() override;

  void SetUp() override;
  void TearDown() override;

  // Commits `bytes` as a document of https://a.example/ and runs the tasks that follow.
  void Commit(const std::string& bytes, const std::string& mime_type = "text/html",
              const std::string& charset = "");
  InProcessFrame* MainInProcessFrame();
  // The text of the document's body (its root's last child).
  std::string Body();
  // Paints the view's contents into `bitmap` (the view's size, first filled with a colour no page
  // paints); false when the view gives no contents. `record` takes the paint record's text.
  bool PaintIntoBitmap(gfx2d::Bitmap* bitmap, std::string* record = nullptr);

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::vector<std::string> log_;
  std::map<std::string, std::string> resources_;
  RecordingFrameClient main_{&log_, "main", &resources_};
  runtime_base::EngineView* view_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_TEST_ENGINE_PAGE_TEST_FIXTURE_H_
