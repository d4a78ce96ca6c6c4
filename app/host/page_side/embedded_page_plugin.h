// EmbeddedPagePluginView: the plug-in an object or embed element of the embedded-page content
// type shows in a page process: an EmbedContainer made by the page side's factory, registered
// under the element's instance id (its `instanceid` attribute or param, a decimal 32-bit
// integer) and told every size the element's box is laid out at, which it passes to the resize
// callback script code registered for the id (watchEmbeddedResize).
//
//   app::InstallEmbeddedPagePlugins(true);            // page process start
//   // <embed type="application/x-kiln-embedded-page" instanceid="7" width="640" height="480">
//   app::EmbedContainerRegistry::Find(7);             // the element's container, once laid out
//
// The container lives as long as the view: disposing the view (the element lets it go) erases
// its id. Page side's main thread.

#ifndef APP_HOST_PAGE_SIDE_EMBEDDED_PAGE_PLUGIN_H_
#define APP_HOST_PAGE_SIDE_EMBEDDED_PAGE_PLUGIN_H_

#include <stdint.h>

#include <memory>

#include "app/host/page_side/embed_container.h"
#include "engine/frame/page/plugin_element.h"

namespace app {

// The parameter that carries the element's instance id.
inline constexpr char kInstanceIdParameter[] = "instanceid";

class EmbeddedPagePluginView final : public engine::PluginView {
 public:
  explicit EmbeddedPagePluginView(std::unique_ptr<EmbedContainer> container)
      : container_(std::move(container)) {}
  EmbedContainer* container() const { return container_.get(); }
  void ElementResized(int32_t width, int32_t height) override;

 private:
  void OnDispose() override { container_.reset(); }
  std::unique_ptr<EmbedContainer> container_;
};

// The engine's plug-in factory of the embedded-page content type: null for any other type.
base::RefPtr<engine::PluginView> MakeEmbeddedPagePluginView(
    engine::PluginElement& element, const engine::PluginParameters& parameters);

// Registers (or removes) the factory for the process.
void InstallEmbeddedPagePlugins(bool on);

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_EMBEDDED_PAGE_PLUGIN_H_
