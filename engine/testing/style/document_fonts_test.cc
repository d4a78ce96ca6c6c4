// A document's own fonts in a laid-out frame: faces of font-face rules and of scripts, loaded
// from local names, fetched urls and font data, the text that lays out with them, and the font
// set scripts see (document.fonts) with its events, ready, load and check. Scripts log into a
// global array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/media/media_environment.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/font_resource.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

constexpr char kDejaVuPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocumentFontsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    files_["https://a.example/dejavu.ttf"] = ReadFile(kDejaVuPath);
    ASSERT_FALSE(files_["https://a.example/dejavu.ttf"].empty())
        << "fonts-dejavu-core is installed by tools/bootstrap";
    files_["https://a.example/not-a-font.ttf"] = "plain text, not font data";
  }
  // A laid-out frame of https://a.example/ showing `markup` (800 x 600, no body margin, 10px
  // text); fetches answer from `files_` (a missing URL fails), each on a task of its own.
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_fetcher([this](const std::string& url, ScriptFetchCallback done) {
      ++fetches_[url];
      auto found = files_.find(url);
      const bool ok = found != files_.end();
      (void)runner_->PostTask(
          KILN_FROM_HERE, base::BindOnce([](ScriptFetchCallback done, bool ok,
                                            std::string bytes) { done(ok, bytes); },
                                         std::move(done), ok, ok ? found->second : std::string()));
    });
    ShowPage(
        "<!doctype html><style>body { margin: 0; font: 10px serif }</style>"
        "<script>var log = [];</script>" +
        markup);
    LayOut();
  }
  void LayOut() { view_->UpdateLifecycleToState(kLifecycleLayoutClean); }
  std::string Log() { return Run("log.splice(0).join(' | ')"); }
  // Runs `source` in isolated world `world` of the frame and gives its result as text.
  // Note: each test takes a world of its own, since a world's wrapper map may still hold entries
  // of an earlier test's objects that the engine's own collections took.
  std::string RunIsolated(int32_t world, const char* source) {
    v8::HandleScope handles(isolate());
    std::vector<v8::Local<v8::Value>> results;
    frame_->script().ExecuteScriptInIsolatedWorld(world, {ScriptSourceText(source, "")}, &results);
    if (results.size() != 1 || results[0].IsEmpty()) return std::string("(none)");
    v8::String::Utf8Value text(isolate(), results[0]);
    return std::string(*text != nullptr ? *text : "(none)");
  }
  // The widths (1/64 px) of the text boxes that show `text`, in tree order.
  std::string TextWidths(const std::string& text) {
    const std::string dump =
        DumpLayoutTree(*static_cast<LayoutNode*>(frame_->document()->layout_view()));
    // Each box reads `TextBox "text" rect=X,Y WxH`; the width is the run of digits before 'x'.
    const std::string head = "TextBox \"" + text + "\" rect=";
    std::string widths;
    for (size_t at = dump.find(head); at != std::string::npos; at = dump.find(head, at + 1)) {
      size_t start = dump.find(' ', at + head.size());
      if (start == std::string::npos) break;
      size_t end = dump.find_first_not_of("0123456789", start + 1);
      if (end == std::string::npos || end == start + 1 || dump[end] != 'x') continue;
      widths += (widths.empty() ? "" : " ") + dump.substr(start + 1, end - start - 1);
    }
    return widths;
  }

  std::map<std::string, std::string> files_;
  std::map<std::string, int> fetches_;
};

// The installed test font advances every character one em: four characters at 10px are 40px.
constexpr char kSquaresWidth[] = "2560";

