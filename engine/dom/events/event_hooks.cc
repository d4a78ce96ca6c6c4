/*
 * Keeps a borrowed pointer to the installed table; while it is null, readers get a static
 * all-defaults one.
 */
#include "engine/dom/events/event_hooks.h"

namespace engine {

namespace {

const EventHooks* g_hooks = nullptr;

}  // namespace

void SetEventHooks(const EventHooks* hooks) { g_hooks = hooks; }

const EventHooks& CurrentEventHooks() {
  static const EventHooks kDefaults;
  return g_hooks != nullptr ? *g_hooks : kDefaults;
}

}  // namespace engine
