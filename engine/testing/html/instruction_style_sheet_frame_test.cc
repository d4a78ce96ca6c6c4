// Style-sheet processing instructions in a running page: an instruction that is a child of the
// document loads the CSS sheet its pseudo-attributes name (fetched here from files on disk) and
// the sheet applies as a link's would; one anywhere else, of another type, an untitled alternate
// or a reference into the document loads nothing; a change of data or a removal ends a pending
// load and takes the sheet away.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_names.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

class InstructionStyleSheetFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "pi-sheets-XXXXXX").string();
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
  // A frame whose fetches read the file of the URL's path under the test's folder, each answered
  // on a task of its own, or held while `hold_` is set.
  void Show(const std::string& html) {
    frame_ = NewFrame("https", "a.example");
    frame_->set_script_response_fetcher([this](const std::string& url,
                                               runtime_base::FetchCorsMode,
                                               ScriptResponseCallback done) {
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
    bool ok = static_cast<bool>(file);
    (void)runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](ScriptResponseCallback done, bool ok,
                          std::string bytes) { done(ok, bytes, runtime_base::FetchResponseType::kBasic); },
                       std::move(done), ok, ok ? text.str() : std::string()));
  }
  void ReleaseHeld() {
    hold_ = false;
    auto held = std::move(held_);
    held_.clear();
    for (auto& [url, done] : held) Answer(url, std::move(done));
    runner_->RunUntilIdle();
  }
  int32_t PendingSheets() { return frame_->document()->style_engine()->pending_sheets(); }
  // Puts an instruction with `data` before the document element (or inside the body).
  std::string Insert(const std::string& data, bool in_body = false) {
    return Run("var pi = document.createProcessingInstruction('xml-stylesheet', '" + data +
               "'); " +
               (in_body ? "document.body.appendChild(pi)"
                        : "document.insertBefore(pi, document.documentElement)") +
               "; 'ok'");
  }

  std::string dir_;
  std::vector<std::string> requests_;
  bool hold_ = false;
  std::vector<std::pair<std::string, ScriptResponseCallback>> held_;
};

TEST_F(InstructionStyleSheetFrameTest, AnInstructionBeforeTheRootLoadsAndAppliesItsSheet) {
  Write("a.css", "#d { color: rgb(1, 2, 3); width: 30px }");
  hold_ = true;
  Show("<!doctype html><body><div id=d></div></body>");
  Insert("href=\"a.css\" type=\"text/css\"");
  EXPECT_EQ(requests_, std::vector<std::string>{"https://a.example/a.css"});
  // Counted as pending while it loads.
  EXPECT_EQ(PendingSheets(), 1);
  ReleaseHeld();
  EXPECT_EQ(PendingSheets(), 0);
  EXPECT_EQ(Run("[getComputedStyle(d).color, getComputedStyle(d).width].join()"),
            "rgb(1, 2, 3),30px");
  EXPECT_EQ(Run("[document.styleSheets.length, document.styleSheets[0].href].join()"),
            "1,https://a.example/a.css");
  // New data names another sheet: the old one goes, the new one loads.
  Write("b.css", "#d { width: 40px }");
  Run("pi.data = 'href=\"b.css\"'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("[getComputedStyle(d).color, getComputedStyle(d).width].join()"),
            "rgb(0, 0, 0),40px");
  // Removed, it takes its sheet with it.
  EXPECT_EQ(Run("pi.remove(); [getComputedStyle(d).width, document.styleSheets.length].join()"),
            "784px,0");
}

