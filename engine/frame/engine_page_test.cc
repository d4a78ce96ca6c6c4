// Page views and frames over the engine: commits decode, parse and run their documents, and the
// frame client hears of the context, fetches, frame elements, title, console and the load's end.

#include "engine/frame/engine_page.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/text/utf_conversion.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/selector_watch.h"
#include "engine/frame/frame_dom_hooks.h"
#include "engine/frame/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/html_element_classes.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

// A frame client that logs what it hears, answers fetches from `resources` and makes a child
// frame (with a client of its own) for each frame element with a srcdoc.
class RecordingClient final : public runtime_base::EngineFrameClient {
 public:
  RecordingClient(std::vector<std::string>* log, std::string name,
                  std::map<std::string, std::string>* resources)
      : log_(log), name_(std::move(name)), resources_(resources) {}

  runtime_base::EngineFrame* frame = nullptr;
  std::vector<std::unique_ptr<RecordingClient>> children;
  std::u16string title;
  // Each selector report's additions (+text) and removals (-text).
  std::vector<std::set<std::string>> selector_reports;

  void DidStopLoading() override { Log("stopped"); }
  void DidCreateDocumentContext(v8::Local<v8::Context> context) override {
    // Set up before the document's scripts: they see what the client installs.
    v8::Isolate* isolate = context->GetIsolate();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "fromClient"),
              v8::String::NewFromUtf8Literal(isolate, "yes"))
        .Check();
    Log("context");
  }
  void FetchResource(const std::string& url, runtime_base::FetchCorsMode, FetchDone done) override {
    Log("fetch " + url);
    auto found = resources_->find(url);
    if (found == resources_->end())
      return done(false, {}, runtime_base::FetchResponseType::kOpaque);
    done(true, found->second, runtime_base::FetchResponseType::kBasic);
  }
  void DidReachFrameElement(const runtime_base::EngineFrameElement& element) override {
    Log("frame element " + element.srcdoc);
    if (!element.has_srcdoc) return;
    children.push_back(std::make_unique<RecordingClient>(log_, name_ + ".child", resources_));
    RecordingClient* child = children.back().get();
    child->frame = frame->AppendChild(child);
    child->frame->CommitDocument({"about:srcdoc", "text/html", "", element.srcdoc, {}, {}});
  }
  void DidChangeTitle(const std::u16string& text) override {
    title = text;
    Log("title " + base::ConvertWideToUtf8(text));
  }
  void DidChangeWatchedSelectorMatches(const std::vector<std::string>& added,
                                       const std::vector<std::string>& removed) override {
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
  void DidAddConsoleMessage(int32_t level, const std::u16string& text, int32_t line,
                            const std::u16string& source, const std::u16string& stack) override {
    Log("console " + std::to_string(level) + " " + base::ConvertWideToUtf8(text) + " @" +
        base::ConvertWideToUtf8(source) + ":" + std::to_string(line));
  }
  // Cookie reads answer `cookies`; writes are logged.
  std::string cookies;
  std::string DocumentCookies() override { return cookies; }
  void SetDocumentCookie(const std::string& line) override { Log("cookie " + line); }
  // Full-screen requests are logged and, when `answers_full_screen`, granted at once.
  bool answers_full_screen = false;
  void RequestFullScreen() override {
    Log("full screen asked");
    if (answers_full_screen) frame->DidEnterFullScreen();
  }
  void ExitFullScreen() override {
    Log("full screen left");
    if (answers_full_screen) frame->DidLeaveFullScreen();
  }
  int region_changes = 0;
  void DidChangeDocumentRegions() override { ++region_changes; }

 private:
  void Log(const std::string& what) { log_->push_back(name_ + ": " + what); }

  std::vector<std::string>* log_;
  std::string name_;
  std::map<std::string, std::string>* resources_;
};

class EnginePageTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
    InstallEnginePages(isolate());
    view_ = runtime_base::EngineView::Create(nullptr);
    main_.frame = view_->CreateMainFrame(&main_);
  }
  void TearDown() override {
    view_->Close();
    InstallEnginePages(nullptr);
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }

  // Commits `bytes` as a document of https://a.example/ and runs the tasks that follow.
  void Commit(const std::string& bytes, const std::string& mime_type = "text/html",
              const std::string& charset = "") {
    main_.frame->CommitDocument({"https://a.example/", mime_type, charset, bytes, {}, {}});
    runner_->RunUntilIdle();
  }
  InProcessFrame* MainInProcessFrame() {
    return static_cast<EnginePageFrame*>(main_.frame)->in_process_frame();
  }
  // The text of the document's body (its root's last child).
  std::string Body() {
    return RunInFrame(MainInProcessFrame(), "document.documentElement.lastChild.textContent");
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::vector<std::string> log_;
  std::map<std::string, std::string> resources_;
  RecordingClient main_{&log_, "main", &resources_};
  runtime_base::EngineView* view_ = nullptr;
};

