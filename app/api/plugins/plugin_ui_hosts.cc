/*
 * Carries out plugin requests to switch fullscreen, show a context menu and fetch font tables.
 * Each host picks a private handler by message type and returns its result code, or failure for an
 * unknown type. Fullscreen and font requests finish within the call, the font bytes going back in
 * the context's reply. A menu outlives its request: Show hands it to the frame, which calls back
 * with the chosen action and then the close, and only the close sends the outcome. Instances and
 * frames are looked up by instance id at each use, as they may be gone by then.
 */
#include "app/api/plugins/plugin_ui_hosts.h"

#include <algorithm>
#include <string>

#include "base/text/utf_conversion.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

using runtime_base::kPluginResultCancelled;
using runtime_base::kPluginResultDone;
using runtime_base::kPluginResultFailed;
using runtime_base::kPluginResultInProgress;

constexpr int32_t kFontWeightDefault = 400;
constexpr int32_t kFontWeightMaximum = 1000;

// Reverses the byte order, so 0x01020304 becomes 0x04030201. GetFontTable applies it to the
// plugin's table tag before asking the typeface.
uint32_t SwapBytes(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

}  // namespace

// --- Fullscreen ---

PluginFullscreenHost::PluginFullscreenHost(runtime_base::PluginPageProcessHost* host,
                                           int32_t instance, int32_t resource_id)
    : PageResourceHost(host, instance, resource_id) {}

