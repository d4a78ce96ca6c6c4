// The page side's front of the plugin resources: the factory that makes the resource host a
// plugin's create message asks for, and the filter that answers a plugin's synchronous request
// for shared memory.
//
//   app::PluginResourceHostFactory factory(&page_host);
//   std::unique_ptr<runtime_base::PluginResourceHost> host =
//       factory.CreateResourceHost(page_host.message_host(), resource_id, instance, nested);
//
//   app::PluginSharedMemoryFilter filter(&page_host, &plugin_channel);
//   if (filter.OnMessageReceived(message)) return;   // the reply has been sent
//
// Which hosts a plugin may make depends on its permissions: the device bit
// (kPluginPermissionDevice) gives the page, fullscreen and menu hosts, the private bit
// (kPluginPermissionPrivate) the document viewer's host, either bit the font-file host. A create
// message whose payload does not read makes no host.

#ifndef APP_API_PLUGINS_PLUGIN_RESOURCE_HOST_FACTORY_H_
#define APP_API_PLUGINS_PLUGIN_RESOURCE_HOST_FACTORY_H_

#include <stdint.h>

#include <memory>

#include "app/api/plugins/plugin_resource_messages.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace app {

class PluginResourceHostFactory {
 public:
  explicit PluginResourceHostFactory(runtime_base::PluginPageProcessHost* host) : host_(host) {}

  // Null when the instance is unknown, the plugin lacks the permission, the type is not one of
  // these hosts' or the message does not read.
  std::unique_ptr<runtime_base::PluginResourceHost> CreateResourceHost(
      runtime_base::PluginMessageHost* message_host, int32_t resource_id, int32_t instance,
      const runtime_base::HostMessage& nested) const;

 private:
  runtime_base::PluginPageProcessHost* const host_;
};

class PluginSharedMemoryFilter {
 public:
  // Replies go through `sender` (the plugin's channel).
  PluginSharedMemoryFilter(runtime_base::PluginPageProcessHost* host,
                           runtime_base::HostMessageSender* sender)
      : host_(host), sender_(sender) {}

  // False for any message but the shared-memory request; the request is answered (an unreadable
  // one with the reply-error bit, and marked as failed to dispatch).
  bool OnMessageReceived(const runtime_base::HostMessage& message);

  // Fills `handle` with memory of `size` bytes shared with the plugin and `host_id` with its
  // tracker id; -1 and an empty record when no memory is given.
  void OnCreateSharedMemory(int32_t instance, uint32_t size, int32_t* host_id,
                            SerializedPluginHandle* handle);

 private:
  bool DispatchCreateSharedMemory(const runtime_base::HostMessage& message);

  runtime_base::PluginPageProcessHost* const host_;
  runtime_base::HostMessageSender* const sender_;
};

// Writes the reply form of a shared-memory handle; the descriptor, when the record owns one,
// becomes an attachment of `message`.
void WriteSerializedPluginHandle(runtime_base::HostMessage* message,
                                 const SerializedPluginHandle& handle);
// Reads it back; the record's handle is then the attachment's descriptor, still owned by the
// message.
bool ReadSerializedPluginHandle(base::MessageReader* reader,
                                const runtime_base::HostMessage& message,
                                SerializedPluginHandle* handle);

}  // namespace app

#endif  // APP_API_PLUGINS_PLUGIN_RESOURCE_HOST_FACTORY_H_
