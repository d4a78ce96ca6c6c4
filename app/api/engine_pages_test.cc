// The page process's pages with the document engine behind them: a commit is parsed and run by
// the engine, the pages' observers hear of frames, contexts and documents as they always did, and
// the main side gets the title, the resource and child frame requests, the console's errors with
// their lines and the loads, innermost frame first; its full-screen answers and the page's zoom
// reach the document.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/binding/binding_teardown.h"
#include "app/api/page/document_frame_object.h"
#include "app/host/page_side/page_frame_observer.h"
#include "app/host/test/page_side_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "base/test/log_capture.h"
#include "base/text/utf_conversion.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/page_document_engine.h"
#include "engine/html/html_names.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/page_script_engine.h"

namespace app {
namespace {

using runtime_base::DocumentFrame;

class LoggingObserver final : public runtime_base::DocumentObserver {
 public:
  std::vector<std::string> log;

  void DidCreateFrame(DocumentFrame* frame) override { Log("frame", frame); }
  void WillDestroyFrame(DocumentFrame* frame) override { Log("destroy", frame); }
  void DidCreateScriptContext(DocumentFrame* frame, v8::Local<v8::Context> context) override {
    // What a client installs is there for the document's first script.
    v8::Isolate* isolate = context->GetIsolate();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "installed"),
              v8::Integer::New(isolate, frame->routing_id()))
        .Check();
    Log("context", frame);
  }
  void DidStartDocument(DocumentFrame* frame) override { Log("start", frame); }
  void DidFinishDocument(DocumentFrame* frame) override { Log("finish", frame); }
  void WillReleaseScriptContext(DocumentFrame* frame, v8::Local<v8::Context>) override {
    Log("release", frame);
  }
  void DidCreateIsolatedWorldContext(DocumentFrame* frame, v8::Local<v8::Context> context,
                                     int32_t world_id) override {
    v8::Isolate* isolate = context->GetIsolate();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "installed"),
              v8::Integer::New(isolate, world_id))
        .Check();
    Log(("world " + std::to_string(world_id)).c_str(), frame);
  }
  void WillReleaseIsolatedWorldContext(DocumentFrame* frame, v8::Local<v8::Context>,
                                       int32_t world_id) override {
    Log(("release world " + std::to_string(world_id)).c_str(), frame);
  }

 private:
  void Log(const char* what, DocumentFrame* frame) {
    log.push_back(std::string(what) + " " + std::to_string(frame->routing_id()));
  }
};

class EnginePagesTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    engine_.emplace();
    runtime_base::PageScriptEngine::AdoptInstance(engine_->isolate());
    pages_ = std::make_unique<runtime_base::DocumentPages>(thread());
    pages_->AddObserver(&observer_);
    runtime_base::CreatePageMessage create(runtime_base::kControlRoutingId, 1);
    ASSERT_TRUE(pages_->OnControlMessageReceived(create));
    main_ = pages_->FindFrame(1);
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(main_->engine_frame(), nullptr);
  }
  void TearDown() override {
    pages_.reset();
    runtime_base::PageScriptEngine::AdoptInstance(nullptr);
    // The frame objects a test made go with the instance, as the page process's own do.
    ReleaseBindingsOf(engine_->isolate());
    engine_.reset();
    PageSideTest::TearDown();
  }

  void Commit(const std::string& url, const std::string& bytes) {
    main_->CommitDocument(runtime_base::ParsedUrl(url), bytes);
    RunUntilAnswered();
  }

  // The messages sent, as text: "title T", "loaded <routing id> <url>", "full screen asked|exit
  // <routing id>", "console <level> <text> <line> <source>"; other types are left out.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const auto& message : TakeSent()) {
      if (message->type() == runtime_base::TitleChangedMessage::kType) {
        runtime_base::TitleChangedMessage::Params fields;
        EXPECT_TRUE(runtime_base::TitleChangedMessage::Read(*message, &fields));
        sent.push_back("title " + base::ConvertWideToUtf8(std::get<0>(fields)));
      } else if (message->type() == runtime_base::DocumentLoadedMessage::kType) {
        runtime_base::DocumentLoadedMessage::Params fields;
        EXPECT_TRUE(runtime_base::DocumentLoadedMessage::Read(*message, &fields));
        sent.push_back("loaded " + std::to_string(message->routing_id()) + " " +
                       std::get<0>(fields));
      } else if (message->type() == runtime_base::RequestFullScreenMessage::kType) {
        sent.push_back("full screen asked " + std::to_string(message->routing_id()));
      } else if (message->type() == runtime_base::ExitFullScreenMessage::kType) {
        sent.push_back("full screen exit " + std::to_string(message->routing_id()));
      } else if (message->type() == runtime_base::ConsoleMessageReport::kType) {
        runtime_base::ConsoleMessageReport::Params fields;
        EXPECT_TRUE(runtime_base::ConsoleMessageReport::Read(*message, &fields));
        sent.push_back("console " + std::to_string(std::get<0>(fields)) + " " +
                       base::ConvertWideToUtf8(std::get<1>(fields)) + " " +
                       std::to_string(std::get<2>(fields)) + " " +
                       base::ConvertWideToUtf8(std::get<3>(fields)));
      }
    }
    return sent;
  }

  std::optional<engine::PageDocumentEngine> engine_;
  std::unique_ptr<runtime_base::DocumentPages> pages_;
  LoggingObserver observer_;
  DocumentFrame* main_ = nullptr;
};