int32_t PluginFullscreenHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                        PluginResourceContext* context) {
  // The context keeps the address of the caller's message, so it is good only while that message
  // lives.
  context->request = &message;
  switch (message.type()) {
    case PluginSetFullscreenMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginSetFullscreenMessage, message, this,
                                                   &PluginFullscreenHost::SetFullscreen, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginFullscreenHost::SetFullscreen(PluginResourceContext*, bool fullscreen) {
  // The local variable hides the accessor of the same name, even in its own initializer, hence the
  // explicit this.
  runtime_base::PluginInstance* instance = page_host()->GetInstance(this->instance());
  if (instance == nullptr) return kPluginResultFailed;
  return instance->SetFullscreen(fullscreen, true) ? kPluginResultDone : kPluginResultFailed;
}

// --- Context menu ---

bool ConvertPluginMenu(const PluginMenuDescription* description, int depth,
                       std::vector<runtime_base::HostMenuEntry>* entries,
                       std::vector<int32_t>* id_map) {
  // A submenu item that carries no submenu also ends here and fails the whole menu.
  if (description == nullptr) return false;
  entries->clear();
  // An empty description converts successfully, but as a top level it leaves entries_ empty, and
  // Show then answers with failure.
  if (description->count == 0) return true;
  if (description->items == nullptr || description->count > kMaxMenuItemsPerLevel) return false;
  for (uint32_t i = 0; i < description->count; ++i) {
    const PluginMenuItem& item = description->items[i];
    runtime_base::HostMenuEntry entry;
    switch (item.type) {
      case 0:
        entry.type = runtime_base::HostMenuEntry::kOption;
        break;
      case 1:
        entry.type = runtime_base::HostMenuEntry::kCheckableOption;
        break;
      case 2:
        entry.type = runtime_base::HostMenuEntry::kSeparator;
        break;
      case 3:
        entry.type = runtime_base::HostMenuEntry::kSubmenu;
        break;
      default:
        return false;
    }
    if (item.name != nullptr) entry.label = base::ConvertUtf8ToWide(item.name);
    // Element 0 of the map is reserved, so the map holds one more than the items converted.
    if (id_map->size() > kMaxMenuItems) return false;
    // The action is the index the item's id is about to take in the map. After the reserved
    // element the first item gets 1; if the second is a submenu with two children, it gets 2, the
    // children 3 and 4, and the next item 5.
    entry.action = static_cast<uint32_t>(id_map->size());
    id_map->push_back(item.id);
    entry.enabled = item.enabled != 0;
    entry.checked = item.checked != 0;
    if (item.type == 3) {
      // The top level is depth 0, so submenu items are accepted at depths 0 and 1 and refused at
      // depth 2, where 2 + 1 exceeds the limit.
      if (depth + 1 > kMaxMenuDepth) return false;
      if (!ConvertPluginMenu(item.submenu, depth + 1, &entry.submenu, id_map)) return false;
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

PluginMenuHost::PluginMenuHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                               int32_t resource_id, const PluginMenuDescription* description)
    : PageResourceHost(host, instance, resource_id) {
  id_map_.push_back(0);
  // A failed conversion can leave the items before the bad one in both vectors. Clearing them
  // keeps part of a menu from being shown, since Show takes an empty entries_ to mean there is no
  // menu.
  if (!ConvertPluginMenu(description, 0, &entries_, &id_map_)) {
    entries_.clear();
    id_map_.clear();
  }
}

// The frame holds this object as the client of an open menu, so the menu is cancelled before the
// object goes.
PluginMenuHost::~PluginMenuHost() {
  if (showing_) {
    runtime_base::PluginFrame* frame = page_host()->GetFrameOf(instance());
    if (frame != nullptr) frame->CancelContextMenu(request_id_);
  }
}

int32_t PluginMenuHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                  PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginShowMenuMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginShowMenuMessage, message, this,
                                                   &PluginMenuHost::Show, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginMenuHost::Show(PluginResourceContext*, int32_t x, int32_t y) {
  // The early exits send a menu reply as well as returning the code, so a plugin waiting for the
  // menu's outcome still gets one.
  if (entries_.empty()) {
    SendMenuReply(kPluginResultFailed, -1);
    return kPluginResultFailed;
  }
  if (showing_) {
    SendMenuReply(kPluginResultInProgress, -1);
    return kPluginResultInProgress;
  }
  runtime_base::PluginFrame* frame = page_host()->GetFrameOf(instance());
  if (frame == nullptr) {
    // No frame shows the instance (it has gone or is being torn down): nothing can show a menu.
    SendMenuReply(kPluginResultFailed, -1);
    return kPluginResultFailed;
  }
  runtime_base::ContextMenuRequest params;
  params.position = runtime_base::PluginPoint{x, y};
  params.custom_plugin_menu = true;
  params.widget_routing_id = page_host()->GetWidgetRoutingIdOf(instance());
  params.custom_entries = entries_;
  // The position is replaced in place, from plugin to frame coordinates, so this must run once and
  // before the request is handed over.
  params.position = page_host()->PluginPointToFrame(instance(), params.position);
  // Set before the call, so that a close reported from inside ShowContextMenu is not overwritten,
  // which would leave later shows answered as in progress.
  showing_ = true;
  request_id_ = frame->ShowContextMenu(this, params);
  return kPluginResultDone;
}

// The choice is only stored here; the reply waits for OnMenuClosed, so the action has to arrive
// before the close.
void PluginMenuHost::OnMenuAction(int32_t, uint32_t action) {
  action_saved_ = true;
  saved_action_ = action;
}

void PluginMenuHost::OnMenuClosed(int32_t) {
  // The action is checked against the map before it is used as an index. With a map of 0, 70, 80,
  // action 2 replies with item 80; a close without a choice replies cancelled and -1.
  if (action_saved_ && saved_action_ < id_map_.size()) {
    SendMenuReply(kPluginResultDone, id_map_[saved_action_]);
    action_saved_ = false;
    saved_action_ = 0;
  } else {
    SendMenuReply(kPluginResultCancelled, -1);
  }
  showing_ = false;
  request_id_ = 0;
}

// A menu closes after Show has returned, so the outcome goes through the message host, matched to
// the plugin's resource by id, and not through a context's reply. The callers pass -1 as the item
// unless the result is done.
void PluginMenuHost::SendMenuReply(int32_t result, int32_t item_id) {
  runtime_base::PluginReplyParams params;
  params.resource_id = resource_id();
  params.sequence = 0;
  params.sync_reply = false;
  params.routing = -2;
  params.result = result;
  message_host()->SendReply(params, std::make_unique<PluginMenuShowReplyMessage>(
                                        runtime_base::kControlRoutingId, item_id));
}

// --- Font file ---

PluginFontFileHost::PluginFontFileHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                                       int32_t resource_id, const PluginFontDescription& font,
                                       uint32_t)
    : PageResourceHost(host, instance, resource_id) {
  // A weight of 0 counts as not given and becomes 400; others are clamped, so 1200 becomes 1000
  // and -5 becomes 0.
  const int32_t weight = font.weight == 0 ? kFontWeightDefault : font.weight;
  style_.weight = std::clamp(weight, 0, kFontWeightMaximum);
  style_.italic = font.italic != 0;
  typeface_ = gfx2d::Typeface::MakeFromName(font.face, style_);
}

PluginFontFileHost::~PluginFontFileHost() = default;

int32_t PluginFontFileHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                      PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginGetFontTableMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginGetFontTableMessage, message, this,
                                                   &PluginFontFileHost::GetFontTable, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginFontFileHost::GetFontTable(PluginResourceContext* context, uint32_t tag) {
  // Starts as failure, so a missing face, an absent table and a short read all end the same way,
  // with a failed result and empty contents.
  int32_t result = kPluginResultFailed;
  std::string contents;
  if (typeface_ != nullptr) {
    const uint32_t table = SwapBytes(tag);
    // The call without a buffer asks for the table's size. The second call must deliver exactly
    // that many bytes, or what was copied is dropped.
    const size_t size = typeface_->GetTableData(table, 0, 0xFFFFFFFFu, nullptr);
    if (size != 0) {
      contents.resize(size);
      if (typeface_->GetTableData(table, 0, size, contents.data()) == size) {
        result = kPluginResultDone;
      } else {
        contents.clear();
      }
    }
  }
  // Attached on failure too, so the reply message is there whatever the result.
  context->reply =
      std::make_unique<PluginFontTableReplyMessage>(runtime_base::kControlRoutingId, contents);
  return result;
}

}  // namespace app
