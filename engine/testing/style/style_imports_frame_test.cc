// Import rules of a shown page's sheets, read from files on disk: sheets that keep importing
// stop at the bounds of the document's imports, the first refusal under each bound goes to the
// console naming the refused URL, and the page's own rules still apply.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/css/rules/style_rule.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class StyleImportsFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "imports-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fetcher_.set_root(dir_);
  }
  void TearDown() override {
    RenderedFrameTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name) << text;
  }
  // The texts of the console's refusals of imports.
  std::vector<std::string> Refusals() const {
    std::vector<std::string> texts;
    for (const ConsoleMessage& message : frame_->window()->console_messages()) {
      if (message.text.rfind("The style sheet '", 0) == 0) {
        texts.push_back(message.text);
      }
    }
    return texts;
  }

  std::string dir_;
  FileStyleSheetFetcher fetcher_;
};

TEST_F(StyleImportsFrameTest, EndlessImportsStopAtTheDepthAndTheDocumentsTotal) {
  // Sheet fN imports the ten sheets f(10N+1) to f(10N+10); those past f1100 are missing (an
  // error load each). Sheet cN imports c(N+1), without end.
  for (int n = 0; n <= 1100; ++n) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "@import 'f" + std::to_string(n * 10 + i) + ".css';";
    Write("f" + std::to_string(n) + ".css", text + " p { margin: 0 }");
  }
  for (int n = 0; n <= 40; ++n) {
    Write("c" + std::to_string(n) + ".css",
          "@import 'c" + std::to_string(n + 1) + ".css'; p { margin: 0 }");
  }
  struct Case {
    const char* first;
    size_t fetched;
    const char* refusal;
  } cases[] = {
      // Breadth first, the total is reached with f1024, which f102 imports.
      {"f0.css", kMaxImportRequestsPerDocument,
       "The style sheet 'https://a.example/f1024.css' was not loaded: it is imported after the "
       "document's 1024 imported style sheets; further imports past this bound are refused "
       "without a message."},
      {"c0.css", kMaxImportDepth,
       "The style sheet 'https://a.example/c16.css' was not loaded: it is imported more than 16 "
       "levels deep; further imports past this bound are refused without a message."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.first);
    const size_t before = fetcher_.fetched().size();
    ShowPage(std::string("<!doctype html><style>@import '") + test.first +
             "'; p { color: rgb(0, 128, 0) }</style><p id=p>p</p>");
    fetcher_.FinishPending();
    EXPECT_EQ(fetcher_.fetched().size() - before, test.fetched);
    EXPECT_EQ(Refusals(), std::vector<std::string>{test.refusal});
    EXPECT_EQ(Run("getComputedStyle(document.getElementById('p')).color"), "rgb(0, 128, 0)");
  }
}

}  // namespace
}  // namespace engine
