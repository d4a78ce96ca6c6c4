/*
 * Passes a move-only style of ownership through the queue's untyped pointer: the closure moves to
 * the heap, and the callback takes it back.
 */
#include "engine/bindings/support/microtask_closure.h"

#include <memory>
#include <utility>

#include "base/check/check.h"

namespace engine {
namespace {

// Runs the queued closure and releases it.
void RunMicrotaskClosure(void* data) {
  // Owning the closure before Run ensures its deletion when this function returns.
  std::unique_ptr<base::Callback<void()>> closure(static_cast<base::Callback<void()>*>(data));
  closure->Run();
}

}  // namespace

void EnqueueMicrotaskClosure(v8::Isolate* isolate, base::Callback<void()> closure) {
  KILN_CHECK(static_cast<bool>(closure), "a null closure queued as a microtask");
  auto* holder = new base::Callback<void()>(std::move(closure));
  isolate->EnqueueMicrotask(&RunMicrotaskClosure, holder);
}

}  // namespace engine