TEST_F(InstructionStyleSheetFrameTest, InstructionsThatNameNoLoadableSheetLoadNothing) {
  Write("a.css", "#d { width: 30px }");
  Show("<!doctype html><body><div id=d></div></body>");
  const struct {
    const char* data;
    bool in_body;
  } cases[] = {
      // Not a child of the document.
      {"href=\"a.css\"", true},
      // A type neither CSS nor XML-family.
      {"href=\"a.css\" type=\"text/plain\"", false},
      // XSL is recognised, but there is no transformation to fetch it for.
      {"href=\"a.css\" type=\"text/xsl\"", false},
      // An alternate sheet needs a title.
      {"href=\"a.css\" alternate=\"yes\"", false},
      // A reference into the document itself is never fetched.
      {"href=\"#sheet\"", false},
      // Data that is not pseudo-attributes.
      {"href=a.css", false},
      {"href=\"a.css", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Insert(c.data, c.in_body);
    runner_->RunUntilIdle();
    EXPECT_TRUE(requests_.empty());
    EXPECT_EQ(Run("pi.remove(); getComputedStyle(d).width"), "784px");
  }
  // An empty type is CSS; a titled alternate loads but does not apply.
  Insert("href=\"a.css\" type=\"\"");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("getComputedStyle(d).width"), "30px");
  Run("pi.remove()");
  Insert("href=\"a.css\" alternate=\"yes\" title=\"Other\"");
  runner_->RunUntilIdle();
  EXPECT_EQ(requests_.size(), 2u);
  EXPECT_EQ(Run("getComputedStyle(d).width"), "784px");
  // Only a sheet that is not alternate offers its title as the preferred set.
  EXPECT_EQ(Utf8Text(frame_->document()->style_engine()->PreferredSheetSetName()), "");
  Run("pi.remove()");
  Insert("href=\"a.css\" title=\"Main\"");
  runner_->RunUntilIdle();
  EXPECT_EQ(Utf8Text(frame_->document()->style_engine()->PreferredSheetSetName()), "Main");
}

TEST_F(InstructionStyleSheetFrameTest, ChangingTheDataOfALoadingInstructionEndsItsPendingCount) {
  Write("a.css", "#d { width: 30px }");
  Write("b.css", "#d { height: 20px }");
  hold_ = true;
  Show("<!doctype html><body><div id=d></div></body>");
  Insert("href=\"a.css\"");
  EXPECT_EQ(PendingSheets(), 1);
  Run("pi.data = 'href=\"b.css\"'");
  // One load pending: the first ended before the second began.
  EXPECT_EQ(PendingSheets(), 1);
  ReleaseHeld();
  EXPECT_EQ(PendingSheets(), 0);
  // The first fetch's answer is not taken.
  EXPECT_EQ(Run("[getComputedStyle(d).width, getComputedStyle(d).height].join()"), "784px,20px");
  hold_ = true;
  Run("pi.data = 'href=\"a.css\"'");
  EXPECT_EQ(PendingSheets(), 1);
  Run("pi.remove()");
  EXPECT_EQ(PendingSheets(), 0);
  ReleaseHeld();
  EXPECT_EQ(Run("getComputedStyle(d).width"), "784px");
}

TEST(PseudoAttributeTest, ParsesQuotedValuesWithReferences) {
  const struct {
    const char* text;
    bool ok;
    const char* pairs;
  } cases[] = {
      {"", true, ""},
      {" href=\"a.css\"  type='text/css' ", true, "href=a.css;type=text/css;"},
      {"title=\"a &amp; b &#65;&#x42; &quot;\"", true, "title=a & b AB \";"},
      {"a = 'x'", true, "a=x;"},
      {"a=\"x\"b=\"y\"", false, ""},
      {"a=\"x &bogus; \"", false, ""},
      {"a=\"<\"", false, ""},
      {"a", false, ""},
      {"=\"x\"", false, ""},
      {"a=\"&#0;\"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RefString text;
    MakeRefString(&text, c.text);
    std::vector<std::pair<RefString, RefString>> pairs;
    EXPECT_EQ(ParsePseudoAttributes(text, &pairs), c.ok);
    std::string seen;
    for (const auto& [name, value] : pairs) seen += Utf8Text(name) + "=" + Utf8Text(value) + ";";
    if (c.ok) {
      EXPECT_EQ(seen, c.pairs);
    }
  }
}

}  // namespace
}  // namespace engine