TEST_F(EnginePageTest, TheFactoryMakesEngineViewsWhoseFramesShowDocuments) {
  EXPECT_TRUE(runtime_base::HasEngineViewFactory());
  EXPECT_TRUE(main_.frame->ShowsDocuments());
  EXPECT_EQ(view_->MainFrame(), main_.frame);
}

TEST_F(EnginePageTest, ScriptsRunInOrderInTheContextTheClientSetUpAndTheLoadEndsLast) {
  resources_["https://a.example/lib.js"] = "log.push('lib ' + fromClient)";
  Commit(
      "<title>  A \n  page </title><script>var log = ['inline ' + fromClient];</script>"
      "<script src='lib.js'></script><script>log.push('after')</script><p>text</p>");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.join()"), "inline yes,lib yes,after");
  // The title is known as soon as its element is parsed, before the scripts after it.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"main: context", "main: title A page",
                                      "main: fetch https://a.example/lib.js", "main: stopped"}));
  EXPECT_EQ(main_.frame->DocumentText(), "text");
  EXPECT_FALSE(main_.frame->IsLoading());
}

TEST_F(EnginePageTest, DocumentCookiesGoThroughTheClientOfTheFrameShowingTheDocument) {
  main_.cookies = "kept=1";
  Commit("<iframe srcdoc='<p>inner</p>'></iframe>");
  log_.clear();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.cookie = 'id=42; Path=/';"
                       "const made = document.implementation.createHTMLDocument('');"
                       "made.cookie = 'lost=1'; [document.cookie, made.cookie].join()"),
            "kept=1,");
  ASSERT_EQ(main_.children.size(), 1u);
  main_.children[0]->frame->CommitDocument(
      {"https://b.example/", "text/html", "", "<p>b</p>", {}, {}});
  runner_->RunUntilIdle();
  log_.erase(log_.begin() + 1, log_.end());  // the child's load lines
  InProcessFrame* inner =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  EXPECT_EQ(RunInFrame(inner, "document.cookie = 'c=2'; document.cookie"), "");
  // The child frame's write goes to its own client; the frameless document's goes nowhere.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"main: cookie id=42; Path=/", "main.child: cookie c=2"}));
}

TEST_F(EnginePageTest, ScriptErrorsAndFailedFetchesNeverFailTheLoad) {
  Commit("<script>\n\nmissingFunction();\n</script><script src='gone.js'></script><p>on</p>");
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[1],
            "main: console 3 Uncaught ReferenceError: missingFunction is not defined "
            "@https://a.example/:3");
  EXPECT_EQ(log_[2], "main: fetch https://a.example/gone.js");
  EXPECT_EQ(log_[3], "main: stopped");
  EXPECT_EQ(Body(), "on");
  // The failed fetch is kept in the page's console, after the error, but never told (above).
  const std::deque<ConsoleMessage>& kept =
      static_cast<EnginePageView*>(view_)->console_ring().messages();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].source, kConsoleSourceNetwork);
  EXPECT_EQ(kept[1].url, "https://a.example/gone.js");
  EXPECT_NE(kept[1].request_identifier, 0u);
}

TEST_F(EnginePageTest, BytesAreDecodedByTheResponseCharsetThenTheDocumentsThenUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string mime_type;
    std::string charset;
    std::string body;
  };
  const Case cases[] = {
      {"utf-8 by default", "<p>caf\xC3\xA9</p>", "text/html", "", "caf\xC3\xA9"},
      {"the response's charset", "<p>caf\xE9</p>", "text/html", "iso-8859-1", "caf\xC3\xA9"},
      {"the response's charset over the document's", "<meta charset=utf-8><p>caf\xE9</p>",
       "text/html", "windows-1252", "caf\xC3\xA9"},
      {"the document's declaration", "<meta charset=windows-1252><p>caf\xE9</p>", "text/html", "",
       "caf\xC3\xA9"},
      {"an unknown charset falls back", "<p>caf\xC3\xA9</p>", "text/html", "no-such",
       "caf\xC3\xA9"},
      {"invalid bytes become replacement characters", "<p>a\xFF\xFEz</p>", "text/html", "",
       "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"plain text is shown as it stands", "<b>x</b> & y", "text/plain", "", "<b>x</b> & y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commit(c.bytes, c.mime_type, c.charset);
    EXPECT_EQ(Body(), c.body);
    EXPECT_FALSE(main_.frame->IsLoading());
  }
}