TEST_F(EnginePagesTest, ADocumentRunsItsScriptsAndFramesAndReportsItsLoadInnermostFirst) {
  main_side().resources["https://a.example/lib.js"] = "var fromLib = installed;";
  Commit("https://a.example/",
         "<title> Engine\n page </title><script>var order = [installed];</script>"
         "<script src='lib.js'></script>"
         "<iframe srcdoc='<script>console.error(installed)</script>'></iframe>"
         "<script>\n\nnotDefined();\n</script><p>shown text</p>");
  EXPECT_EQ(observer_.log,
            (std::vector<std::string>{"frame 1", "context 1", "start 1", "frame 100", "context 100",
                                      "start 100", "finish 100", "finish 1"}));
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{
                "title Engine page", "console 3 100 1 about:srcdoc", "loaded 100 about:srcdoc",
                // The title's line break counts: the call is on the document's fourth line.
                "console 3 Uncaught ReferenceError: notDefined is not defined 4 "
                "https://a.example/",
                "loaded 1 https://a.example/"}));
  EXPECT_EQ(main_->title(), u"Engine page");
  EXPECT_EQ(main_->text_frame()->text(), "shown text");
  ASSERT_EQ(main_->children().size(), 1u);
  EXPECT_EQ(main_->children()[0]->engine_frame(), main_->engine_frame()->first_child());
}

// A frame element's document comes from the main side after the parser went on: the child frame
// counts as loading meanwhile, so its document still finishes before the one holding it.
TEST_F(EnginePagesTest, AFrameDocumentThatComesLaterStillFinishesBeforeItsParent) {
  main_side().resources["https://a.example/child.html"] = "<p>child</p>";
  Commit("https://a.example/", "<iframe src='child.html'></iframe><p>after</p>");
  EXPECT_EQ(observer_.log,
            (std::vector<std::string>{"frame 1", "context 1", "start 1", "frame 100", "context 100",
                                      "start 100", "finish 100", "finish 1"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"loaded 100 https://a.example/child.html",
                                              "loaded 1 https://a.example/"}));
  ASSERT_EQ(main_->children().size(), 1u);
  EXPECT_EQ(main_->children()[0]->text_frame()->text(), "child");
}

