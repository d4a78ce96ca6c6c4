// The plugin share of the base layer: the plugin host that every plugin resource host is made
// with, the bases of resource hosts and resource filters, the per-child security grants, the
// isolated file-system registry, the (process id, frame id) to window lookup, the fallback device
// identifier and the conversion of plugin time values.
//
//   runtime_base::PluginHost host(permissions, u"/opt/plugins/viewer/viewer.so", &reply_sink);
//   host.AddInstance(instance, render_process_id, render_frame_id);
//   runtime_base::PluginResourceContext context(resource_id);
//   int32_t result = resource_host->OnResourceMessageReceived(message, &context);
//   if (result == runtime_base::kPluginResultDone && context.reply) Send(std::move(context.reply));
//
// Results: kPluginResultDone (0, the reply, if any, is in the context's reply slot),
// kPluginResultLater (-1, the reply goes through the host's own SendReply), kPluginResultFailed
// (-2, failed or a type not handled), kPluginResultNoAccess (-7). The host's permission bits are
// those of the plugin (kPluginPermissionPrivate, bit 2, guards its private file system;
// kPluginPermissionDevice, bit 16, the device and system hosts). The registries are process-wide
// and lock; PluginHost itself belongs to the thread that delivers the plugin's messages, except
// SendReply, which any thread may call.

#ifndef RUNTIME_BASE_PLUGINS_PLUGIN_HOST_H_
#define RUNTIME_BASE_PLUGINS_PLUGIN_HOST_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "base/path/file_path.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

inline constexpr int32_t kPluginResultDone = 0;
inline constexpr int32_t kPluginResultLater = -1;
inline constexpr int32_t kPluginResultFailed = -2;
inline constexpr int32_t kPluginResultNoAccess = -7;

inline constexpr uint32_t kPluginPermissionPrivate = 2;
inline constexpr uint32_t kPluginPermissionDevice = 16;

// The plugin's message-routing object: where its messages go, with its permission set.
struct PluginRoutingObject {
  uint32_t permissions = 0;
  bool HasPermission(uint32_t bit) const { return (permissions & bit) != 0; }
};

// One call of a resource host: the resource, the message being answered (set by the host's
// receive operation) and the slot for a reply sent with the result.
struct PluginResourceContext {
  explicit PluginResourceContext(int32_t resource_id) : resource_id(resource_id) {}
  int32_t resource_id;
  const HostMessage* request = nullptr;
  std::unique_ptr<HostMessage> reply;
};

class PluginHost {
 public:
  // `reply_channel` takes replies sent later (SendReply); it must outlive the host.
  PluginHost(uint32_t permissions, base::FilePath plugin_path, HostMessageSender* reply_channel);
  virtual ~PluginHost();

  virtual PluginRoutingObject* GetRoutingObject() { return &routing_; }
  // The page process and frame of an instance; false for an instance the host does not know.
  virtual bool GetInstanceIds(int32_t instance, int32_t* render_process_id,
                              int32_t* render_frame_id) const;
  virtual base::FilePath GetPluginPath() const { return plugin_path_; }
  // A reply made after the call that asked for it returned kPluginResultLater.
  virtual bool SendReply(const PluginResourceContext& context, std::unique_ptr<HostMessage> reply);

  void AddInstance(int32_t instance, int32_t render_process_id, int32_t render_frame_id);

 private:
  PluginRoutingObject routing_;
  const base::FilePath plugin_path_;
  HostMessageSender* const reply_channel_;
  std::map<int32_t, std::pair<int32_t, int32_t>> instances_;
};

// A host that answers the messages of one plugin resource.
class PluginResourceHost {
 public:
  PluginResourceHost(PluginRoutingObject* routing, int32_t instance, int32_t resource_id)
      : routing_(routing), instance_(instance), resource_id_(resource_id) {}
  virtual ~PluginResourceHost() = default;

  virtual int32_t OnResourceMessageReceived(const HostMessage& message,
                                            PluginResourceContext* context) = 0;

