// The compositing layer domain in a running page's session: the page's layer tree as the tool
// reads it, and a snapshot of the view's layer replayed into an image of what the page shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/compositing_layer_agent.h"
#include "engine/inspector/page_inspection_session.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace engine {
namespace {

class CompositingLayerSessionTest : public EnginePageTest {
 protected:
  std::string Send(const std::string& message) {
    sent.clear();
    session->DispatchMessage(message);
    session->FlushNotifications();
    return sent.empty() ? std::string() : sent.back();
  }
  // The string member `key` of `json`'s first object that has one.
  static std::string Member(const std::string& json, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const size_t at = json.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return json.substr(start, json.find('"', start) - start);
  }

  std::vector<std::string> sent;
  std::unique_ptr<PageInspectionSession> session;
};

TEST_F(CompositingLayerSessionTest, TheToolReadsTheLayerTreeAndASnapshotOfThePage) {
  view_->Resize(200, 100);
  Commit(
      "<!doctype html><body style='margin:0;background:rgb(0,128,0)'>"
      "<div id=box style='transform:rotate(45deg);width:40px;height:40px;"
      "background:rgb(255,0,0)'></div></body>");
  MainInProcessFrame()->view()->RunFullLifecycle();
  session = PageInspectionSession::Open(MainInProcessFrame(),
                                        [this](std::string text) { sent.push_back(text); });

  // Enabling sends the tree: the view's root layer, which draws the page, then the rotated box's.
  session->DispatchMessage(R"({"id":1,"method":"CompositingLayer.enable"})");
  session->FlushNotifications();
  std::string tree;
  for (const std::string& message : sent) {
    if (message.find("CompositingLayer.treeChanged") != std::string::npos) tree = message;
  }
  ASSERT_FALSE(tree.empty());
  const std::string root = Member(tree, "layerId");
  EXPECT_NE(tree.find(R"("width":200,"height":100)"), std::string::npos) << tree;
  EXPECT_NE(tree.find(R"("parentLayerId":")" + root + "\""), std::string::npos) << tree;
  EXPECT_NE(tree.find(R"("transform":[)"), std::string::npos) << tree;
  EXPECT_NE(tree.find(R"("backendNodeId":)"), std::string::npos) << tree;

  EXPECT_EQ(Send(R"({"id":2,"method":"CompositingLayer.explainCompositing","params":{"layerId":")" +
                 root + R"("}})"),
            R"({"id":2,"result":{"reasons":["root"]}})");

  // A snapshot of the root layer replays into an image of the page: the view's size, green where
  // the body shows.
  const std::string captured =
      Send(R"({"id":3,"method":"CompositingLayer.capturePicture","params":{"layerId":")" + root +
           R"("}})");
  const std::string picture = Member(captured, "pictureId");
  ASSERT_FALSE(picture.empty()) << captured;
  const std::string rendered = Member(
      Send(R"({"id":4,"method":"CompositingLayer.renderPicture","params":{"pictureId":")" +
           picture + R"("}})"),
      "image");
  ASSERT_EQ(rendered.rfind(kSnapshotImagePrefix, 0), 0u) << rendered.substr(0, 40);
  std::vector<uint8_t> png;
  ASSERT_TRUE(base::DecodeBase64(rendered.substr(sizeof(kSnapshotImagePrefix) - 1), &png));
  gfx2d::Bitmap image;
  ASSERT_TRUE(gfx2d::DecodePng(png.data(), png.size(), &image));
  EXPECT_EQ(image.width(), 200);
  EXPECT_EQ(image.height(), 100);
  EXPECT_EQ(image.GetColor(190, 90), 0xff008000u);

  const std::string commands =
      Send(R"({"id":5,"method":"CompositingLayer.listPictureCommands","params":{"pictureId":")" +
           picture + R"("}})");
  EXPECT_NE(commands.find(R"("command":"drawRect")"), std::string::npos) << commands;
  EXPECT_EQ(Send(R"({"id":6,"method":"CompositingLayer.releasePicture","params":{"pictureId":")" +
                 picture + R"("}})"),
            R"({"id":6,"result":{}})");
  EXPECT_NE(Send(R"({"id":7,"method":"CompositingLayer.renderPicture","params":{"pictureId":")" +
                 picture + R"("}})")
                .find(kNoSnapshotWithIdMessage),
            std::string::npos);
  session.reset();
}

}  // namespace
}  // namespace engine
