/*
 * Finds the application object slot through the service registry and keeps the once-flag in a
 * plain global without a lock; a second take with no set between them answers false.
 */
#include "app/api/page/main_process_hooks.h"

#include "app/services/service_registry.h"

namespace app {

namespace {

bool g_keep_process_once = false;

}  // namespace

ApplicationObjectSlot* ApplicationObjectSlot::Get() {
  ServiceRegistry* registry = ServiceRegistry::Get();
  return registry != nullptr ? registry->AsApplicationObjectSlot() : nullptr;
}

void SetKeepProcessOnce() { g_keep_process_once = true; }

void ClearKeepProcessOnce() { g_keep_process_once = false; }

bool TakeKeepProcessOnce() {
  const bool set = g_keep_process_once;
  g_keep_process_once = false;
  return set;
}

}  // namespace app
