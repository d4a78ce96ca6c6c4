/*
 * Keeps one trace-category cache shared by all handler templates.
 */
#include "runtime_base/ipc/message_dispatch.h"

namespace runtime_base {

const base::TraceCategory* HostMessageTraceCategory() {
  // Constant initialisation spares each call a guard check.
  static constinit std::atomic<const base::TraceCategory*> category{nullptr};
  return base::SiteCategory(&category, kHostMessageTraceCategory);
}

}  // namespace runtime_base
