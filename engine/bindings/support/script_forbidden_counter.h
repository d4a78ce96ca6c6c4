// ScriptForbiddenCounter: the process-wide count that is non-zero while script must not run on the
// main thread (a tree mutation, a style or layout update or a teardown is half done), with the
// scopes that raise it and that lift it again. Without the script engine's headers, so that the
// node tree can use it.
//
//   {
//     engine::ScriptForbiddenSection forbid;       // count + 1 until the scope ends
//     LinkChildren();                            // guarded script calls are refused meanwhile
//   }
//   engine::ScriptPermitScope permit;            // internal script runs: the count reads 0
//
// Guarded calls into script refuse to run on the main thread while the count is non-zero. The
// count is a plain integer used on the main thread only (other threads never raise it, and a
// permit scope off the main thread does nothing).

#ifndef ENGINE_BINDINGS_SUPPORT_SCRIPT_FORBIDDEN_COUNTER_H_
#define ENGINE_BINDINGS_SUPPORT_SCRIPT_FORBIDDEN_COUNTER_H_

#include <stdint.h>

#include "base/check/check.h"

namespace engine {

namespace internal {
extern int32_t g_script_forbidden_count;
}  // namespace internal

class ScriptForbiddenCounter {
 public:
  // The count itself (callers may raise and lower it directly, always in pairs).
  // Optimization: inline, as every tree mutation raises and lowers it.
  static int32_t& Count() { return internal::g_script_forbidden_count; }
  static bool IsScriptForbidden() { return Count() != 0; }
  static void Enter() { ++Count(); }
  // Lowering a count that is 0 is a broken pairing (a fatal trap).
  static void Leave() {
    KILN_CHECK(internal::g_script_forbidden_count > 0,
               "the script-forbidden count is lowered below 0");
    --internal::g_script_forbidden_count;
  }
};

// The count as the binding runtime has always named it.
inline int32_t& ScriptForbiddenCount() { return ScriptForbiddenCounter::Count(); }

// Raises the count for its scope.
class ScriptForbiddenSection {
 public:
  ScriptForbiddenSection() { ScriptForbiddenCounter::Enter(); }
  ~ScriptForbiddenSection() { ScriptForbiddenCounter::Leave(); }
  ScriptForbiddenSection(const ScriptForbiddenSection&) = delete;
  ScriptForbiddenSection& operator=(const ScriptForbiddenSection&) = delete;
};

// Lifts the script ban for its scope: on the main thread it saves the count and sets it to 0, and
// puts it back when it dies; elsewhere it does nothing.
class ScriptPermitScope {
 public:
  ScriptPermitScope();
  ~ScriptPermitScope();
  ScriptPermitScope(const ScriptPermitScope&) = delete;
  ScriptPermitScope& operator=(const ScriptPermitScope&) = delete;

 private:
  int32_t* counter_ = nullptr;
  int32_t saved_ = 0;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_SCRIPT_FORBIDDEN_COUNTER_H_
