/*
 * Looks a trace category up by name, keeps the pointer in an atomic for later tests, and builds an
 * event's value only once the category is found to record. The event then goes to the recorder
 * with that value as its single object argument.
 */
#include "engine/bindings/support/cached_trace_category.h"

#include <memory>

#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"

namespace engine {

const base::TraceCategory* CachedTraceCategory::Get() const {
  // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
  // entry behind it. No lock is held, so threads racing on first use may each do the lookup.
  const base::TraceCategory* category = category_.load(std::memory_order_acquire);
  if (category != nullptr) return category;
  category = base::GetCategoryEnabled(name_);
  category_.store(category, std::memory_order_release);
  return category;
}

bool CachedTraceCategory::IsEnabled() const { return Get()->IsEnabled(); }

void EmitTraceEventWithValue(const CachedTraceCategory& category, const char* name,
                             const std::function<void(base::TracedValue*)>& build) {
  if (!category.Get()->IsEnabledForScope()) return;
  auto value = std::make_unique<base::TracedValue>();
  build(value.get());
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  // A filler that keeps the arrays parallel: the type says object, and the payload travels in
  // `objects`.
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(value)};
  // The event owns the value from here; one it does not keep is freed with `objects`.
  base::GetTraceRecorder()->AddTraceEventNow('I', category.Get(), name, nullptr, 0, 1, names, types,
                                             values, objects, base::kTraceFlagScopeThread);
}

}  // namespace engine