  PluginRoutingObject* routing() const { return routing_; }
  int32_t instance() const { return instance_; }
  int32_t resource_id() const { return resource_id_; }

 private:
  PluginRoutingObject* const routing_;
  const int32_t instance_;
  const int32_t resource_id_;
};

// A resource's message filter: it names the host thread its messages run on.
class PluginResourceFilter {
 public:
  virtual ~PluginResourceFilter() = default;
  virtual int32_t ChooseThread(const HostMessage& message) const = 0;
  virtual int32_t OnResourceMessageReceived(const HostMessage& message,
                                            PluginResourceContext* context) = 0;
};

// The path a file URL names, when it can be granted or checked against a grant: no host but
// "localhost", and an unescaped path that is absolute and has no ".." component. False, with
// `out` untouched, otherwise.
bool ConfinedPathOfFileUrl(const ParsedUrl& url, base::FilePath* out);

// What each child process was granted: files it may read and isolated file systems it may use.
class ProcessGrants {
 public:
  static ProcessGrants* Get();
  void GrantReadFile(int32_t process_id, const base::FilePath& file);
  void GrantFileSystem(int32_t process_id, const std::string& file_system_id);
  bool CanReadFile(int32_t process_id, const base::FilePath& file) const;
  // Whether the file `url` names (ConfinedPathOfFileUrl) was granted to the process, itself or
  // through a folder that holds it. False for any URL that names no such path.
  bool CanReadFileUrl(int32_t process_id, const ParsedUrl& url) const;
  // The same for a path: it must be absolute and have no ".." component (else false, whatever
  // was granted), and be a granted file or lie in a granted folder.
  bool CanReadPath(int32_t process_id, const base::FilePath& path) const;
  bool CanUseFileSystem(int32_t process_id, const std::string& file_system_id) const;
  // The extra right a granted permission of the special kind carries (its pages may send the
  // privileged device messages of that kind).
  void GrantSpecialPermissionRight(int32_t process_id);
  bool HasSpecialPermissionRight(int32_t process_id) const;
  // How many grants of that right were made, repeats included.
  int64_t special_permission_grants() const;

 private:
  mutable std::mutex lock_;
  std::set<std::pair<int32_t, std::u16string>> files_;
  std::set<std::pair<int32_t, std::string>> file_systems_;
  std::set<int32_t> special_rights_;
  int64_t special_grants_ = 0;
};

// The type of the file systems plugins keep privately.
inline constexpr int32_t kPluginPrivateFileSystemType = 113;

class FileSystemRegistry {
 public:
  static FileSystemRegistry* Get();
  // The root name of a kind of file system: kind 2 is a plugin's private one; others have none.
  static std::string RootNameOf(int32_t kind);
  // A new random id for the file system; empty when the root name is.
  std::string RegisterFileSystem(int32_t type, const std::string& root_name,
                                 const base::FilePath& path);
  bool Find(const std::string& id, int32_t* type, std::string* root_name) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::pair<int32_t, std::string>> file_systems_;
};

// The top-level window that shows a page frame, by (page process id, frame id). Filled by the
// page side's window code as frames attach to windows (and by tests).
using NativeWindowHandle = uintptr_t;
void SetFrameWindow(int32_t process_id, int32_t frame_id, NativeWindowHandle window);
void ClearFrameWindow(int32_t process_id, int32_t frame_id);
// 0 when the frame is unknown.
NativeWindowHandle FindFrameWindow(int32_t process_id, int32_t frame_id);

// A fresh random identifier for a device whose volume cannot be asked.
std::string GenerateFallbackDeviceId();

// The conversion applied to a plugin's time value: the value is seconds since 1970-01-01 00:00
// UTC, and the result is the same moment as seconds of local wall-clock time (the local offset
// from UTC at that moment added). Values that are not finite or lie outside the years 1 to 9999
// come back unchanged.
double ConvertPluginTimeToLocal(double utc_seconds);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PLUGINS_PLUGIN_HOST_H_
