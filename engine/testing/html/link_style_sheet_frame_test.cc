// Link elements in a running page: a `<link rel=stylesheet>` sheet is fetched through the frame's
// resource fetcher (here from files on disk), applies its rules once it arrives, fires load (or
// error for a missing file) and holds rendering back only while a parser-made sheet whose media
// matches and that is not an alternate is on its way; relList reads and writes the rel tokens; an
// import link loads its document into the master's import tree.

#include <gtest/gtest.h>
#include <v8.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_resource.h"
#include "engine/html/html_names.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

class LinkStyleSheetFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "link-sheets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    RenderedFrameTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name) << text;
  }

  // A frame whose fetches read the file of the URL's path under the test's folder (a missing one
  // fails), each answered on a task of its own, or held while `hold_` is set.
  void Show(const std::string& html) {
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher([this](const std::string& url,
                                               runtime_base::FetchCorsMode mode,
                                               ScriptResponseCallback done) {
      requests_.push_back(url);
      modes_.push_back(mode);
      if (hold_) {
        held_.emplace_back(url, std::move(done));
        return;
      }
      Answer(url, std::move(done), mode);
    });
    ShowPage(html);
  }
  // Another origin's URL (host b.example) answers as the fetch layer types it: opaque without
  // CORS, cors with it when the URL is in `cors_allowed_`, else a network error.
  void Answer(const std::string& url, ScriptResponseCallback done,
              runtime_base::FetchCorsMode mode = runtime_base::FetchCorsMode::kNoCors) {
    runtime_base::ParsedUrl parsed(url);
    std::ifstream file(dir_ + parsed.path(), std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    bool ok = static_cast<bool>(file);
    runtime_base::FetchResponseType type = opaque_.count(url) != 0
                                               ? runtime_base::FetchResponseType::kOpaque
                                               : runtime_base::FetchResponseType::kBasic;
    if (parsed.host() == "b.example") {
      if (mode == runtime_base::FetchCorsMode::kNoCors) {
        type = runtime_base::FetchResponseType::kOpaque;
      } else if (cors_allowed_.count(url) != 0) {
        type = runtime_base::FetchResponseType::kCors;
      } else {
        ok = false;
      }
    }
    (void)runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](ScriptResponseCallback done, bool ok, std::string bytes,
                          runtime_base::FetchResponseType type) { done(ok, bytes, type); },
                       std::move(done), ok, ok ? text.str() : std::string(), type));
  }
  void ReleaseHeld() {
    hold_ = false;
    std::vector<std::pair<std::string, ScriptResponseCallback>> held = std::move(held_);
    held_.clear();
    for (auto& [url, done] : held) Answer(url, std::move(done));
    runner_->RunUntilIdle();
  }
  int32_t RenderBlockingSheets() {
    return frame_->document()->style_engine()->pending_render_blocking_sheets();
  }

  std::string dir_;
  std::vector<std::string> requests_;
  std::vector<runtime_base::FetchCorsMode> modes_;
  // Another origin's URLs whose server lets the page's origin read them.
  std::set<std::string> cors_allowed_;
  // URLs answered as another origin's response the page may not read.
  std::set<std::string> opaque_;
  bool hold_ = false;
  std::vector<std::pair<std::string, ScriptResponseCallback>> held_;
};

TEST_F(LinkStyleSheetFrameTest, ALinkedSheetAppliesItsRulesAndFiresLoad) {
  Write("page.css", "#d { color: rgb(1, 2, 3); width: 30px } @media print { #d { width: 5px } }");
  hold_ = true;
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link id=l rel=stylesheet href=page.css onload=\"events.push('load')\" "
      "onerror=\"events.push('error')\"></head><body><div id=d></div></body>");
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/page.css"});
  // Made by the parser in the head, for every medium: rendering waits for it.
  EXPECT_EQ(RenderBlockingSheets(), 1);
  EXPECT_EQ(Run("getComputedStyle(d).color"), "rgb(0, 0, 0)");
  ReleaseHeld();
  EXPECT_EQ(RenderBlockingSheets(), 0);
  EXPECT_EQ(Run("[getComputedStyle(d).color, getComputedStyle(d).width].join()"),
            "rgb(1, 2, 3),30px");
  EXPECT_EQ(Run("events.join()"), "load");
  EXPECT_EQ(Run("[document.styleSheets.length, document.styleSheets[0].href].join()"),
            "1,https://a.example/page.css");

  // Removing the link takes its rules away.
  EXPECT_EQ(Run("l.remove(); [getComputedStyle(d).width, document.styleSheets.length].join()"),
            "784px,0");
}