TEST_F(EnginePageTest, FrameElementsAskForFramesInDocumentOrderAndFramesFinishInnermostFirst) {
  Commit(
      "<script>var log = ['before'];</script>"
      "<iframe srcdoc=\"<title>inner</title><iframe srcdoc='<p>deep'></iframe>\"></iframe>"
      "<iframe></iframe><script>log.push('after')</script>");
  std::vector<std::string> expected = {
      "main: context",
      "main: frame element <title>inner</title><iframe srcdoc='<p>deep'></iframe>",
      "main.child: context",
      "main.child: title inner",
      "main.child: frame element <p>deep",
      "main.child.child: context",
      "main.child.child: stopped",
      "main.child: stopped",
      "main: frame element ",
      "main: stopped",
  };
  EXPECT_EQ(log_, expected);
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(main_.frame->first_child(), main_.children[0]->frame);
  EXPECT_EQ(main_.frame->TraverseNext(), main_.children[0]->frame);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.join()"), "before,after");
}

TEST_F(EnginePageTest, AChildFrameAnswersFromTheFrameElementItWasMadeFor) {
  Commit(
      "<iframe id=a srcdoc='x' marginwidth=' 8px' scrolling=NO allow='camera; fullscreen'>"
      "</iframe><iframe id=b srcdoc='y' sandbox allow=\"fullscreen 'none'\"></iframe>");
  ASSERT_EQ(main_.children.size(), 2u);
  DomFrameHooks& frames = *GetFrameDomHooks();
  InProcessFrame* top = MainInProcessFrame();
  auto child = [&](size_t index) {
    return static_cast<EnginePageFrame*>(main_.children[index]->frame)->in_process_frame();
  };
  Element* owner = frames.OwnerElementOf(child(0));
  ASSERT_NE(owner, nullptr);
  RefString id;
  MakeRefString(&id, "id");
  EXPECT_EQ(RefStringToUtf8(owner->GetAttributeByName(id)), "a");
  EXPECT_EQ(frames.OwnerDocumentOf(child(0)), top->document());
  EXPECT_EQ(frames.OwnerElementOf(top), nullptr);

  FrameOwnerSettings settings;
  EXPECT_FALSE(frames.OwnerPropertiesOf(top, &settings));
  ASSERT_TRUE(frames.OwnerPropertiesOf(child(0), &settings));
  EXPECT_EQ(settings.margin_width, 8);
  EXPECT_EQ(settings.margin_height, -1);
  EXPECT_EQ(settings.scrolling_mode, 1);
  ASSERT_TRUE(frames.OwnerPropertiesOf(child(1), &settings));
  EXPECT_EQ(settings.scrolling_mode, 0);

  // Full-screen mode is the top document's own; a child has it when its element allows it.
  EXPECT_TRUE(frames.FeaturePolicyEnables(top, kFullScreenPolicyFeature));
  EXPECT_TRUE(frames.FeaturePolicyEnables(child(0), kFullScreenPolicyFeature));
  EXPECT_FALSE(frames.FeaturePolicyEnables(child(1), kFullScreenPolicyFeature));
  EXPECT_FALSE(frames.FeaturePolicyEnables(top, kFullScreenPolicyFeature + 1));

  // The srcdoc document shares its owner's origin, unless the element sandboxes it.
  EXPECT_TRUE(child(0)->document()->origin().IsSameSchemeHostPort(top->document()->origin()));
  EXPECT_FALSE(child(1)->document()->origin().IsSameSchemeHostPort(top->document()->origin()));
  EXPECT_EQ(RunInFrame(top, "frames[0].frameElement === document.getElementById('a')"), "true");
  EXPECT_EQ(RunInFrame(top, "try { frames[1].frameElement; 'read' } catch (e) { 'refused' }"),
            "refused");
  EXPECT_EQ(RunInFrame(top, "document.visibilityState + ' ' + document.hidden"), "visible false");
  EXPECT_TRUE(frames.HasPage(child(0)));

  // A detached frame has no page, and its document is hidden.
  Document* inner = child(0)->document();
  GcRootHandle<Document> kept(inner);
  main_.frame->RemoveChild(main_.children[0]->frame);
  EXPECT_EQ(inner->PageVisibilityState(), kPageVisibilityHidden);
}

