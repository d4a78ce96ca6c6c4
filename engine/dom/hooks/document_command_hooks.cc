/*
 * Holds the one process-wide pointer to the installed command hooks, swapped and read without a
 * lock.
 */
#include "engine/dom/hooks/document_command_hooks.h"

namespace engine {
namespace {

DocumentCommandHooks* g_document_command_hooks = nullptr;

}  // namespace

DocumentCommandHooks* SetDocumentCommandHooks(DocumentCommandHooks* hooks) {
  DocumentCommandHooks* before = g_document_command_hooks;
  // The replaced hooks are not deleted, so a caller can reinstall them later.
  g_document_command_hooks = hooks;
  return before;
}

DocumentCommandHooks* GetDocumentCommandHooks() { return g_document_command_hooks; }

}  // namespace engine
