// The base of the page process's plugin resource hosts: the message host that sends replies
// later, the instance and resource ids, and the page-process host that resolves the instance.
//
// Each host answers OnResourceMessageReceived with a result of runtime_base/plugins/
// plugin_host.h (and kPluginResultInProgress or kPluginResultCancelled of
// plugin_page_process_host.h); a result-0 answer may leave a reply in the context. Each case
// dispatches with KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT (code location, task context,
// statistics, trace event); a payload that does not read answers kPluginResultFailed.

#ifndef APP_API_PLUGINS_PAGE_RESOURCE_HOST_H_
#define APP_API_PLUGINS_PAGE_RESOURCE_HOST_H_

#include <stdint.h>

#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace app {

class PageResourceHost : public runtime_base::PluginResourceHost {
 public:
  PageResourceHost(runtime_base::PluginPageProcessHost* host, int32_t instance, int32_t resource_id)
      : runtime_base::PluginResourceHost(host->permissions(), instance, resource_id),
        message_host_(host->message_host()),
        page_host_(host) {}

  runtime_base::PluginMessageHost* message_host() const { return message_host_; }
  runtime_base::PluginPageProcessHost* page_host() const { return page_host_; }

 private:
  runtime_base::PluginMessageHost* const message_host_;
  runtime_base::PluginPageProcessHost* const page_host_;
};

}  // namespace app

#endif  // APP_API_PLUGINS_PAGE_RESOURCE_HOST_H_
