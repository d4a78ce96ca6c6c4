#include "runtime_base/markup/html_element_factory.h"

#include <unordered_map>

namespace runtime_base {
namespace {

std::unordered_map<MarkupName, HtmlElementFactoryFunction>& Factories() {
  thread_local std::unordered_map<MarkupName, HtmlElementFactoryFunction> factories;
  return factories;
}

}  // namespace

void RegisterHtmlElementFactory(MarkupName local_name, HtmlElementFactoryFunction factory) {
  if (factory == nullptr) {
    Factories().erase(local_name);
  } else {
    Factories()[local_name] = factory;
  }
}

void* CreateHtmlElementByTag(MarkupName local_name, void* tag_name, void* document, int32_t flags) {
  auto& factories = Factories();
  if (factories.empty()) return nullptr;
  auto found = factories.find(local_name);
  return found == factories.end() ? nullptr : found->second(tag_name, document, flags);
}

}  // namespace runtime_base