// The document holding a frame element delays its load event until the frame's document has
// come from the main side and dispatched its own (the frame element's load event first), whether
// the frame's document is fetched or written inline with a resource of its own; a frame removed
// while its document is on its way stops delaying it. Until a fetched document comes, the frame
// has no window: a script reaching for it gets null (it ended the page process before).
TEST_F(EnginePagesTest, TheWindowsLoadEventWaitsForItsFramesDocuments) {
  main_side().resources["https://a.example/child.html"] =
      "<script src='inner.js'></script><p>child</p>";
  main_side().resources["https://a.example/inner.js"] = "document.title = 'inner ran';";
  main_side().resources["https://a.example/late.html"] = "<p>late</p>";
  struct Case {
    const char* name;
    const char* frame;
    bool remove;
    const char* expected;
  };
  const Case kCases[] = {
      {"fetched", "src='child.html'", false,
       "early:none,frame load:child inner ran,window load:child inner ran"},
      {"inline with a script", "srcdoc=\"<script src='https://a.example/inner.js'></script>x\"",
       false, "early:window,frame load:x inner ran,window load:x inner ran"},
      {"removed on its way", "src='late.html'", true, "early:none,window load:gone"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Commit("https://a.example/",
           std::string("<title>order</title><iframe id=f ") + c.frame + "></iframe><script>" +
               "const frame = document.getElementById('f'); const seen = [];"
               "function read() { const w = frame.contentWindow;"
               "  if (!frame.isConnected || !w) return 'gone';"
               "  return w.document.body.textContent + ' ' + w.document.title; }"
               "seen.push('early:' + (frame.contentWindow ? 'window' : 'none'));"
               "frame.onload = () => seen.push('frame load:' + read());"
               "onload = () => { seen.push('window load:' + read()); document.title = seen; };" +
               (c.remove ? "frame.remove();" : "") + "</script>");
    RunUntilAnswered();
    EXPECT_EQ(main_->title(), base::ConvertUtf8ToWide(c.expected));
  }
}

// What the main side never owed the frame is refused and runs nothing: an answer to an id with
// no request waiting (a repeated answer among them), a piece of a body never announced, and the
// pieces of a commit's body out of order (the commit then never happens).
TEST_F(EnginePagesTest, AnswersAndPiecesTheFrameDidNotAskForRunNothing) {
  main_side().resources["https://a.example/count.js"] =
      "document.title = String(Number(document.title) + 1);";
  Commit("https://a.example/", "<title>0</title><script src='count.js'></script>");
  ASSERT_EQ(main_->title(), u"1");
  const std::string kScript = "document.title = 'ran again';";
  base::test::LogCapture capture;
  // The frame's one request had the id 1, and was answered.
  for (uint32_t id : {1u, 2u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    capture.Clear();
    const uint64_t body = 900 + id;
    EXPECT_TRUE(main_->page_frame()->OnMessageReceived(runtime_base::ResourceFetchedMessage(
        1, id, true, static_cast<int32_t>(runtime_base::FetchResponseType::kBasic), body,
        kScript.size(), 200, "OK", "text/javascript", "", std::vector<std::string>())));
    EXPECT_TRUE(capture.Contains(base::kLogError, "has none waiting; refused"));
    EXPECT_TRUE(main_->page_frame()->OnMessageReceived(
        runtime_base::BodyChunkMessage(1, body, 0, kScript)));
    EXPECT_TRUE(capture.Contains(base::kLogError, "is none it expects; refused"));
  }
  const std::string kDocument = "<title>replaced</title>";
  EXPECT_TRUE(main_->page_frame()->OnMessageReceived(runtime_base::CommitDocumentMessage(
      1, "https://a.example/next", 77, kDocument.size(), "text/html", "", {}, {})));
  for (uint64_t offset : {uint64_t{4}, uint64_t{0}}) {
    EXPECT_TRUE(main_->page_frame()->OnMessageReceived(
        runtime_base::BodyChunkMessage(1, 77, offset, kDocument.substr(offset))));
  }
  RunUntilAnswered();
  EXPECT_EQ(main_->title(), u"1");
  EXPECT_EQ(main_->url().text(), "https://a.example/");
}

TEST_F(EnginePagesTest, ANewDocumentReleasesTheOldContextAndFramesFirst) {
  Commit("https://a.example/", "<iframe srcdoc='x'></iframe>");
  observer_.log.clear();
  (void)Sent();
  Commit("https://b.example/", "<p>second</p>");
  EXPECT_EQ(observer_.log, (std::vector<std::string>{"release 100", "destroy 100", "release 1",
                                                     "context 1", "start 1", "finish 1"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"loaded 1 https://b.example/"}));
  EXPECT_EQ(main_->engine_frame()->first_child(), nullptr);
  EXPECT_EQ(main_->text_frame()->text(), "second");
}

// Script run in an isolated world gets a context of its own for the document, made once, told to
// the observers first and released before the document's own context.
TEST_F(EnginePagesTest, AnIsolatedWorldGetsAContextOfItsOwnPerDocument) {
  Commit("https://a.example/", "<script>var page = 'page';</script>");
  observer_.log.clear();
  runtime_base::FrameCallRecorder* calls = main_->calls();
  calls->SetIsolatedWorldSecurityOrigin(999, "https://a.example");
  calls->ExecuteScriptInIsolatedWorld(
      999, {u"document.title = typeof page + ' ' + installed; var world = 'own';"});
  calls->ExecuteScriptInIsolatedWorld(999, {u"document.title += ' ' + world;"});
  EXPECT_EQ(observer_.log, (std::vector<std::string>{"world 999 1"}));
  {
    v8::HandleScope handles(engine_->isolate());
    EXPECT_FALSE(main_->GetIsolatedWorldContext(999).IsEmpty());
    EXPECT_TRUE(main_->GetIsolatedWorldContext(7).IsEmpty());
    v8::Local<v8::Context> context = main_->GetScriptContext();
    v8::Context::Scope scope(context);
    v8::Local<v8::Value> title =
        v8::Script::Compile(context, v8::String::NewFromUtf8Literal(engine_->isolate(),
                                                                    "document.title + ' ' + "
                                                                    "typeof world"))
            .ToLocalChecked()
            ->Run(context)
            .ToLocalChecked();
    // The document is shared, the script globals are not.
    EXPECT_EQ(*v8::String::Utf8Value(engine_->isolate(), title),
              std::string("undefined 999 own undefined"));
  }
  Commit("https://b.example/", "<p>second</p>");
  EXPECT_EQ(observer_.log,
            (std::vector<std::string>{"world 999 1", "release world 999 1", "release 1",
                                      "context 1", "start 1", "finish 1"}));
  v8::HandleScope handles(engine_->isolate());
  EXPECT_TRUE(main_->GetIsolatedWorldContext(999).IsEmpty());
}

TEST_F(EnginePagesTest, TheResponsesTypeAndCharsetDecideHowTheBytesRead) {
  main_->CommitDocument(runtime_base::ParsedUrl("https://a.example/"), "<title>caf\xE9</title>",
                        "text/html", "iso-8859-1");
  RunUntilIdle();
  EXPECT_EQ(main_->title(), u"caf\u00e9");
  main_->CommitDocument(runtime_base::ParsedUrl("https://a.example/t"), "<title>x</title> & y",
                        "text/plain", "");
  RunUntilIdle();
  EXPECT_EQ(main_->text_frame()->text(), "<title>x</title> & y");
}

// The frame's full-screen request goes to the main side once a click asked; the answers come
// back through the frame: an unknown one is ignored, a refusal gives the element its error
// without an exit sent back, and a grant shows it until the page exits and hears it left.
TEST_F(EnginePagesTest, FullScreenRequestsGoToTheMainSideAndItsAnswersComeBack) {
  Commit("https://a.example/",
         "<style>html, body, div { display: block; margin: 0 } div { height: 40px }</style>"
         // A click asks for full screen, or leaves it once shown.
         "<div id=d onclick='document.fullscreenElement ? document.exitFullscreen() : "
         "this.requestFullscreen()'></div><script>"
         "document.addEventListener('fullscreenchange', () => console.error('change ' + "
         "  (document.fullscreenElement ? document.fullscreenElement.id : 'none')));"
         "document.addEventListener('fullscreenerror', e => console.error('error ' + "
         "  e.target.id));</script>");
  (void)Sent();
  runtime_base::EngineView* view = pages_->FindPage(1)->engine_view();
  auto click = [&] {
    for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
      view->HandleMouseInput(runtime_base::MakeNativeMouseInput(
          kind, 50, 20, 50, 20, runtime_base::kMouseButtonLeft, 1,
          runtime_base::kModifierLeftButton, runtime_base::CurrentInputTimeStamp()));
    }
    RunUntilIdle();
  };
  auto answer = [&](int32_t value) {
    EXPECT_TRUE(
        main_->page_frame()->OnMessageReceived(runtime_base::FullScreenAnswerMessage(1, value)));
    RunUntilIdle();
  };
  auto console = [](const std::string& text) {
    return "console 3 " + text + " 1 https://a.example/";
  };

  click();
  EXPECT_EQ(Sent(), std::vector<std::string>{"full screen asked 1"});
  answer(7);
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "an answer that is none is ignored";
  answer(runtime_base::kFullScreenRefused);
  EXPECT_EQ(Sent(), (std::vector<std::string>{console("change none"), console("error d"),
                                              console("change none")}));

  click();
  answer(runtime_base::kFullScreenEntered);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"full screen asked 1", console("change d")}));
  click();
  EXPECT_EQ(Sent(), std::vector<std::string>{"full screen exit 1"});
  answer(runtime_base::kFullScreenLeft);
  EXPECT_EQ(Sent(), std::vector<std::string>{console("change none")});
}

