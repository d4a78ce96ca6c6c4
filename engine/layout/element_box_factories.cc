/*
 * Keeps a fixed table of function pointers, filled from the front without gaps, that box creation
 * walks in the order of registration.
 */
#include "engine/layout/element_box_factories.h"

#include "base/check/check.h"

namespace engine {
namespace {

constexpr int kMaxFactories = 8;
ElementBoxFactory g_factories[kMaxFactories] = {};
int g_factory_count = 0;

}  // namespace

void AddElementBoxFactory(ElementBoxFactory factory) {
  for (int i = 0; i < g_factory_count; ++i) {
    if (g_factories[i] == factory) return;
  }
  // The repeat check runs first, so a known factory still returns quietly when all eight slots are
  // taken.
  KILN_CHECK(g_factory_count < kMaxFactories, "too many element box factories");
  g_factories[g_factory_count++] = factory;
}

LayoutNode* CreateBoxFromFactories(Element& element, const ComputedStyle& style) {
  for (int i = 0; i < g_factory_count; ++i) {
    if (LayoutNode* box = g_factories[i](element, style)) return box;
  }
  return nullptr;
}

}  // namespace engine
