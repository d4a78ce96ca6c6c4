// The styles of documents shown by engine views: root font units, the font shorthand, the
// body's colour, fixed HTML layouts, text decorations, pending sheets, stored recalculation
// styles, page rules, the device pixel ratio and the watched selectors the frame client hears of.

#include "engine/frame/page/engine_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/selector_watch.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "runtime_base/style/computed_style.h"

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
// A document of the visually ordered Hebrew encoding keeps its text as stored: its layout view's
// style says so, and the styles under it inherit that. The logical encodings leave it off.
TEST_F(EnginePageTest, AVisuallyOrderedEncodingMarksTheDocumentsStyles) {
  struct Case {
    const char* charset;
    const char* bytes;
    bool visual;
  };
  const Case cases[] = {
      {"iso-8859-8", "<p id=p>text</p>", true},
      {"iso-8859-8-i", "<p id=p>text</p>", false},
      {"", "<meta charset=iso-8859-8><p id=p>text</p>", true},
      {"", "<p id=p>text</p>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.bytes);
    Commit(c.bytes, "text/html", c.charset);
    Document* document = MainInProcessFrame()->document();
    EXPECT_EQ(document->visually_ordered(), c.visual);
    // The style update runs on the way to the computed value.
    EXPECT_EQ(
        RunInFrame(MainInProcessFrame(), "getComputedStyle(document.getElementById('p')).display"),
        "block");
    ASSERT_NE(document->layout_view(), nullptr);
    ComputedStyle* view_style =
        DomServices::Current().layout->LayoutViewStyle(document->layout_view());
    ASSERT_NE(view_style, nullptr);
    EXPECT_EQ(HasStyleFlag(*view_style, kVisualOrderFlag), c.visual);
    Element* p = document->GetElementById(InternedString("p"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->CurrentComputedStyle(), nullptr);
    EXPECT_EQ(HasStyleFlag(*p->CurrentComputedStyle(), kVisualOrderFlag), c.visual);
  }
}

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

// The page's settings and the frame's text zoom shape the computed font sizes: the default sizes
// give the medium keyword sizes of both families, the minimum font size raises every size, the
// minimum logical one sizes that follow their parent, and the text zoom scales them all and the
// line heights given as lengths.
TEST_F(EnginePageTest, FontSizesFollowThePagesSettingsAndTextZoom) {
  const char kPage[] =
      "<style>#em { font-size: 0.25em } #px { font-size: 5px; line-height: 10px }</style>"
      "<div id=plain>x</div><div id=em>x</div><div id=px>x</div><code id=code>x</code>";
  const char kSizes[] =
      "['plain', 'em', 'px', 'code'].map(function (id) {"
      "  return getComputedStyle(document.getElementById(id)).fontSize; }).join(' ') + ' / ' +"
      "  getComputedStyle(document.getElementById('px')).lineHeight";
  const struct {
    const char* name;
    int32_t default_size, fixed_size, minimum, logical;
    float text_zoom;
    const char* expected;
  } cases[] = {
      {"usual", 0, 0, 0, 0, 1, "16px 4px 5px 13px / 10px"},
      {"default sizes", 20, 10, 0, 0, 1, "20px 5px 5px 10px / 10px"},
      {"minimum", 0, 0, 6, 0, 1, "16px 6px 6px 13px / 10px"},
      {"logical minimum", 0, 0, 0, 6, 1, "16px 6px 5px 13px / 10px"},
      {"text zoom", 0, 0, 0, 0, 2, "32px 8px 10px 26px / 20px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageSettings* settings = MainInProcessFrame()->GetSettings();
    ASSERT_NE(settings, nullptr);
    settings->SetDefaultFontSize(c.default_size);
    settings->SetDefaultFixedFontSize(c.fixed_size);
    settings->SetMinimumFontSize(c.minimum);
    settings->SetMinimumLogicalFontSize(c.logical);
    Commit(kPage);
    ASSERT_TRUE(MainInProcessFrame()->SetTextZoomFactor(c.text_zoom));
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), kSizes), c.expected);
  }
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

// Page rules apply their normal declarations only: an important one is no part of a page's
// style, so the page setup's own margin stays where only such a declaration names it.
TEST_F(EnginePageTest, PageRulesApplyNoImportantDeclarations) {
  Commit(
      "<style>@page { margin-top: 3px; margin-bottom: 9px !important }"
      " @page :first { margin-left: 20px !important; margin-right: 4px }</style><p>x</p>");
  double width = 500, height = 800;
  int32_t m[4] = {1, 1, 1, 1};
  MainInProcessFrame()->document()->PageSizeAndMargins(0, &width, &height, &m[0], &m[1], &m[2],
                                                       &m[3]);
  EXPECT_EQ(std::vector<int32_t>(m, m + 4), (std::vector<int32_t>{3, 4, 1, 1}));
}

// The size a page rule asks for, from a page setup of 800 by 500: an orientation turns it, lengths
// and paper names replace it, and a value that does not parse leaves it alone.
// In a right-to-left document the first page is a left page (and still the first), the second
// a right one. (Page styles read the root's style as it stands: printing updates it first.)
TEST_F(EnginePageTest, ARightToLeftDocumentStartsOnALeftPage) {
  Commit(
      "<html dir=rtl><style>@page :left { size: 300px 400px } @page :right { size: 200px }"
      " @page :first { margin: 5px }</style><p>x</p></html>");
  Document* document = MainInProcessFrame()->document();
  document->UpdateStyleAndLayoutForNode(document->documentElement());
  const struct {
    int32_t index;
    double width, height;
    int32_t top_margin;
  } pages[] = {{0, 300, 400, 5}, {1, 200, 200, 1}, {2, 300, 400, 1}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.index);
    double width = 500, height = 800;
    int32_t m[4] = {1, 1, 1, 1};
    document->PageSizeAndMargins(page.index, &width, &height, &m[0], &m[1], &m[2], &m[3]);
    EXPECT_NEAR(width, page.width, 0.01);
    EXPECT_NEAR(height, page.height, 0.01);
    EXPECT_EQ(m[0], page.top_margin);
  }
}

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

// Page sizes are those of the paper: the page zoom scales the content, never the page box.
TEST_F(EnginePageTest, PageSizesIgnoreThePageZoom) {
  struct Case {
    const char* size;
    double width, height;
  } cases[] = {
      {"300px 400px", 300, 400},
      {"2in", 192, 192},
      {"10em 1cm", 160, 37.8},
      {"A4 landscape", 1122.52, 793.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Commit(std::string("<style>@page { size: ") + c.size + " }</style>");
    ASSERT_TRUE(MainInProcessFrame()->SetPageZoomFactor(2));
    double width = 800, height = 500;
    int32_t m[4] = {7, 7, 7, 7};
    MainInProcessFrame()->document()->PageSizeAndMargins(0, &width, &height, &m[0], &m[1], &m[2],
                                                         &m[3]);
    EXPECT_NEAR(width, c.width, 0.01);
    EXPECT_NEAR(height, c.height, 0.01);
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
  RecordingFrameClient client(&log, "scaled", nullptr);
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
