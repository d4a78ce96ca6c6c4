/*
 * Maps interned tag names to element-making functions in a table of the calling thread, and counts
 * registrations so that callers can drop what they derived from an earlier table.
 */
#include "runtime_base/markup/html_element_factory.h"

#include <unordered_map>

namespace runtime_base {
namespace {

std::unordered_map<MarkupName, HtmlElementFactoryFunction>& Factories() {
  thread_local std::unordered_map<MarkupName, HtmlElementFactoryFunction> factories;
  return factories;
}

thread_local uint64_t t_generation = 0;

}  // namespace

void RegisterHtmlElementFactory(MarkupName local_name, HtmlElementFactoryFunction factory) {
  // Counts every call, even one that removes an absent name or repeats a registration, so a new
  // count does not prove that the table differs.
  ++t_generation;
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
  // Null can also come from the factory itself, so it does not prove that the tag is unregistered.
  return found == factories.end() ? nullptr : found->second(tag_name, document, flags);
}

uint64_t HtmlElementFactoryGeneration() { return t_generation; }

}  // namespace runtime_base
