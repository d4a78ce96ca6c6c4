// The page side's hosts of three plugin resources: fullscreen switching, a context menu the
// plugin describes, and the raw tables of a font it looks up.
//
//   app::PluginMenuHost menu(&page_host, instance, resource_id, &description);
//   runtime_base::PluginResourceContext context(resource_id);
//   menu.OnResourceMessageReceived(app::PluginShowMenuMessage(routing, x, y), &context);
//   // the chosen item goes to the plugin later as a PluginMenuShowReplyMessage
//
// A menu holds at most kMaxMenuItemsPerLevel items on a level, kMaxMenuDepth levels below the
// top and kMaxMenuItems in all (separators included); a description past any limit, or with an
// unknown item type, leaves the host without a menu and every show answers kPluginResultFailed.

#ifndef APP_API_PLUGINS_PLUGIN_UI_HOSTS_H_
#define APP_API_PLUGINS_PLUGIN_UI_HOSTS_H_

#include <stdint.h>

#include <vector>

#include "app/api/plugins/page_resource_host.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "base/memory/ref_counted_object.h"
#include "gfx2d/typeface.h"

namespace app {

using runtime_base::PluginResourceContext;

class PluginFullscreenHost final : public PageResourceHost {
 public:
  PluginFullscreenHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                       int32_t resource_id);
  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

 private:
  int32_t SetFullscreen(PluginResourceContext* context, bool fullscreen);
};

inline constexpr uint32_t kMaxMenuItemsPerLevel = 50;
inline constexpr int kMaxMenuDepth = 2;
inline constexpr size_t kMaxMenuItems = 500;

// Converts a plugin's menu description into host entries; `id_map` gets the plugin's item id at
// the index that is each entry's action. False on a null description, too many items, too deep
// submenus or an unknown type.
bool ConvertPluginMenu(const PluginMenuDescription* description, int depth,
                       std::vector<runtime_base::HostMenuEntry>* entries,
                       std::vector<int32_t>* id_map);

class PluginMenuHost final : public PageResourceHost, private runtime_base::ContextMenuClient {
 public:
  PluginMenuHost(runtime_base::PluginPageProcessHost* host, int32_t instance, int32_t resource_id,
                 const PluginMenuDescription* description);
  ~PluginMenuHost() override;

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

  const std::vector<runtime_base::HostMenuEntry>& menu_entries() const { return entries_; }
  const std::vector<int32_t>& id_map() const { return id_map_; }
  bool showing() const { return showing_; }

 private:
  int32_t Show(PluginResourceContext* context, int32_t x, int32_t y);
  void OnMenuAction(int32_t request_id, uint32_t action) override;
  void OnMenuClosed(int32_t request_id) override;
  void SendMenuReply(int32_t result, int32_t item_id);

  bool showing_ = false;
  int32_t request_id_ = 0;
  std::vector<runtime_base::HostMenuEntry> entries_;
  std::vector<int32_t> id_map_;
  bool action_saved_ = false;
  uint32_t saved_action_ = 0;
};

class PluginFontFileHost final : public PageResourceHost {
 public:
  // The character set is not used: the face is found by family and style alone.
  PluginFontFileHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                     int32_t resource_id, const PluginFontDescription& font, uint32_t charset);
  ~PluginFontFileHost() override;

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

  // The style the face was asked for, and the face found (null when none).
  gfx2d::FontStyle requested_style() const { return style_; }
  const base::RefPtr<gfx2d::Typeface>& typeface() const { return typeface_; }

 private:
  int32_t GetFontTable(PluginResourceContext* context, uint32_t tag);

  gfx2d::FontStyle style_;
  base::RefPtr<gfx2d::Typeface> typeface_;
};

}  // namespace app

#endif  // APP_API_PLUGINS_PLUGIN_UI_HOSTS_H_
