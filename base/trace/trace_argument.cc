/*
 * Default for argument objects without their own estimate: one object, 8 bytes.
 */
#include "base/trace/trace_argument.h"

#include "base/trace/overhead_tally.h"

namespace base {

TraceArgumentObject::~TraceArgumentObject() = default;

void TraceArgumentObject::EstimateOverhead(OverheadTally* tally) const {
  tally->Add(kOverheadKindArgumentObject, 1, 8, 8);
}

}  // namespace base