TEST_F(EnginePageTest, ATitleSetByScriptReachesTheClientOnceWhiteSpaceCollapsed) {
  Commit("<title>first</title><script>document.title = ' set  by\\nscript '</script>");
  RunInFrame(MainInProcessFrame(), "document.title = 'set by script'; document.title");
  std::vector<std::string> titles;
  for (const std::string& line : log_) {
    if (line.rfind("main: title", 0) == 0) titles.push_back(line);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"main: title first", "main: title set by script"}));
  EXPECT_EQ(main_.title, u"set by script");
}

TEST_F(EnginePageTest, TheDocumentReadsTheHeaderFieldsOfTheCommitThatMadeIt) {
  main_.frame->CommitDocument({"https://a.example/",
                               "text/html",
                               "",
                               "<iframe srcdoc='x'></iframe>",
                               {{"Referer", "https://r.example/"}, {"User-Agent", "Agent/1"}},
                               {{"last-modified", "Tue, 01 Jun 2021 10:20:30 GMT"}}});
  runner_->RunUntilIdle();
  InProcessFrame* top = MainInProcessFrame();
  EXPECT_EQ(RunInFrame(top, "[document.referrer, document.lastModified].join()"),
            "https://r.example/,06/01/2021 10:20:30");
  DomFrameHooks& frames = *GetFrameDomHooks();
  EXPECT_EQ(RefStringToUtf8(top->document()->UserAgent()), "Agent/1");
  // A child frame's document came with no request: no referrer, and its page's agent.
  ASSERT_EQ(main_.children.size(), 1u);
  InProcessFrame* child =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  std::string value = "unchanged";
  EXPECT_TRUE(frames.LoaderHeaderField(child, *child->document(), false, "Referer", &value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(RefStringToUtf8(child->document()->UserAgent()), "Agent/1");
  // A document the commit did not make has no loader to ask.
  Document* first = top->document();
  GcRootHandle<Document> kept(first);
  Commit("<p>again</p>");
  EXPECT_FALSE(frames.LoaderHeaderField(top, *first, true, "Last-Modified", &value));
  EXPECT_EQ(RunInFrame(top, "document.referrer"), "");
}

TEST_F(EnginePageTest, TheMainFramesViewportDescriptionReachesItsPageFrame) {
  Commit("<iframe srcdoc='x'></iframe>");
  auto* main = static_cast<EnginePageFrame*>(main_.frame);
  ViewportDescription asked;
  asked.kind = 4;
  asked.zoom = 2.0f;
  ASSERT_EQ(main_.children.size(), 1u);
  // A child frame's document does not size the page.
  static_cast<EnginePageFrame*>(main_.children[0]->frame)
      ->in_process_frame()
      ->document()
      ->SetViewportDescription(asked);
  EXPECT_EQ(main->viewport_description().kind, 0);
  main->in_process_frame()->document()->SetViewportDescription(asked);
  EXPECT_EQ(main->viewport_description().kind, 4);
  EXPECT_EQ(main->viewport_description().zoom, 2.0f);
}

TEST_F(EnginePageTest, ACommitReplacesTheDocumentAndItsChildren) {
  Commit("<iframe srcdoc='x'></iframe>");
  ASSERT_NE(main_.frame->first_child(), nullptr);
  main_.frame->RemoveChild(main_.frame->first_child());
  Commit("<title>second</title><p>two</p>");
  EXPECT_EQ(main_.title, u"second");
  EXPECT_EQ(main_.frame->first_child(), nullptr);
  EXPECT_EQ(Body(), "two");
  EXPECT_EQ(main_.frame->security_origin()->ToString(), "https://a.example:443");
}

TEST_F(EnginePageTest, TheViewSizeReachesTheFrameView) {
  Commit("<p>sized</p>");
  FrameView* frame_view = static_cast<EnginePageFrame*>(main_.frame)->frame_view();
  ASSERT_NE(frame_view, nullptr);
  EXPECT_EQ(frame_view->size(), (ViewSize{800, 600}));
  view_->Resize(400, 300);
  EXPECT_EQ(frame_view->size(), (ViewSize{400, 300}));
  EXPECT_EQ(view_->width(), 400);
}

// The frame's scroll offset is its frame view's, in whole pixels, held within what the document
// can scroll.
TEST_F(EnginePageTest, TheFramesScrollOffsetIsItsFrameViewsWithinTheDocument) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 2000px }</style>"
      "<div></div>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);  // lays the document out
  EXPECT_EQ(main_.frame->scroll_y(), 0);
  struct Case {
    int32_t x, y;
    int32_t shown_x, shown_y;
  } cases[] = {{10, 150, 0, 150}, {0, 100000, 0, 1400}, {-5, -5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    main_.frame->SetScrollOffset(c.x, c.y);
    EXPECT_EQ(main_.frame->scroll_x(), c.shown_x);
    EXPECT_EQ(main_.frame->scroll_y(), c.shown_y);
  }
}

TEST_F(EnginePageTest, ADataAddressLoadsItsDocument) {
  main_.frame->LoadAddress("data:text/html,<title>d</title><p>from%20data");
  runner_->RunUntilIdle();
  EXPECT_EQ(main_.title, u"d");
  EXPECT_EQ(Body(), "from data");
}

}  // namespace
}  // namespace engine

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
  base::RefPtr<gfx2d::DisplayList> list = view_->PaintContents(&record);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(record.find("#FF3366CC"), std::string::npos) << record;
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(view_->width(), view_->height())));
  gfx2d::RasterCanvas canvas(&bitmap);
  canvas.Clear(0xFF00FF00);
  list->Play(&canvas, nullptr);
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
  auto paint = [this](gfx2d::Bitmap* bitmap) {
    base::RefPtr<gfx2d::DisplayList> list = view_->PaintContents(nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(bitmap->Allocate(gfx2d::ImageInfo::MakeN32Premul(view_->width(), view_->height())));
    gfx2d::RasterCanvas canvas(bitmap);
    canvas.Clear(0xFF00FF00);
    list->Play(&canvas, nullptr);
  };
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
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "true,legacy (max-width: 500px)");
  EXPECT_NE(record.find("#FFCC3366"), std::string::npos) << record;
  EXPECT_EQ(record.find("#FF3366CC"), std::string::npos) << record;

  // Serviced once: the next paint hears nothing new.
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "true,legacy (max-width: 500px)");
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
  // (The frame's own view, so that no layout follows the resize.)
  FrameView* frame_view = MainInProcessFrame()->view();
  ASSERT_FALSE(document->NeedsLayoutTreeUpdate());
  frame_view->Resize({700, 300});
  EXPECT_FALSE(document->media_queries_changed());

  // A style change is due: the lists wait for the update that makes it.
  RunInFrame(MainInProcessFrame(), "document.body.style.color = 'red'");
  ASSERT_TRUE(document->NeedsLayoutTreeUpdate());
  frame_view->Resize({400, 300});
  EXPECT_TRUE(document->media_queries_changed());
  document->RunStyleUpdate();
  EXPECT_FALSE(document->media_queries_changed());
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(changes)"), "true");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Lengths in root font units follow the root's font even below an element whose own style the
// root's change leaves as it was.
TEST_F(EnginePageTest, RootFontUnitsFollowTheRootsFontAcrossUnchangedAncestors) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } html { font-size: 10px }"
      " #a { font-size: 12px } #b { width: 2rem; height: 1rem }</style>"
      "<div id=a><div id=b></div></div><div id=c></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  const char kWidths[] =
      "var b = document.getElementById('b'); getComputedStyle(b).width + ' ' + "
      "getComputedStyle(b).height";
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), kWidths), "20px 10px");
  RunInFrame(MainInProcessFrame(), "document.documentElement.style.fontSize = '20px'");
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), kWidths), "40px 20px");
}

