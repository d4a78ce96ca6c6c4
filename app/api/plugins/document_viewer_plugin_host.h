// The resource host of the built-in document viewer plugin: it passes the viewer's loading
// notices to the instance's frame, its selected text and the link under the pointer to the
// instance, and turns its save request into a DocumentViewerSaveUrlMessage to the application
// side (the document's URL with a sanitised referrer).
//
//   app::DocumentViewerPluginHost viewer(&page_host, instance, resource_id);
//   viewer.OnResourceMessageReceived(app::DocumentViewerSaveAsMessage(routing), &context);
//
// Every message answers kPluginResultFailed once the instance is gone; the notices and the save
// request also need the instance's frame.

#ifndef APP_API_PLUGINS_DOCUMENT_VIEWER_PLUGIN_HOST_H_
#define APP_API_PLUGINS_DOCUMENT_VIEWER_PLUGIN_HOST_H_

#include <stdint.h>

#include <string>

#include "app/api/plugins/page_resource_host.h"

namespace app {

using runtime_base::PluginResourceContext;

class DocumentViewerPluginHost final : public PageResourceHost {
 public:
  DocumentViewerPluginHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                           int32_t resource_id);

  int32_t OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                    PluginResourceContext* context) override;

 private:
  int32_t StartLoading(PluginResourceContext* context);
  int32_t StopLoading(PluginResourceContext* context);
  int32_t SaveAs(PluginResourceContext* context);
  int32_t SetSelectedText(PluginResourceContext* context, const std::u16string& text);
  int32_t SetLinkUnderPointer(PluginResourceContext* context, const std::string& link);
};

}  // namespace app

#endif  // APP_API_PLUGINS_DOCUMENT_VIEWER_PLUGIN_HOST_H_
