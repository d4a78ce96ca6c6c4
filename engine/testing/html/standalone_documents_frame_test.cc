// The documents a frame makes for a media resource or plain text opened on its own: the classes
// the document factory chooses, the media document's fixed tree (built once, on the first bytes),
// its play/pause key, the autoplay listener and download button, and the text document's
// preformatted text; both stay in quirks mode.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "engine/dom/documents/document_class_choice.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/documents/plain_text_document.h"
#include "engine/html/documents/standalone_media_document.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/video_element.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// The element tree below `node`: "tag(child,child)"; a shadow root shows as "#shadow(...)" after
// its host's children, text as its data in quotes.
std::string Tree(Node* node) {
  // The tree is printed depth first by recursion, so one string comparison checks names, nesting
  // and order together. Attributes don't appear and need checks of their own.
  std::string text;
  if (node->IsElementNode()) {
    text = RefStringToUtf8(static_cast<Element*>(node)->localName().string());
  } else if (node->IsTextNode()) {
    return "'" + RefStringToUtf8(node->TextContent()) + "'";
  } else {
    // Whatever is neither element, text nor document lands here, so a comment node would also
    // print as a shadow root.
    text = node->IsDocumentNode() ? "#document" : "#shadow";
  }
  std::string children;
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    // A child's text is never empty, so an empty string here means that no child has been written
    // yet and no comma is due.
    children += (children.empty() ? "" : ",") + Tree(child);
  }
  if (node->IsElementNode()) {
    if (Node* shadow = static_cast<Element*>(node)->FirstShadowRoot()) {
      children += (children.empty() ? "" : ",") + Tree(shadow);
    }
  }
  // A node without children prints bare. In video(source,#shadow) the video's shadow root is there
  // but holds nothing.
  return children.empty() ? text : text + "(" + children + ")";
}

// Returns the number of samples and their sum. A recorded 0 raises the count alone, a recorded 1
// raises both, so the pair tells which value was added.
std::pair<int32_t, int64_t> Samples(const char* name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  // A histogram that can't be found reads as no samples, so a test can take its starting figures
  // before anything has been recorded.
  if (histogram == nullptr) return {0, 0};
  auto samples = histogram->CopySamples();
  return {samples->TotalCount(), samples->sum()};
}

RefString Interned(const char* text) { return InternedString(text).string(); }

class StandaloneDocumentsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    // The settings are reached by reference and outlive the test, and tests write straight into
    // them. This copy is what TearDown puts back.
    saved_settings_ = GetMediaElementSettings();
    base::HistogramRegistry::Instance();
  }
  void TearDown() override {
    GetMediaElementSettings() = saved_settings_;
    RenderedFrameTest::TearDown();
    // The factory is a member of this fixture, so the pointer to it must not outlast the test. It
    // is cleared last, so that the base teardown still runs with it in place.
    SetMediaPlayerFactory(nullptr);
  }
  // The frame navigated to `url`, a resource of `type` (its decoded text `text`).
  Document* Open(const std::string& url, const std::string& type,
                 const std::u16string& text = u"") {
    // The frame is made on the first call and kept, so a test can open several documents in turn.
    if (frame_ == nullptr) frame_ = NewFrame("https", "a.example");
    // The view was built for the document about to be replaced, so it goes before the navigation
    // and a new one is made afterwards.
    view_.reset();
    frame_->LoadStandaloneDocument(url,
                                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                                   type, "\x1a\x45\xdf\xa3 not read", text);
    // Tasks queued by the load run first, so the view below is built on the document the
    // navigation left in the frame.
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->Resize({800, 600});
    return frame_->document();
  }
  // Looks the video up in the frame's current document on each call, so it stays right after
  // another Open. Callers check for null first.
  VideoElement* Video() { return FirstVideoWithin(frame_->document()); }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  MediaElementSettings saved_settings_;
};

TEST_F(StandaloneDocumentsTest, TheFactoryChoosesTheStandaloneClassesByType) {
  DocumentTypeSupport support;
  support.media_can_play = [](const RefString& type) {
    return MediaTypeSupport(RefStringToUtf8(type), std::string()) != 0;
  };
  const DocumentInit init = DocumentInit::Create("https://a.example/x", nullptr);
  GcRootHandle<Document> media(CreateDocumentForType(Interned("video/webm"), init, support, false));
  EXPECT_NE(dynamic_cast<StandaloneMediaDocument*>(media.Get()), nullptr);
  GcRootHandle<Document> audio(CreateDocumentForType(Interned("audio/mpeg"), init, support, false));
  EXPECT_NE(dynamic_cast<StandaloneMediaDocument*>(audio.Get()), nullptr);
  GcRootHandle<Document> text(CreateDocumentForType(Interned("text/plain"), init, support, false));
  EXPECT_NE(dynamic_cast<PlainTextDocument*>(text.Get()), nullptr);
  GcRootHandle<Document> html(CreateDocumentForType(Interned("text/html"), init, support, false));
  // Plain HTML is the counter-case: it must get neither standalone class.
  EXPECT_EQ(dynamic_cast<PlainTextDocument*>(html.Get()), nullptr);
  EXPECT_EQ(dynamic_cast<StandaloneMediaDocument*>(html.Get()), nullptr);
  // Both classes are HTML documents, in quirks mode for good.
  for (Document* document : {media.Get(), text.Get()}) {
    EXPECT_TRUE(document->IsHtmlDocument());
    EXPECT_EQ(document->compatibility_mode(), kQuirksMode);
    // The attempt to leave quirks mode must have no effect, hence the same check before and after
    // it.
    document->SetCompatibilityMode(kNoQuirksMode);
    EXPECT_EQ(document->compatibility_mode(), kQuirksMode);
  }
}

