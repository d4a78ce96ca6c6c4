// ExecutionContext: the native owner of script contexts (a frame's document; later a worker's
// global scope), as far as script execution asks of it: whether scripts may run.
//
//   if (!document->CanExecuteScripts(engine::kAboutToExecuteScript)) return;
//
// This is the least of it: the document layer's full execution context (lifecycle observers,
// task runners, the security context, console reporting) replaces it when documents are built.
// Belongs to the thread of its engine heap.

#ifndef ENGINE_DOM_EXECUTION_CONTEXT_H_
#define ENGINE_DOM_EXECUTION_CONTEXT_H_

#include <stdint.h>

namespace engine {

// Why scripts are asked about (0: a script is about to run).
inline constexpr int32_t kAboutToExecuteScript = 0;

class ExecutionContext {
 public:
  virtual ~ExecutionContext() = default;
  // True when scripts may run for `reason`.
  virtual bool CanExecuteScripts(int32_t reason) const = 0;
  virtual bool IsDocument() const { return false; }
};

}  // namespace engine

#endif  // ENGINE_DOM_EXECUTION_CONTEXT_H_
