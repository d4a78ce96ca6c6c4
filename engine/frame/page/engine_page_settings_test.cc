// Running pages that answer from their frame and their page's settings: media queries over the
// frame's zoom and viewport, settings changes reaching the page's documents, and the settings
// that scripts, the parser and elements read.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/media/cached_media_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/test/test_strings.h"
#include "runtime_base/page/engine_view.h"

namespace engine {
namespace {

constexpr char kNarrowColour[] = "#FF3366CC";
constexpr char kWideColour[] = "#FFCC3366";

// A width query sees the view's width over the page zoom: zooming in narrows the page as much as
// shrinking the window does, and the style follows on the next paint.
TEST_F(EnginePageTest, WidthQueriesSeeTheViewOverThePageZoom) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px; background: "
      "#3366cc } @media (min-width: 500px) { div { background: #cc3366 } }</style><div></div>");
  InProcessFrame* frame = MainInProcessFrame();
  struct Case {
    int32_t width;
    float zoom;
    bool wide;
  } cases[] = {{800, 1, true},   {800, 2, false},   {1200, 2, true},
               {1200, 3, false}, {400, 0.5f, true}, {400, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " at zoom " << c.zoom);
    view_->Resize(c.width, 300);
    ASSERT_TRUE(frame->SetPageZoomFactor(c.zoom));
    std::string record;
    ASSERT_NE(view_->PaintContents(&record), nullptr);
    EXPECT_NE(record.find(c.wide ? kWideColour : kNarrowColour), std::string::npos) << record;
    EXPECT_EQ(RunInFrame(frame, "matchMedia('(min-width: 500px)').matches"),
              c.wide ? "true" : "false");
  }
  // The pixel ratio is the device's times the zoom.
  EXPECT_EQ(RunInFrame(frame, "matchMedia('(min-resolution: 2dppx)').matches"), "false");
  ASSERT_TRUE(frame->SetPageZoomFactor(2));
  EXPECT_EQ(RunInFrame(frame, "matchMedia('(min-resolution: 2dppx)').matches"), "true");
}

// The page hears its settings change: the media type override and the font size that ems in
// queries convert with re-evaluate the page's queries and lists, and its style follows.
TEST_F(EnginePageTest, ChangesOfTheMediaSettingsReachThePagesQueries) {
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px; background: "
      "#3366cc } @media print { div { background: #cc3366 } }</style><div></div>"
      "<script>const heard = []; const print = matchMedia('print');"
      "print.addListener(list => heard.push(list.matches));"
      "const wide = matchMedia('(min-width: 40em)');</script>");
  InProcessFrame* frame = MainInProcessFrame();
  PageSettings& settings = frame->page()->settings();
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_NE(record.find(kNarrowColour), std::string::npos) << record;
  EXPECT_EQ(RunInFrame(frame, "print.matches + ' ' + wide.matches"), "false true");

  // The paint after a change restyles; the lists' listeners hear of it at the animation frame
  // after that style update.
  settings.SetMediaTypeOverride(Str("print"));
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  EXPECT_NE(record.find(kWideColour), std::string::npos) << record;
  EXPECT_EQ(RunInFrame(frame, "print.matches + ' ' + heard.join()"), "true true");

  // An empty override is none; 40em at 25 pixels an em is 1000 pixels, wider than the view.
  settings.SetSettingByName(Str("mediaTypeOverride"), Str(""));
  settings.SetSettingByName(Str("defaultFontSize"), Str("25"));
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  EXPECT_NE(record.find(kNarrowColour), std::string::npos) << record;
  EXPECT_EQ(RunInFrame(frame, "print.matches + ' ' + wide.matches + ' ' + heard.join()"),
            "false false true,false");
}

