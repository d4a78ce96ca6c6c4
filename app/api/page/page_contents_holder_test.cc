// The holder's front-end side over a real page: the front end's messages, its dock side and a
// protocol message relayed to the page's inspection agent and back.

#include "app/api/page/page_contents_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/page/front_end_view_interface.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"

namespace app {
namespace {

class PageContentsHolderTest : public PageProcessScriptTest {
 protected:
  PageContentsHolderTest() : PageProcessScriptTest("holder-test") {}

  // The holder without a tools view (the start-up steps an earlier test ran may have installed
  // the window layer's factory), so what reaches the front end is the holder's own.
  void SetUp() override {
    previous_factory_ = GetInspectionFrontEndViewFactory();
    SetInspectionFrontEndViewFactory(nullptr);
    PageProcessScriptTest::SetUp();
  }

  void TearDown() override {
    if (holder_ != nullptr) {
      holder_->SetFrontEndScriptRunner(nullptr);
      holder_->SetAgentSink(nullptr);
    }
    Text("view.destroy()");
    ForgetViews();
    RunPosted(2);
    PageProcessScriptTest::TearDown();
    SetInspectionFrontEndViewFactory(previous_factory_);
  }

  PageContentsHolder* Holder() {
    PageViewObject* view = MakeView("view");
    EXPECT_NE(view, nullptr);
    holder_ = view->host()->holder();
    holder_->SetFrontEndScriptRunner([this](const std::string& s) { scripts_.push_back(s); });
    return holder_;
  }

  InspectionFrontEndViewFactory previous_factory_ = nullptr;
  PageContentsHolder* holder_ = nullptr;
  std::vector<std::string> scripts_;
};

TEST_F(PageContentsHolderTest, RelaysProtocolMessagesBetweenTheFrontEndAndTheAgent) {
  PageContentsHolder* holder = Holder();
  // The page's agent answers every message with its id.
  std::vector<std::string> agent_heard;
  holder->SetAgentSink([&](const std::string& message) {
    agent_heard.push_back(message);
    holder->DispatchProtocolMessage(R"({"id":1,"result":{}})");
  });
  // Before the front end has loaded, agent messages are held back.
  EXPECT_TRUE(holder->HandleFrontEndMessage(
      R"({"method":"sendProtocolToInspected","params":["{\"id\":1,\"method\":\"Page.enable\"}"]})"));
  EXPECT_EQ(agent_heard, std::vector<std::string>{R"({"id":1,"method":"Page.enable"})"});
  EXPECT_TRUE(scripts_.empty());

  EXPECT_TRUE(holder->HandleFrontEndMessage(R"({"method":"frontEndReady"})"));
  EXPECT_TRUE(holder->front_end_loaded());
  scripts_.clear();
  holder->HandleFrontEndMessage(
      R"({"method":"sendProtocolToInspected","params":["{\"id\":1,\"method\":\"Page.enable\"}"]})");
  EXPECT_EQ(scripts_,
            std::vector<std::string>{R"(kilnFrontEnd.receiveProtocol({"id":1,"result":{}});)"});
}

TEST_F(PageContentsHolderTest, TheDockSideReachesTheFrontEndAsAString) {
  PageContentsHolder* holder = Holder();
  holder->SetDockState("right\");document.title=\"owned");
  holder->HandleFrontEndMessage(R"({"method":"frontEndReady"})");
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0], R"(kilnFrontEnd.setDockSide("right\");document.title=\"owned");)");
  // The undocked state forbids docking and keeps the side.
  holder->SetDockState("undock");
  EXPECT_FALSE(holder->can_dock());
  EXPECT_EQ(holder->dock_state(), "right\");document.title=\"owned");
  scripts_.clear();
  holder->HandleFrontEndMessage(R"({"method":"frontEndReady"})");
  EXPECT_TRUE(scripts_.empty());
  EXPECT_FALSE(holder->docked());
}

TEST_F(PageContentsHolderTest, AnswersRequestsAndKeepsThePageArea) {
  PageContentsHolder* holder = Holder();
  EXPECT_TRUE(holder->HandleFrontEndMessage(R"({"method":"setIsDocked","params":[false],"id":9})"));
  EXPECT_EQ(scripts_, std::vector<std::string>{"kilnFrontEnd.answerRequestById(9);"});
  EXPECT_FALSE(holder->docked());
  // A zero rectangle at the origin hides the page; any other leaves it whole.
  holder->HandleFrontEndMessage(
      R"({"method":"setInspectedPageBounds","params":[{"x":0,"y":0,"width":0,"height":0}]})");
  EXPECT_TRUE(holder->hide_inspected_page());
  holder->HandleFrontEndMessage(
      R"({"method":"setInspectedPageBounds","params":[{"x":0,"y":40,"width":300,"height":0}]})");
  EXPECT_FALSE(holder->hide_inspected_page());
  EXPECT_EQ(holder->contents_resizing(), (FrontEndRect{0, 40, 300, 0}));
  // Workspace folders from the front end; the path stops at a NUL.
  holder->HandleFrontEndMessage(R"({"method":"addFileFolder","params":["/srv/app\u0000x"]})");
  EXPECT_EQ(holder->workspace_folders(), std::vector<std::u16string>{u"/srv/app"});
  // An address that is no URL answers 404, with no headers.
  scripts_.clear();
  holder->HandleFrontEndMessage(
      R"({"method":"fetchNetworkContent","params":["not a url","",1],"id":5})");
  EXPECT_EQ(scripts_,
            std::vector<std::string>{R"(kilnFrontEnd.answerRequestById(5, {"statusCode":404});)"});
  // Malformed messages run nothing.
  scripts_.clear();
  EXPECT_FALSE(holder->HandleFrontEndMessage(R"({"method":"setIsDocked","params":"x","id":3})"));
  EXPECT_TRUE(scripts_.empty());
}

}  // namespace
}  // namespace app