// The font shorthand resolves its relative size against the parent's font and sets the style,
// the weight and the line height with it; scripts read the result as computed values.
TEST_F(EnginePageTest, TheFontShorthandResolvesAgainstTheParentsFont) {
  Commit(
      "<style>html, body, div, span { display: block; margin: 0 } #p { font-size: 20px }"
      " #c { font: italic bold 1.5em/2 serif } #k { font: smaller monospace }"
      " #d { font: 1.2em serif }</style>"
      "<div id=p><span id=c>text</span><span id=k>text</span></div><div id=d>text</div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  const char kFont[] =
      "['c', 'k', 'd'].map(function (id) {"
      "  var s = getComputedStyle(document.getElementById(id));"
      "  return [s.fontSize, s.fontWeight, s.fontStyle, s.lineHeight, s.fontFamily].join(' ');"
      "}).join('; ')";
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), kFont),
            "30px bold italic 60px serif; 16.6667px normal normal normal monospace; "
            "19.2px normal normal normal serif");
}

// The body's colour is the document's default text colour.
TEST_F(EnginePageTest, TheBodysColourBecomesTheDocumentsTextColour) {
  Commit("<style>body { color: rgb(1, 2, 3) }</style><p>text</p>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(MainInProcessFrame()->document()->text_color(), 0xFF010203u);
}

// Some HTML elements keep fixed layouts whatever their declarations say, and plain-text editing
// keeps its white space.
TEST_F(EnginePageTest, HtmlElementsKeepTheirFixedLayouts) {
  Commit(
      "<style>* { display: block }</style>"
      "<table id=t style='text-align: -webkit-center'></table><legend id=l style='display: "
      "inline'></legend><marquee id=m></marquee>"
      "<textarea id=a style='overflow-y: hidden'></textarea>"
      "<ruby><rt id=r style='float: left; position: absolute'>x</rt></ruby>"
      "<div id=e style='-webkit-user-modify: read-write-plaintext-only; white-space: nowrap'>"
      "</div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  struct Case {
    const char* id;
    const char* property;
    const char* expected;
  } cases[] = {
      {"t", "textAlign", "start"}, {"l", "display", "block"},    {"m", "overflowX", "hidden"},
      {"a", "overflowX", "auto"},  {"a", "overflowY", "hidden"}, {"r", "position", "static"},
      {"r", "float", "none"},      {"e", "whiteSpace", "pre"},
  };
  for (const Case& c : cases) {
    std::string script =
        std::string("getComputedStyle(document.getElementById('") + c.id + "'))." + c.property;
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), script.c_str()), c.expected)
        << c.id << " " << c.property;
  }
}

