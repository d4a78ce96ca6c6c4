// Rule use through the style domain of an inspection session on a laid-out page: starting
// restyles the page and records what its elements match; each take answers the rules first used
// since the last one, each under the sheet that shows it (a rule of an imported sheet under that
// sheet's id), never a rule twice, and rules nothing matches never.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class RuleUsageFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "rule-usage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fetcher_.set_root(dir_);
  }
  void TearDown() override {
    session_.reset();
    RenderedFrameTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name) << text;
  }
  void Open() {
    session_ =
        PageInspectionSession::Open(frame_, [this](std::string text) { sent_.push_back(text); });
  }
  void Send(const std::string& message) {
    session_->DispatchMessage(message);
    runner_->RunUntilIdle();
  }
  // The value of the first `"name":"..."` member in `text`.
  static std::string Member(const std::string& text, const std::string& name) {
    std::string key = "\"" + name + "\":\"";
    size_t at = text.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return text.substr(at, text.find('"', at) - at);
  }
  // The start of a usage record of the sheet `id` at `start`.
  static std::string Usage(const std::string& id, size_t start) {
    return R"({"sheetId":")" + id + R"(","startOffset":)" + std::to_string(start) + ",";
  }

  std::string dir_;
  FileStyleSheetFetcher fetcher_;
  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

TEST_F(RuleUsageFrameTest, EachUsedRuleOnceUnderTheSheetThatShowsIt) {
  Write("a.css", "p { margin: 0 } .unused { color: red }");
  const std::string page_sheet =
      "@import 'a.css'; p { color: blue } div { color: red } .later { color: green }";
  ShowPage("<!doctype html><style>" + page_sheet + "</style><p>hi</p>");
  EXPECT_EQ(fetcher_.FinishPending(), 1);
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();

  Open();
  Send(R"({"id":1,"method":"Cascade.takeRuleUsage"})");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(Contains(sent_[0], R"("code":-32000)")) << sent_[0];
  // The style domain names nodes by the node tree's ids: that domain goes first.
  Send(R"({"id":0,"method":"NodeTree.enable"})");
  Send(R"({"id":2,"method":"Cascade.enable"})");
  std::string page_id, import_id;
  for (const std::string& message : sent_) {
    if (!Contains(message, R"("method":"Cascade.sheetAdded")")) continue;
    (Member(message, "sourceURL") == "https://a.example/a.css" ? import_id : page_id) =
        Member(message, "sheetId");
  }
  ASSERT_FALSE(page_id.empty());
  ASSERT_FALSE(import_id.empty());
  sent_.clear();

  // The page was styled before recording began: starting restyles it, so its rules show.
  Send(R"({"id":3,"method":"Cascade.startRuleUsageTracking"})");
  Send(R"({"id":4,"method":"Cascade.takeRuleUsage"})");
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0], R"({"id":3,"result":{}})");
  const std::string& first = sent_[1];
  EXPECT_TRUE(Contains(first, Usage(page_id, page_sheet.find("p {")))) << first;
  EXPECT_TRUE(Contains(first, Usage(import_id, 0))) << first;
  EXPECT_FALSE(Contains(first, Usage(page_id, page_sheet.find("div")))) << first;
  EXPECT_FALSE(Contains(first, Usage(page_id, page_sheet.find(".later")))) << first;
  EXPECT_FALSE(Contains(first, Usage(import_id, 16))) << first;  // a.css's .unused
  sent_.clear();

  // A rule first matched now is new; the ones matched before are not listed again. Starting
  // again keeps the recorder.
  MatchedRuleRecorder* recorder = frame_->document()->style_engine()->matched_rule_recorder();
  Send(R"({"id":5,"method":"Cascade.startRuleUsageTracking"})");
  EXPECT_EQ(frame_->document()->style_engine()->matched_rule_recorder(), recorder);
  ASSERT_NE(Run("document.querySelector('p').className = 'later'; 1"), "<threw>");
  view_->RunFullLifecycle();
  Send(R"({"id":6,"method":"Cascade.takeRuleUsage"})");
  Send(R"({"id":7,"method":"Cascade.stopRuleUsageTracking"})");
  Send(R"({"id":8,"method":"Cascade.takeRuleUsage"})");
  ASSERT_EQ(sent_.size(), 4u);
  EXPECT_TRUE(Contains(sent_[1], Usage(page_id, page_sheet.find(".later")))) << sent_[1];
  EXPECT_EQ(sent_[1].find("startOffset"), sent_[1].rfind("startOffset")) << sent_[1];
  EXPECT_EQ(sent_[2], R"({"id":7,"result":{"ruleUsage":[]}})");
  EXPECT_TRUE(Contains(sent_[3], R"("code":-32000)")) << sent_[3];
  EXPECT_EQ(frame_->document()->style_engine()->matched_rule_recorder(), nullptr);
}

// A page that replaces the inspected one while recording gets the same recorder, and its rules
// are recorded too.
TEST_F(RuleUsageFrameTest, APageShownWhileRecordingIsRecordedToo) {
  ShowPage("<!doctype html><p>hi</p>");
  view_->RunFullLifecycle();
  Open();
  Send(R"({"id":1,"method":"NodeTree.enable"})");
  Send(R"({"id":2,"method":"Cascade.enable"})");
  Send(R"({"id":3,"method":"Cascade.startRuleUsageTracking"})");
  MatchedRuleRecorder* recorder = frame_->document()->style_engine()->matched_rule_recorder();
  ASSERT_NE(recorder, nullptr);
  ShowPage("<!doctype html><style>b { color: red } p { color: blue }</style><p>next</p>");
  EXPECT_EQ(frame_->document()->style_engine()->matched_rule_recorder(), recorder);
  view_->RunFullLifecycle();
  EXPECT_EQ(recorder->seen_count(), 1u);
  sent_.clear();
  Send(R"({"id":4,"method":"Cascade.takeRuleUsage"})");
  // The new page's sheet is announced before its rules are reported.
  ASSERT_EQ(sent_.size(), 2u) << sent_[0];
  EXPECT_TRUE(Contains(sent_[0], R"("method":"Cascade.sheetAdded")")) << sent_[0];
  const std::string& usage = sent_[1];
  EXPECT_TRUE(Contains(usage, R"("startOffset":17,)")) << usage;  // p, not b
  EXPECT_EQ(usage.find("startOffset"), usage.rfind("startOffset")) << usage;
}

// Closing the session ends recording: the page's style engine lets the recorder go.
TEST_F(RuleUsageFrameTest, ClosingTheSessionEndsRecording) {
  ShowPage("<!doctype html><style>p { color: blue }</style><p>hi</p>");
  view_->RunFullLifecycle();
  Open();
  Send(R"({"id":1,"method":"Cascade.startRuleUsageTracking"})");
  EXPECT_NE(frame_->document()->style_engine()->matched_rule_recorder(), nullptr);
  session_.reset();
  EXPECT_EQ(frame_->document()->style_engine()->matched_rule_recorder(), nullptr);
}

}  // namespace
}  // namespace engine