TEST_F(DocumentFontsTest, ARuleFaceFetchedForTextWinsOverTheInstalledFamilyOnceLoaded) {
  Load(
      "<style>@font-face { font-family: 'Kiln Test Squares'; src: url(missing.ttf), "
      "url(dejavu.ttf) format('truetype') } div { font-family: 'Kiln Test Squares' }</style>"
      "<script>for (const type of ['loading', 'loadingdone', 'loadingerror'])"
      "  document.fonts.addEventListener(type, (e) => log.push(e.type + ' ' +"
      "    e.fontfaces.map((f) => f.family + ':' + f.status).join(',')));"
      "document.fonts.ready.then((s) => log.push('ready ' + (s === document.fonts)));</script>"
      "<div>iiii</div><p>iiii</p>");
  // The first layout falls back to the installed family while the face's sources are fetched
  // (the missing one first, then the next).
  EXPECT_EQ(TextWidths("iiii"), std::string(kSquaresWidth) + " " + kSquaresWidth);
  EXPECT_EQ(Run("document.fonts.status"), "loading");
  runner_->RunUntilIdle();
  EXPECT_EQ(fetches_["https://a.example/missing.ttf"], 1);
  EXPECT_EQ(fetches_["https://a.example/dejavu.ttf"], 1);
  // Loaded, but the view needs layout for the new font: no done event and no ready yet.
  EXPECT_TRUE(view_->NeedsLayout());
  EXPECT_EQ(Log(), "loading ");
  EXPECT_EQ(Run("document.fonts.status"), "loading");
  LayOut();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "loadingdone Kiln Test Squares:loaded | ready true");
  EXPECT_EQ(Run("document.fonts.status"), "loaded");
  // The div's text is in the document's face (narrow i's); the paragraph's, in serif, is not.
  const std::string widths = TextWidths("iiii");
  const std::string div_width = widths.substr(0, widths.find(' '));
  EXPECT_LT(std::stoi(div_width), std::stoi(kSquaresWidth) / 2) << widths;
  EXPECT_EQ(widths.substr(widths.find(' ') + 1), kSquaresWidth);
}

// Each world sees the set through a wrapper of its own: a world that reads ready first does not
// take the main world's promise, and both settle once loading is over.
TEST_F(DocumentFontsTest, EachWorldThatReadsReadyGetsAPromiseOfItsOwn) {
  Load("<div style=\"font-family: 'Far'\">iiii</div>");
  v8::HandleScope handles(isolate());
  EXPECT_EQ(RunIsolated(7,
                        "var seen = []; document.fonts.add(new FontFace('Far', 'url(dejavu.ttf)'))"
                        ".values().next().value.load();"
                        "document.fonts.ready.then((s) => seen.push(s === document.fonts));"
                        "document.fonts.status"),
            "loading");
  EXPECT_EQ(Run("document.fonts.ready.then((s) => log.push('ready ' + (s === document.fonts)));"
                "document.fonts.status"),
            "loading");
  runner_->RunUntilIdle();
  LayOut();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "ready true");
  EXPECT_EQ(RunIsolated(7, "seen.join()"), "true");
  // Read again later, each world's promise is the one it was given, already resolved.
  EXPECT_EQ(Run("document.fonts.ready.then(() => log.push('again')); 'ok'"), "ok");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "again");
}

// A face's loaded promise is per world too: the main world asking after another world does not
// take that world's promise, for a face that loads and for one that fails.
TEST_F(DocumentFontsTest, EachWorldThatAsksForLoadedGetsAPromiseOfItsOwn) {
  Load("");
  EXPECT_EQ(Run("var good = new FontFace('Good', 'url(dejavu.ttf)');"
                "var bad = new FontFace('Bad', 'url(not-a-font.ttf)');"
                "document.fonts.add(good); document.fonts.add(bad); 'ok'"),
            "ok");
  EXPECT_EQ(RunIsolated(8,
                        "var seen = []; const [good, bad] = [...document.fonts.values()];"
                        "good.loaded.then((f) => seen.push('good ' + f.status));"
                        "bad.loaded.catch((e) => seen.push('bad ' + e.name));"
                        "good.status"),
            "unloaded");
  EXPECT_EQ(Run("good.loaded.then((f) => log.push('good ' + f.status));"
                "bad.loaded.catch((e) => log.push('bad ' + e.name));"
                "good.load(); bad.load(); 'ok'"),
            "ok");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "bad NetworkError | good loaded");
  EXPECT_EQ(RunIsolated(8, "seen.join(' | ')"), "bad NetworkError | good loaded");
}