// A box whose style drags the window, with a box cut out of it: the layout that places them sends
// the window their regions once; a layout that leaves them as they were sends nothing.
TEST_F(EnginePagesTest, AppRegionsOfTheDocumentReachTheWindowAfterLayout) {
  PageFrameObserver regions(main_->page_frame(), false, nullptr);
  Commit("https://a.example/",
         "<style>head { display: none } html, body, div { display: block; margin: 0 }"
         ".bar { -webkit-app-region: drag; height: 30px } .close { -webkit-app-region: no-drag;"
         " width: 40px; height: 30px; margin-left: 760px }</style>"
         "<div class=bar><div class=close></div></div>");
  (void)TakeSent();
  runtime_base::EngineView* view = pages_->FindPage(1)->engine_view();
  ASSERT_NE(view->PaintContents(nullptr), nullptr);
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0]->type(), DraggableRegionsMessage::kType);
  EXPECT_EQ(sent[0]->routing_id(), 1);
  DraggableRegionsMessage::Params fields;
  ASSERT_TRUE(DraggableRegionsMessage::Read(*sent[0], &fields));
  // Where the bar starts down the page is the page's own affair; the cut-out lies on the bar. The
  // page's own sheet hides the head, whether or not the default sheet is loaded in this process,
  // so the page is shorter than the view, has no scrollbar and the bar takes the view's width.
  const std::vector<DraggableRegion>& sent_regions = std::get<0>(fields);
  ASSERT_EQ(sent_regions.size(), 2u);
  const int32_t top = sent_regions[0].bounds.y;
  EXPECT_EQ(sent_regions,
            (std::vector<DraggableRegion>{{true, {0, top, 800, 30}}, {false, {760, top, 40, 30}}}));

  view->Resize(800, 500);  // a layout that moves nothing
  ASSERT_NE(view->PaintContents(nullptr), nullptr);
  EXPECT_TRUE(TakeSent().empty());
}

