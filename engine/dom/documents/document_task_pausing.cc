// Pausing and resuming a document's tasks: its script runner, its parser's scheduled work and its
// animation frames follow.

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/scheduling/animation_frame_queue.h"

namespace engine {

void Document::TasksWerePaused() {
  DomServices::Current().html->SetScriptRunnerPaused(*this, true);
  if (parser_ != nullptr) parser()->PauseScheduledTasks();
  if (animation_frame_queue_ != nullptr) animation_frame_queue_->Suspend();
}

void Document::TasksWereUnpaused() {
  DomServices::Current().html->SetScriptRunnerPaused(*this, false);
  if (parser_ != nullptr) parser()->UnpauseScheduledTasks();
  // The queue asks for a frame once it is no longer suspended and holds work.
  if (animation_frame_queue_ != nullptr) animation_frame_queue_->Resume();
}

}  // namespace engine
