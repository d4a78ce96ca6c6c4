// Feeds arbitrary plugin messages to the page side's plugin resource hosts, as a plugin process
// would send them. The first byte picks the create message's type, the next two bytes' length
// gives its payload; the rest is a run of messages to the host made (a type byte, a 16-bit
// little-endian length, that many bytes) and to the shared-memory filter. Nothing may read
// outside a payload, crash, or leave a shared-memory request without its one reply.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <memory>

#include "app/api/plugins/plugin_resource_host_factory.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace {

using runtime_base::HostMessage;

constexpr uint32_t kCreateKinds[] = {
    app::PluginCreatePageMessage::kType,           app::PluginCreateFullscreenMessage::kType,
    app::PluginCreateMenuMessage::kType,           app::PluginCreateFontFileMessage::kType,
    app::PluginCreateDocumentViewerMessage::kType,
};
constexpr uint32_t kHostKinds[] = {
    app::PluginGetProxyForUrlMessage::kType,
    app::PluginSetAlwaysOnTopMessage::kType,
    app::PluginDrawGlyphsMessage::kType,
    app::PluginNavigateMessage::kType,
    app::PluginIsRectTopmostMessage::kType,
    app::PluginSetFullscreenMessage::kType,
    app::PluginShowMenuMessage::kType,
    app::PluginGetFontTableMessage::kType,
    app::DocumentViewerStartLoadingMessage::kType,
    app::DocumentViewerSaveAsMessage::kType,
    app::DocumentViewerSelectedTextMessage::kType,
    app::DocumentViewerLinkUnderPointerMessage::kType,
    app::kPluginCreateSharedMemoryType,
};
constexpr int kMessagesPerInput = 32;

class Counter final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage>) override {
    ++sent;
    return true;
  }
  int sent = 0;
};

std::unique_ptr<HostMessage> Take(const uint8_t** data, size_t* size, uint32_t type) {
  size_t length = 0;
  if (*size >= 2) {
    length = (*data)[0] | size_t{(*data)[1]} << 8;
    *data += 2;
    *size -= 2;
  }
  length = std::min(length, *size);
  auto message = std::make_unique<HostMessage>(runtime_base::kControlRoutingId, type);
  message->WriteRawBytes(*data, static_cast<int32_t>(length));
  *data += length;
  *size -= length;
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t create = kCreateKinds[data[0] % std::size(kCreateKinds)];
  ++data;
  --size;
  Counter plugin_channel;
  Counter frame_channel;
  runtime_base::PluginFrame frame(40, &frame_channel);
  runtime_base::PluginInstance instance(7, &frame, 41, "https://example.test/doc.pdf",
                                        runtime_base::PluginRect{0, 0, 100, 100});
  runtime_base::PluginPageProcessHost host(
      runtime_base::kPluginPermissionDevice | runtime_base::kPluginPermissionPrivate,
      &plugin_channel);
  host.set_shared_memory_limit(1 << 16);
  host.AddInstance(&instance);
  app::PluginResourceHostFactory factory(&host);
  std::unique_ptr<HostMessage> nested = Take(&data, &size, create);
  std::unique_ptr<runtime_base::PluginResourceHost> resource =
      factory.CreateResourceHost(host.message_host(), 12, 7, *nested);
  Counter replies;
  app::PluginSharedMemoryFilter filter(&host, &replies);
  for (int i = 0; i < kMessagesPerInput && size > 0; ++i) {
    const uint32_t type = kHostKinds[data[0] % std::size(kHostKinds)];
    ++data;
    --size;
    std::unique_ptr<HostMessage> message = Take(&data, &size, type);
    if (type == app::kPluginCreateSharedMemoryType) {
      const int before = replies.sent;
      filter.OnMessageReceived(*message);
      if (replies.sent != before + 1) __builtin_trap();
    } else if (resource != nullptr) {
      runtime_base::PluginResourceContext context(12);
      resource->OnResourceMessageReceived(*message, &context);
    }
  }
  return 0;
}
