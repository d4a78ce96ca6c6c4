/*
 * Serves a plugin on the page side: it resolves instance ids to instances and frames, tracks
 * context menus, trims referrers, maps images for drawing and shares memory with the plugin
 * process. PluginPageProcessHost ties these together, holding instances and images as bare
 * pointers that must be removed before their objects are destroyed, while the descriptors it
 * tracks are its own to close. A descriptor made by ShareRegionToProcess can be given to
 * TrackHostResource, whose returned id is what MapTrackedAt takes.
 */
#include "runtime_base/plugins/plugin_page_process_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/values/message_reader.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

// --- Message host ---

bool PluginMessageHost::SendReply(const PluginReplyParams& params,
                                  std::unique_ptr<HostMessage> reply) {
  // The nested reply travels whole, header included, so ReadReply can rebuild it from the block.
  // The three int32 fields must be written in the order in which ReadReply takes them; sync_reply
  // and routing are not sent.
  auto message = std::make_unique<HostMessage>(kControlRoutingId, kPluginResourceReplyType);
  message->WriteInt32(params.resource_id);
  message->WriteInt32(static_cast<int32_t>(params.sequence));
  message->WriteInt32(params.result);
  message->WriteBlock(reply->header(), static_cast<int32_t>(reply->total_size()));
  return channel_->Send(std::move(message));
}

bool PluginMessageHost::ReadReply(const HostMessage& message, PluginReplyParams* params,
                                  std::unique_ptr<HostMessage>* reply) {
  if (message.type() != kPluginResourceReplyType) return false;
  base::MessageReader reader(message);
  int32_t sequence = 0;
  const char* bytes = nullptr;
  int32_t length = 0;
  if (!reader.NextInt32(&params->resource_id) || !reader.NextInt32(&sequence) ||
      !reader.NextInt32(&params->result) || !reader.NextBlock(&bytes, &length)) {
    return false;
  }
  // Undoes the cast in SendReply: sequence 4294967295 travels as -1 and comes back as 4294967295.
  params->sequence = static_cast<uint32_t>(sequence);
  *reply = HostMessage::FromUntrustedBytes(bytes, static_cast<size_t>(length));
  return *reply != nullptr;
}

// --- Frame ---

PluginFrame::PluginFrame(int32_t routing_id, HostMessageSender* channel)
    : routing_id_(routing_id), channel_(channel) {}

PluginFrame::~PluginFrame() = default;

bool PluginFrame::Send(std::unique_ptr<HostMessage> message) {
  return channel_->Send(std::move(message));
}

int32_t PluginFrame::ShowContextMenu(ContextMenuClient* client, const ContextMenuRequest& params) {
  const int32_t id = next_request_id_++;
  // The newest menu is at the back, where ChooseMenuAction, CloseMenu and shown_menu look. The
  // request is copied but the client is only pointed at, so it must stay alive until its menu is
  // closed or cancelled.
  menus_.push_back(ShownMenu{id, client, params});
  return id;
}

void PluginFrame::CancelContextMenu(int32_t request_id) {
  auto it = std::find_if(menus_.begin(), menus_.end(),
                         [&](const ShownMenu& menu) { return menu.request_id == request_id; });
  if (it == menus_.end()) return;
  menus_.erase(it);
  ++cancelled_menus_;
}

bool PluginFrame::ChooseMenuAction(uint32_t action) {
  if (menus_.empty()) return false;
  const ShownMenu menu = menus_.back();
  menu.client->OnMenuAction(menu.request_id, action);
  return CloseMenu();
}

bool PluginFrame::CloseMenu() {
  if (menus_.empty()) return false;
  const ShownMenu menu = menus_.back();
  // Popped before the client is told, so a menu the client opens from OnMenuClosed is not the one
  // removed.
  menus_.pop_back();
  menu.client->OnMenuClosed(menu.request_id);
  return true;
}

const ContextMenuRequest* PluginFrame::shown_menu() const {
  return menus_.empty() ? nullptr : &menus_.back().params;
}

// --- Instance ---

PluginInstance::PluginInstance(int32_t id, PluginFrame* frame, int32_t widget_routing_id,
                               std::string document_url, PluginRect bounds)
    : id_(id),
      frame_(frame),
      widget_routing_id_(widget_routing_id),
      document_url_(std::move(document_url)),
      bounds_(bounds),
      visible_area_{0, 0, bounds.width, bounds.height} {}

PluginInstance::~PluginInstance() = default;

bool PluginInstance::SetFullscreen(bool fullscreen, bool) {
  if (frame_ == nullptr || fullscreen == fullscreen_) return false;
  fullscreen_ = fullscreen;
  return true;
}