TEST_F(StandaloneDocumentsTest, AMediaResourceGetsAVideoThatPlaysIt) {
  Document* document = Open("https://a.example/v.webm", "video/webm");
  ASSERT_NE(dynamic_cast<StandaloneMediaDocument*>(document), nullptr);
  // The last shadow root belongs to the body: it follows the body's one child, the video, whose
  // own empty root stands inside its brackets.
  EXPECT_EQ(Tree(document->documentElement()),
            "html(head(meta),body(video(source,#shadow),#shadow(div(content))))");
  EXPECT_EQ(Run("document.compatMode"), "BackCompat");
  // Parsed at once; the video's loading may still hold the load event back.
  EXPECT_NE(Run("document.readyState"), "loading");
  EXPECT_EQ(Run("const m = document.querySelector('meta'); "
                "[m.getAttribute('name'), m.getAttribute('content')]"),
            "viewport,width=device-width");
  // The address sits on the source child, so v.src is empty and the joined list ends in a comma.
  // The scripts share one global scope, where a const name can't be declared twice, hence m, v and
  // s.
  EXPECT_EQ(Run("const v = document.querySelector('video'); "
                "[v.controls, v.autoplay, v.getAttribute('name'), v.src]"),
            "true,true,media,");
  EXPECT_EQ(Run("const s = document.querySelector('source'); [s.src, s.type]"),
            "https://a.example/v.webm,video/webm");
  // The video plays once its metadata is in.
  EXPECT_TRUE(Video()->HasEventListeners(InternedString("loadedmetadata")));
}

TEST_F(StandaloneDocumentsTest, OnlyAVideoTypeWithTheSettingOnPlaysByItself) {
  struct Case {
    const char* type;
    bool setting;
    bool listener;
  } cases[] = {
      {"video/webm", true, true},
      {"video/webm", false, false},
      {"audio/mpeg", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.setting ? " on" : " off"));
    // Must be set before Open, since the listener is decided while the document loads.
    GetMediaElementSettings().play_in_media_documents = c.setting;
    Open("https://a.example/m", c.type);
    ASSERT_NE(Video(), nullptr);
    // The audio case has the setting on and still gets no listener, though it too is shown in a
    // video element: type and setting must both agree.
    EXPECT_EQ(Video()->HasEventListeners(InternedString("loadedmetadata")), c.listener);
  }
}

TEST_F(StandaloneDocumentsTest, TheTreeIsBuiltOnceAndNotAfterAStop) {
  const DocumentInit init = DocumentInit::Create("https://a.example/v.webm", nullptr);
  GcRootHandle<StandaloneMediaDocument> document(StandaloneMediaDocument::Construct(init));
  GcRootHandle<StandaloneMediaDocumentParser> parser(document->CreateParser());
  const uint8_t bytes[] = {1, 2, 3};
  parser->AppendBytes(bytes, sizeof(bytes));
  EXPECT_TRUE(parser->structure_built());
  // A second chunk builds no second tree.
  parser->AppendBytes(bytes, sizeof(bytes));
  // Printed from the document node, so a second html element would show up beside the first.
  EXPECT_EQ(Tree(document.Get()),
            "#document(html(head(meta),body(video(source,#shadow),#shadow(div(content)))))");
  // Without a frame the source has no type.
  EXPECT_TRUE(static_cast<Element*>(FirstVideoWithin(document.Get())->firstChild())
                  ->GetAttributeByQualifiedName(AttributeName("type"))
                  .IsNull());

  GcRootHandle<StandaloneMediaDocument> stopped(StandaloneMediaDocument::Construct(init));
  GcRootHandle<StandaloneMediaDocumentParser> stopped_parser(stopped->CreateParser());
  // Stopped before any bytes arrive; the build is then called directly. The html element is
  // present even so, but no head, body or video, and the flag stays false.
  stopped_parser->set_state(StandaloneMediaDocumentParser::kParserStopped);
  stopped_parser->BuildMediaTree();
  EXPECT_FALSE(stopped_parser->structure_built());
  EXPECT_EQ(Tree(stopped.Get()), "#document(html)");
}

