/*
 * Drives a real engine view in a test and turns what its frames report into text. A commit goes
 * into the main frame, whose calls come back to a recording client; the client logs them, answers
 * fetches from a map and builds child frames for the elements it is told of. Parent and child
 * clients share one log and one resource map, so the log shows the order of events across the
 * whole frame tree. The fixture must install the hooks, the task runner and the pages before it
 * creates the view, and close the view before it removes them.
 */
#include "engine/frame/page/test/engine_page_test_fixture.h"

#include <utility>

#include "base/text/utf_conversion.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

// The log and the resource map are borrowed and must outlive the client; child clients are given
// the same two pointers.
RecordingFrameClient::RecordingFrameClient(std::vector<std::string>* log, std::string name,
                                           std::map<std::string, std::string>* resources)
    : log_(log), name_(std::move(name)), resources_(resources) {}

RecordingFrameClient::~RecordingFrameClient() = default;

void RecordingFrameClient::DidStopLoading() { Log("stopped"); }

void RecordingFrameClient::DidCreateDocumentContext(v8::Local<v8::Context> context) {
  // Set up before the document's scripts: they see what the client installs.
  v8::Isolate* isolate = context->GetIsolate();
  // Check() ends the process if the property could not be set, so a test can't go on without it.
  context->Global()
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "fromClient"),
            v8::String::NewFromUtf8Literal(isolate, "yes"))
      .Check();
  Log("context");
}

// `done` runs before this returns, so callers get their answer re-entrantly. A URL the map lacks
// answers false with empty bytes.
void RecordingFrameClient::FetchResource(const std::string& url, runtime_base::FetchCorsMode,
                                         FetchDone done) {
  Log("fetch " + url);
  auto found = resources_->find(url);
  if (found == resources_->end()) return done(false, {}, runtime_base::FetchResponseType::kOpaque);
  done(true, found->second, runtime_base::FetchResponseType::kBasic);
}

// Delegates to FetchResource, so the request is logged once and succeeds or fails by the same map;
// only the facts are added. They are looked up first and travel inside the callback, which is
// mutable so that it can move them out.
void RecordingFrameClient::FetchResourceWithFacts(const std::string& url,
                                                  runtime_base::FetchCorsMode mode,
                                                  FetchFactsDone done) {
  auto found = response_facts.find(url);
  runtime_base::FetchResponseFacts facts =
      found != response_facts.end() ? found->second : runtime_base::FetchResponseFacts();
  FetchResource(url, mode,
                [facts = std::move(facts), done = std::move(done)](
                    bool loaded, std::string bytes, runtime_base::FetchResponseType type) mutable {
                  done(loaded, std::move(bytes), type, std::move(facts));
                });
}

// A srcdoc wins over a src. The referrer is noted before the early return, so an element with a
// src that gets no child is recorded too. Names nest with depth: a frame inside main's child logs
// as "main.child.child", while siblings share one name.
void RecordingFrameClient::DidReachFrameElement(const runtime_base::EngineFrameElement& element) {
  Log("frame element " + element.srcdoc);
  if (element.has_src) frame_referrers.emplace_back(element.src, element.referrer);
  // The end iterator stands both for no src and for one the map lacks. It is never dereferenced:
  // the return below leaves only srcdoc elements with it, and they commit their own text.
  auto source = element.has_src ? resources_->find(element.src) : resources_->end();
  if (!element.has_srcdoc && source == resources_->end()) return;
  children.push_back(std::make_unique<RecordingFrameClient>(log_, name_ + ".child", resources_));
  RecordingFrameClient* child = children.back().get();
  // The child's frame is stored before the commit, because the commit can call back into the child
  // client, which needs `frame` to append children of its own.
  child->frame = frame->AppendChild(child);
  if (element.has_srcdoc) {
    child->frame->CommitDocument({"about:srcdoc", "text/html", "", element.srcdoc, {}, {}});
  } else {
    child->frame->CommitDocument({element.src, "text/html", "", source->second, {}, {}});
  }
}

void RecordingFrameClient::DidChangeTitle(const std::u16string& text) {
  title = text;
  Log("title " + base::ConvertWideToUtf8(text));
}

// With added {"b", "a"} and removed {"c"}, the log line is "selectors +b +a -c", in the order
// given, while the stored set reads "+a", "+b", "-c".
void RecordingFrameClient::DidChangeWatchedSelectorMatches(
    const std::vector<std::string>& added, const std::vector<std::string>& removed) {
  std::string line = "selectors";
  for (const std::string& text : added) line += " +" + text;
  for (const std::string& text : removed) line += " -" + text;
  Log(line);
  // The lists come in no set order: tests read them sorted.
  std::set<std::string> changes;
  for (const std::string& text : added) changes.insert("+" + text);
  for (const std::string& text : removed) changes.insert("-" + text);
  selector_reports.push_back(std::move(changes));
}

