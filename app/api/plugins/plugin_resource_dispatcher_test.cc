/*
 * Feeds hand-built envelopes to the dispatcher within one process, while the test page's channel
 * keeps whatever would go to the plugin. Broken envelopes come first, while the channel must still
 * be empty, and then two creates of one id show that the first host survives.
 */
#include "app/api/plugins/plugin_resource_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/plugin_test_peer.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;

// Envelopes the plugin process got wrong are dropped without a host being made or a reply
// sent; a second create of one resource id is refused and keeps the first host.
TEST(PluginResourceDispatcherTest, BrokenEnvelopesAndReusedIdsAreRefused) {
  PluginTestPage page;
  PluginResourceDispatcher dispatcher(&page.host, &page.plugin_channel);

  HostMessage short_create(kControlRoutingId, kPluginResourceCreateType);
  short_create.WriteInt32(1);
  HostMessage bad_nested(kControlRoutingId, kPluginResourceCallType);
  bad_nested.WriteInt32(1);
  bad_nested.WriteInt32(2);
  // Three bytes cannot hold a message, so the envelope's own fields read but the nested one does
  // not.
  bad_nested.WriteBlock("xyz", 3);
  HostMessage short_release(kControlRoutingId, kPluginResourceReleaseType);
  for (const HostMessage* broken : {&short_create, &bad_nested, &short_release}) {
    SCOPED_TRACE(broken->type());
    // A broken envelope still counts as handled; the failure shows only in its dispatch error.
    EXPECT_TRUE(dispatcher.OnMessageReceived(*broken));
    EXPECT_TRUE(broken->dispatch_error());
  }
  EXPECT_TRUE(page.plugin_channel.sent.empty());

  const PluginCreateFullscreenMessage fullscreen(kControlRoutingId);
  EXPECT_TRUE(
      dispatcher.OnMessageReceived(*MakePluginResourceCreate(4, kTestInstance, 1, fullscreen)));
  runtime_base::PluginResourceHost* first = dispatcher.FindHost(4);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(
      dispatcher.OnMessageReceived(*MakePluginResourceCreate(4, kTestInstance, 2, fullscreen)));
  EXPECT_EQ(dispatcher.FindHost(4), first);
  std::vector<LaterReply> replies = TakeLaterReplies(&page.plugin_channel);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].params.result, 0);
  // The refusal carries the second create's own sequence, so the plugin can tell which request
  // failed.
  EXPECT_EQ(replies[1].params.sequence, 2u);
  EXPECT_EQ(replies[1].params.result, runtime_base::kPluginResultFailed);

  // A type that is no envelope is left for other handlers.
  EXPECT_FALSE(dispatcher.OnMessageReceived(HostMessage(kControlRoutingId, 0xe0983)));
}

}  // namespace
}  // namespace app
