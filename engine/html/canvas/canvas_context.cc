/*
 * Keeps one owning slot per context kind in a process-wide table: Register fills the slot its
 * factory names, FactoryFor lends a raw pointer to it, and Take empties it, each checking the kind
 * before it indexes.
 */
#include "engine/html/canvas/canvas_context.h"

#include "base/check/check.h"
#include "engine/html/canvas/canvas_element.h"

namespace engine {

void CanvasContext::Trace(GcTracer* tracer) const { tracer->TraceMember(host_); }

CanvasContextFactoryRegistry& CanvasContextFactoryRegistry::Instance() {
  // Allocated and never deleted, so no destructor runs at process exit.
  static CanvasContextFactoryRegistry* const registry = new CanvasContextFactoryRegistry;
  return *registry;
}

CanvasContextFactory* CanvasContextFactoryRegistry::FactoryFor(CanvasContextKind kind) const {
  KILN_CHECK(kind >= 0 && kind < kCanvasContextKindCount, "canvas context kind out of range");
  return factories_[kind].get();
}

void CanvasContextFactoryRegistry::Register(std::unique_ptr<CanvasContextFactory> factory) {
  // The factory must not be null, as it is asked for its kind here.
  const CanvasContextKind kind = factory->kind();
  KILN_CHECK(kind >= 0 && kind < kCanvasContextKindCount, "canvas context kind out of range");
  factories_[kind] = std::move(factory);
}

std::unique_ptr<CanvasContextFactory> CanvasContextFactoryRegistry::Take(CanvasContextKind kind) {
  KILN_CHECK(kind >= 0 && kind < kCanvasContextKindCount, "canvas context kind out of range");
  // Moving out leaves the slot null, so FactoryFor answers null until the next Register.
  return std::move(factories_[kind]);
}

}  // namespace engine
