// The document's own timers and tasks, and its console messages (pausing its tasks, which reaches
// its parser and its animation frames, is in engine/dom/documents/document_task_pausing.cc).

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {

namespace {

// The task type of work with no source of its own.
constexpr int32_t kOrdinaryTaskType = 0;

}  // namespace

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
  // A task never runs inside the call that posted it: the poster may be in the middle of a step
  // (the parser inside its own text step when a sheet completes) that the task would re-enter. A
  // thread with no runner has nowhere to keep the task for later, so it is dropped.
  if (runner == nullptr) return;
  (void)runner->PostTask(location, std::move(wrapper));
}

void Document::set_frame(InProcessFrame* frame) {
  frame_ = frame;
  UpdateCrossThreadConsoleRunner();
}

void Document::UpdateCrossThreadConsoleRunner() {
  // Only a framed document takes messages (a frameless one drops them on arrival), so only a
  // framed one keeps a runner, its window's, and only while it is framed. The thread's current
  // runner is never kept: its queued tasks may hold documents, this one among them, and would
  // then never be let go.
  base::RefPtr<base::TaskRunner> runner;
  if (frame_ != nullptr) {
    runner = DomServices::Current().html->TaskRunnerFor(*this, kOrdinaryTaskType);
  }
  std::lock_guard<std::mutex> hold(cross_thread_console_->lock);
  cross_thread_console_->runner = std::move(runner);
}

void Document::PostConsoleMessageToMainThread(const std::weak_ptr<Document*>& weak, int32_t source,
                                              int32_t level, const std::string& text) {
  std::shared_ptr<Document*> alive = weak.lock();
  Document* document = alive != nullptr ? *alive : nullptr;
  if (document == nullptr) return;
  // Where the message came from on its own thread means nothing here: it is placed where this
  // thread's script or parser is.
  std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(nullptr);
  ConsoleMessage message{source, level, text};
  message.url = RefStringToUtf8(where->url());
  message.line = where->line_number() > 0 ? where->line_number() - 1 : -1;
  message.column = where->column_number() > 0 ? where->column_number() - 1 : -1;
  document->AddConsoleMessage(std::move(message));
}

void Document::AddConsoleMessage(ConsoleMessage message) {
  if (!runtime_base::IsMainThread()) {
    // Only the text crosses: the console and the document are the main thread's.
    base::RefPtr<base::TaskRunner> runner;
    {
      std::lock_guard<std::mutex> hold(cross_thread_console_->lock);
      runner = cross_thread_console_->runner;
    }
    if (runner == nullptr) return;
    (void)runner->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&Document::PostConsoleMessageToMainThread, std::weak_ptr<Document*>(alive_),
                       message.source, message.level, std::move(message.text)));
    return;
  }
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