TEST_F(StandaloneDocumentsTest, ThePlayPauseKeyTogglesTheVideo) {
  Document* document = Open("https://a.example/v.webm", "video/webm");
  Element* body = document->Body();
  ASSERT_NE(Video(), nullptr);
  ASSERT_TRUE(Video()->paused());
  struct Case {
    const char* name;
    int32_t kind;
    int32_t key_code;
    bool toggles;
  } cases[] = {
      {"play key down", runtime_base::kInputRawKeyDown, 179, true},
      {"play key down again", runtime_base::kInputRawKeyDown, 179, true},
      {"play key up", runtime_base::kInputKeyRelease, 179, false},
      {"another key", runtime_base::kInputRawKeyDown, 65, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case, so the expectation is relative to the state the previous case
    // left.
    const bool paused = Video()->paused();
    runtime_base::KeyEventRecord native;
    native.header.kind = c.kind;
    native.key_code = c.key_code;
    KeyboardEvent* event = KeyboardEvent::CreateFromNative(nullptr, native);
    // The event is not dispatched: its target is set by hand and the document's default handler
    // called directly. The body serves as target because the video lies below it.
    event->SetTarget(body);
    document->DefaultEventHandler(event);
    EXPECT_EQ(Video()->paused(), c.toggles ? !paused : paused);
    EXPECT_EQ(event->HasFlag(kEventDefaultHandled), c.toggles);
  }
  // A key without a video below its target does nothing.
  runtime_base::KeyEventRecord native;
  native.header.kind = runtime_base::kInputRawKeyDown;
  native.key_code = 179;
  KeyboardEvent* event = KeyboardEvent::CreateFromNative(nullptr, native);
  // The video is not below itself, so the search from here finds none and the event stays
  // unhandled.
  event->SetTarget(Video());
  document->DefaultEventHandler(event);
  EXPECT_FALSE(event->HasFlag(kEventDefaultHandled));
  // The microtasks the play and pause steps queued run before the page goes.
  Run("0");
  runner_->RunUntilIdle();
}

TEST_F(StandaloneDocumentsTest, TheDownloadButtonIsCountedWhenShownAndOnItsFirstUse) {
  GetMediaElementSettings().media_document_download_button = true;
  // Counts may remain from earlier in the process, so the checks compare differences, not totals.
  const auto before = Samples(kMediaDocumentDownloadButtonHistogram);
  Document* document = Open("https://a.example/v.webm", "video/webm");
  EXPECT_EQ(Tree(document->Body()),
            "body(video(source,#shadow),#shadow(div(content,div(a('DOWNLOAD')))))");
  const auto shown = Samples(kMediaDocumentDownloadButtonHistogram);
  EXPECT_EQ(shown.first, before.first + 1);
  // Showing the button records a 0: one more sample, the same sum.
  EXPECT_EQ(shown.second, before.second);
  // A listener of its own, not the one on the page's button, called without a context or event.
  // The first call records and sets its flag; the second adds nothing.
  DownloadButtonListener listener;
  listener.HandleEvent(nullptr, nullptr);
  listener.HandleEvent(nullptr, nullptr);
  EXPECT_TRUE(listener.recorded());
  const auto used = Samples(kMediaDocumentDownloadButtonHistogram);
  EXPECT_EQ(used.first, shown.first + 1);
  // The first use records a 1. Starting from (0, 0), showing gives (1, 0) and the two calls
  // together (2, 1).
  EXPECT_EQ(used.second, shown.second + 1);
}

TEST_F(StandaloneDocumentsTest, PlainTextIsShownAsItStands) {
  // The text starts with a newline on purpose: an HTML parser drops a newline right after an
  // opening pre tag, so a careless document would lose it.
  Document* document = Open("https://a.example/notes.txt", "text/plain", u"\n<b>a & b</b>\n");
  ASSERT_NE(dynamic_cast<PlainTextDocument*>(document), nullptr);
  EXPECT_EQ(Run("document.compatMode"), "BackCompat");
  EXPECT_EQ(Run("document.body.children.length + ' ' + document.body.firstChild.localName"),
            "1 pre");
  // Stringified so that both newlines are visible in the result. The b tags come back as
  // characters, not as an element.
  EXPECT_EQ(Run("JSON.stringify(document.querySelector('pre').textContent)"),
            "\"\\n<b>a & b</b>\\n\"");
  // With true the markup opens the pre and adds a newline for the parser to drop, which protects
  // one in the text. The less-than sign and ampersand are escaped, the greater-than sign is not,
  // and the pre is left open.
  EXPECT_EQ(PreformattedTextMarkup(u"a<&>", true), "<pre>\na&lt;&amp;>");
  // With false there is no opening tag, just the escaped text, fit to follow earlier markup.
  EXPECT_EQ(PreformattedTextMarkup(u"<", false), "&lt;");
}

}  // namespace
}  // namespace engine