PluginPoint PluginInstance::ConvertToFrame(PluginPoint point) const {
  // Adds in 64 bits, as the sum of two int32_t values can overflow: x 2147483647 with bounds at 10
  // gives 2147483657, clamped back to 2147483647.
  const int64_t x = int64_t{point.x} + bounds_.x;
  const int64_t y = int64_t{point.y} + bounds_.y;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return PluginPoint{clamp(x), clamp(y)};
}

bool PluginInstance::IsRectTopmost(const PluginRect& rect) {
  last_topmost_query_ = rect;
  const int64_t left = rect.x;
  const int64_t top = rect.y;
  // The far edges are also computed in 64 bits, and a shared edge counts as inside. With a visible
  // area of 100 by 50 at 0,0, a rectangle at x 90 of width 10 ends at 100 and fits, while one at x
  // 91 ends at 101 and does not.
  const int64_t right = left + rect.width;
  const int64_t bottom = top + rect.height;
  return left >= visible_area_.x && top >= visible_area_.y &&
         right <= int64_t{visible_area_.x} + visible_area_.width &&
         bottom <= int64_t{visible_area_.y} + visible_area_.height;
}

void PluginInstance::Navigate(const PluginNavigationRequest& request, const char*, bool) {
  // Recorded before the callback so that a callback reading navigations() finds it. The callback
  // comes last because page script may run in it, and no member is used afterwards.
  navigations_.push_back(request);
  if (on_navigate_) on_navigate_(request);
}

// --- Referrers ---

PluginReferrer SanitizeReferrer(const std::string& request_url, const PluginReferrer& referrer) {
  PluginReferrer out{std::string(), referrer.policy};
  const ParsedUrl from(referrer.url);
  if (!from.is_valid() || !(from.SchemeIs("http") || from.SchemeIs("https"))) return out;
  // Rebuilt from its parts, so credentials and fragment drop out. Port 8443 is kept as ":8443"; an
  // empty port adds no colon.
  const std::string origin =
      from.scheme() + "://" + from.host() + (from.port().empty() ? "" : ":" + from.port());
  const std::string full = origin + from.path() + (from.has_query() ? "?" + from.query() : "");
  switch (referrer.policy) {
    case PluginReferrer::kAlways:
      out.url = full;
      break;
    case PluginReferrer::kNever:
      break;
    case PluginReferrer::kOrigin:
      out.url = origin + "/";
      break;
    // Takes the default policy and any unlisted value. Only a step from https to another scheme
    // empties the referrer; http to http, http to https and https to https keep the path and
    // query.
    default: {
      const ParsedUrl to(request_url);
      if (!(from.SchemeIs("https") && !to.SchemeIs("https"))) out.url = full;
      break;
    }
  }
  return out;
}

// --- Images ---

bool PluginImageData::Init(int32_t width, int32_t height) {
  return bitmap_.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height));
}

bool PluginImageData::Map() {
  if (bitmap_.IsNull()) return false;
  // The canvas draws into bitmap_, so Unmap drops only the canvas and the pixels stay. Mapping
  // again replaces the canvas, which ends the life of pointers got earlier from canvas().
  canvas_ = std::make_unique<gfx2d::RasterCanvas>(&bitmap_);
  ++map_count_;
  return true;
}

void PluginImageData::Unmap() { canvas_.reset(); }

// --- Handle sharing ---

bool ShareRegionToProcess(const SharedMemoryRegion& region, bool read_only, int32_t target_process,
                          SharedMemoryHandleRecord* out) {
  if (!region.is_valid()) return false;
  int descriptor = -1;
  if (read_only) {
    // A descriptor opened for reading alone cannot be mapped for writing.
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", region.descriptor());
    // Opening through /proc makes a new open file description with its own access mode; a
    // duplicate would share the region's mode, write access included.
    descriptor = open(path, O_RDONLY | O_CLOEXEC);
  } else {
    descriptor = fcntl(region.descriptor(), F_DUPFD_CLOEXEC, 0);
  }
  if (descriptor < 0) return false;
  *out = SharedMemoryHandleRecord{descriptor, target_process, 1};
  return true;
}

// --- Page-process host ---

PluginPageProcessHost::PluginPageProcessHost(uint32_t permissions,
                                             HostMessageSender* plugin_channel,
                                             int32_t plugin_process_id)
    : permissions_{permissions},
      message_host_(plugin_channel),
      plugin_process_id_(plugin_process_id) {}

PluginPageProcessHost::~PluginPageProcessHost() {
  // TrackHostResource hands descriptors over to the host, so whoever tracked one must not close it
  // as well.
  for (const auto& [id, memory] : tracked_) close(memory.descriptor);
}

void PluginPageProcessHost::AddInstance(PluginInstance* instance) {
  instances_[instance->id()] = instance;
}

