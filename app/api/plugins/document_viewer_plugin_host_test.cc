#include "app/api/plugins/document_viewer_plugin_host.h"

#include <memory>
#include <string>

#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/plugin_test_peer.h"
#include "gtest/gtest.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;

std::unique_ptr<HostMessage> EveryViewerMessage(int index) {
  switch (index) {
    case 0:
      return std::make_unique<DocumentViewerStartLoadingMessage>(kControlRoutingId);
    case 1:
      return std::make_unique<DocumentViewerStopLoadingMessage>(kControlRoutingId);
    case 2:
      return std::make_unique<DocumentViewerSaveAsMessage>(kControlRoutingId);
    case 3:
      return std::make_unique<DocumentViewerSelectedTextMessage>(kControlRoutingId, u"sel");
    default:
      return std::make_unique<DocumentViewerLinkUnderPointerMessage>(kControlRoutingId, "#p=2");
  }
}

int32_t Receive(DocumentViewerPluginHost* host, const HostMessage& message) {
  runtime_base::PluginResourceContext context(kTestResource);
  return host->OnResourceMessageReceived(message, &context);
}

TEST(DocumentViewerPluginHostTest, PassesNoticesTextAndLinksOn) {
  PluginTestPage page;
  DocumentViewerPluginHost host(&page.host, kTestInstance, kTestResource);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(Receive(&host, *EveryViewerMessage(i)), 0) << i;
  EXPECT_EQ(page.frame.start_loading_notices(), 1);
  EXPECT_EQ(page.frame.stop_loading_notices(), 1);
  EXPECT_EQ(page.instance->selected_text(), u"sel");
  EXPECT_EQ(page.instance->link_under_pointer(), "#p=2");

  HostMessage unreadable(kControlRoutingId, DocumentViewerSelectedTextMessage::kType);
  unreadable.WriteInt32(1000);
  EXPECT_EQ(Receive(&host, unreadable), -2);
  EXPECT_EQ(page.instance->selected_text(), u"sel");
  EXPECT_EQ(Receive(&host, PluginSetFullscreenMessage(kControlRoutingId, true)), -2);
}

TEST(DocumentViewerPluginHostTest, SaveAsSendsTheDocumentUrlWithItsReferrer) {
  PluginTestPage page;
  DocumentViewerPluginHost host(&page.host, kTestInstance, kTestResource);
  EXPECT_EQ(Receive(&host, DocumentViewerSaveAsMessage(kControlRoutingId)), 0);
  ASSERT_EQ(page.frame_channel.sent.size(), 1u);
  const HostMessage& sent = *page.frame_channel.sent[0];
  EXPECT_EQ(sent.type(), 0x500013u);
  EXPECT_EQ(sent.routing_id(), kTestFrameRouting);
  EXPECT_EQ(sent.priority(), 2);
  DocumentViewerSaveUrlMessage::Params fields;
  ASSERT_TRUE(DocumentViewerSaveUrlMessage::Read(sent, &fields));
  EXPECT_EQ(std::get<0>(fields), "https://example.test/doc.pdf");
  EXPECT_EQ(std::get<1>(fields), "https://example.test/doc.pdf");
  EXPECT_EQ(std::get<2>(fields), 1);

  page.frame_channel.sent.clear();
  page.instance->set_frame(nullptr);
  EXPECT_EQ(Receive(&host, DocumentViewerSaveAsMessage(kControlRoutingId)), -2);
  EXPECT_TRUE(page.frame_channel.sent.empty()) << "no frame: nothing sent";
}

TEST(DocumentViewerPluginHostTest, EveryMessageFailsOnceTheInstanceIsGone) {
  PluginTestPage page;
  DocumentViewerPluginHost host(&page.host, kTestInstance, kTestResource);
  page.RemoveInstance();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Receive(&host, *EveryViewerMessage(i)), -2) << i;
  EXPECT_TRUE(page.frame_channel.sent.empty());
  EXPECT_EQ(page.frame.start_loading_notices(), 0);
}

TEST(PluginReferrerTest, SanitisedForTheRequest) {
  using runtime_base::PluginReferrer;
  struct Case {
    const char* request;
    const char* referrer;
    int32_t policy;
    const char* sent;
  };
  const Case cases[] = {
      {"https://a.test/x", "https://u:p@a.test/doc.pdf?q=1#f", 1, "https://a.test/doc.pdf?q=1"},
      {"http://a.test/x", "https://a.test/doc.pdf", 1, ""},
      {"http://a.test/x", "https://a.test/doc.pdf", 0, "https://a.test/doc.pdf"},
      {"https://a.test/x", "https://a.test:8443/doc.pdf", 3, "https://a.test:8443/"},
      {"https://a.test/x", "https://a.test/doc.pdf", 2, ""},
      {"file:///x", "file:///home/doc.pdf", 0, ""},
      {"https://a.test/x", "not a url", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.referrer);
    const PluginReferrer sent =
        runtime_base::SanitizeReferrer(c.request, PluginReferrer{c.referrer, c.policy});
    EXPECT_EQ(sent.url, c.sent);
    EXPECT_EQ(sent.policy, c.policy);
  }
}

}  // namespace
}  // namespace app
