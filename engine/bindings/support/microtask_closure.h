// EnqueueMicrotaskClosure: hands a native closure to the script engine's microtask queue. The
// closure runs at the instance's next microtask checkpoint, once, and is released right after it
// ran (and with it whatever it holds counted).
//
//   engine::EnqueueMicrotaskClosure(isolate, base::BindOnce(&Resolver::Settle, resolver_ref));
//
// Runs on the instance's thread; the closure runs there too. A closure still queued when the
// instance is disposed is never run (its release then falls to the queue's owner: the script
// engine drops the queue without calling back).

#ifndef ENGINE_BINDINGS_SUPPORT_MICROTASK_CLOSURE_H_
#define ENGINE_BINDINGS_SUPPORT_MICROTASK_CLOSURE_H_

#include <v8.h>

#include "base/callback/callback.h"

namespace engine {

// Queues `closure` (which must not be null) as a microtask of `isolate`.
void EnqueueMicrotaskClosure(v8::Isolate* isolate, base::Callback<void()> closure);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_MICROTASK_CLOSURE_H_