void PluginPageProcessHost::RemoveInstance(int32_t instance_id) { instances_.erase(instance_id); }

bool PluginPageProcessHost::IsValidInstance(int32_t instance_id) const {
  return instances_.count(instance_id) != 0;
}

PluginInstance* PluginPageProcessHost::GetInstance(int32_t instance_id) const {
  auto it = instances_.find(instance_id);
  return it == instances_.end() ? nullptr : it->second;
}

PluginFrame* PluginPageProcessHost::GetFrameOf(int32_t instance_id) const {
  PluginInstance* instance = GetInstance(instance_id);
  return instance == nullptr ? nullptr : instance->frame();
}

int32_t PluginPageProcessHost::GetWidgetRoutingIdOf(int32_t instance_id) const {
  PluginInstance* instance = GetInstance(instance_id);
  return instance == nullptr ? 0 : instance->widget_routing_id();
}

PluginPoint PluginPageProcessHost::PluginPointToFrame(int32_t instance_id,
                                                      PluginPoint point) const {
  PluginInstance* instance = GetInstance(instance_id);
  return instance == nullptr ? point : instance->ConvertToFrame(point);
}

PluginImageData* PluginPageProcessHost::GetImageData(int32_t resource_id) const {
  auto it = images_.find(resource_id);
  return it == images_.end() ? nullptr : it->second;
}

bool PluginPageProcessHost::ResolveProxy(const std::string& url, std::string* proxy) const {
  const ParsedUrl parsed(url);
  if (!parsed.is_valid() ||
      !(parsed.SchemeIs("http") || parsed.SchemeIs("https") || parsed.SchemeIs("ftp"))) {
    return false;
  }
  *proxy = proxy_;
  return true;
}

SharedMemoryRegion PluginPageProcessHost::AllocateSharedMemory(uint32_t size) const {
  // The limit itself is allowed: with the initial 64 << 20, a request for 67108864 bytes goes on
  // to Create and one for 67108865 gives an invalid region.
  if (size == 0 || size > shared_memory_limit_) return SharedMemoryRegion();
  return SharedMemoryRegion::Create(size);
}

int32_t PluginPageProcessHost::TrackHostResource(int32_t instance_id,
                                                 const SharedMemoryHandleRecord& handle,
                                                 uint32_t size) {
  const int32_t id = next_host_id_++;
  tracked_[id] = TrackedMemory{instance_id, static_cast<int>(handle.handle), size};
  return id;
}

bool PluginPageProcessHost::ShareHandleWithPlugin(const SharedMemoryHandleRecord& handle,
                                                  SharedMemoryHandleRecord* out) const {
  // A duplicate leaves the given handle with its owner, and each of the two is closed separately.
  // It keeps the access mode, so a read-only handle stays read-only.
  const int descriptor = fcntl(static_cast<int>(handle.handle), F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) return false;
  *out = SharedMemoryHandleRecord{descriptor, plugin_process_id_, 1};
  return true;
}

const void* PluginPageProcessHost::MapTrackedAt(int32_t host_id, uint64_t offset,
                                                uint64_t size) const {
  auto it = tracked_.find(host_id);
  if (it == tracked_.end() || size == 0) return nullptr;
  // The size the system knows, not the one the request stated: mapping past the end of the
  // memory file would fault on first touch.
  struct stat info;
  if (fstat(it->second.descriptor, &info) != 0 || info.st_size < 0) return nullptr;
  const uint64_t real = static_cast<uint64_t>(info.st_size);
  // Subtracts instead of adding because offset + size could wrap. With a real size of 4096 and
  // offset 4000, size 96 passes and 97 is refused.
  if (offset > real || size > real - offset) return nullptr;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // mmap takes only page-aligned offsets, so the mapping starts earlier and the result is moved
  // forward. With 4096-byte pages, offset 5000 gives start 4096, size + 904 bytes mapped and base
  // + 904 returned.
  const uint64_t start = offset - offset % page;
  void* base = mmap(nullptr, size + (offset - start), PROT_READ, MAP_SHARED, it->second.descriptor,
                    static_cast<off_t>(start));
  if (base == MAP_FAILED) return nullptr;
  return static_cast<const char*>(base) + (offset - start);
}

void PluginPageProcessHost::UnmapTrackedAt(const void* address, uint64_t offset, uint64_t size) {
  if (address == nullptr) return;
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Needs the same offset and size that were given to MapTrackedAt: offset 5000 gives 904 again,
  // which leads back to the address mmap returned and to the full mapped length.
  const uint64_t lead = offset % page;
  munmap(const_cast<char*>(static_cast<const char*>(address)) - lead, size + lead);
}

}  // namespace runtime_base
