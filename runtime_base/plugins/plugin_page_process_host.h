// The page side of the plugin host: the per-plugin-module object that resolves instance ids and
// holds the plugin's permission set (PluginPageProcessHost), the plugin instances it knows, the
// frames that show them (context menus, loading notices, host messages), the message host that
// sends replies the plugin waits for, and the tracker of shared memory handed to the plugin.
//
//   runtime_base::PluginFrame frame(frame_routing_id, &frame_channel);
//   runtime_base::PluginInstance instance(instance_id, &frame, widget_routing_id, document_url);
//   runtime_base::PluginPageProcessHost host(permissions, &plugin_channel);
//   host.AddInstance(&instance);
//   // the resource hosts (app/api/plugins) are made with &host and answer class-0x0e messages
//
// Replies sent after the message that asked for them (PluginMessageHost::SendReply) go to the
// plugin's channel as one message of type kPluginResourceReplyType: resource id, sequence,
// result, then the nested reply (its whole bytes). Instances and frames are owned by the page;
// the host only points at them, and forgets an instance when it is removed. Everything here
// belongs to the page process's thread that receives the plugin's messages.

#ifndef RUNTIME_BASE_PLUGINS_PLUGIN_PAGE_PROCESS_HOST_H_
#define RUNTIME_BASE_PLUGINS_PLUGIN_PAGE_PROCESS_HOST_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/plugins/plugin_host.h"

namespace runtime_base {

inline constexpr int32_t kPluginResultInProgress = -11;
inline constexpr int32_t kPluginResultCancelled = -40;

// The message that carries a reply sent later: resource id, sequence, result, nested reply.
inline constexpr uint32_t kPluginResourceReplyType = MakeMessageType(0x0e, 0x0002);

struct PluginReplyParams {
  int32_t resource_id = 0;
  uint32_t sequence = 0;
  bool sync_reply = false;
  int32_t routing = -2;
  int32_t result = 0;
};

class PluginMessageHost {
 public:
  // `channel` (the plugin's) must outlive the message host.
  explicit PluginMessageHost(HostMessageSender* channel) : channel_(channel) {}
  bool SendReply(const PluginReplyParams& params, std::unique_ptr<HostMessage> reply);
  // Reads a message of kPluginResourceReplyType; false when it is not one or does not read.
  static bool ReadReply(const HostMessage& message, PluginReplyParams* params,
                        std::unique_ptr<HostMessage>* reply);

 private:
  HostMessageSender* const channel_;
};

struct PluginPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PluginPoint&, const PluginPoint&) = default;
};

struct PluginRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PluginRect&, const PluginRect&) = default;
};

// One entry of a context menu the frame shows.
struct HostMenuEntry {
  enum Type : int32_t {
    kOption = 0,
    kCheckableOption = 1,
    kGroup = 2,
    kSeparator = 3,
    kSubmenu = 4,
  };
  std::u16string label;
  int32_t type = kOption;
  uint32_t action = 0;
  bool enabled = true;
  bool checked = false;
  std::vector<HostMenuEntry> submenu;
};

struct ContextMenuRequest {
  PluginPoint position;
  bool custom_plugin_menu = false;
  int32_t widget_routing_id = 0;
  std::vector<HostMenuEntry> custom_entries;
};

class ContextMenuClient {
 public:
  virtual void OnMenuAction(int32_t request_id, uint32_t action) = 0;
  virtual void OnMenuClosed(int32_t request_id) = 0;

 protected:
  virtual ~ContextMenuClient() = default;
};

// A page frame as plugins see it.
class PluginFrame {
 public:
  // Host messages of the frame go to `channel` (the page's channel to the main side).
  PluginFrame(int32_t routing_id, HostMessageSender* channel);
  ~PluginFrame();

  int32_t routing_id() const { return routing_id_; }
  bool Send(std::unique_ptr<HostMessage> message);

  // Shows a menu; the request id names it in the client's calls and in CancelContextMenu.
  int32_t ShowContextMenu(ContextMenuClient* client, const ContextMenuRequest& params);
  // Takes a shown menu down without telling its client.
  void CancelContextMenu(int32_t request_id);
  // The user's answer to the menu shown last: a choice (the action, then the close) or a close
  // without a choice. False when no menu is shown.
  bool ChooseMenuAction(uint32_t action);
  bool CloseMenu();
  // The menu shown last, null when none is up.
  const ContextMenuRequest* shown_menu() const;
  int32_t cancelled_menus() const { return cancelled_menus_; }

