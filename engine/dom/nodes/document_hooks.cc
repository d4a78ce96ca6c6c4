/*
 * Holds one process-wide table of function pointers that starts with do-nothing defaults and is
 * overwritten field by field, so callers can call through it without a null test.
 */
#include "engine/dom/nodes/document_hooks.h"

namespace engine {
namespace {

// Constant initialisation puts the defaults in place before any dynamic initialiser runs, so a
// hook installed from another source file's initialiser is not overwritten later. A new field
// needs a default here, or it stays null.
constinit DocumentHooks g_hooks = {
    .set_sequential_focus_navigation_starting_point = [](Document&, Node*) {},
    .parser_tasks_paused = [](Document&, bool) {},
    .animation_frames_paused = [](Document&, bool) {},
    .context_resumed = [](Document&) {},
    .create_element = [](Document&, const RefString&, BindingErrorState*) -> Element* {
      // The error state is left untouched, so null here comes without a reported error.
      return nullptr;
    },
    .create_element_ns = [](Document&, const RefString&, const RefString&,
                            BindingErrorState*) -> Element* { return nullptr; },
    .execute_scripts_waiting_for_resources = [](Document&) {},
    .full_screen_element = [](const Document&) -> Element* { return nullptr; },
    .full_screen_element_removed = [](Element&) {}};

template <typename Field>
void Take(Field* field, Field value) {
  // Null means "not set", so an installed hook can be replaced but not removed.
  if (value != nullptr) *field = value;
}

}  // namespace

const DocumentHooks& GetDocumentHooks() { return g_hooks; }

// A record with only create_element set changes that pointer and keeps the other eight. A field
// without a Take line here would be silently ignored.
void SetDocumentHooks(const DocumentHooks& hooks) {
  Take(&g_hooks.set_sequential_focus_navigation_starting_point,
       hooks.set_sequential_focus_navigation_starting_point);
  Take(&g_hooks.parser_tasks_paused, hooks.parser_tasks_paused);
  Take(&g_hooks.animation_frames_paused, hooks.animation_frames_paused);
  Take(&g_hooks.context_resumed, hooks.context_resumed);
  Take(&g_hooks.create_element, hooks.create_element);
  Take(&g_hooks.create_element_ns, hooks.create_element_ns);
  Take(&g_hooks.execute_scripts_waiting_for_resources,
       hooks.execute_scripts_waiting_for_resources);
  Take(&g_hooks.full_screen_element, hooks.full_screen_element);
  Take(&g_hooks.full_screen_element_removed, hooks.full_screen_element_removed);
}

}  // namespace engine
