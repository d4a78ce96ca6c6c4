// Page views and frames over the engine: commits decode, parse and run their documents, and the
// frame client hears of the context, fetches, frame elements, title, console and the load's end.

#include "engine/frame/page/engine_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/input_element.h"

namespace engine {
namespace {

// Nothing is committed here: the view and its main frame come ready from the fixture, so the
// checks cover only how they are wired. The view must hand back the very frame the client was
// given.
TEST_F(EnginePageTest, TheFactoryMakesEngineViewsWhoseFramesShowDocuments) {
  EXPECT_TRUE(runtime_base::HasEngineViewFactory());
  EXPECT_TRUE(main_.frame->ShowsDocuments());
  EXPECT_EQ(view_->MainFrame(), main_.frame);
}

TEST_F(EnginePageTest, ScriptsRunInOrderInTheContextTheClientSetUpAndTheLoadEndsLast) {
  // The key is the full address that src='lib.js' resolves to against the committed page's
  // address, and it must be set before the commit asks for it. The scripts read fromClient, which
  // nothing in the page defines, so they work only if the client set up the context first.
  resources_["https://a.example/lib.js"] = "log.push('lib ' + fromClient)";
  Commit(
      "<title>  A \n  page </title><script>var log = ['inline ' + fromClient];</script>"
      "<script src='lib.js'></script><script>log.push('after')</script><p>text</p>");
  // The third script pushes last, although the one before it had to be fetched: the parser waits
  // for an external script before it goes on.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.join()"), "inline yes,lib yes,after");
  // The title is known as soon as its element is parsed, before the scripts after it.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"main: context", "main: title A page",
                                      "main: fetch https://a.example/lib.js", "main: stopped"}));
  // The title and the script sources are left out of the document's text, so only the paragraph
  // remains.
  EXPECT_EQ(main_.frame->DocumentText(), "text");
  EXPECT_FALSE(main_.frame->IsLoading());
}

// A style element's sheet is pending while it is made, and the end of that wait reaches the
// parser later, while an external script it then waits on is still loading: the script runs when
// it arrives, and the document goes on after it.
TEST_F(EnginePageTest, AnExternalScriptAfterAStyleElementRunsWhenItArrives) {
  resources_["https://a.example/lib.js"] = "log.push('lib')";
  // The linked tools.css is given no entry in resources_ here, and the scripts behind it must run
  // all the same.
  Commit(
      "<style>html { background: #e8ecf2 }</style><link rel=stylesheet href=tools.css>"
      "<script>var log = ['inline']</script><script src='lib.js'></script>"
      "<script>log.push('after')</script><p>text</p>");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "log.join()"), "inline,lib,after");
  EXPECT_EQ(main_.frame->DocumentText(), "text");
  EXPECT_FALSE(main_.frame->IsLoading());
}

TEST_F(EnginePageTest, DocumentCookiesGoThroughTheClientOfTheFrameShowingTheDocument) {
  // The client answers reads from this fixed string and does not add written cookies to it, so the
  // read below gives kept=1 even after id=42 was written.
  main_.cookies = "kept=1";
  Commit("<iframe srcdoc='<p>inner</p>'></iframe>");
  // Drops the lines of both loads, so that the first cookie write becomes the first entry. The
  // erase further down relies on that position.
  log_.clear();
  // The document made by createHTMLDocument has no frame and so no client to ask: its write is
  // dropped and its read is empty, which leaves nothing after the comma in the joined result.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.cookie = 'id=42; Path=/';"
                       "const made = document.implementation.createHTMLDocument('');"
                       "made.cookie = 'lost=1'; [document.cookie, made.cookie].join()"),
            "kept=1,");
  ASSERT_EQ(main_.children.size(), 1u);
  // Replaces the srcdoc document with one that has an address of its own. The commit finishes only
  // once the runner has run, so the inner frame is looked up after that.
  main_.children[0]->frame->CommitDocument(
      {"https://b.example/", "text/html", "", "<p>b</p>", {}, {}});
  runner_->RunUntilIdle();
  // Keeps entry 0, the main frame's cookie line, and removes what the child's commit logged after
  // it. The log must not be empty here, or begin() + 1 would be out of range.
  log_.erase(log_.begin() + 1, log_.end());  // the child's load lines
  InProcessFrame* inner =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  // The child's client was given no cookies, so the read is empty although c=2 was just written.
  // The write shows up only in the log.
  EXPECT_EQ(RunInFrame(inner, "document.cookie = 'c=2'; document.cookie"), "");
  // The child frame's write goes to its own client; the frameless document's goes nowhere.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"main: cookie id=42; Path=/", "main.child: cookie c=2"}));
}