TEST_F(DocumentFontsTest, FacesThatFailReportTheErrorEventAndRejectLoadOnce) {
  Load("<style>@font-face { font-family: Broken; src: url(not-a-font.ttf) }</style>");
  EXPECT_EQ(Run("const rule = document.fonts.values().next().value;"
                "const gone = new FontFace('Broken', 'local(No Such Font Anywhere)');"
                "document.fonts.add(gone) === document.fonts"),
            "true");
  EXPECT_EQ(Run("for (const type of ['loading', 'loadingdone', 'loadingerror'])"
                "  document.fonts.addEventListener(type, (e) => log.push(e.type + ' ' +"
                "    e.fontfaces.length));"
                "document.fonts.load('12px Broken, serif', 'x').then(() => log.push('resolved'),"
                "  (e) => log.push('rejected ' + e.name));"
                "[rule.status, gone.status].join(' ')"),
            "loading error");
  runner_->RunUntilIdle();
  LayOut();
  runner_->RunUntilIdle();
  // One rejection, with the first failure (the local face, at once); the fetched bytes that do
  // not decode fail the rule's face later. The done event lists no face, the error event both.
  EXPECT_EQ(Log(), "rejected NetworkError | loading 0 | loadingdone 0 | loadingerror 2");
  EXPECT_EQ(Run("[rule.status, gone.status, document.fonts.status].join(' ')"),
            "error error loaded");
}

// While the page settings refuse downloadable fonts a face skips its url sources without
// fetching them: one with only a url fails, one with an installed family after it loads that.
// Allowed again, a url source is fetched once and loads.
TEST_F(DocumentFontsTest, RefusedDownloadsSkipUrlSourcesAndKeepLocalOnes) {
  struct Case {
    bool allowed;
    const char* source;
    const char* status;
    int fetches;
  } cases[] = {
      {false, "url(dejavu.ttf)", "error", 0},
      {false, "url(dejavu.ttf), local(\"Kiln Test Squares\")", "loaded", 0},
      {false, "local(\"Kiln Test Squares\")", "loaded", 0},
      {true, "url(dejavu.ttf), local(\"Kiln Test Squares\")", "loaded", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Load("");
    fetches_.clear();
    frame_->GetSettings()->SetDownloadableFontsEnabled(c.allowed);
    Run(std::string("var face = new FontFace('Face', '") + c.source +
        "'); face.load().catch(() => {});");
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("face.status"), c.status);
    EXPECT_EQ(fetches_["https://a.example/dejavu.ttf"], c.fetches);
  }
}

TEST_F(DocumentFontsTest, APausedDocumentHoldsTheEventsUntilItResumes) {
  Load("");
  EXPECT_EQ(Run("var far = new FontFace('Far', 'url(dejavu.ttf)'); document.fonts.add(far);"
                "for (const type of ['loading', 'loadingdone', 'loadingerror'])"
                "  document.fonts.addEventListener(type, (e) => log.push(e.type + ' ' +"
                "    e.fontfaces.length));"
                "far.load(); far.status + ' ' + document.fonts.status"),
            "loading loading");
  frame_->document()->SetContextPaused(true);
  runner_->RunUntilIdle();
  LayOut();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "");
  frame_->document()->SetContextPaused(false);
  runner_->RunUntilIdle();
  LayOut();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "loading 0 | loadingdone 1");
  EXPECT_EQ(Run("far.status + ' ' + document.fonts.status"), "loaded loaded");
}

TEST_F(DocumentFontsTest, ScriptsAddDeleteAndIterateTheSetBesideRuleFaces) {
  Load("<style>@font-face { font-family: Ruled; src: local('Kiln Test Squares') }</style>");
  EXPECT_EQ(Run("const fonts = document.fonts; const ruled = [...fonts][0];"
                "const mine = new FontFace('Mine', 'local(\"Kiln Test Squares\")');"
                "const other = new FontFace('Other', 'local(\"Kiln Test Squares\")');"
                "[fonts.constructor.name, fonts.size, ruled.family, fonts.has(ruled),"
                " fonts.delete(ruled), fonts.add(ruled) === fonts, fonts.size].join(' ')"),
            "FontFaceSet 1 Ruled true false true 1");
  EXPECT_EQ(
      Run("fonts.add(mine).add(other).add(mine);"
          "const seen = []; fonts.forEach((v, k, s) => seen.push(v.family + (v === k) +"
          " (s === fonts)));"
          "const it = fonts.values(); fonts.delete(other);"
          "[seen.join(','), [...it].map((f) => f.family).join(','), fonts.size,"
          " fonts.has(other), [...fonts.entries()].map(([k, v]) => k === v).join()].join(' ')"),
      "Ruledtruetrue,Minetruetrue,Othertruetrue Ruled,Mine,Other 2 false true,true");
  EXPECT_EQ(Run("fonts.clear(); [fonts.size, fonts.has(ruled), fonts.has(mine)].join(' ')"),
            "1 true false");
  EXPECT_EQ(Run("try { fonts.add({}) } catch (e) { e.constructor.name }"), "TypeError");
}

