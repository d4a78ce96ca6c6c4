/*
 * Builds the text a directive object keeps: name and value are widened to 16-bit units, so 8-bit
 * and 16-bit strings can be joined with one space.
 */
#include "engine/html/csp/csp_directive.h"

#include <string>

#include "engine/heap/gc_trace_traits.h"

namespace engine {

std::u16string CspWidenText(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

CspDirective::CspDirective(const RefString& name, const RefString& value, CspPolicyHooks* policy)
    : name_(name), policy_(policy) {
  std::u16string joined = CspWidenText(name);
  joined.push_back(u' ');
  // An empty value still leaves the separating space at the end.
  joined += CspWidenText(value);
  text_ = MakeRefString16(joined.data(), static_cast<uint32_t>(joined.size()));
}

void CspDirective::Trace(runtime_base::GcTracer* tracer) const { TraceGcElement(tracer, policy_); }

}  // namespace engine
