/*
 * Holds one mutable record for the process, constructed on first use.
 */
#include "engine/dom/names/document_runtime_switches.h"

namespace engine {

DocumentRuntimeSwitches& DocumentRuntimeSwitches::Current() {
  static DocumentRuntimeSwitches switches;
  return switches;
}

}  // namespace engine
