#include "engine/bindings/support/script_forbidden_counter.h"

#include "base/check/check.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

int32_t g_script_forbidden_count = 0;

}  // namespace

int32_t& ScriptForbiddenCounter::Count() { return g_script_forbidden_count; }

void ScriptForbiddenCounter::Leave() {
  KILN_CHECK(g_script_forbidden_count > 0, "the script-forbidden count is lowered below 0");
  --g_script_forbidden_count;
}

ScriptPermitScope::ScriptPermitScope() {
  if (!runtime_base::IsMainThread()) return;
  counter_ = &g_script_forbidden_count;
  saved_ = *counter_;
  *counter_ = 0;
}

ScriptPermitScope::~ScriptPermitScope() {
  if (counter_ != nullptr) *counter_ = saved_;
}

}  // namespace engine
