#include "engine/dom/nodes/document_hooks.h"

namespace engine {
namespace {

constinit DocumentHooks g_hooks = {
    .set_sequential_focus_navigation_starting_point = [](Document&, Node*) {},
    .parser_tasks_paused = [](Document&, bool) {},
    .animation_frames_paused = [](Document&, bool) {},
    .context_resumed = [](Document&) {}};

template <typename Field>
void Take(Field* field, Field value) {
  if (value != nullptr) *field = value;
}

}  // namespace

const DocumentHooks& GetDocumentHooks() { return g_hooks; }

void SetDocumentHooks(const DocumentHooks& hooks) {
  Take(&g_hooks.set_sequential_focus_navigation_starting_point,
       hooks.set_sequential_focus_navigation_starting_point);
  Take(&g_hooks.parser_tasks_paused, hooks.parser_tasks_paused);
  Take(&g_hooks.animation_frames_paused, hooks.animation_frames_paused);
  Take(&g_hooks.context_resumed, hooks.context_resumed);
}

}  // namespace engine
