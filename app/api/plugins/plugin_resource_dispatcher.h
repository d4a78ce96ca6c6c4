// PluginResourceDispatcher: the page side's end of a plugin's channel. It makes the resource
// hosts the plugin's create messages ask for (through PluginResourceHostFactory), passes the
// plugin's calls to the host of their resource, answers each call that is done with one reply,
// drops hosts the plugin releases, and answers shared-memory requests.
//
//   app::PluginResourceDispatcher dispatcher(&page_host, &plugin_channel);
//   void OnPluginMessage(const runtime_base::HostMessage& message) {
//     if (!dispatcher.OnMessageReceived(message)) ...;   // not a plugin resource message
//   }
//
// Wire forms (fields in order), all control messages of class 0x0e:
//   create   kPluginResourceCreateType: int32 resource id, int32 instance, int32 sequence,
//            block nested create message (its whole bytes)
//   call     kPluginResourceCallType: int32 resource id, int32 sequence, block nested message
//   release  kPluginResourceReleaseType: int32 resource id
// A create or a call is answered with the later-reply form of plugin_page_process_host.h
// (resource id, sequence, result, nested reply): the reply the host left, or, when it left none,
// an empty message of the nested message's type; a result of kPluginResultLater sends nothing
// now (the host replies itself). A create that makes no host, names a resource id in use or does
// not read answers kPluginResultFailed; a call to an unknown resource too. Everything the plugin
// sends is outside input: an envelope that does not read is logged, marked as failed to
// dispatch and dropped. The thread that receives the plugin's messages owns the dispatcher.

#ifndef APP_API_PLUGINS_PLUGIN_RESOURCE_DISPATCHER_H_
#define APP_API_PLUGINS_PLUGIN_RESOURCE_DISPATCHER_H_

#include <stdint.h>

#include <map>
#include <memory>

#include "app/api/plugins/plugin_resource_host_factory.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace app {

inline constexpr uint32_t kPluginResourceCallType = runtime_base::MakeMessageType(0x0e, 0x0001);
inline constexpr uint32_t kPluginResourceCreateType = runtime_base::MakeMessageType(0x0e, 0x0003);
inline constexpr uint32_t kPluginResourceReleaseType = runtime_base::MakeMessageType(0x0e, 0x0004);

// The envelopes, as a plugin writes them.
std::unique_ptr<runtime_base::HostMessage> MakePluginResourceCreate(
    int32_t resource_id, int32_t instance, int32_t sequence,
    const runtime_base::HostMessage& nested);
std::unique_ptr<runtime_base::HostMessage> MakePluginResourceCall(
    int32_t resource_id, int32_t sequence, const runtime_base::HostMessage& nested);
std::unique_ptr<runtime_base::HostMessage> MakePluginResourceRelease(int32_t resource_id);

class PluginResourceDispatcher {
 public:
  // Replies go to `plugin_channel`; both must outlive the dispatcher.
  PluginResourceDispatcher(runtime_base::PluginPageProcessHost* host,
                           runtime_base::HostMessageSender* plugin_channel);
  PluginResourceDispatcher(const PluginResourceDispatcher&) = delete;
  PluginResourceDispatcher& operator=(const PluginResourceDispatcher&) = delete;
  ~PluginResourceDispatcher();

  // True for a message of the plugin resources (handled, or refused and logged).
  bool OnMessageReceived(const runtime_base::HostMessage& message);

  runtime_base::PluginResourceHost* FindHost(int32_t resource_id) const;
  size_t host_count() const { return hosts_.size(); }

 private:
  bool OnCreate(const runtime_base::HostMessage& message);
  bool OnCall(const runtime_base::HostMessage& message);
  bool OnRelease(const runtime_base::HostMessage& message);
  void Reply(int32_t resource_id, int32_t sequence, int32_t result, uint32_t nested_type,
             std::unique_ptr<runtime_base::HostMessage> reply);

  runtime_base::PluginPageProcessHost* const host_;
  PluginResourceHostFactory factory_;
  PluginSharedMemoryFilter shared_memory_;
  std::map<int32_t, std::unique_ptr<runtime_base::PluginResourceHost>> hosts_;
};

}  // namespace app

#endif  // APP_API_PLUGINS_PLUGIN_RESOURCE_DISPATCHER_H_