// The page zoom the main side sends the main frame before a document holds for that document from
// its first script on, for the documents after it and for their child frames. A factor that is
// none, a zoom sent to a child frame and a message that does not read are refused (logged) and
// change nothing.
TEST_F(EnginePagesTest, ThePageZoomTheMainSideSendsReachesTheDocumentsAndTheirFrames) {
  runtime_base::EngineView* view = pages_->FindPage(1)->engine_view();
  auto zoom_of = [](DocumentFrame* frame) {
    auto* engine_frame = static_cast<engine::EnginePageFrame*>(frame->engine_frame());
    return engine_frame->in_process_frame()->page_zoom_factor();
  };
  EXPECT_TRUE(main_->page_frame()->OnMessageReceived(runtime_base::PageZoomMessage(1, 2.0)));
  EXPECT_EQ(view->page_zoom_factor(), 2);
  for (const char* url : {"https://a.example/", "https://b.example/"}) {
    SCOPED_TRACE(url);
    Commit(url,
           "<script>console.error(matchMedia('(resolution: 2dppx)').matches)</script>"
           "<iframe srcdoc='x'></iframe>");
    ASSERT_EQ(main_->children().size(), 1u);
    DocumentFrame* child = main_->children()[0].get();
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "console 3 true 1 " + std::string(url),
                          "loaded " + std::to_string(child->routing_id()) + " about:srcdoc",
                          "loaded 1 " + std::string(url)}));
    EXPECT_EQ(zoom_of(main_), 2.0f);
    EXPECT_EQ(zoom_of(child), 2.0f);
  }

  DocumentFrame* child = main_->children()[0].get();
  base::test::LogCapture capture;
  for (double bad : {0.0, -2.0, std::nan(""), HUGE_VAL, 1e300}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(main_->page_frame()->OnMessageReceived(runtime_base::PageZoomMessage(1, bad)));
    EXPECT_TRUE(capture.Contains(base::kLogError, "is none; refused"));
  }
  EXPECT_TRUE(child->page_frame()->OnMessageReceived(
      runtime_base::PageZoomMessage(child->routing_id(), 3.0)));
  EXPECT_TRUE(capture.Contains(base::kLogError, "sent to child frame"));
  runtime_base::HostMessage unreadable(1, runtime_base::PageZoomMessage::kType);
  unreadable.WriteInt32(3);
  EXPECT_TRUE(main_->page_frame()->OnMessageReceived(unreadable));
  EXPECT_TRUE(unreadable.dispatch_error());
  EXPECT_EQ(view->page_zoom_factor(), 2);
  EXPECT_EQ(zoom_of(main_), 2.0f);
  EXPECT_EQ(zoom_of(child), 2.0f);

  // A change reaches the document shown and its child frame at once.
  EXPECT_TRUE(main_->page_frame()->OnMessageReceived(runtime_base::PageZoomMessage(1, 1.5)));
  EXPECT_EQ(zoom_of(main_), 1.5f);
  EXPECT_EQ(zoom_of(child), 1.5f);
}