// Device and colour queries see the screen the page's embedder describes: its size (in device
// pixels when the settings ask for them), and its depth as colour or monochrome bits. A screen the
// embedder cannot describe answers as the defaults do.
TEST_F(EnginePageTest, DeviceAndColourQueriesSeeTheEmbeddersScreen) {
  Commit("<p>x</p>");
  InProcessFrame* frame = MainInProcessFrame();
  const char* kProbe =
      "['(device-width: 1280px)', '(device-width: 2560px)', '(device-height: 1600px)', "
      "'(color: 10)', '(monochrome: 8)', '(color)'].map(q => matchMedia(q).matches ? 1 : 0)"
      ".join('')";
  struct Case {
    const char* what;
    bool known;
    bool monochrome;
    bool physical;
    const char* matches;
  } cases[] = {
      {"unknown", false, false, false, "000001"},
      {"colour", true, false, false, "100101"},
      {"monochrome", true, true, false, "100010"},
      {"in device pixels", true, false, true, "011101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main_.screen_known = c.known;
    main_.screen.device_scale_factor = 2;
    main_.screen.width = 1280;
    main_.screen.height = 800;
    main_.screen.depth = c.monochrome ? 8 : 10;
    main_.screen.is_monochrome = c.monochrome;
    frame->page()->settings().SetScreenSizeInPhysicalPixels(c.physical);
    const MediaValuesData data = MediaValuesData::FillFromDocument(frame->document());
    EXPECT_EQ(data.device_width, c.known ? (c.physical ? 2560 : 1280) : 0);
    EXPECT_EQ(data.color_bits, !c.known ? 24 : c.monochrome ? 0 : 10);
    EXPECT_EQ(data.monochrome_bits, c.known && c.monochrome ? 8 : 0);
    EXPECT_EQ(RunInFrame(frame, kProbe), c.matches);
  }
}

// The settings that scripts, elements and the parser read, each in a page of its own.
TEST_F(EnginePageTest, ScriptsElementsAndTheParserReadThePagesSettings) {
  // Scroll-blocking listeners that do not say are passive when the setting asks: their
  // preventDefault does nothing.
  const char* kPassiveProbe =
      "<div id=d></div><script>const d = document.getElementById('d');"
      "d.addEventListener('touchstart', e => e.preventDefault());"
      "function probe() { const e = new Event('touchstart', {cancelable: true});"
      "d.dispatchEvent(e); return e.defaultPrevented; }</script>";
  Commit(kPassiveProbe);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "probe()"), "true");
  MainInProcessFrame()->page()->settings().SetPassiveListenerDefault(2);
  Commit(kPassiveProbe);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "probe()"), "false");

  // With spatial navigation, an element listened to for clicks takes focus.
  const char* kFocusProbe =
      "<div id=d>x</div><script>const d = document.getElementById('d');"
      "d.addEventListener('click', () => {});</script>";
  Commit(kFocusProbe);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "d.focus(); document.activeElement === d"), "false");
  MainInProcessFrame()->page()->settings().SetSpatialNavigationEnabled(true);
  Commit(kFocusProbe);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "d.focus(); document.activeElement === d"), "true");

  // Spell checking that no ancestor decides follows the settings.
  Commit("<p id=p>text</p>");
  Element* p = MainInProcessFrame()->document()->GetElementById(InternedString("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsSpellcheckLikeAttributeOn());
  MainInProcessFrame()->page()->settings().SetSpellCheckByDefault(false);
  EXPECT_FALSE(p->IsSpellcheckLikeAttributeOn());

  // The page's full-screen setting decides what documents may ask for.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.fullscreenEnabled"), "true");
  MainInProcessFrame()->page()->settings().SetFullScreenSupported(false);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.fullscreenEnabled"), "false");

  // A document that may run script is parsed with scripting on: noscript holds text.
  Commit("<noscript><p id=n>x</p></noscript>");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.getElementById('n') === null"), "true");
}

// The embedder's preferences become the settings of the view's page: a view told to run no
// script commits documents whose scripts stay still, and whose noscript content is elements.
TEST_F(EnginePageTest, ThePreferencesOfTheViewBecomeItsPagesSettings) {
  runtime_base::EnginePreferences preferences;
  preferences.scripts_enabled = false;
  view_->ApplyPreferences(preferences);
  EXPECT_FALSE(MainInProcessFrame()->page()->settings().ScriptEnabled());
  Commit(
      "<title>before</title><script>document.title = 'ran'</script>"
      "<noscript><p id=n>x</p></noscript>");
  Document* document = MainInProcessFrame()->document();
  EXPECT_EQ(main_.title, u"before");
  EXPECT_NE(document->GetElementById(InternedString("n")), nullptr);

  preferences.scripts_enabled = true;
  view_->ApplyPreferences(preferences);
  EXPECT_TRUE(MainInProcessFrame()->page()->settings().ScriptEnabled());
  Commit("<title>before</title><script>document.title = 'ran'</script>");
  EXPECT_EQ(main_.title, u"ran");
}

}  // namespace
}  // namespace engine
