// The frame-tree domain hears of a shown page's frames as they load and go: a frame beginning to
// load (frame signal 2) and done loading (signal 3), a child frame leaving the tree (signal 1),
// and a new size of the main frame's view.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

class FrameTreeSignalsTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit("<p>first</p>");
    session_ = PageInspectionSession::Open(MainInProcessFrame(),
                                           [this](std::string text) { sent_.push_back(text); });
    session_->DispatchMessage(R"({"id":1,"method":"FrameTree.enable"})");
    sent_.clear();
  }
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }

  // The frame events sent since the last call, as "method frameId" (the id "main" for the main
  // frame, "child" for any other).
  std::vector<std::string> TakeEvents() {
    runner_->RunUntilIdle();
    const std::string main_id = MainFrameId();
    std::vector<std::string> events;
    for (const std::string& text : sent_) {
      size_t at = text.find(R"("method":"FrameTree.)");
      if (at == std::string::npos || text.find("frameCommitted") != std::string::npos) continue;
      const size_t begin = at + 20;
      std::string method = text.substr(begin, text.find('"', begin) - begin);
      size_t id_at = text.find(R"("frameId":")");
      std::string id;
      if (id_at != std::string::npos) {
        id = text.substr(id_at + 11, text.find('"', id_at + 11) - id_at - 11);
        id = id == main_id ? " main" : " child";
      }
      events.push_back(method + id);
    }
    sent_.clear();
    return events;
  }
  // The main frame's protocol id, from the frame tree (the reply's first text id).
  std::string MainFrameId() {
    std::vector<std::string> kept = std::move(sent_);
    sent_.clear();
    session_->DispatchMessage(R"({"id":9,"method":"FrameTree.getFrameResourceTree"})");
    std::string reply = sent_.empty() ? std::string() : sent_.back();
    sent_ = std::move(kept);
    size_t at = reply.find(R"("id":")");
    return at == std::string::npos ? std::string()
                                   : reply.substr(at + 6, reply.find('"', at + 6) - at - 6);
  }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

TEST_F(FrameTreeSignalsTest, FramesLoadingAndLeavingAreTold) {
  Commit("<iframe srcdoc='<p>inside'></iframe>");
  // The main frame starts before its child and stops after it.
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"frameSignal2 main", "frameAdded child", "frameSignal2 child",
                                      "frameSignal3 child", "frameSignal3 main"}));

  // A new document without the frame element: the main frame begins to load it, the old
  // document's child frame leaves, and the main frame is done.
  Commit("<p>none</p>");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"frameSignal2 main", "frameSignal1 child",
                                                    "frameSignal3 main"}));
}

TEST_F(FrameTreeSignalsTest, TheMainFrameViewsNewSizeIsTold) {
  view_->Resize(400, 300);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"mainFrameViewChanged"});
  view_->Resize(400, 300);  // the size it has
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
}

}  // namespace
}  // namespace engine
