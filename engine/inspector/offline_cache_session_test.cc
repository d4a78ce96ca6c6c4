// The offline cache domain in a running page's session: the page declares a manifest, but its
// loader keeps no offline cache, so no frame is listed and the main frame's manifest is empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

class OfflineCacheSessionTest : public EnginePageTest {};

TEST_F(OfflineCacheSessionTest, APageWithoutCachesListsNoFramesAndAnEmptyManifest) {
  Commit(R"(<html manifest="app.manifest"><title>t</title></html>)");
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(MainInProcessFrame(),
                                             [&sent](std::string text) { sent.push_back(text); });
  const std::string frame_id = RefStringToUtf8(ProtocolIdOfFrame(MainInProcessFrame()));
  session->DispatchMessage(R"({"id":1,"method":"OfflineCache.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"OfflineCache.listFramesWithManifest"})");
  session->DispatchMessage(
      R"({"id":3,"method":"OfflineCache.getManifestAddress","params":{"frameId":")" + frame_id +
      R"("}})");
  session->DispatchMessage(
      R"({"id":4,"method":"OfflineCache.getCacheForFrame","params":{"frameId":")" + frame_id +
      R"("}})");
  session->DispatchMessage(
      R"({"id":5,"method":"OfflineCache.getManifestAddress","params":{"frameId":"1.99999"}})");
  // The network state arrives once, ahead of the enable's reply.
  EXPECT_EQ(
      sent,
      (std::vector<std::string>{
          R"({"method":"OfflineCache.networkStateChanged","params":{"online":true}})",
          R"({"id":1,"result":{}})", R"({"id":2,"result":{"frames":[]}})",
          R"({"id":3,"result":{"manifestURL":""}})",
          R"({"id":4,"result":{"cache":{"manifestURL":"","size":0,"creationTime":0,)"
          R"("updateTime":0,"resources":[]}}})",
          R"({"error":{"code":-32000,"message":"no inspected frame has that identifier"},"id":5})"}));

  // A later session over the saved state finds the domain enabled and reports the state again.
  const std::string state = session->StateText();
  session.reset();
  sent.clear();
  auto resumed = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(text); }, state);
  resumed->DispatchMessage(R"({"id":6,"method":"OfflineCache.listFramesWithManifest"})");
  EXPECT_EQ(sent, (std::vector<std::string>{
                      R"({"method":"OfflineCache.networkStateChanged","params":{"online":true}})",
                      R"({"id":6,"result":{"frames":[]}})"}));
}

}  // namespace
}  // namespace engine
