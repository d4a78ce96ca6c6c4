#include "app/host/page_side/embedded_page_plugin.h"

#include <stdint.h>

#include <charconv>
#include <string>
#include <utility>

namespace app {
namespace {

// The instance id of the parameters: the last `instanceid` given (a param before the element's
// own attribute), read as a decimal 32-bit integer; 0 (no id) when absent or not a number.
int32_t InstanceIdOf(const engine::PluginParameters& parameters) {
  int32_t id = 0;
  for (size_t i = 0; i < parameters.names.size() && i < parameters.values.size(); ++i) {
    std::string name = parameters.names[i];
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (name != kInstanceIdParameter) continue;
    const std::string& text = parameters.values[i];
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    id = error == std::errc() && end == text.data() + text.size() ? value : 0;
  }
  return id;
}

}  // namespace

void EmbeddedPagePluginView::ElementResized(int32_t width, int32_t height) {
  if (container_ != nullptr) container_->OnElementResized(width, height);
}

base::RefPtr<engine::PluginView> MakeEmbeddedPagePluginView(
    engine::PluginElement& element, const engine::PluginParameters& parameters) {
  std::unique_ptr<EmbedContainer> container = MakeEmbedContainer(parameters.mime_type);
  if (container == nullptr) return nullptr;
  container->SetElementId(InstanceIdOf(parameters));
  return base::MakeRefCounted<EmbeddedPagePluginView>(std::move(container));
}

void InstallEmbeddedPagePlugins(bool on) {
  engine::RegisterPluginViewFactory(kEmbeddedPageContentType,
                                    on ? &MakeEmbeddedPagePluginView : nullptr);
}

}  // namespace app
