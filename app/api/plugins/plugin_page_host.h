// The resource host through which a plugin reaches its page: proxy resolution for a URL, keeping
// the plugin above other windows, drawing glyphs into a plugin image, navigating the page, and
// asking whether a rectangle of the plugin is on top.
//
//   app::PluginPageHost page(&page_host, instance, resource_id);
//   int32_t result = page.OnResourceMessageReceived(app::PluginNavigateMessage(...), &context);
//   // kPluginResultLater: the empty navigate reply went (or goes) to the plugin separately
//
// Navigation carries only the simple request headers of cross-origin requests (accept,
// accept-language, content-language, and content-type of a form or plain text); any other header
// refuses it with kPluginResultNoAccess. Every navigation adds samples to the linear histogram
// kNavigateUsageHistogram (1..16, 17 buckets): a refused header's index in the table
// (RejectedHeaderIndex), 13 for another refused header, 14 for a refused navigation, 15 for
// every navigation. A plugin waiting for a navigation always gets its reply: when the page
// destroys the host while it navigates, the destructor sends it.

#ifndef APP_API_PLUGINS_PLUGIN_PAGE_HOST_H_
#define APP_API_PLUGINS_PLUGIN_PAGE_HOST_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/api/plugins/page_resource_host.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "base/memory/weak_link.h"

namespace app {

using runtime_base::PluginResourceContext;

inline constexpr char kNavigateUsageHistogram[] = "Plugins.PageNavigateUsage";
inline constexpr int32_t kNavigateUsageOtherHeader = 13;
inline constexpr int32_t kNavigateUsageRejected = 14;
inline constexpr int32_t kNavigateUsageNavigation = 15;

// The index of a lower-case header name in the table of refused headers that are counted by
// name (0 to 12); kNavigateUsageOtherHeader for any other.
int32_t RejectedHeaderIndex(const std::string& lower_case_name);
// The simple-header rule of cross-origin requests, for a lower-case name.
bool IsSimpleRequestHeader(std::string_view lower_case_name, std::string_view value);

class PluginPageHost final : public PageResourceHost {
 public:
  PluginPageHost(runtime_base::PluginPageProcessHost* host, int32_t instance, int32_t resource_id);
  ~PluginPageHost() override;

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

  size_t pending_navigate_replies() const { return pending_navigate_replies_.size(); }

 private:
  int32_t GetProxyForUrl(PluginResourceContext* context, const std::string& url);
  int32_t SetAlwaysOnTop(PluginResourceContext* context, bool on_top);
  int32_t DrawGlyphs(PluginResourceContext* context, const GlyphDrawingParams& params);
  int32_t Navigate(PluginResourceContext* context, const PluginNavigationMessageRecord& record);
  int32_t IsRectTopmost(PluginResourceContext* context, int32_t x, int32_t y, int32_t width,
                        int32_t height);
  void SendNavigateReply(const runtime_base::PluginReplyParams& params);

  std::vector<runtime_base::PluginReplyParams> pending_navigate_replies_;
  base::WeakLinkIssuerFor<PluginPageHost> weak_links_{this};
};

// The rectangle the visibility question asks about: width and height cut so that x + width and
// y + height stay within 32 bits (computed in 64), negative sizes made 0.
runtime_base::PluginRect ClampTopmostRect(int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace app

#endif  // APP_API_PLUGINS_PLUGIN_PAGE_HOST_H_
