// MakeMarkingTestTracer: a script-engine tracer for tests that reports, in each tracing
// collection, only the wrappers of the engine objects it is given (through
// MarkWrappersInAllWorlds), so that every other traced wrapper handle is left unreported.
//
//   std::unique_ptr<v8::EmbedderHeapTracer> tracer = engine::MakeMarkingTestTracer({object});
//   v8::EmbedderHeapTracer* kept = isolate->GetEmbedderHeapTracer();
//   isolate->SetEmbedderHeapTracer(tracer.get());
//   isolate->LowMemoryNotification();
//   isolate->SetEmbedderHeapTracer(kept);
//
// Built without type information, like every subclass of the engine's classes. One thread.

#ifndef ENGINE_BINDINGS_CORE_TEST_MARKING_TEST_TRACER_H_
#define ENGINE_BINDINGS_CORE_TEST_MARKING_TEST_TRACER_H_

#include <v8.h>

#include <memory>
#include <vector>

namespace engine {

class WrappableObject;

std::unique_ptr<v8::EmbedderHeapTracer> MakeMarkingTestTracer(
    std::vector<const WrappableObject*> objects);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_TEST_MARKING_TEST_TRACER_H_
