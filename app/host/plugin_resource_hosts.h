// The main side's hosts of four kinds of plugin resource: a file-system filter, a system host,
// an allow-query filter and a device host, with the window-monitor tracker of the device host
// and the process-wide device identifier.
//
//   runtime_base::PluginHost plugin(permissions, plugin_path, &reply_channel);
//   plugin.AddInstance(instance, page_process_id, frame_id);
//   app::PluginDeviceHost device(&plugin, instance, resource_id);
//   runtime_base::PluginResourceContext context(resource_id);
//   int32_t result = device.OnResourceMessageReceived(message, &context);  // context.reply
//
// Each receive operation follows the dispatch of host messages (a code location per case, the
// task context, statistics and a trace event) and gives a result of runtime_base/plugins/
// plugin_host.h; a type it does not know, or a payload that does not read, gives
// kPluginResultFailed without a reply. Replies are made with the base layer's reply
// constructors. The file-system filter runs on thread 0; the other hosts on the thread that
// delivers the plugin's messages. The tracker is shared with the lookup it posts to thread 0.
// The hosts are made by the resource-host factory; tests make them directly.

#ifndef APP_HOST_PLUGIN_RESOURCE_HOSTS_H_
#define APP_HOST_PLUGIN_RESOURCE_HOSTS_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/plugins/plugin_host.h"

namespace app {

using runtime_base::PluginResourceContext;

class PluginFileSystemFilter final : public runtime_base::PluginResourceFilter {
 public:
  // Null when the plugin host does not know the instance.
  static std::unique_ptr<PluginFileSystemFilter> Create(int32_t instance,
                                                        runtime_base::PluginHost* host);

  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

 private:
  PluginFileSystemFilter(int32_t render_process_id, runtime_base::PluginRoutingObject* routing);
  int32_t OnOpenFileSystem(PluginResourceContext* context, int32_t kind);
  int32_t OpenPrivateFileSystem(PluginResourceContext* context);

  const int32_t render_process_id_;
  runtime_base::PluginRoutingObject* const routing_;
};

class PluginSystemHost final : public runtime_base::PluginResourceHost {
 public:
  PluginSystemHost(runtime_base::PluginHost* host, int32_t instance, int32_t resource_id);
  ~PluginSystemHost() override;

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

 private:
  int32_t OnRestartScreenSaver(PluginResourceContext* context);
  int32_t OnConvertTime(PluginResourceContext* context, double value);
  int32_t OnReplyLater(PluginResourceContext* context);

  runtime_base::PluginHost* const host_;
  base::WeakLinkIssuerFor<PluginSystemHost> weak_links_{this};
};

class PluginAllowQueryFilter final : public runtime_base::PluginResourceFilter {
 public:
  PluginAllowQueryFilter(int32_t instance, runtime_base::PluginHost* host) {}
  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

 private:
  int32_t OnAllowQuery(PluginResourceContext* context) { return runtime_base::kPluginResultDone; }
};

// The monitor of the window that shows a frame, found on thread 0 and read from any thread.
class WindowMonitorTracker final : public base::RefCountedObject {
 public:
  WindowMonitorTracker(int32_t render_process_id, int32_t render_frame_id);

  // Posts a lookup unless one is waiting to start; gives the monitor known now (0 before the
  // first lookup has found one).
  uintptr_t GetMonitor();
  // How many lookups were posted (for tests).
  int32_t posted_lookups() const { return posted_lookups_.load(); }

 private:
  void Lookup();

  const int32_t render_process_id_;
  const int32_t render_frame_id_;
  std::atomic<uintptr_t> monitor_{0};
  std::atomic<int32_t> requested_{0};
  std::atomic<int32_t> posted_lookups_{0};
};

class PluginDeviceHost final : public runtime_base::PluginResourceHost {
 public:
  // The file beside the plugin that the page process is granted to read.
  static constexpr char kGrantedFileName[] = "device.key";

  PluginDeviceHost(runtime_base::PluginHost* host, int32_t instance, int32_t resource_id);
  ~PluginDeviceHost() override;

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

  WindowMonitorTracker* tracker() const { return tracker_.get(); }

 private:
  int32_t OnDeviceId(PluginResourceContext* context);
  int32_t OnMonitor(PluginResourceContext* context);
  int32_t OnMonitorProtection(PluginResourceContext* context);

  base::RefPtr<WindowMonitorTracker> tracker_;
  base::WeakLinkIssuerFor<PluginDeviceHost> weak_links_{this};
};

// A resource filter inside a resource host: every message goes to the filter (on the thread it
// names; choosing the thread is the caller's part).
class FilteredPluginResourceHost final : public runtime_base::PluginResourceHost {
 public:
  FilteredPluginResourceHost(runtime_base::PluginHost* host, int32_t instance, int32_t resource_id,
                             std::unique_ptr<runtime_base::PluginResourceFilter> filter);
  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;
  runtime_base::PluginResourceFilter* filter() const { return filter_.get(); }

 private:
  const std::unique_ptr<runtime_base::PluginResourceFilter> filter_;
};

// The creation messages of the main side's hosts.
inline constexpr uint32_t kPluginCreateAllowQueryType = 0xe05f0;
inline constexpr uint32_t kPluginCreateFileSystemType = 0xe06c3;
inline constexpr uint32_t kPluginCreateSystemType = 0xe08e5;
inline constexpr uint32_t kPluginCreateDeviceType = 0xe0941;

// The main side's host for a plugin's creation message: the allow-query filter with permission
// bit 2; the system and device hosts with bit 16; the file-system filter without a permission
// check. Null for an instance the plugin host does not know and for any other type.
std::unique_ptr<runtime_base::PluginResourceHost> CreatePluginResourceHost(
    runtime_base::PluginHost* host, uint32_t type, int32_t instance, int32_t resource_id);

// The identifier text of a volume serial: the decimal absolute value of the serial taken as a
// signed 32-bit number (0xFFFFFFFF gives "1", 0x80000000 "2147483648").
std::string FormatDeviceSerial(uint32_t serial);
// The process's device identifier, filled on first use: from the file-system id of the volume
// that holds the system directory, else from the machine identifier, else a random one. Never
// empty. Only the device host's thread calls it.
const std::string& GetDeviceIdentifier();

}  // namespace app

#endif  // APP_HOST_PLUGIN_RESOURCE_HOSTS_H_