// Text decorations reach the text of descendants, except into inline blocks, floats and
// absolutely positioned boxes, which start afresh.
TEST_F(EnginePageTest, TextDecorationsPropagateToDescendantsThatInheritThem) {
  Commit(
      "<style>p, div { display: block } a { text-decoration: underline }"
      " em { text-decoration: line-through }</style>"
      "<p><a href=x><span id=s>a</span><em id=e>b</em>"
      "<span id=b style='display: inline-block'>c</span>"
      "<span id=f style='float: left'>d</span></a><span id=o>e</span></p>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  const char kInEffect[] =
      "['s', 'e', 'b', 'f', 'o'].map(function (id) {"
      "  return getComputedStyle(document.getElementById(id)).webkitTextDecorationsInEffect;"
      "}).join(', ')";
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), kInEffect),
            "underline, underline line-through, none, none, none");
}

// A style resolved as though no sheet were pending follows the document's rules and inherits
// from the element's parent; the document's own setting is left as it was.
TEST_F(EnginePageTest, AStyleIgnoringPendingSheetsFollowsTheRulesAndTheParent) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } body { font-size: 30px }"
      " #b { width: 3em }</style><div id=b></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  Document* document = MainInProcessFrame()->document();
  Element* b = document->GetElementById(InternedString("b"));
  ASSERT_NE(b, nullptr);
  ComputedStyle* style = document->StyleForElementIgnoringPendingSheets(*b);
  ASSERT_NE(style, nullptr);
  EXPECT_FLOAT_EQ(style->FontSize(), 30.0f);
  EXPECT_NE(style, b->CurrentComputedStyle());
  runtime_base::ComputedStyle::Release(style);
  EXPECT_FALSE(DomServices::Current().style->IgnoresPendingSheets(document->style_engine()));
}

// The styles stored during a recalculation: a second store for an element replaces the first
// and lets go of it, and the next recalculation starts with an empty table.
TEST_F(EnginePageTest, AStoredRecalcStyleReplacesTheElementsEarlierOne) {
  Commit("<style>div { display: block }</style><div id=b></div>");
  Document* document = MainInProcessFrame()->document();
  Element* b = document->GetElementById(InternedString("b"));
  ASSERT_NE(b, nullptr);
  ComputedStyle* first = document->StyleForElementIgnoringPendingSheets(*b);
  ComputedStyle* second = document->StyleForElementIgnoringPendingSheets(*b);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  document->StoreRecalcStyle(*b, first);
  EXPECT_EQ(first->count(), 2);
  document->StoreRecalcStyle(*b, second);
  EXPECT_EQ(document->StoredRecalcStyle(*b), second);
  EXPECT_EQ(first->count(), 1);
  EXPECT_EQ(second->count(), 2);
  RunInFrame(MainInProcessFrame(), "document.body.style.color = 'red'");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(document->StoredRecalcStyle(*b), nullptr);
  EXPECT_EQ(second->count(), 1);
  runtime_base::ComputedStyle::Release(first);
  runtime_base::ComputedStyle::Release(second);
}