TEST_F(DocumentFontsTest, LoadAndCheckResolveFontStrings) {
  Load("");
  Run("var face = new FontFace('Later', 'local(\"Kiln Test Squares\")');"
      "document.fonts.add(face)");
  // check(): families the platform has, families no one has, and the set's unloaded face.
  const std::pair<const char*, const char*> kChecks[] = {
      {"document.fonts.check('10px \"Kiln Test Squares\"')", "true"},
      {"document.fonts.check('bold 10px serif')", "true"},
      {"document.fonts.check('10px No Such Family At All')", "false"},
      {"document.fonts.check('10px Later')", "false"},
      {"document.fonts.check('10px Later', '')", "true"},
      {"try { document.fonts.check('not a font') } catch (e) { e.name }", "SyntaxError"},
      {"try { document.fonts.check('inherit') } catch (e) { e.name }", "SyntaxError"},
  };
  for (const auto& [script, result] : kChecks) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Run(script), result);
  }
  // load(): nothing matches (resolved empty at once), a syntax error, then the face.
  Run("document.fonts.load('10px Nothing').then((f) => log.push('empty ' + f.length));"
      "document.fonts.load('initial').catch((e) => log.push(e.name));"
      "document.fonts.load('italic 10px Later, serif').then((f) => log.push("
      "  f.map((x) => x.family + ':' + x.status).join()))");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "empty 0 | SyntaxError | Later:loaded");
  EXPECT_EQ(Run("document.fonts.check('10px Later')"), "true");
}

// Sizes and weights of a font string are computed onto the 10px default font: relative sizes
// measure it, keywords follow the settings, bolder and lighter step from its weight.
TEST_F(DocumentFontsTest, FontStringsResolveRelativeSizesAndWeights) {
  Load("");
  const struct {
    const char* font;
    float size;
    int weight;
    bool italic;
  } kCases[] = {
      {"12px Body", 12, 400, false},
      {"2em Body", 20, 400, false},
      {"150% Body", 15, 400, false},
      {"2rem Body", 32, 400, false},
      {"medium Body", 16, 400, false},
      {"bolder 10px Body", 10, 700, false},
      {"lighter 10px Body", 10, 100, false},
      {"italic 600 1.5em Body", 15, 600, true},
      // Relative keywords step from the default's 10px; absolute ones follow the settings.
      {"larger Body", 12, 400, false},
      {"smaller Body", 10 / 1.2f, 400, false},
      {"x-large Body", 24, 400, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.font);
    runtime_base::FontDescription description;
    RefString font;
    MakeRefString(&font, c.font);
    ASSERT_TRUE(ResolveFontString(frame_->document(), font, &description));
    EXPECT_FLOAT_EQ(description.size, c.size);
    EXPECT_EQ(description.weight, c.weight);
    EXPECT_EQ(description.italic, c.italic);
    ASSERT_FALSE(description.families.empty());
    EXPECT_EQ(description.families[0], "Body");
  }
}

TEST_F(DocumentFontsTest, AFaceMadeFromFontDataLaysOutTextAtOnce) {
  Load("<div style=\"font-family: Data\">iiii</div>");
  DefineInFrame(frame_, "fontBytes", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
    const std::string& bytes = files_["https://a.example/dejavu.ttf"];
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(info.GetIsolate(), bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer->Data()));
    info.GetReturnValue().Set(buffer);
  });
  EXPECT_EQ(TextWidths("iiii"), kSquaresWidth);
  EXPECT_EQ(Run("const data = new FontFace('Data', fontBytes()); document.fonts.add(data);"
                "data.status + ' ' + document.fonts.status"),
            "loaded loaded");
  // Adding the face tells the view to lay its text out again.
  EXPECT_TRUE(view_->NeedsLayout());
  LayOut();
  EXPECT_LT(std::stoi(TextWidths("iiii")), std::stoi(kSquaresWidth) / 2);
  EXPECT_EQ(Run("document.fonts.delete(data)"), "true");
  LayOut();
  EXPECT_EQ(TextWidths("iiii"), kSquaresWidth);
}

