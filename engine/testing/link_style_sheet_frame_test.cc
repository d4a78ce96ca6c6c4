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
#include "engine/html/link_element.h"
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
    frame_->set_script_response_fetcher(
        [this](const std::string& url, runtime_base::FetchCorsMode, ScriptResponseCallback done) {
          requests_.push_back(url);
          if (hold_) {
            held_.emplace_back(url, std::move(done));
            return;
          }
          Answer(url, std::move(done));
        });
    ShowPage(html);
  }
  void Answer(const std::string& url, ScriptResponseCallback done) {
    std::ifstream file(dir_ + runtime_base::ParsedUrl(url).path(), std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    runtime_base::FetchResponseType type = opaque_.count(url) != 0
                                               ? runtime_base::FetchResponseType::kOpaque
                                               : runtime_base::FetchResponseType::kBasic;
    (void)runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](ScriptResponseCallback done, bool ok, std::string bytes,
                          runtime_base::FetchResponseType type) { done(ok, bytes, type); },
                       std::move(done), static_cast<bool>(file), text.str(), type));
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
            "auto,0");
}

TEST_F(LinkStyleSheetFrameTest, AMissingSheetFiresErrorAndAppliesNothing) {
  Show(
      "<!doctype html><head><script>var events = [];</script>"
      "<link rel=stylesheet href=missing.css onload=\"events.push('load')\" "
      "onerror=\"events.push('error')\"></head><body><div id=d></div></body>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("events.join()"), "error");
  EXPECT_EQ(Run("getComputedStyle(d).width"), "auto");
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
  EXPECT_EQ(RenderBlockingSheets(), 0);
  Run("var s = document.createElement('link'); s.rel = 'stylesheet'; s.href = 'script.css';"
      "document.head.appendChild(s)");
  EXPECT_EQ(RenderBlockingSheets(), 0);
  EXPECT_EQ(requests_.size(), 3u);
  ReleaseHeld();
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height,"
                " getComputedStyle(d).minWidth].join()"),
            "auto,auto,13px");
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
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height].join()"), "7px,auto");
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