TEST_F(EnginePageTest, ScriptErrorsAndFailedFetchesNeverFailTheLoad) {
  Commit("<script>\n\nmissingFunction();\n</script><script src='gone.js'></script><p>on</p>");
  // The entries are read by index below, so a wrong count has to stop the test here.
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
  // Entry 0 is the script's error and entry 1 the failed fetch. The client's log above has a
  // console line for the first only.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].source, kConsoleSourceNetwork);
  EXPECT_EQ(kept[1].url, "https://a.example/gone.js");
  EXPECT_NE(kept[1].request_identifier, 0u);
}

TEST_F(EnginePageTest, BytesAreDecodedByTheResponseCharsetThenTheDocumentsThenUtf8) {
  // The body is the expected text in UTF-8, whatever encoding the bytes came in.
  struct Case {
    const char* name;
    std::string bytes;
    std::string mime_type;
    std::string charset;
    std::string body;
  };
  // The byte E9 is é in both iso-8859-1 and windows-1252, while C3 A9 is é in UTF-8. In the third
  // case the meta element says utf-8, under which a lone E9 would be invalid, so a correct é
  // proves that the response's charset won. FF and FE can't occur in UTF-8, and each becomes its
  // own EF BF BD, giving two replacement characters.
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
  // Every case commits into the same main frame, so each one also replaces the document of the
  // case before it.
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
  // Each child's lines end with its own stop before its parent's next line, so a srcdoc frame
  // loads completely while the parent's parser waits. The iframe without srcdoc is told to the
  // client with an empty text and adds no context line.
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
  // The page has two iframes of its own, but only the srcdoc one got a child frame.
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
  // The frame is looked up through main_.children on each call, so the index must lie within the
  // count asserted above and the child must still be attached.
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
  // The top frame has no owner element, so there is nothing to fill in and the call says so by
  // returning false.
  EXPECT_FALSE(frames.OwnerPropertiesOf(top, &settings));
  ASSERT_TRUE(frames.OwnerPropertiesOf(child(0), &settings));
  // The value ' 8px' gives 8: the leading space and the unit are passed over. The missing
  // marginheight gives -1, which keeps it apart from a margin of 0, and scrolling=NO is matched
  // without regard to case.
  EXPECT_EQ(settings.margin_width, 8);
  EXPECT_EQ(settings.margin_height, -1);
  EXPECT_EQ(settings.scrolling_mode, 1);
  // The same settings object is filled again, so the 0 below must overwrite the 1 left by the
  // first child. The second iframe has no scrolling attribute.
  ASSERT_TRUE(frames.OwnerPropertiesOf(child(1), &settings));
  EXPECT_EQ(settings.scrolling_mode, 0);

  // Full-screen mode is the top document's own; a child has it when its element allows it.
  EXPECT_TRUE(frames.FeaturePolicyEnables(top, kFullScreenPolicyFeature));
  // The first iframe names fullscreen as the second entry of its allow list, after the semicolon.
  // The second iframe names it too, but with 'none', which refuses it.
  EXPECT_TRUE(frames.FeaturePolicyEnables(child(0), kFullScreenPolicyFeature));
  EXPECT_FALSE(frames.FeaturePolicyEnables(child(1), kFullScreenPolicyFeature));
  // Another feature number is refused even for the top frame, so the yes above is an answer about
  // full screen and not one given for whatever is asked.
  EXPECT_FALSE(frames.FeaturePolicyEnables(top, kFullScreenPolicyFeature + 1));

  // The srcdoc document shares its owner's origin, unless the element sandboxes it.
  EXPECT_TRUE(child(0)->document()->origin().IsSameSchemeHostPort(top->document()->origin()));
  EXPECT_FALSE(child(1)->document()->origin().IsSameSchemeHostPort(top->document()->origin()));
  EXPECT_EQ(RunInFrame(top, "frames[0].frameElement === document.getElementById('a')"), "true");
  // The sandboxed child has another origin, so reading a property of its window throws. The script
  // catches that and turns it into a text the test can compare.
  EXPECT_EQ(RunInFrame(top, "try { frames[1].frameElement; 'read' } catch (e) { 'refused' }"),
            "refused");
  EXPECT_EQ(RunInFrame(top, "document.visibilityState + ' ' + document.hidden"), "visible false");
  EXPECT_TRUE(frames.HasPage(child(0)));

  // A detached frame has no page, and its document is hidden.
  Document* inner = child(0)->document();
  // The document is still read after its frame is removed. The root handle keeps it from being
  // collected once the frame no longer holds it.
  GcRootHandle<Document> kept(inner);
  main_.frame->RemoveChild(main_.children[0]->frame);
  EXPECT_EQ(inner->PageVisibilityState(), kPageVisibilityHidden);
}