TEST_F(LinkStyleSheetFrameTest, AMissingSheetFiresErrorAndAppliesNothing) {
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link rel=stylesheet href=missing.css onload=\"events.push('load')\" "
      "onerror=\"events.push('error')\"></head><body><div id=d></div></body>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("events.join()"), "error");
  EXPECT_EQ(Run("getComputedStyle(d).width"), "784px");
  EXPECT_EQ(RenderBlockingSheets(), 0);
}

// Which sheets hold rendering back while they load: only a parser-made one whose media matches
// and that is no alternate. The others still load; a print sheet and an alternate one do not
// apply on the screen.
TEST_F(LinkStyleSheetFrameTest, OnlyMatchingParserMadeSheetsBlockRendering) {
  Write("print.css", "#d { width: 11px }");
  Write("alt.css", "#d { height: 12px }");
  Write("script.css", "#d { min-width: 13px }");
  hold_ = true;
  Show(
      "<!doctype html><head><link rel=stylesheet media=print href=print.css>"
      "<link rel='alternate stylesheet' title=Other href=alt.css></head>"
      "<body><div id=d></div></body>");
  StyleEngineState* style = frame_->document()->style_engine();
  // Neither holds rendering back nor counts among the sheets scripts wait for.
  EXPECT_EQ(RenderBlockingSheets(), 0);
  EXPECT_EQ(style->pending_sheets(), 0);
  Run("var s = document.createElement('link'); s.rel = 'stylesheet'; s.href = 'script.css';"
      "document.head.appendChild(s)");
  EXPECT_EQ(RenderBlockingSheets(), 0);
  EXPECT_EQ(style->pending_sheets(), 0);
  EXPECT_EQ(requests_.size(), 3u);
  ReleaseHeld();
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height,"
                " getComputedStyle(d).minWidth].join()"),
            "784px,0px,13px");
}

// A title given to a connected sheet link names the preferred sheet set, unless its href is
// blank (spaces only): such a link names no sheet.
TEST_F(LinkStyleSheetFrameTest, ATitleNamesThePreferredSetOnlyForANonBlankHref) {
  Write("b.css", "");
  Show(
      "<!doctype html><head><link id=blank rel=stylesheet href='  '>"
      "<link id=named rel=stylesheet href=b.css></head>");
  runner_->RunUntilIdle();
  StyleEngineState* style = frame_->document()->style_engine();
  Run("blank.setAttribute('title', 'Blank')");
  EXPECT_EQ(Utf8Text(style->PreferredSheetSetName()), "");
  Run("named.setAttribute('title', 'Named')");
  EXPECT_EQ(Utf8Text(style->PreferredSheetSetName()), "Named");
  EXPECT_EQ(Utf8Text(style->SelectedSheetSetName()), "Named");
}

// While sheets load: an alternate sheet script enables starts to count as pending, a link removed
// stops counting, and the enabled alternate applies once it arrives.
TEST_F(LinkStyleSheetFrameTest,
       EnablingAnAlternateWhileItLoadsCountsItAndRemovingALinkEndsItsWait) {
  Write("alt.css", "#d { width: 7px }");
  Write("main.css", "#d { height: 8px }");
  hold_ = true;
  Show(
      "<!doctype html><head><link id=a rel='alternate stylesheet' title=Alt href=alt.css>"
      "<link id=m rel=stylesheet href=main.css></head><body><div id=d></div></body>");
  StyleEngineState* style = frame_->document()->style_engine();
  EXPECT_EQ(style->pending_sheets(), 1);
  Run("a.disabled = true; a.disabled = false;");
  EXPECT_EQ(style->pending_sheets(), 2);
  Run("m.remove()");
  EXPECT_EQ(style->pending_sheets(), 1);
  ReleaseHeld();
  EXPECT_EQ(style->pending_sheets(), 0);
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height].join()"), "7px,0px");
}

// Elements styled while a sheet that holds rendering back loads get the placeholder style; once
// the sheet arrives they are styled again, also those the new sheet's rules do not name.
TEST_F(LinkStyleSheetFrameTest, PlaceholderStylesGoOnceTheSheetArrives) {
  Write("late.css", "#l { height: 6px }");
  hold_ = true;
  Show(
      "<!doctype html><head><link rel=stylesheet href=late.css>"
      "<style>#i { width: 3px }</style></head><body><div id=i></div><div id=l></div></body>");
  view_->RunFullLifecycle();
  EXPECT_TRUE(frame_->document()->placeholder_styles());
  ReleaseHeld();
  EXPECT_EQ(Run("[getComputedStyle(i).width, getComputedStyle(l).height].join()"), "3px,6px");
}

