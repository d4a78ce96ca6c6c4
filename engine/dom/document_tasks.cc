// The document's own timers and tasks, and its console messages.

#include <memory>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/dom/animation_frame_queue.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_services.h"

namespace engine {

void Document::DecrementLoadEventDelayCount() {
  // More decrements than increments mean an element class lost track of what it delays.
  KILN_CHECK(load_event_delay_count_ > 0, "the load-event delay count fell below 0");
  if (--load_event_delay_count_ == 0) StartZeroDelayTimer();
}

void Document::StartZeroDelayTimer() {
  if (frame_ == nullptr || load_event_delay_timer_.IsActive()) return;
  load_event_delay_timer_.Start(base::Duration(), KILN_FROM_HERE);
}

void Document::LoadEventDelayTimerFired() {
  if (frame_ != nullptr) DomServices::Current().html->LoadEventDelayTimerFired(*this);
}

void Document::PostTask(int32_t type, const base::CodeLocation& location,
                        std::function<void(ExecutionContext*)> task, const RefString& task_name) {
  std::weak_ptr<Document*> weak = alive_;
  base::BoundCallback wrapper = base::BindOnce(
      [](std::weak_ptr<Document*> weak, std::function<void(ExecutionContext*)> task) {
        std::shared_ptr<Document*> alive = weak.lock();
        Document* document = alive != nullptr ? *alive : nullptr;
        task(document != nullptr ? static_cast<ExecutionContext*>(document) : nullptr);
      },
      std::move(weak), std::move(task));
  base::RefPtr<base::TaskRunner> runner = DomServices::Current().html->TaskRunnerFor(*this, type);
  if (runner == nullptr && base::HasCurrentTaskRunner()) runner = base::GetCurrentTaskRunner();
  if (runner == nullptr) {
    wrapper.RunOnce();
    return;
  }
  (void)runner->PostTask(location, std::move(wrapper));
}

void Document::TasksWerePaused() {
  if (animation_frame_queue_ != nullptr) animation_frame_queue_->Suspend();
}

void Document::TasksWereUnpaused() {
  if (animation_frame_queue_ != nullptr) animation_frame_queue_->Resume();
}

void Document::AddConsoleMessage(ConsoleMessage message) {
  if (frame_ == nullptr) return;
  // A message without a source location is placed where the parser is: on its line (the
  // message's lines count from 0) outside document.write, on no line inside one, whose text has
  // no line of the document.
  if (message.url.empty() && message.line <= 0) {
    message.url = url_;
    message.line =
        write_nesting_depth_ == 0 && parser_ != nullptr && parser_line_ >= 0 ? parser_line_ : -1;
    message.column = 0;
  }
  DomServices::Current().html->AddConsoleMessage(*this, message);
}

}  // namespace engine
