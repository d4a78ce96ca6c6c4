// Following links in a page: a click on a link of the page in tests/engine/navigation/a.html has
// the frame's client fetch b.html and offered its document, which the frame then shows, on a task
// after the click; a link to a resource the client cannot fetch leaves the page as it was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

// The source tree's root, from this file's place in it; for a relative source path, the parent
// of the build folder holding the test binary.
std::string SourceRoot() {
  std::string here = __FILE__;
  const std::string suffix = "engine/frame/page/engine_page_navigation_test.cc";
  std::string root =
      here.size() >= suffix.size() ? here.substr(0, here.size() - suffix.size()) : "";
  if (!root.empty() && root[0] == '/') return root;
  char executable[4096];
  ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  std::string exe = length > 0 ? std::string(executable, static_cast<size_t>(length)) : "";
  std::string build = exe.substr(0, exe.rfind('/'));
  return build.substr(0, build.rfind('/') + 1);
}

std::string ReadNavigationPage(const char* name) {
  std::ifstream file(SourceRoot() + "tests/engine/navigation/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class EnginePageNavigationTest : public EnginePageTest {
 protected:
  void ClickAt(float x, float y) {
    for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
      view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
          kind, x, y, x, y, runtime_base::kMouseButtonLeft, /*click_count=*/1,
          runtime_base::kModifierLeftButton, 1000.0));
    }
  }
};

TEST_F(EnginePageNavigationTest, ClickingALinkShowsItsDocument) {
  std::string a = ReadNavigationPage("a.html");
  std::string b = ReadNavigationPage("b.html");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  resources_["https://a.example/b.html"] = b;
  Commit(a);
  ASSERT_EQ(main_.title, u"a");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);

  log_.clear();
  ClickAt(20, 20);
  // The fetch starts with the click; the document it came from stays until a later task.
  EXPECT_EQ(MainInProcessFrame()->document()->url(), "https://a.example/");
  runner_->RunUntilIdle();
  EXPECT_EQ(MainInProcessFrame()->document()->url(), "https://a.example/b.html");
  EXPECT_EQ(main_.title, u"b");
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "document.getElementById('arrived').textContent"),
            "This is b.");
  EXPECT_NE(std::find(log_.begin(), log_.end(), "main: fetch https://a.example/b.html"),
            log_.end());
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "main: commit followed link https://a.example/b.html as text/html"),
            log_.end());
}

// The frames of a document the main frame stops showing go with it: the next document starts with
// only its own, and no frame of the old one is left in the tree (its scripts would reach the new
// document through their parent).
TEST_F(EnginePageNavigationTest, AReplacedDocumentsFramesGoWithIt) {
  Commit(
      "<iframe srcdoc=\"<iframe srcdoc='<p>inner'></iframe>\"></iframe>"
      "<iframe srcdoc='<p>second'></iframe>");
  runner_->RunUntilIdle();
  ASSERT_EQ(RunInFrame(MainInProcessFrame(), "frames.length + ',' + frames[0].frames.length"),
            "2,1");
  Commit("<iframe srcdoc='<p>new'></iframe>");
  runner_->RunUntilIdle();
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->next_sibling(), nullptr);
  EXPECT_EQ(child->first_child(), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "frames.length"), "1");
  EXPECT_EQ(RunInFrame(child, "document.body.textContent + ',' + (parent === top)"), "new,true");
}

TEST_F(EnginePageNavigationTest, ALinkThatCannotBeFetchedKeepsThePage) {
  Commit(ReadNavigationPage("a.html"));
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  ClickAt(20, 20);
  runner_->RunUntilIdle();
  EXPECT_EQ(MainInProcessFrame()->document()->url(), "https://a.example/");
  EXPECT_EQ(main_.title, u"a");
  EXPECT_NE(std::find_if(log_.begin(), log_.end(),
                         [](const std::string& line) {
                           return line.find("https://a.example/b.html could not be loaded") !=
                                  std::string::npos;
                         }),
            log_.end());
}

TEST_F(EnginePageNavigationTest, ALinkToANewPageAndItsClickHandlersWindowOpenAskTheClient) {
  main_.takes_new_windows = true;
  Commit(
      "<style>body { margin: 0 } a { display: block; height: 100px }</style>"
      "<a href='c.html' target='_blank'>new page</a>"
      "<script>"
      "  const unasked = window.open('never.html', 'unasked');"
      "  document.querySelector('a').addEventListener('click', () => {"
      "    window.opened = window.open('d.html', 'helper');"
      "  });"
      "</script>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(unasked)"), "null")
      << "no window opens without the user's click";
  log_.clear();
  ClickAt(20, 20);
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(window.opened)"), "null")
      << "the new window is the client's, out of the script's reach";
  const std::vector<std::string> asked = {
      "main: new window https://a.example/d.html named 'helper' as 6",
      "main: new window https://a.example/c.html named '' as 3",
  };
  std::vector<std::string> seen;
  std::copy_if(log_.begin(), log_.end(), std::back_inserter(seen),
               [](const std::string& line) { return line.starts_with("main: new window"); });
  EXPECT_EQ(seen, asked);
  EXPECT_EQ(MainInProcessFrame()->document()->url(), "https://a.example/")
      << "the page stays where it was";
}

TEST_F(EnginePageNavigationTest, ADataLinkIsOfferedToTheClientLikeAFetchedOne) {
  Commit(
      "<style>body { margin: 0 } a { display: block; height: 100px }</style>"
      "<a href='data:text/html,<title>made</title>'>made here</a>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  log_.clear();
  ClickAt(20, 20);
  runner_->RunUntilIdle();
  EXPECT_NE(std::find(log_.begin(), log_.end(),
                      "main: commit followed link data:text/html,<title>made</title> as "
                      "text/html"),
            log_.end());
  EXPECT_EQ(main_.title, u"made");
}

// A followed download link and its pings reach the frame's client, the pings first and only while
// the page's hyperlink-auditing setting is on (the view's preferences turn it on by default).
TEST_F(EnginePageNavigationTest, ADownloadLinksPingsAndItsDownloadReachTheClient) {
  Commit(
      "<style>body { margin: 0 } a { display: block; height: 100px }</style>"
      "<a href='f.zip' download='saved.zip' ping='p1 https://c.example/p2'>save</a>");
  ASSERT_NE(view_->PaintContents(nullptr), nullptr);
  const auto followed = [this] {
    log_.clear();
    ClickAt(20, 20);
    runner_->RunUntilIdle();
    std::vector<std::string> seen;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(seen), [](const std::string& line) {
      return line.starts_with("main: ping") || line.starts_with("main: download");
    });
    return seen;
  };
  EXPECT_EQ(followed(), (std::vector<std::string>{
                            "main: ping https://a.example/p1 about https://a.example/f.zip",
                            "main: ping https://c.example/p2 about https://a.example/f.zip",
                            "main: download https://a.example/f.zip as 'saved.zip'",
                        }));
  runtime_base::EnginePreferences preferences = view_->preferences();
  preferences.hyperlink_auditing = false;
  view_->ApplyPreferences(preferences);
  EXPECT_EQ(followed(),
            std::vector<std::string>{"main: download https://a.example/f.zip as 'saved.zip'"});
  EXPECT_TRUE(MainInProcessFrame()->client().downloads.empty()) << "the client took them";
}

}  // namespace
}  // namespace engine