TEST_F(EnginePageTest, ATitleSetByScriptReachesTheClientOnceWhiteSpaceCollapsed) {
  Commit("<title>first</title><script>document.title = ' set  by\\nscript '</script>");
  // This text equals what the script's title collapsed to, so the client hears nothing new: two
  // title lines in all, not three.
  RunInFrame(MainInProcessFrame(), "document.title = 'set by script'; document.title");
  std::vector<std::string> titles;
  for (const std::string& line : log_) {
    if (line.rfind("main: title", 0) == 0) titles.push_back(line);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"main: title first", "main: title set by script"}));
  EXPECT_EQ(main_.title, u"set by script");
}

TEST_F(EnginePageTest, AFileControlsNewFilesReachTheClientAsAFormStateChange) {
  Commit("<input id=f type=file>");
  Element* element = MainInProcessFrame()->document()->GetElementById(InternedString("f"));
  // The casts check the types on the way: the element must be an input, and its behavior must be
  // the one for type=file. Either gives null if it is something else, which stops the test.
  auto* input = dynamic_cast<InputElement*>(element);
  ASSERT_NE(input, nullptr);
  auto* files = dynamic_cast<FileInputBehavior*>(input->behavior());
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(main_.form_state_changes, 0);
  files->FilesChosen({ChosenFileInfo::ForPath(u"/d/a.txt")});
  // The count is read without running the runner, so the client must be told during FilesChosen
  // itself.
  EXPECT_EQ(main_.form_state_changes, 1);
}

