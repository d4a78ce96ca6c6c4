// The window's location, navigator, bar objects and visual viewport in a running page: location
// changes navigate the frame through its client (a fragment alone stays in the document and fires
// hashchange), refused and malformed changes report only where the caller asked, and the other
// companions answer from the frame's page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/cross_origin_access.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/bar_prop.h"
#include "engine/html/location.h"
#include "engine/html/navigator.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// A double as script writes a whole number.
std::string FormatNumber(double value) { return std::to_string(static_cast<int64_t>(value)); }

class EnginePageLocationTest : public EnginePageTest {
 protected:
  // The location asks the cross-origin check at every access, as the running engine installs it.
  void SetUp() override {
    EnginePageTest::SetUp();
    InstallCrossOriginAccessHooks(isolate());
  }
  void TearDown() override {
    UninstallCrossOriginAccessHooks(isolate());
    EnginePageTest::TearDown();
  }
  std::string Run(const std::string& source) { return RunInFrame(MainInProcessFrame(), source); }
  std::string Url() { return MainInProcessFrame()->document()->url(); }
  bool Fetched(const std::string& url) const {
    for (const std::string& line : log_) {
      if (line == "main: fetch " + url) return true;
    }
    return false;
  }
};

TEST_F(EnginePageLocationTest, AChangedFragmentStaysInTheDocumentAndFiresHashchange) {
  Commit("<p>page<script>var hashes = 0; onhashchange = () => ++hashes;</script>");
  Document* document = MainInProcessFrame()->document();
  struct Case {
    const char* script;
    const char* url;
    const char* hashes;
  } cases[] = {
      {"location.hash = 'top'", "https://a.example/#top", "1"},
      // The same fragment, with or without its '#', navigates nowhere.
      {"location.hash = '#top'", "https://a.example/#top", "1"},
      {"location.hash = 'top'", "https://a.example/#top", "1"},
      {"location.href = '#next'", "https://a.example/#next", "2"},
      {"location.hash = 'a b'", "https://a.example/#a%20b", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Url(), c.url);
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("hashes"), c.hashes);
    EXPECT_EQ(MainInProcessFrame()->document(), document);
  }
  EXPECT_EQ(Run("[location.hash, location.pathname, location.protocol, location.host].join()"),
            "#a%20b,/,https:,a.example");
  EXPECT_FALSE(Fetched("https://a.example/"));
}