void RecordingFrameClient::DidAddConsoleMessage(int32_t level, const std::u16string& text,
                                                int32_t line, const std::u16string& source,
                                                const std::u16string& stack) {
  Log("console " + std::to_string(level) + " " + base::ConvertWideToUtf8(text) + " @" +
      base::ConvertWideToUtf8(source) + ":" + std::to_string(line));
}

// Keeps the rectangle so that the next GetWindowRect answers with it.
void RecordingFrameClient::SetWindowRect(const runtime_base::HostWindowRect& rect) {
  window_rect = rect;
  Log("window rect " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
      std::to_string(rect.width) + "x" + std::to_string(rect.height));
}

void RecordingFrameClient::RunAlertDialog(const std::u16string& message) {
  Log("alert " + base::ConvertWideToUtf8(message));
}

bool RecordingFrameClient::RunConfirmDialog(const std::u16string& message) {
  Log("confirm " + base::ConvertWideToUtf8(message));
  return confirm_answer;
}

// `result` is written only on acceptance; a declined prompt leaves the caller's string as it was.
bool RecordingFrameClient::RunPromptDialog(const std::u16string& message,
                                           const std::u16string& default_value,
                                           std::u16string* result) {
  Log("prompt " + base::ConvertWideToUtf8(message) + " [" + base::ConvertWideToUtf8(default_value) +
      "]");
  if (prompt_accepts) *result = prompt_answer;
  return prompt_accepts;
}

void RecordingFrameClient::PrintRequested() { Log("print"); }

void RecordingFrameClient::DownloadFromLink(const std::string& url,
                                            const std::u16string& suggested_name) {
  Log("download " + url + " as '" + std::string(suggested_name.begin(), suggested_name.end()) +
      "'");
}

void RecordingFrameClient::SendHyperlinkPing(const std::string& ping_url,
                                             const std::string& destination_url) {
  Log("ping " + ping_url + " about " + destination_url);
}

std::string RecordingFrameClient::DocumentCookies() { return cookies; }

void RecordingFrameClient::SetDocumentCookie(const std::string& line) { Log("cookie " + line); }

// The log entry comes first, so whatever the frame reports while entering full screen follows the
// request. The grant runs inside this call.
void RecordingFrameClient::RequestFullScreen() {
  Log("full screen asked");
  if (answers_full_screen) frame->DidEnterFullScreen();
}

void RecordingFrameClient::ExitFullScreen() {
  Log("full screen left");
  if (answers_full_screen) frame->DidLeaveFullScreen();
}

void RecordingFrameClient::DidChangeDocumentRegions() { ++region_changes; }

// The name prefix tells frames apart in the shared log: "main: print" against "main.child: print".
void RecordingFrameClient::Log(const std::string& what) { log_->push_back(name_ + ": " + what); }

EnginePageTest::EnginePageTest() = default;

EnginePageTest::~EnginePageTest() = default;

// `main_.frame` is set only once CreateMainFrame returns, so it is still null in any client call
// made during the creation.
void EnginePageTest::SetUp() {
  FrameTest::SetUp();
  InstallFrameHtmlHooks();
  handle_.Install(runner_);
  InstallEnginePages(isolate());
  view_ = runtime_base::EngineView::Create(nullptr);
  main_.frame = view_->CreateMainFrame(&main_);
}

// The view closes first, while the pages, hooks and task runner it was created with are still
// installed.
void EnginePageTest::TearDown() {
  view_->Close();
  InstallEnginePages(nullptr);
  FrameTest::TearDown();
  UninstallFrameHtmlHooks();
  handle_.Remove();
}

// The tasks run before this returns, so a test can check the log and the title straight after it.
void EnginePageTest::Commit(const std::string& bytes, const std::string& mime_type,
                            const std::string& charset) {
  main_.frame->CommitDocument({"https://a.example/", mime_type, charset, bytes, {}, {}});
  runner_->RunUntilIdle();
}

// The cast is unchecked: it relies on the view's main frame being an EnginePageFrame.
InProcessFrame* EnginePageTest::MainInProcessFrame() {
  return static_cast<EnginePageFrame*>(main_.frame)->in_process_frame();
}

// For "<title>x</title><p>hi</p>" the parser puts the title in the head, so the root's last child
// is the body and the answer is "hi".
std::string EnginePageTest::Body() {
  return RunInFrame(MainInProcessFrame(), "document.documentElement.lastChild.textContent");
}

// Painting comes before the allocation, so a view without contents leaves the bitmap untouched.
bool EnginePageTest::PaintIntoBitmap(gfx2d::Bitmap* bitmap, std::string* record) {
  base::RefPtr<gfx2d::DisplayList> list = view_->PaintContents(record);
  if (list == nullptr) return false;
  if (!bitmap->Allocate(gfx2d::ImageInfo::MakeN32Premul(view_->width(), view_->height()))) {
    return false;
  }
  gfx2d::RasterCanvas canvas(bitmap);
  // Pixels the list doesn't cover keep this colour, which lets a test tell unpainted areas from
  // painted ones.
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
  return true;
}

}  // namespace engine
