// Pausing and resuming a document's tasks: its script runner, its parser's scheduled work and its
// animation frames follow; a resumed context lets its intersection observers deliver again. The
// parser, the frame queue and the observers are the folders' above (document_hooks.h).

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"

namespace engine {

void Document::TasksWerePaused() {
  DomServices::Current().html->SetScriptRunnerPaused(*this, true);
  const DocumentHooks& hooks = GetDocumentHooks();
  if (parser_ != nullptr) hooks.parser_tasks_paused(*this, true);
  if (animation_frame_queue_ != nullptr) hooks.animation_frames_paused(*this, true);
}

void Document::TasksWereUnpaused() {
  DomServices::Current().html->SetScriptRunnerPaused(*this, false);
  const DocumentHooks& hooks = GetDocumentHooks();
  if (parser_ != nullptr) hooks.parser_tasks_paused(*this, false);
  // The queue asks for a frame once it is no longer suspended and holds work.
  if (animation_frame_queue_ != nullptr) hooks.animation_frames_paused(*this, false);
}

void Document::ContextResumed() {
  if (intersection_tracker_ != nullptr) GetDocumentHooks().context_resumed(*this);
}

}  // namespace engine