// A link or a location change to a fragment of the shown document makes the element it names the
// document's target, which :target styles match, without fetching the document again; a fragment
// that names nothing leaves no target.
TEST_F(EnginePageLocationTest, AFragmentNavigationMakesTheNamedElementTheTarget) {
  Commit(
      "<style>:target { color: rgb(0, 128, 0) }</style>"
      "<a id=to-b href='#b'>b</a><a id=to-none href='#none'>none</a>"
      "<p id=a>a</p><p id=b>b</p><p id=c>c</p>"
      "<script>var hashes = 0; onhashchange = () => ++hashes;"
      "function target() { const t = document.querySelector(':target'); return t ? t.id : '-'; }"
      "function colour(id) { return getComputedStyle(document.getElementById(id)).color; }"
      "</script>");
  Document* document = MainInProcessFrame()->document();
  ASSERT_NE(MainInProcessFrame()->view(), nullptr);
  struct Case {
    const char* script;
    const char* url;
    const char* target;
    const char* hashes;
  } cases[] = {
      {"document.getElementById('to-b').click()", "https://a.example/#b", "b", "1"},
      // The same link again keeps the target and fires no hashchange.
      {"document.getElementById('to-b').click()", "https://a.example/#b", "b", "1"},
      {"location.hash = 'c'", "https://a.example/#c", "c", "2"},
      {"document.getElementById('to-none').click()", "https://a.example/#none", "-", "3"},
      {"location.hash = 'a'", "https://a.example/#a", "a", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    runner_->RunUntilIdle();
    EXPECT_EQ(Url(), c.url);
    EXPECT_EQ(Run("target()"), c.target);
    EXPECT_EQ(Run("hashes"), c.hashes);
    EXPECT_EQ(MainInProcessFrame()->document(), document);
  }
  // Only the element the address names is styled as the target.
  EXPECT_EQ(Run("[colour('a'), colour('b'), colour('c')].join(' / ')"),
            "rgb(0, 128, 0) / rgb(0, 0, 0) / rgb(0, 0, 0)");
  EXPECT_FALSE(Fetched("https://a.example/"));
}

// A script the parser runs may follow a link to a fragment before the document is complete: the
// target it gets stays once the commit ends, as the document's address names it.
TEST_F(EnginePageLocationTest, AFragmentFollowedWhileParsingKeepsItsTarget) {
  Commit(
      "<a id=to-b href='#b'>b</a><p id=b>b</p>"
      "<script>document.getElementById('to-b').click();</script><p>after");
  runner_->RunUntilIdle();
  EXPECT_EQ(Url(), "https://a.example/#b");
  EXPECT_EQ(
      Run("String(document.querySelector(':target') && document.querySelector(':target').id)"),
      "b");
}

TEST_F(EnginePageLocationTest, ChangesNavigateThroughTheFramesClient) {
  resources_["https://a.example/b.html"] = "<title>b</title><p id=arrived>This is b.";
  Commit("<p>page");
  Run("location.href = 'b.html'");
  // The document it came from stays until the fetched one commits on a later task.
  EXPECT_EQ(Url(), "https://a.example/");
  runner_->RunUntilIdle();
  EXPECT_EQ(Url(), "https://a.example/b.html");
  EXPECT_EQ(Run("document.getElementById('arrived').textContent"), "This is b.");

  log_.clear();
  Run("location.protocol = 'http:'");
  runner_->RunUntilIdle();
  EXPECT_TRUE(Fetched("http://a.example/b.html"));
}

// A URL that does not resolve and a protocol that makes none are syntax errors (code 10) and
// navigate nowhere.
TEST_F(EnginePageLocationTest, MalformedChangesThrowSyntaxErrors) {
  Commit("<p>page");
  for (const char* script :
       {"location.href = 'http://[bad'", "location.assign('http://[bad')",
        "location.protocol = '1http'", "location.protocol = ''", "location.protocol = 'a b:'"}) {
    SCOPED_TRACE(script);
    log_.clear();
    EXPECT_EQ(Run(std::string("try { ") + script + "; 'changed' } catch (e) { e.name }"),
              "SyntaxError");
    runner_->RunUntilIdle();
    EXPECT_EQ(Url(), "https://a.example/");
    for (const std::string& line : log_) EXPECT_EQ(line.rfind("main: fetch", 0), std::string::npos);
  }
}

// A window that may not reach the location's frame changes nothing: with an error state it hears
// a security error, without one nothing at all.
TEST_F(EnginePageLocationTest, AWindowThatMayNotReachTheFrameNavigatesNowhere) {
  resources_["https://a.example/b.html"] = "<p>b";
  Commit("<iframe sandbox='allow-scripts' srcdoc='<p>child'></iframe>");
  runner_->RunUntilIdle();
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->window(), nullptr);
  Location* location = MainInProcessFrame()->window()->GetLocationLikeMember();
  WindowObject* stranger = child->window();

  location->SetLocation("b.html", stranger, stranger, nullptr, false);
  BindingErrorState errors;
  location->SetLocation("b.html", stranger, stranger, &errors, false);
  EXPECT_EQ(errors.code(), kSecurityErrorCode);
  // Invalid URLs are reported only to a caller that asks.
  WindowObject* self = MainInProcessFrame()->window();
  location->SetLocation("http://[bad", self, self, nullptr, false);
  BindingErrorState syntax;
  location->SetLocation("http://[bad", self, self, &syntax, false);
  EXPECT_EQ(syntax.code(), kSyntaxErrorCode);
  runner_->RunUntilIdle();
  EXPECT_EQ(Url(), "https://a.example/");
  EXPECT_FALSE(Fetched("https://a.example/b.html"));
}

