// What a frame's load needs to pick the class of a document that shows one resource by itself:
// whether plug-ins may show it (the plug-in machinery lives in engine/frame/page and installs its
// answers here at start-up), and the document that stands in for a plug-in document where the
// sandbox forbids plug-ins.
//
//   SetFramePluginSupport(&kSupport);     // at start-up, by the plug-in machinery
//   if (const FramePluginSupport* plugins = GetFramePluginSupport()) plugins->supports("...");
//
// Main thread only.

#ifndef ENGINE_FRAME_STANDALONE_DOCUMENT_SUPPORT_H_
#define ENGINE_FRAME_STANDALONE_DOCUMENT_SUPPORT_H_

#include <string>

#include "engine/dom/nodes/document.h"

namespace engine {

// The sandbox flag that forbids plug-ins.
inline constexpr uint32_t kSandboxPluginsFlag = 0x2;

struct FramePluginSupport {
  // The frame's loader allows plug-ins now.
  bool (*allowed)() = nullptr;
  // A plug-in shows resources of `mime_type` (lower case).
  bool (*supports)(const std::string& mime_type) = nullptr;
};
// Installs the answers (null: no plug-ins at all).
void SetFramePluginSupport(const FramePluginSupport* support);
const FramePluginSupport* GetFramePluginSupport();

// The document that takes a plug-in document's place where the sandbox forbids plug-ins: an
// HTML document that drops the response's bytes, so the frame shows nothing.
class DiscardingDocument final : public HtmlDocument {
 public:
  static DiscardingDocument* Create(const DocumentInit& init);
  explicit DiscardingDocument(const DocumentInit& init) : HtmlDocument(init, 0) {}
};

}  // namespace engine

#endif  // ENGINE_FRAME_STANDALONE_DOCUMENT_SUPPORT_H_
