// What the plugin-host tests share: the plugin's side of the page (a channel that keeps what is
// sent, a frame, an instance, the page-process host) and readers of the replies a plugin gets.

#ifndef APP_API_PLUGINS_TEST_PLUGIN_TEST_PEER_H_
#define APP_API_PLUGINS_TEST_PLUGIN_TEST_PEER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_base/ipc/host_message.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace app {

class KeptMessages final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
};

inline constexpr int32_t kTestInstance = 7;
inline constexpr int32_t kTestResource = 12;
inline constexpr int32_t kTestFrameRouting = 40;
inline constexpr int32_t kTestWidgetRouting = 41;

// A page with one plugin instance placed at (100, 50) in its frame, 300 x 200.
struct PluginTestPage {
  explicit PluginTestPage(uint32_t permissions = runtime_base::kPluginPermissionDevice)
      : frame(kTestFrameRouting, &frame_channel),
        instance(std::make_unique<runtime_base::PluginInstance>(
            kTestInstance, &frame, kTestWidgetRouting, "https://example.test/doc.pdf",
            runtime_base::PluginRect{100, 50, 300, 200})),
        host(permissions, &plugin_channel, 4321) {
    host.AddInstance(instance.get());
  }
  // The instance goes: the host forgets it.
  void RemoveInstance() {
    host.RemoveInstance(kTestInstance);
    instance.reset();
  }

  KeptMessages frame_channel;
  KeptMessages plugin_channel;
  runtime_base::PluginFrame frame;
  std::unique_ptr<runtime_base::PluginInstance> instance;
  runtime_base::PluginPageProcessHost host;
};

// The (result, nested reply) of each later reply the plugin got.
struct LaterReply {
  runtime_base::PluginReplyParams params;
  std::unique_ptr<runtime_base::HostMessage> reply;
};
inline std::vector<LaterReply> TakeLaterReplies(KeptMessages* channel) {
  std::vector<LaterReply> replies;
  for (auto& message : channel->sent) {
    LaterReply reply;
    if (runtime_base::PluginMessageHost::ReadReply(*message, &reply.params, &reply.reply)) {
      replies.push_back(std::move(reply));
    }
  }
  channel->sent.clear();
  return replies;
}

}  // namespace app

#endif  // APP_API_PLUGINS_TEST_PLUGIN_TEST_PEER_H_
