// DocumentLifecycleState: how far a document's style and layout are up to date, from construction
// to teardown. The document moves itself through the style states; the frame view writes the
// layout, compositing and paint states.
//
//   if (engine::IsActiveLifecycleState(document->lifecycle_state())) ...   // 2 to 18
//
// A document is active in states 2 to 18; states 0, 1, 19 and 20 make every update entry point do
// nothing. Plain values of one document, read and written on its thread.

#ifndef ENGINE_DOM_NODES_DOCUMENT_LIFECYCLE_H_
#define ENGINE_DOM_NODES_DOCUMENT_LIFECYCLE_H_

#include <stdint.h>

namespace engine {

enum DocumentLifecycleState : int32_t {
  kLifecycleUnderConstruction = 0,
  kLifecycleConstructed = 1,
  kLifecycleUpdatePending = 2,
  kLifecycleStyleRecalcRunning = 3,
  kLifecycleStyleClean = 4,
  kLifecycleLayoutTreeRebuildRunning = 5,
  kLifecycleLayoutTreeRebuildDone = 6,
  kLifecyclePreLayoutStyleRunning = 7,
  kLifecycleLayoutRunning = 8,
  kLifecycleLayoutPassDone = 9,
  kLifecycleLayoutClean = 10,
  kLifecycleCompositingRunning = 11,
  kLifecycleCompositingClean = 12,
  kLifecyclePaintInvalidationRunning = 13,
  kLifecyclePaintInvalidationClean = 14,
  kLifecyclePrePaintRunning = 15,
  kLifecyclePrePaintClean = 16,
  kLifecyclePaintRunning = 17,
  kLifecyclePaintClean = 18,
  kLifecycleTeardownRunning = 19,
  kLifecycleTornDown = 20,
};

inline bool IsActiveLifecycleState(int32_t state) {
  return state >= kLifecycleUpdatePending && state <= kLifecyclePaintClean;
}

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_LIFECYCLE_H_