// Page rules shape each printed page by its place: the first page, then left and right pages in
// turn (the first is a right page), the more specific rule winning; margins are resolved
// against the page's new width and a margin no rule gives stays as the page setup had it.
TEST_F(EnginePageTest, PageRulesGiveEachPageItsSizeMarginsAndVisibility) {
  Commit(
      "<style>@page { margin: 10px } @page :right { size: A4 landscape }"
      " @page :first { size: landscape; margin-top: 10%; margin-left: auto }"
      " @page :left { size: 300px 400px; visibility: hidden }</style><p>x</p>");
  Document* document = MainInProcessFrame()->document();
  struct Page {
    int32_t index;
    double width, height;
    int32_t margins[4];  // top, right, bottom, left
    bool visible;
  } pages[] = {
      {0, 800, 500, {80, 10, 10, 1}, true},
      {1, 300, 400, {10, 10, 10, 10}, false},
      {2, 1122.52, 793.7, {10, 10, 10, 10}, true},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.index);
    double width = 500, height = 800;
    int32_t m[4] = {1, 1, 1, 1};
    document->PageSizeAndMargins(page.index, &width, &height, &m[0], &m[1], &m[2], &m[3]);
    EXPECT_NEAR(width, page.width, 0.01);
    EXPECT_NEAR(height, page.height, 0.01);
    EXPECT_EQ(std::vector<int32_t>(m, m + 4), std::vector<int32_t>(page.margins, page.margins + 4));
    EXPECT_EQ(document->IsPageBoxVisible(page.index), page.visible);
  }
}

// The size a page rule asks for, from a page setup of 800 by 500: an orientation turns it, lengths
// and paper names replace it, and a value that does not parse leaves it alone.
TEST_F(EnginePageTest, APageSizeTurnsOrReplacesThePageSetupsSize) {
  struct Case {
    const char* size;
    double width, height;
  } cases[] = {
      {"auto", 800, 500},
      {"portrait", 500, 800},
      {"landscape", 800, 500},
      {"300px 400px", 300, 400},
      {"2in", 192, 192},
      {"letter", 816, 1056},
      {"landscape letter", 1056, 816},
      {"A5 portrait", 559.37, 793.7},
      {"A4 sideways", 800, 500},
      {"-5px", 800, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Commit(std::string("<style>@page { size: ") + c.size + " }</style>");
    double width = 800, height = 500;
    int32_t m[4] = {7, 7, 7, 7};
    MainInProcessFrame()->document()->PageSizeAndMargins(0, &width, &height, &m[0], &m[1], &m[2],
                                                         &m[3]);
    EXPECT_NEAR(width, c.width, 0.01);
    EXPECT_NEAR(height, c.height, 0.01);
    EXPECT_EQ(m[0] + m[1] + m[2] + m[3], 28);
    EXPECT_TRUE(MainInProcessFrame()->document()->IsPageBoxVisible(0));
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The screen's scale factor, as the view's owner tells it.
class ScaledScreen final : public runtime_base::EngineViewClient {
 public:
  runtime_base::EngineScreenInfo GetScreenInfo() override { return {2.0f}; }
};

// A page's documents take their pixel ratio from the screen of the view that shows them.
TEST_F(EnginePageTest, TheDevicePixelRatioIsTheScreensScaleFactor) {
  Commit("<p>x</p>");
  EXPECT_FLOAT_EQ(MainInProcessFrame()->document()->DevicePixelRatio(), 1.0f);
  ScaledScreen screen;
  runtime_base::EngineView* scaled = runtime_base::EngineView::Create(&screen);
  std::vector<std::string> log;
  RecordingClient client(&log, "scaled", nullptr);
  runtime_base::EngineFrame* frame = scaled->CreateMainFrame(&client);
  frame->CommitDocument({"https://a.example/", "text/html", "", "<p>x</p>", {}, {}});
  runner_->RunUntilIdle();
  InProcessFrame* local = static_cast<EnginePageFrame*>(frame)->in_process_frame();
  EXPECT_FLOAT_EQ(local->document()->DevicePixelRatio(), 2.0f);
  scaled->Close();
}

// The document's selector watch reaches the frame's client through the frame layer.
TEST_F(EnginePageTest, WatchedSelectorChangesReachTheFrameClient) {
  ScopedDomServices services(
      DomServices{.frame = GetFrameDomHooks(), .html = GetHtmlElementFactoryHooks()});
  Commit("<p>text</p>");
  log_.clear();
  RefString text;
  MakeRefString(&text, "p.note");
  SelectorWatch::From(MainInProcessFrame()->document())->UpdateSelectorMatches({}, {text});
  runner_->RunUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"main: selectors +p.note"}));
}