TEST_F(DocumentFontsTest, FontFaceRuleTextListsItsDescriptors) {
  Load("<style>@font-face { font-family: Ruled; src: local(Somewhere) } @font-face { }</style>");
  EXPECT_EQ(Run("const rules = document.styleSheets[1].cssRules;"
                "Array.from({length: rules.length}, (_, i) => rules[i].cssText).join(' / ')"),
            "@font-face { font-family: Ruled; src: local(\"Somewhere\"); } / @font-face { }");
}

// Services the document's next animation frame.
void ServiceFrame(Document& document) {
  AnimationFrameQueue* queue = document.EnsureAnimationFrameQueue();
  while (queue->suspension_count() != 0) queue->Resume();
  queue->ServiceAnimationFrame();
}

TEST_F(DocumentFontsTest, AResizeFiresTheChangeEventsOfMediaQueryLists) {
  Load("");
  // The media features follow the view's size through this environment.
  FixedMediaEnvironment environment;
  environment.viewport_width = 800;
  DocumentMediaMatcher* matcher = DocumentMediaMatcher::For(*frame_->document());
  ASSERT_NE(matcher, nullptr);
  matcher->SetEnvironmentForTesting(&environment);
  EXPECT_EQ(Run("const wide = matchMedia('(min-width: 500px)');"
                "wide.onchange = (e) => log.push('change ' + wide.matches);"
                "wide.addListener((l) => log.push('legacy ' + l.matches)); wide.matches"),
            "true");
  environment.viewport_width = 300;
  view_->Resize({300, 600});
  // The change events and the legacy listeners wait for the document's next animation frame.
  EXPECT_EQ(Log(), "");
  ServiceFrame(*frame_->document());
  EXPECT_EQ(Log(), "legacy false | change false");
  // A resize that leaves the result as it was fires nothing.
  view_->Resize({300, 400});
  ServiceFrame(*frame_->document());
  EXPECT_EQ(Log(), "");
  environment.viewport_width = 900;
  view_->Resize({900, 400});
  ServiceFrame(*frame_->document());
  EXPECT_EQ(Log(), "legacy true | change true");
  matcher->SetEnvironmentForTesting(nullptr);
}

TEST_F(DocumentFontsTest, ASourceValueFetchesItsFontFileThroughTheFrame) {
  Load("<p>x</p>");
  auto source = [](const char* url) {
    return GcRootHandle<FontFaceSourceValue>(FontFaceSourceValue::CreateUrl(
        InternedString(url), InternedString(url), InternedString(), 0));
  };
  GcRootHandle<FontFaceSourceValue> font = source("https://a.example/dejavu.ttf");
  GcRootHandle<FontResource> resource = font.Get()->Fetch(*frame_->document());
  ASSERT_NE(resource.Get(), nullptr);
  EXPECT_EQ(resource.Get()->status(), FontResource::kPending);
  runner_->RunUntilIdle();
  EXPECT_EQ(resource.Get()->status(), FontResource::kLoaded);
  EXPECT_EQ(resource.Get()->bytes(), files_["https://a.example/dejavu.ttf"]);
  // Fetched once, however often the value is asked.
  EXPECT_EQ(font.Get()->Fetch(*frame_->document()), resource.Get());
  EXPECT_EQ(fetches_["https://a.example/dejavu.ttf"], 1);

  GcRootHandle<FontFaceSourceValue> missing = source("https://a.example/missing.ttf");
  GcRootHandle<FontResource> failed = missing.Get()->Fetch(*frame_->document());
  ASSERT_NE(failed.Get(), nullptr);
  runner_->RunUntilIdle();
  EXPECT_EQ(failed.Get()->status(), FontResource::kLoadError);
}

}  // namespace
}  // namespace engine
