/*
 * Defines the shared count and the scope that suspends it.
 */
#include "engine/bindings/support/script_forbidden_counter.h"

#include "base/check/check.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace internal {
int32_t g_script_forbidden_count = 0;
}  // namespace internal

using internal::g_script_forbidden_count;

ScriptPermitScope::ScriptPermitScope() {
  if (!runtime_base::IsMainThread()) return;
  counter_ = &g_script_forbidden_count;
  saved_ = *counter_;
  *counter_ = 0;
}

// Restoring the saved value lets scopes nest: a count of 2 reads 0 inside, then 2 again.
ScriptPermitScope::~ScriptPermitScope() {
  if (counter_ != nullptr) *counter_ = saved_;
}

}  // namespace engine
