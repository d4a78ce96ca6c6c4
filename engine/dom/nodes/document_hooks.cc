#include "engine/dom/nodes/document_hooks.h"

namespace engine {
namespace {

constinit DocumentHooks g_hooks = {
    .set_sequential_focus_navigation_starting_point = [](Document&, Node*) {}};

}  // namespace

const DocumentHooks& GetDocumentHooks() { return g_hooks; }

void SetDocumentHooks(const DocumentHooks& hooks) { g_hooks = hooks; }

}  // namespace engine
