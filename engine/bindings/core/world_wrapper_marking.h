// MarkWrappersInAllWorlds: the step of wrapper tracing that reports every wrapper of one engine
// object, in every world of the calling thread, to the script engine's collector as referenced.
//
//   // in the tracer's AdvanceTracing, for each engine object reached from a live wrapper:
//   engine::MarkWrappersInAllWorlds(object, this);
//
// The main world's wrapper is the handle inside the object; every other world's is found in that
// world's wrapper map. Only call it while `tracer` traces (from the script engine's tracing
// callbacks): the reports feed the collection under way. Runs on the worlds' thread.

#ifndef ENGINE_BINDINGS_CORE_WORLD_WRAPPER_MARKING_H_
#define ENGINE_BINDINGS_CORE_WORLD_WRAPPER_MARKING_H_

#include <v8.h>

namespace engine {

class WrappableObject;

void MarkWrappersInAllWorlds(const WrappableObject* object, v8::EmbedderHeapTracer* tracer);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WORLD_WRAPPER_MARKING_H_