TEST_F(EnginePageTest, TheDocumentReadsTheHeaderFieldsOfTheCommitThatMadeIt) {
  // Commits directly to pass header fields: the first list holds the request's fields, the second
  // the response's. The response's name is in lower case here, yet document.lastModified finds it.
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
  // Starts with a text no header has, so the empty value below shows that the call wrote to it. A
  // missing field counts as an empty one, with true returned, as long as the document has its
  // loader.
  std::string value = "unchanged";
  EXPECT_TRUE(frames.LoaderHeaderField(child, *child->document(), false, "Referer", &value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(RefStringToUtf8(child->document()->UserAgent()), "Agent/1");
  // A document the commit did not make has no loader to ask.
  Document* first = top->document();
  // The next commit replaces this document in the same frame. The handle keeps it alive so that
  // the frame can be asked about a document it no longer shows.
  GcRootHandle<Document> kept(first);
  Commit("<p>again</p>");
  EXPECT_FALSE(frames.LoaderHeaderField(top, *first, true, "Last-Modified", &value));
  // The second commit gave no Referer, and the first one's must not linger.
  EXPECT_EQ(RunInFrame(top, "document.referrer"), "");
}

TEST_F(EnginePageTest, TheMainFramesViewportDescriptionReachesItsPageFrame) {
  Commit("<iframe srcdoc='x'></iframe>");
  auto* main = static_cast<EnginePageFrame*>(main_.frame);
  ViewportDescription asked;
  // Kind and zoom are given values that differ from a fresh description's, so a description that
  // was ignored can be told from one that was taken over.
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

// The page resolves its main document's description against the view's size, again when the
// view is resized, and says the constraints changed each time.
TEST_F(EnginePageTest, TheViewportDescriptionIsResolvedAgainstTheViewsSize) {
  Commit("<p>x</p>");
  auto* main = static_cast<EnginePageFrame*>(main_.frame);
  // The size has to be known before the description arrives, since the results below are worked
  // out from 400 by 300.
  view_->Resize(400, 300);
  ViewportDescription asked;
  asked.max_width = runtime_base::Length::Fixed(200);
  asked.zoom = 3.0f;
  asked.max_zoom = 2.0f;
  main->in_process_frame()->document()->SetViewportDescription(asked);
  // Holds a reference to the page's own set, so the checks after the second resize read the new
  // results through it.
  const PageScaleConstraintsSet& set = main->page_scale_constraints();
  EXPECT_TRUE(set.constraints_dirty());
  // The maximum width of 200 is below the view's 400, so it decides the layout width, and the
  // height keeps the view's shape: 200 * 300 / 400 = 150. The zoom of 3 is cut to the maximum of
  // 2.
  EXPECT_EQ(set.page_defined_constraints().layout_width, 200);
  EXPECT_EQ(set.page_defined_constraints().layout_height, 150);
  EXPECT_EQ(set.page_defined_constraints().initial_scale, 2);
  EXPECT_EQ(set.page_defined_constraints().maximum_scale, 2);
  // Now the view is narrower than the maximum width, so its own 100 wins and the height is 100 *
  // 300 / 100 = 300. No new description is set: the resize alone must resolve the old one again.
  view_->Resize(100, 300);
  EXPECT_EQ(set.initial_viewport_width(), 100);
  EXPECT_EQ(set.page_defined_constraints().layout_width, 100);
  EXPECT_EQ(set.page_defined_constraints().layout_height, 300);
}

// The main frame's size and its document's description reach the page's scale limits and its
// scaled viewport.
TEST_F(EnginePageTest, TheMainFrameFeedsThePagesScaleLimitsAndViewport) {
  Commit("<p>x</p>");
  auto* main = static_cast<EnginePageFrame*>(main_.frame);
  Page* page = main->in_process_frame()->page();
  view_->Resize(400, 300);
  EXPECT_EQ(page->scale_limit_layers().view_width(), 400);
  EXPECT_EQ(page->scaled_viewport().width(), 400);
  EXPECT_EQ(page->scaled_viewport().height(), 300);
  ViewportDescription asked;
  asked.max_width = runtime_base::Length::Fixed(200);
  asked.zoom = 3.0f;
  asked.max_zoom = 2.0f;
  main->in_process_frame()->document()->SetViewportDescription(asked);
  ScaleLimitLayers& layers = page->scale_limit_layers();
  EXPECT_TRUE(layers.dirty());
  // The new description only marks the layers dirty. The result has to be computed before it is
  // read.
  layers.ComputeResult();
  EXPECT_EQ(layers.result().layout_width, 200);
  EXPECT_EQ(layers.result().initial_scale, 2);
  EXPECT_EQ(layers.result().maximum_scale, 2);
  // The viewport is as large as the frame: magnified, it can be moved within it.
  page->scaled_viewport().SetScale(2);
  // At scale 2 a viewport of 400 by 300 shows 200 by 150 of the frame, so it can move by at most
  // 400 - 200 = 200 across and 300 - 150 = 150 down. The request for 500 is held to those limits.
  page->scaled_viewport().SetLocation({500, 500});
  EXPECT_FLOAT_EQ(page->scaled_viewport().location().x, 200);
  EXPECT_FLOAT_EQ(page->scaled_viewport().location().y, 150);
}

TEST_F(EnginePageTest, ACommitReplacesTheDocumentAndItsChildren) {
  Commit("<iframe srcdoc='x'></iframe>");
  ASSERT_NE(main_.frame->first_child(), nullptr);
  // The child is detached before the second commit, whose document has no frame elements, so the
  // main frame must end up without children.
  main_.frame->RemoveChild(main_.frame->first_child());
  Commit("<title>second</title><p>two</p>");
  EXPECT_EQ(main_.title, u"second");
  EXPECT_EQ(main_.frame->first_child(), nullptr);
  EXPECT_EQ(Body(), "two");
  EXPECT_EQ(main_.frame->security_origin()->ToString(), "https://a.example");
}

TEST_F(EnginePageTest, TheViewSizeReachesTheFrameView) {
  Commit("<p>sized</p>");
  FrameView* frame_view = static_cast<EnginePageFrame*>(main_.frame)->frame_view();
  ASSERT_NE(frame_view, nullptr);
  EXPECT_EQ(frame_view->size(), (ViewSize{800, 600}));
  view_->Resize(400, 300);
  // The pointer taken before the resize is used again: the resize changes the existing frame view
  // and must reach it without a new commit.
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
    // The offsets expected after the frame view has held the request within its range.
    int32_t shown_x, shown_y;
  } cases[] = {{10, 150, 0, 150}, {0, 100000, 0, 1400}, {-5, -5, 0, 0}};
  // The content is 2000 pixels high in a view of 600, so y ends at 2000 - 600 = 1400. Nothing is
  // wider than the view, so x stays 0 even when 10 is asked for, and negative offsets become 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    main_.frame->SetScrollOffset(c.x, c.y);
    EXPECT_EQ(main_.frame->scroll_x(), c.shown_x);
    EXPECT_EQ(main_.frame->scroll_y(), c.shown_y);
  }
}

TEST_F(EnginePageTest, ADataAddressLoadsItsDocument) {
  // The address carries the whole document, so nothing is put in resources_. The %20 must be
  // decoded to a space before parsing, and the load finishes only when the runner has run.
  main_.frame->LoadAddress("data:text/html,<title>d</title><p>from%20data");
  runner_->RunUntilIdle();
  EXPECT_EQ(main_.title, u"d");
  EXPECT_EQ(Body(), "from data");
}

}  // namespace
}  // namespace engine
