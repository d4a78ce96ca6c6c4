#include "app/api/plugins/document_viewer_plugin_host.h"

#include <memory>

#include "app/api/plugins/plugin_resource_messages.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

using runtime_base::kPluginResultDone;
using runtime_base::kPluginResultFailed;

DocumentViewerPluginHost::DocumentViewerPluginHost(runtime_base::PluginPageProcessHost* host,
                                                   int32_t instance, int32_t resource_id)
    : PageResourceHost(host, instance, resource_id) {}

int32_t DocumentViewerPluginHost::OnResourceMessageReceived(
    const runtime_base::HostMessage& message, PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case DocumentViewerStartLoadingMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DocumentViewerStartLoadingMessage, message, this,
                                                   &DocumentViewerPluginHost::StartLoading, context,
                                                   kPluginResultFailed);
    case DocumentViewerStopLoadingMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DocumentViewerStopLoadingMessage, message, this,
                                                   &DocumentViewerPluginHost::StopLoading, context,
                                                   kPluginResultFailed);
    case DocumentViewerSaveAsMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DocumentViewerSaveAsMessage, message, this,
                                                   &DocumentViewerPluginHost::SaveAs, context,
                                                   kPluginResultFailed);
    case DocumentViewerSelectedTextMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DocumentViewerSelectedTextMessage, message, this,
                                                   &DocumentViewerPluginHost::SetSelectedText,
                                                   context, kPluginResultFailed);
    case DocumentViewerLinkUnderPointerMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(
          DocumentViewerLinkUnderPointerMessage, message, this,
          &DocumentViewerPluginHost::SetLinkUnderPointer, context, kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t DocumentViewerPluginHost::StartLoading(PluginResourceContext*) {
  runtime_base::PluginFrame* frame = page_host()->GetFrameOf(instance());
  if (frame == nullptr) return kPluginResultFailed;
  frame->DidStartLoading();
  return kPluginResultDone;
}

int32_t DocumentViewerPluginHost::StopLoading(PluginResourceContext*) {
  runtime_base::PluginFrame* frame = page_host()->GetFrameOf(instance());
  if (frame == nullptr) return kPluginResultFailed;
  frame->DidStopLoading();
  return kPluginResultDone;
}

int32_t DocumentViewerPluginHost::SaveAs(PluginResourceContext*) {
  runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance());
  if (plugin == nullptr || plugin->frame() == nullptr) return kPluginResultFailed;
  const std::string& url = plugin->document_url();
  const runtime_base::PluginReferrer referrer = runtime_base::SanitizeReferrer(
      url,
      runtime_base::PluginReferrer{url, runtime_base::PluginReferrer::kNoReferrerWhenDowngrade});
  plugin->frame()->Send(std::make_unique<DocumentViewerSaveUrlMessage>(
      plugin->frame()->routing_id(), url, referrer.url, referrer.policy));
  return kPluginResultDone;
}

int32_t DocumentViewerPluginHost::SetSelectedText(PluginResourceContext*,
                                                  const std::u16string& text) {
  runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance());
  if (plugin == nullptr) return kPluginResultFailed;
  plugin->SetSelectedText(text);
  return kPluginResultDone;
}

int32_t DocumentViewerPluginHost::SetLinkUnderPointer(PluginResourceContext*,
                                                      const std::string& link) {
  runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance());
  if (plugin == nullptr) return kPluginResultFailed;
  plugin->SetLinkUnderPointer(link);
  return kPluginResultDone;
}

}  // namespace app