// Sheet sets: a sheet without a title always applies; the first titled one names the preferred
// set, whose sheets apply while a link or style element titled for another set does not; an
// alternate applies once script enables it, whatever its title, also after it has arrived; the
// disabled attribute disables a sheet whatever its value.
TEST_F(LinkStyleSheetFrameTest, OnlyTheSelectedSetOfTitledSheetsApplies) {
  Write("always.css", "#d { min-width: 1px }");
  Write("plain.css", "#d { width: 10px }");
  Write("other.css", "#d { width: 20px; height: 20px }");
  Write("more.css", "#d { min-height: 4px }");
  Write("large.css", "#d { width: 30px }");
  Show(
      "<!doctype html><head><link rel=stylesheet href=always.css>"
      "<link rel=stylesheet title=Plain href=plain.css>"
      "<link rel=stylesheet title=Other href=other.css>"
      "<link rel=stylesheet title=Plain href=more.css>"
      "<link id=large rel='alternate stylesheet' title=Large href=large.css>"
      "<style title=Other>#d { max-width: 5px }</style></head><body><div id=d></div></body>");
  runner_->RunUntilIdle();
  const std::string read =
      "[getComputedStyle(d).minWidth, getComputedStyle(d).width, getComputedStyle(d).height,"
      " getComputedStyle(d).minHeight, getComputedStyle(d).maxWidth].join()";
  EXPECT_EQ(Run(read), "1px,10px,4px,4px,none");
  EXPECT_EQ(Utf8Text(frame_->document()->style_engine()->SelectedSheetSetName()), "Plain");
  // Setting the disabled attribute, even empty, disables a sheet; taking it away enables the
  // alternate, which has already arrived.
  Run("large.disabled = true");
  EXPECT_EQ(Run("large.getAttribute('disabled')"), "");
  EXPECT_EQ(Run("String(large.sheet.disabled)"), "true");
  Run("large.disabled = false");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run(read), "1px,30px,4px,4px,none");
}

// The integrity attribute: a sheet whose bytes match applies and fires load; one that does not
// match, or another origin's the page may not read, applies nothing, fires error once and stops
// holding rendering back.
TEST_F(LinkStyleSheetFrameTest, IntegrityMetadataGuardsTheSheetsBytes) {
  Write("good.css", "#d { width: 21px }");
  Write("bad.css", "#d { height: 22px }");
  Write("other.css", "#d { min-width: 23px }");
  const std::string digest = "sha256-lxB5IcJ3kx9AjmAeb5BkLrcyy2d6GX7QAuRCG3qx0Ks=";
  hold_ = true;
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link rel=stylesheet href=good.css integrity='" +
      digest +
      "' "
      "onload=\"events.push('good load')\" onerror=\"events.push('good error')\">"
      "<link rel=stylesheet href=bad.css integrity='" +
      digest +
      "' "
      "onload=\"events.push('bad load')\" onerror=\"events.push('bad error')\">"
      "<link rel=stylesheet href=https://b.example/other.css integrity='" +
      digest +
      "' "
      "onload=\"events.push('other load')\" onerror=\"events.push('other error')\">"
      "</head><body><div id=d></div></body>");
  EXPECT_EQ(RenderBlockingSheets(), 3);
  ReleaseHeld();
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RenderBlockingSheets(), 0);
  EXPECT_EQ(Run("events.join()"), "good load,bad error,other error");
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height,"
                " getComputedStyle(d).minWidth, document.styleSheets.length].join()"),
            "21px,0px,0px,1");

  // Metadata given after the request went out checks nothing: the request carried none.
  hold_ = true;
  Run("var late = document.createElement('link'); late.rel = 'stylesheet';"
      "late.href = 'bad.css'; late.onload = () => events.push('late load');"
      "document.head.appendChild(late);"
      "late.setAttribute('integrity', '" +
      digest + "')");
  ReleaseHeld();
  EXPECT_EQ(Run("[events.join(), getComputedStyle(d).height].join()"),
            "good load,bad error,other error,late load,22px");
}

