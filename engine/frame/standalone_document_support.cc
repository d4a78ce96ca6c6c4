#include "engine/frame/standalone_document_support.h"

#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

const FramePluginSupport* g_plugin_support = nullptr;

}  // namespace

void SetFramePluginSupport(const FramePluginSupport* support) { g_plugin_support = support; }

const FramePluginSupport* GetFramePluginSupport() { return g_plugin_support; }

DiscardingDocument* DiscardingDocument::Create(const DocumentInit& init) {
  DiscardingDocument* document = MakeNodeUnderConstruction<DiscardingDocument>(init);
  // Nothing of the content is ever shown: the mode is the document's for good.
  document->LockCompatibilityMode();
  return document;
}

}  // namespace engine
