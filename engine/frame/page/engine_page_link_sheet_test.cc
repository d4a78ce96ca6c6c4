// Link sheets in documents shown by engine views: the charset their bytes are decoded by, and the
// parser's scripts that wait while a sheet that blocks scripts still loads.

#include "engine/frame/page/engine_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_resource.h"

namespace engine {
namespace {

// The sheet's one rule sets a custom property to a string holding one character; the page reads
// back that character's code.
constexpr char kReadCharacter[] =
    "<link rel=stylesheet href=s.css><p id=p>text</p>"
    "<script>function code() {"
    "  const rules = document.styleSheets[0] && document.styleSheets[0].cssRules;"
    "  if (!rules || rules.length !== 1) return 'no rule';"
    "  const value = rules[0].style.getPropertyValue('--c').trim();"
    "  return value.length === 3 ? value.charCodeAt(1).toString(16) : 'value ' + value;"
    "}</script>";

TEST_F(EnginePageTest, ALinkSheetIsDecodedByItsMarkThenItsResponseThenItsOwnRule) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* response_charset;  // null: the response names none
    const char* code;              // the character the page reads, in hex
  };
  const std::string latin_e = "\xE9";     // e acute in windows-1252
  const std::string utf8_e = "\xC3\xA9";  // the same in UTF-8
  const std::string utf16le_rule = [] {
    std::string text = "#p{--c:\"\xE9\"}";
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    return bytes;
  }();
  const Case cases[] = {
      {"response charset", "#p{--c:\"" + latin_e + "\"}", "windows-1252", "e9"},
      {"response label case and spaces", "#p{--c:\"" + latin_e + "\"}", " ISO-8859-1 ", "e9"},
      {"none named reads UTF-8", "#p{--c:\"" + utf8_e + "\"}", nullptr, "e9"},
      {"UTF-8 mark beats the response", "\xEF\xBB\xBF#p{--c:\"" + utf8_e + "\"}", "windows-1252",
       "e9"},
      {"UTF-16 mark beats the response", utf16le_rule, "utf-8", "e9"},
      {"own rule", "@charset \"windows-1252\";#p{--c:\"" + latin_e + "\"}", nullptr, "e9"},
      {"response beats own rule", "@charset \"windows-1252\";#p{--c:\"" + utf8_e + "\"}", "utf-8",
       "e9"},
      {"own UTF-16 rule reads UTF-8", "@charset \"utf-16\";#p{--c:\"" + utf8_e + "\"}", nullptr,
       "e9"},
      {"unknown response label", "@charset \"windows-1252\";#p{--c:\"" + latin_e + "\"}",
       "no-such-charset", "e9"},
      // Latin-1 bytes read as UTF-8 are not a character: the replacement character stands.
      {"Latin-1 bytes without a label", "#p{--c:\"" + latin_e + "\"}", nullptr, "fffd"},
      // A rule not exactly at the start names no charset (and is itself dropped).
      {"rule after a space", " @charset \"windows-1252\";#p{--c:\"" + latin_e + "\"}", nullptr,
       "fffd"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    resources_["https://a.example/s.css"] = test.bytes;
    main_.response_facts.clear();
    if (test.response_charset != nullptr) {
      runtime_base::FetchResponseFacts facts;
      facts.status_code = 200;
      facts.mime_type = "text/css";
      facts.charset = test.response_charset;
      main_.response_facts["https://a.example/s.css"] = facts;
    }
    Commit(kReadCharacter);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "code()"), test.code);
  }
}

// An inline script the parser reaches while a sheet that blocks scripts is loading runs once the
// sheet has come, so it sees the sheet's styles; a sheet that blocks nothing holds no script.
TEST_F(EnginePageTest, AnInlineScriptAfterABlockingSheetWaitsForIt) {
  resources_["https://a.example/s.css"] = "html { color: rgb(1, 2, 3) }";
  struct Case {
    const char* name;
    const char* link;
    const char* seen;  // the paragraph's colour as the inline script saw it
  };
  const Case cases[] = {
      {"blocking sheet", "<link rel=stylesheet href=s.css>", "rgb(1, 2, 3)"},
      {"failed sheet", "<link rel=stylesheet href=missing.css>", "rgb(0, 0, 0)"},
      // Neither blocks scripts: the script runs at once, before they came.
      {"media that does not match", "<link rel=stylesheet media=print href=s.css>", "rgb(0, 0, 0)"},
      {"alternate sheet", "<link rel='alternate stylesheet' title=t href=s.css>", "rgb(0, 0, 0)"},
      {"sheet a script linked",
       "<script>const l = document.createElement('link'); l.rel = 'stylesheet';"
       "l.href = 's.css'; document.head.appendChild(l);</script>",
       "rgb(0, 0, 0)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // In the head: the parser goes on past a sheet there (one in the body holds it anyway).
    Commit(std::string(test.link) +
           "<script>var seen = getComputedStyle(document.documentElement).color;"
           "var order = ['inline'];</script>"
           "<script>order.push('next')</script><p id=after>after</p>");
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "seen"), test.seen);
    // The parser went on after the script, in order.
    EXPECT_EQ(
        RunInFrame(MainInProcessFrame(), "order.join() + ' ' + !!document.getElementById('after')"),
        "inline,next true");
  }
}