// Watched selectors run through the real style engine: the frame client hears a selector once
// when its first element matches and once when its last one stops, whatever the elements in
// between do, and never hears of a text that is not a selector.
class WatchedSelectorsTest : public EnginePageTest {
 protected:
  // Brings the document's style up to date, then lets the watch's report go out.
  void Settle() {
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    runner_->RunUntilIdle();
  }
  using Reports = std::vector<std::set<std::string>>;
  // The selector reports since the last call.
  Reports TakeReports() { return std::exchange(main_.selector_reports, {}); }
  void Run(const char* source) { EXPECT_NE(RunInFrame(MainInProcessFrame(), source), "<threw>"); }
  SelectorWatch* Watch() { return SelectorWatch::FromIfExists(MainInProcessFrame()->document()); }
  static int32_t CountOf(SelectorWatch* watch, const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return watch->MatchCount(made);
  }

  void SetUp() override {
    EnginePageTest::SetUp();
    services_.emplace(
        DomServices{.frame = GetFrameDomHooks(), .html = GetHtmlElementFactoryHooks()});
  }
  void TearDown() override {
    services_.reset();
    EnginePageTest::TearDown();
  }

  std::optional<ScopedDomServices> services_;
};

TEST_F(WatchedSelectorsTest, AClassIsReportedWhenItsFirstElementMatchesAndItsLastStops) {
  Commit("<div id=a></div><div id=b></div>");
  main_.frame->WatchSelectors({".x", "p >", "", "div.y, span.y"});
  Settle();
  ASSERT_NE(Watch(), nullptr);
  EXPECT_EQ(Watch()->watched_rules().size(), 2u);  // the texts that parse
  EXPECT_EQ(TakeReports(), Reports{});

  Run("document.getElementById('a').className = 'x y'; document.getElementById('b').className = "
      "'x'");
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"+.x", "+div.y, span.y"}}));
  EXPECT_EQ(CountOf(Watch(), ".x"), 2);

  Run("document.getElementById('a').className = ''");
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"-div.y, span.y"}}));
  Run("var b = document.getElementById('b'); b.parentNode.removeChild(b)");
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"-.x"}}));
}

TEST_F(WatchedSelectorsTest, TheWatchedListHoldsForLaterDocumentsAndAnEmptyListEndsIt) {
  main_.frame->WatchSelectors({"p.note", "p + p"});
  Commit("<p class=note>a</p><p>b</p><p>c</p>");
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"+p.note", "+p + p"}}));
  EXPECT_EQ(CountOf(Watch(), "p + p"), 2);
  EXPECT_EQ(CountOf(Watch(), "p.note"), 1);
  // Watching again restyles the document in one recalculation; siblings that could share a
  // style still list their own matches.
  main_.frame->WatchSelectors({"p + p", "p.note"});
  Settle();
  EXPECT_EQ(TakeReports(), Reports{});
  EXPECT_EQ(CountOf(Watch(), "p + p"), 2);
  EXPECT_EQ(CountOf(Watch(), "p.note"), 1);

  // Nothing is watched any more: the match is gone.
  main_.frame->WatchSelectors({});
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"-p.note", "-p + p"}}));
  Run("document.querySelector('p:not(.note)').className = 'note'");
  Settle();
  EXPECT_EQ(TakeReports(), Reports{});
}

// A sibling's style lists the sibling's matches: a new element never takes it over.
TEST_F(WatchedSelectorsTest, AnElementMatchingWhereItsTwinSiblingDoesNotIsReported) {
  Commit("<div><p>a</p></div>");
  main_.frame->WatchSelectors({"p + p"});
  Settle();
  Run("document.querySelector('div').appendChild(document.createElement('p'))");
  Settle();
  EXPECT_EQ(TakeReports(), (Reports{{"+p + p"}}));
}

TEST_F(WatchedSelectorsTest, APageThatWatchesNothingHearsNothing) {
  Commit("<p class=x>a</p>");
  Run("document.querySelector('p').className = 'y'");
  Settle();
  EXPECT_EQ(TakeReports(), Reports{});
  EXPECT_EQ(Watch(), nullptr);
}

}  // namespace
}  // namespace engine