TEST_F(EnginePageLocationTest, AncestorOriginsListTheFramesAboveNearestFirst) {
  Commit("<iframe srcdoc=\"<iframe srcdoc='<p>inner'></iframe>\"></iframe>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[location.ancestorOrigins.length, location.ancestorOrigins instanceof "
                "DOMStringList].join()"),
            "0,true");
  InProcessFrame* inner = MainInProcessFrame()->first_child()->first_child();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(RunInFrame(inner,
                       "const o = location.ancestorOrigins; "
                       "[o.length, o[0], o.item(1), o.item(2), o.contains(o[0])].join()"),
            "2,https://a.example,https://a.example,,true");
}

TEST_F(EnginePageLocationTest, TheNavigatorAndTheBarsAnswerFromThePage) {
  Commit("<p>page");
  EXPECT_EQ(Run("navigator.userAgent.startsWith('Mozilla/5.0') && navigator === navigator"),
            "true");
  // The page names no languages: the default one alone.
  EXPECT_EQ(Run("[navigator.language, navigator.languages.join(), "
                "Object.isFrozen(navigator.languages)].join()"),
            "en-US,en-US,true");
  EXPECT_EQ(Run("[locationbar, menubar, personalbar, scrollbars, statusbar, toolbar]"
                ".map(bar => bar.visible).join()"),
            "false,false,false,true,false,false");
  EXPECT_EQ(Run("menubar === menubar && menubar instanceof BarProp"), "true");
  // A type beyond the six is never shown.
  BarProp beyond(MainInProcessFrame()->window(), 6);
  EXPECT_FALSE(beyond.Visible());
}

TEST_F(EnginePageLocationTest, AcceptLanguagesAreSplitStrippedAndWrittenAsTags) {
  struct Case {
    const char* text;
    const char* languages;
  } cases[] = {
      {"en_US, fr", "en-US|fr"},
      {" de ,,fr_CA ,", "de|fr-CA"},
      {"", ""},
      {"ab_cd_e", "ab-cd_e"},
      {"ab_", "ab-"},
      {"a_b", "a_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string joined;
    for (const RefString& language : SplitAcceptLanguages(c.text)) {
      if (!joined.empty()) joined += "|";
      joined += RefStringToUtf8(language);
    }
    EXPECT_EQ(joined, c.languages);
  }
}

// The main frame's visual viewport is the page's (its own viewport until the page is sized); a
// child frame's is its own viewport, at scale 1.
TEST_F(EnginePageLocationTest, TheVisualViewportIsThePagesOrTheFramesOwn) {
  Commit("<iframe srcdoc='<p>child'></iframe>");
  runner_->RunUntilIdle();
  EXPECT_EQ(
      Run("[visualViewport.scale, visualViewport.width === innerWidth, innerWidth > 0,"
          " visualViewport === visualViewport, visualViewport instanceof EventTarget].join()"),
      "1,true,true,true,true");
  ScaledViewport& page_viewport = MainInProcessFrame()->page()->scaled_viewport();
  page_viewport.SetSize(640, 480);
  ASSERT_EQ(page_viewport.scale(), 1.0f);
  EXPECT_EQ(
      Run("[visualViewport.width, visualViewport.height].join()"),
      FormatNumber(page_viewport.ScriptWidth()) + "," + FormatNumber(page_viewport.ScriptHeight()));
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(RunInFrame(child,
                       "const v = visualViewport; [v.scale, v.width === innerWidth,"
                       " v.height === innerHeight, v.width > 0, v.scrollX].join()"),
            "1,true,true,true,0");
}

}  // namespace
}  // namespace engine