// The crossorigin attribute asks in a CORS mode: a sheet another origin's server lets the page
// read shows its rules to scripts; one fetched without CORS applies but hides them; one the server
// refuses under CORS is an error.
TEST_F(LinkStyleSheetFrameTest, ACrossOriginSheetShowsItsRulesOnlyWhenCorsAllowsIt) {
  Write("open.css", "#d { width: 31px }");
  Write("closed.css", "#d { height: 32px }");
  Write("refused.css", "#d { min-width: 33px }");
  cors_allowed_.insert("https://b.example/open.css");
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link id=o rel=stylesheet crossorigin href=https://b.example/open.css>"
      "<link id=c rel=stylesheet href=https://b.example/closed.css>"
      "<link id=r rel=stylesheet crossorigin=anonymous href=https://b.example/refused.css "
      "onerror=\"events.push('refused error')\"></head><body><div id=d></div></body>");
  runner_->RunUntilIdle();
  isolate()->PerformMicrotaskCheckpoint();
  ASSERT_EQ(modes_.size(), 3u);
  EXPECT_EQ(modes_[0], runtime_base::FetchCorsMode::kAnonymous);
  EXPECT_EQ(modes_[1], runtime_base::FetchCorsMode::kNoCors);
  EXPECT_EQ(Run("events.join()"), "refused error");
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height,"
                " getComputedStyle(d).minWidth].join()"),
            "31px,32px,0px");
  EXPECT_EQ(Run("var sheets = document.styleSheets;"
                "[sheets[0].cssRules.length, sheets[1].cssRules === null].join()"),
            "1,true");
  // A same-origin sheet is readable without CORS.
  Write("own.css", "#d { color: red }");
  Run("var own = document.createElement('link'); own.rel = 'stylesheet'; own.href = 'own.css';"
      "document.head.appendChild(own)");
  runner_->RunUntilIdle();
  // The refused sheet left nothing in the list.
  EXPECT_EQ(Run("[sheets.length, sheets[2].href, sheets[2].cssRules.length, r.sheet].join()"),
            "3,https://a.example/own.css,1,");
}

// The link's sheet property reads the sheet it attached: null while the first load is on its way,
// the same object the document lists once it arrives. Each new href loads again and fires its own
// event; one that fails takes the old sheet away and leaves none behind, in the list or on the
// link.
TEST_F(LinkStyleSheetFrameTest, EachHrefLoadsItsOwnSheetAndFiresItsOwnEvent) {
  Write("one.css", "#d { width: 41px }");
  Write("two.css", "#d { width: 42px }");
  hold_ = true;
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link id=l rel=stylesheet href=one.css onload=\"events.push('load ' + l.sheet.href)\" "
      "onerror=\"events.push('error ' + l.sheet)\"></head><body><div id=d></div></body>");
  EXPECT_EQ(Run("String(l.sheet)"), "null");
  ReleaseHeld();
  EXPECT_EQ(Run("[l.sheet instanceof CSSStyleSheet, l.sheet === document.styleSheets[0],"
                " getComputedStyle(d).width].join()"),
            "true,true,41px");

  struct Case {
    const char* href;
    const char* events;
    const char* state;  // sheets listed, the width, whether the link has a sheet
  } cases[] = {
      {"two.css", "load https://a.example/one.css,load https://a.example/two.css", "1,42px,true"},
      {"missing.css", "load https://a.example/one.css,load https://a.example/two.css,error null",
       "0,784px,false"},
      {"one.css",
       "load https://a.example/one.css,load https://a.example/two.css,error null,"
       "load https://a.example/one.css",
       "1,41px,true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    Run(std::string("l.href = '") + c.href + "'");
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("events.join()"), c.events);
    EXPECT_EQ(Run("[document.styleSheets.length, getComputedStyle(d).width, l.sheet !== null]"
                  ".join()"),
              c.state);
  }
  EXPECT_EQ(RenderBlockingSheets(), 0);
}

TEST_F(LinkStyleSheetFrameTest, RelListReadsAndWritesTheRelTokens) {
  Show("<!doctype html><link id=l rel='stylesheet ALTERNATE bogus' href=none.css>");
  EXPECT_EQ(Run("[l.relList.length, l.relList.item(1), l.relList.item(3),"
                " l.relList.contains('bogus'), l.relList.contains('icon')].join()"),
            "3,ALTERNATE,,true,false");
  EXPECT_EQ(Run("[l.relList.supports('stylesheet'), l.relList.supports('PreLoad'),"
                " l.relList.supports('bogus')].join()"),
            "true,true,false");
  // An empty rel has no tokens; assigning to relList writes rel.
  EXPECT_EQ(Run("l.rel = ''; l.relList.length"), "0");
  EXPECT_EQ(Run("l.relList = 'icon next'; [l.getAttribute('rel'), l.relList.length].join()"),
            "icon next,2");
  EXPECT_EQ(Run("l.relList.add('prefetch'); l.rel"), "icon next prefetch");
}