  // The loading notices of a plugin that loads a document.
  void DidStartLoading() { ++start_loading_notices_; }
  void DidStopLoading() { ++stop_loading_notices_; }
  int32_t start_loading_notices() const { return start_loading_notices_; }
  int32_t stop_loading_notices() const { return stop_loading_notices_; }

 private:
  struct ShownMenu {
    int32_t request_id;
    ContextMenuClient* client;
    ContextMenuRequest params;
  };

  const int32_t routing_id_;
  HostMessageSender* const channel_;
  std::vector<ShownMenu> menus_;
  int32_t next_request_id_ = 1;
  int32_t cancelled_menus_ = 0;
  int32_t start_loading_notices_ = 0;
  int32_t stop_loading_notices_ = 0;
};

// The part of the plugin's dispatcher a navigation touches.
struct PluginDispatcher {
  bool allow_plugin_reentry = false;
};

// What a plugin asks to navigate to.
struct PluginNavigationRequest {
  std::string url;
  std::string method;
  std::string headers;  // header lines, "\r\n" between them
};

class PluginInstance {
 public:
  // `frame` may be null (an instance whose frame has gone); `bounds` is where the instance sits
  // in its frame, and the part of it not covered by other content is all of it until
  // set_visible_area says otherwise.
  PluginInstance(int32_t id, PluginFrame* frame, int32_t widget_routing_id,
                 std::string document_url, PluginRect bounds = {0, 0, 0, 0});
  virtual ~PluginInstance();

  int32_t id() const { return id_; }
  PluginFrame* frame() const { return frame_; }
  void set_frame(PluginFrame* frame) { frame_ = frame; }
  int32_t widget_routing_id() const { return widget_routing_id_; }
  const std::string& document_url() const { return document_url_; }
  PluginDispatcher* dispatcher() { return &dispatcher_; }

  // Enters or leaves fullscreen; false when there is no frame to do it in or nothing changes.
  bool SetFullscreen(bool fullscreen, bool report_when_done);
  bool fullscreen() const { return fullscreen_; }

  PluginPoint ConvertToFrame(PluginPoint point) const;

  void SetSelectedText(const std::u16string& text) { selected_text_ = text; }
  const std::u16string& selected_text() const { return selected_text_; }
  void SetLinkUnderPointer(const std::string& link) { link_under_pointer_ = link; }
  const std::string& link_under_pointer() const { return link_under_pointer_; }
  void SetAlwaysOnTop(bool on_top) { always_on_top_ = on_top; }
  bool always_on_top() const { return always_on_top_; }

  // The part of the instance, in its own coordinates, that no other content covers.
  void set_visible_area(PluginRect area) { visible_area_ = area; }
  // True when the rectangle lies inside the visible area; the last rectangle asked is kept.
  bool IsRectTopmost(const PluginRect& rect);
  const PluginRect& last_topmost_query() const { return last_topmost_query_; }

  // Starts a navigation of the instance's frame. The page may run script while it starts
  // (`on_navigate`, set by the page), which may destroy the plugin's resources.
  void Navigate(const PluginNavigationRequest& request, const char* target, bool from_user_action);
  void set_on_navigate(std::function<void(const PluginNavigationRequest&)> on_navigate) {
    on_navigate_ = std::move(on_navigate);
  }
  const std::vector<PluginNavigationRequest>& navigations() const { return navigations_; }

 private:
  const int32_t id_;
  PluginFrame* frame_;
  const int32_t widget_routing_id_;
  const std::string document_url_;
  const PluginRect bounds_;
  PluginRect visible_area_;
  PluginRect last_topmost_query_;
  PluginDispatcher dispatcher_;
  bool fullscreen_ = false;
  bool always_on_top_ = false;
  std::u16string selected_text_;
  std::string link_under_pointer_;
  std::function<void(const PluginNavigationRequest&)> on_navigate_;
  std::vector<PluginNavigationRequest> navigations_;
};

// A referrer as the host framework sends it with a request.
struct PluginReferrer {
  enum Policy : int32_t {
    kAlways = 0,
    kNoReferrerWhenDowngrade = 1,  // the default
    kNever = 2,
    kOrigin = 3,
  };
  std::string url;
  int32_t policy = kNoReferrerWhenDowngrade;
  friend bool operator==(const PluginReferrer&, const PluginReferrer&) = default;
};

// The referrer that may go with a request for `request_url`: only http and https referrers, without
// credentials or fragment, cut to the origin or dropped as the policy says (an https referrer is
// not sent to an http URL under the default policy).
PluginReferrer SanitizeReferrer(const std::string& request_url, const PluginReferrer& referrer);

