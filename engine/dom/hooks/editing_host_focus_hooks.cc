/*
 * Holds the installed hooks in one global pointer, never deleted here, that the setter swaps and
 * the getter reads.
 */
#include "engine/dom/hooks/editing_host_focus_hooks.h"

namespace engine {
namespace {

EditingHostFocusHooks* g_editing_host_focus_hooks = nullptr;

}  // namespace

EditingHostFocusHooks* SetEditingHostFocusHooks(EditingHostFocusHooks* hooks) {
  // Saved before the overwrite, so a caller can put it back later.
  EditingHostFocusHooks* previous = g_editing_host_focus_hooks;
  g_editing_host_focus_hooks = hooks;
  return previous;
}

EditingHostFocusHooks* GetEditingHostFocusHooks() { return g_editing_host_focus_hooks; }

}  // namespace engine