// An import link loads its document through the same fetcher into the master's import tree and
// fires load; a missing document, or one another origin does not let the page read, fires error and
// gives no document.
TEST_F(LinkStyleSheetFrameTest, AnImportLinkLoadsItsDocumentAndFiresLoad) {
  Write("part.html", "<p id=inside>imported</p>");
  Write("closed.html", "<p id=secret>not for the page</p>");
  opaque_.insert("https://a.example/closed.html");
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link id=l rel=import href=part.html onload=\"events.push('load')\" "
      "onerror=\"events.push('error')\">"
      "<link id=m rel=import href=missing.html onload=\"events.push('missing load')\" "
      "onerror=\"events.push('missing error')\">"
      "<link id=o rel=import href=closed.html onerror=\"events.push('closed error')\"></head>");
  for (int i = 0; i < 3; ++i) {
    runner_->RunUntilIdle();
    isolate()->PerformMicrotaskCheckpoint();
  }
  // An answer the page may not read is no document.
  EXPECT_EQ(Run("events.join()"), "load,missing error,closed error");
  LinkElement* l = ToLinkElement(frame_->document()->GetElementById(InternedString("l")));
  LinkElement* m = ToLinkElement(frame_->document()->GetElementById(InternedString("m")));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(m, nullptr);
  Document* imported = l->ImportedDocument();
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->imports_master(), frame_->document());
  EXPECT_NE(imported->GetElementById(InternedString("inside")), nullptr);
  EXPECT_EQ(m->ImportedDocument(), nullptr);
  LinkElement* o = ToLinkElement(frame_->document()->GetElementById(InternedString("o")));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ImportedDocument(), nullptr);
  // The imports that finished told the master's style that its imports changed.
  ASSERT_NE(frame_->document()->style_engine(), nullptr);
  EXPECT_TRUE(frame_->document()->style_engine()->imports_changed());

  // The link keeps its imported document alive through a full collection.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  ASSERT_TRUE(CollectGarbageNow());
  l = ToLinkElement(frame_->document()->GetElementById(InternedString("l")));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->ImportedDocument(), nullptr);
  EXPECT_NE(l->ImportedDocument()->GetElementById(InternedString("inside")), nullptr);
}

// A sheet linked from an imported document loads through the frame of the document that
// imported it: an imported document has no frame of its own.
TEST_F(LinkStyleSheetFrameTest, AnImportedDocumentsSheetLoadsThroughTheImportingFrame) {
  Write("styled.html", "<link id=inner rel=stylesheet href=inner.css><p id=q>imported</p>");
  Write("inner.css", "p { width: 9px }");
  Show("<!doctype html><head><link id=l rel=import href=styled.html></head>");
  for (int i = 0; i < 3; ++i) {
    runner_->RunUntilIdle();
    isolate()->PerformMicrotaskCheckpoint();
  }
  EXPECT_EQ(requests_, (std::vector<std::string>{"https://a.example/styled.html",
                                                 "https://a.example/inner.css"}));
  LinkElement* l = ToLinkElement(frame_->document()->GetElementById(InternedString("l")));
  ASSERT_NE(l, nullptr);
  Document* imported = l->ImportedDocument();
  ASSERT_NE(imported, nullptr);
  LinkElement* inner = ToLinkElement(imported->GetElementById(InternedString("inner")));
  ASSERT_NE(inner, nullptr);
  LinkStyleSheetResource* sheet = inner->StylesheetResource();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->HasSheet());
  EXPECT_TRUE(sheet->HasLoaded());
}

// Custom elements of an imported document are upgraded where its link stands in the page.
TEST_F(LinkStyleSheetFrameTest, ImportedCandidatesUpgradeAtTheirLink) {
  Write("comp.html", "<x-i id=inner></x-i>");
  Show(
      "<!doctype html><script>var log = [];</script><x-i id=before></x-i>"
      "<link rel=import href=comp.html><x-i id=after></x-i>");
  for (int i = 0; i < 3; ++i) {
    runner_->RunUntilIdle();
    isolate()->PerformMicrotaskCheckpoint();
  }
  Run("class I extends HTMLElement { constructor() { super(); log.push(this.id); } }"
      "customElements.define('x-i', I);");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(Run("log.join()"), "before,inner,after");
}

}  // namespace
}  // namespace engine