// A plugin's image: its pixels, drawn into through a canvas that exists while the image is
// mapped into the page process.
class PluginImageData {
 public:
  // False when the image cannot be allocated.
  bool Init(int32_t width, int32_t height);
  // The canvas while mapped; null otherwise.
  gfx2d::Canvas* canvas() { return canvas_.get(); }
  bool Map();
  void Unmap();
  const gfx2d::Bitmap& bitmap() const { return bitmap_; }
  // How often the image was mapped, for callers that check the canvas is not left behind.
  int32_t map_count() const { return map_count_; }

 private:
  gfx2d::Bitmap bitmap_;
  std::unique_ptr<gfx2d::Canvas> canvas_;
  int32_t map_count_ = 0;
};

// A handle of a section: the descriptor (as a 64-bit value), the process it belongs to and
// whether the record owns it.
struct SharedMemoryHandleRecord {
  int64_t handle = -1;
  int32_t process_id = 0;
  uint8_t owned = 0;
};

// Duplicates the region's descriptor for `target_process`: read-only regions give a descriptor
// that can only be mapped for reading. False when the duplicate cannot be made.
bool ShareRegionToProcess(const SharedMemoryRegion& region, bool read_only, int32_t target_process,
                          SharedMemoryHandleRecord* out);

class PluginPageProcessHost {
 public:
  // `plugin_channel` carries replies to the plugin process and must outlive the host.
  PluginPageProcessHost(uint32_t permissions, HostMessageSender* plugin_channel,
                        int32_t plugin_process_id = 0);
  ~PluginPageProcessHost();

  PluginMessageHost* message_host() { return &message_host_; }
  PluginRoutingObject* permissions() { return &permissions_; }
  bool HasPermission(uint32_t bit) const { return permissions_.HasPermission(bit); }

  void AddInstance(PluginInstance* instance);
  void RemoveInstance(int32_t instance_id);
  bool IsValidInstance(int32_t instance_id) const;
  // Null when the instance is unknown or gone.
  PluginInstance* GetInstance(int32_t instance_id) const;
  PluginFrame* GetFrameOf(int32_t instance_id) const;
  // 0 for an unknown instance.
  int32_t GetWidgetRoutingIdOf(int32_t instance_id) const;
  PluginPoint PluginPointToFrame(int32_t instance_id, PluginPoint point) const;

  // The plugin's images by resource id (owned by the page).
  void AddImageData(int32_t resource_id, PluginImageData* image) { images_[resource_id] = image; }
  void RemoveImageData(int32_t resource_id) { images_.erase(resource_id); }
  PluginImageData* GetImageData(int32_t resource_id) const;

  // The proxy the page process uses for `url` ("DIRECT" unless one was set); false for a URL
  // that is not http, https or ftp.
  bool ResolveProxy(const std::string& url, std::string* proxy) const;
  void set_proxy(std::string proxy) { proxy_ = std::move(proxy); }

  // Shared memory for the plugin: a new region (invalid above the limit or when the system
  // refuses), the tracker of the handles given out, and the sharing with the plugin process.
  SharedMemoryRegion AllocateSharedMemory(uint32_t size) const;
  void set_shared_memory_limit(uint32_t limit) { shared_memory_limit_ = limit; }
  int32_t TrackHostResource(int32_t instance_id, const SharedMemoryHandleRecord& handle,
                            uint32_t size);
  bool ShareHandleWithPlugin(const SharedMemoryHandleRecord& handle,
                             SharedMemoryHandleRecord* out) const;
  // The tracked memory of a host handle id, mapped read-only from `offset` for `size` bytes;
  // null when the id is unknown or the range goes past the memory's real size.
  const void* MapTrackedAt(int32_t host_id, uint64_t offset, uint64_t size) const;
  static void UnmapTrackedAt(const void* address, uint64_t offset, uint64_t size);
  int32_t plugin_process_id() const { return plugin_process_id_; }

 private:
  struct TrackedMemory {
    int32_t instance_id;
    int descriptor;
    uint32_t size;
  };

  PluginRoutingObject permissions_;
  PluginMessageHost message_host_;
  const int32_t plugin_process_id_;
  std::map<int32_t, PluginInstance*> instances_;
  std::map<int32_t, TrackedMemory> tracked_;
  std::map<int32_t, PluginImageData*> images_;
  int32_t next_host_id_ = 1;
  uint32_t shared_memory_limit_ = 64u << 20;
  std::string proxy_ = "DIRECT";
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PLUGINS_PLUGIN_PAGE_PROCESS_HOST_H_
