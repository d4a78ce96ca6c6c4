/*
 * Implements a tracer that reports the wrappers of a fixed list of objects once per tracing cycle:
 * the prologue rearms it, the first advance marks everything, and later advances do nothing.
 */
#include "engine/bindings/core/test/marking_test_tracer.h"

#include <utility>

#include "engine/bindings/core/world_wrapper_marking.h"

namespace engine {
namespace {

class MarkingTestTracer final : public v8::EmbedderHeapTracer {
 public:
  explicit MarkingTestTracer(std::vector<const WrappableObject*> objects)
      : objects_(std::move(objects)) {}
  // References found by the script engine are ignored, so reaching a wrapper from script does not
  // make this tracer mark its object's other wrappers.
  void RegisterV8References(const std::vector<std::pair<void*, void*>>&) override {}
  void TracePrologue(TraceFlags) override { done_ = false; }
  bool AdvanceTracing(double) override {
    if (!done_) {
      for (const WrappableObject* object : objects_) MarkWrappersInAllWorlds(object, this);
    }
    done_ = true;
    return true;
  }
  bool IsTracingDone() override { return done_; }
  void EnterFinalPause(EmbedderStackState) override {}
  void TraceEpilogue(TraceSummary*) override {}

 private:
  // Borrowed pointers: the objects must stay alive through each collection that uses this tracer.
  std::vector<const WrappableObject*> objects_;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<v8::EmbedderHeapTracer> MakeMarkingTestTracer(
    std::vector<const WrappableObject*> objects) {
  return std::make_unique<MarkingTestTracer>(std::move(objects));
}

}  // namespace engine