// A sheet that applies to nothing now is fetched after the requests the parser makes meanwhile.
TEST_F(EnginePageTest, SheetsThatShowNothingNowAreFetchedAfterTheOthers) {
  resources_["https://a.example/print.css"] = "#p { color: red }";
  resources_["https://a.example/alt.css"] = "#p { color: red }";
  resources_["https://a.example/s.css"] = "#p { color: rgb(1, 2, 3) }";
  resources_["https://a.example/lib.js"] = "var ran = true";
  Commit(
      "<link rel=stylesheet media=print href=print.css>"
      "<link rel='alternate stylesheet' title=t href=alt.css>"
      "<link rel=stylesheet href=s.css><script src=lib.js></script><p id=p>text</p>");
  std::vector<std::string> fetches;
  for (const std::string& line : log_) {
    if (line.rfind("main: fetch ", 0) == 0) fetches.push_back(line.substr(12));
  }
  EXPECT_EQ(fetches,
            (std::vector<std::string>{"https://a.example/s.css", "https://a.example/lib.js",
                                      "https://a.example/print.css", "https://a.example/alt.css"}));
  // Both still load: the print sheet's rules are there, and the page's own sheet applies.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.styleSheets.length + ' ' + "
                       "getComputedStyle(document.getElementById('p')).color"),
            "3 rgb(1, 2, 3)");
}

// An import hears the status its response came with: an error status fails it even when a body
// came with it.
TEST_F(EnginePageTest, AnImportFollowsTheStatusItsResponseCameWith) {
  struct Case {
    const char* name;
    bool body;
    int32_t status;  // 0: the response names none
    const char* heard;
  };
  const Case cases[] = {
      {"no status", true, 0, "load"},
      {"ok", true, 200, "load"},
      {"not found with a body", true, 404, "error"},
      {"server error with a body", true, 500, "error"},
      {"not found", false, 404, "error"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    resources_.erase("https://a.example/i.html");
    if (test.body) resources_["https://a.example/i.html"] = "<p>imported</p>";
    main_.response_facts.clear();
    if (test.status != 0) {
      runtime_base::FetchResponseFacts facts;
      facts.status_code = test.status;
      facts.mime_type = "text/html";
      main_.response_facts["https://a.example/i.html"] = facts;
    }
    Commit(
        "<script>var heard = 'nothing';</script>"
        "<link rel=import href=i.html onload=\"heard = 'load'\" onerror=\"heard = 'error'\">");
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard"), test.heard);
  }
}

// Links that ask one document for one sheet in the same way share its fetch and its parse; the
// first change a script makes through one of the sheets copies the rules, so the others keep
// theirs. A link asking another way (with CORS) fetches and parses its own.
TEST_F(EnginePageTest, LinksToOneSheetShareItsFetchAndItsRules) {
  resources_["https://a.example/s.css"] = "#p { color: rgb(1, 2, 3) }";
  Commit(
      "<link id=a rel=stylesheet href=s.css><link id=b rel=stylesheet href=s.css>"
      "<link id=c rel=stylesheet href=s.css crossorigin><p id=p>text</p>");
  int32_t fetches = 0;
  for (const std::string& line : log_) {
    if (line == "main: fetch https://a.example/s.css") ++fetches;
  }
  EXPECT_EQ(fetches, 2);
  Document* document = MainInProcessFrame()->document();
  auto contents_of = [&](const char* id) -> const ParsedStyleSheet* {
    auto* link = static_cast<LinkElement*>(document->GetElementById(InternedString(id)));
    if (link == nullptr || link->StylesheetResource() == nullptr) return nullptr;
    StyleSheet* sheet = link->StylesheetResource()->AttachedSheet();
    return sheet != nullptr ? sheet->contents() : nullptr;
  };
  ASSERT_NE(contents_of("a"), nullptr);
  EXPECT_EQ(contents_of("a"), contents_of("b"));
  EXPECT_NE(contents_of("a"), contents_of("c"));
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "document.styleSheets[1].insertRule('#p { color: rgb(4, 5, 6) }', 1);"
                       "[...document.styleSheets].map((s) => s.cssRules.length).join() + ' ' + "
                       "getComputedStyle(document.getElementById('p')).color"),
            "1,2,1 rgb(1, 2, 3)");
  EXPECT_NE(contents_of("a"), contents_of("b"));
  EXPECT_EQ(contents_of("a")->RuleCount(), 1u);
  // A link added later takes the parse the resource keeps while nothing has changed it.
  EXPECT_EQ(RunInFrame(MainInProcessFrame(),
                       "const d = document.createElement('link'); d.id = 'd'; d.rel = 'stylesheet';"
                       "d.href = 's.css'; document.head.appendChild(d); 'added'"),
            "added");
  runner_->RunUntilIdle();
  EXPECT_EQ(contents_of("d"), contents_of("a"));
}

}  // namespace
}  // namespace engine