// The document frame module's members that act on the engine's frame reach the document shown:
// a style sheet changes its computed style, the name is window.name and the frame tree's, and
// the page-scale limits become the page's owner layer. Limits that are no scale change nothing.
// (Committed text needs the editing layer's selection, which these pages lack: the running page
// tests/apps/page_frame_module shows it.)
TEST_F(EnginePagesTest, TheDocumentFrameModuleActsOnTheEnginesFrame) {
  Commit("https://a.example/", "<p id=p>text</p>");
  v8::Isolate* isolate = engine_->isolate();
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = main_->GetScriptContext();
  v8::Context::Scope scope(context);
  auto run = [&](const char* source) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    if (!v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, source).ToLocalChecked())
             .ToLocalChecked()
             ->Run(context)
             .ToLocal(&value)) {
      return std::string("threw");
    }
    return std::string(*v8::String::Utf8Value(isolate, value));
  };
  context->Global()
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "frame"),
            CreateDocumentFrameObject(isolate, main_->calls()))
      .Check();
  EXPECT_EQ(run("getComputedStyle(p).color"), "rgb(0, 0, 0)");
  EXPECT_EQ(run("frame.addStyleSheetText('p { color: rgb(0, 128, 0) } } junk {');"
                "getComputedStyle(p).color"),
            "rgb(0, 128, 0)");
  EXPECT_EQ(run("String(window.name === '')"), "true");
  EXPECT_EQ(run("frame.assignFrameName('side'); window.name"), "side");
  auto* shown = static_cast<engine::EnginePageFrame*>(main_->engine_frame())->in_process_frame();
  EXPECT_EQ(engine::Utf8Text(shown->tree().name), "side");
  EXPECT_EQ(run("window.name = 'other'; window.name"), "other");
  EXPECT_EQ(engine::Utf8Text(shown->tree().name), "other");

  const engine::ScaleLimitLayers& layers = shown->page()->scale_limit_layers();
  EXPECT_EQ(run("frame.limitPinchZoom(0.5, 4); 'ok'"), "ok");
  EXPECT_FLOAT_EQ(layers.owner_layer().minimum_scale, 0.5f);
  EXPECT_FLOAT_EQ(layers.owner_layer().maximum_scale, 4.0f);
  EXPECT_EQ(run("frame.limitZoom(1, 2); frame.limitPinchZoom(0, 3); frame.limitPinchZoom(1, NaN);"
                "frame.limitPinchZoom(-1, Infinity); 'ok'"),
            "ok");
  EXPECT_FLOAT_EQ(layers.owner_layer().minimum_scale, 1.0f) << "limitZoom is limitPinchZoom";
  EXPECT_FLOAT_EQ(layers.owner_layer().maximum_scale, 2.0f);
  run("globalThis.frame = null;");
}

}  // namespace
}  // namespace app
