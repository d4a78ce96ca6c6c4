#include "app/services/inspection/page_inspection_endpoint.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "engine/frame/page/engine_page.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/inspection_agent_host.h"

namespace app {
namespace {

// The process's endpoints, for the pause loop's flush (main thread).
std::vector<PageInspectionEndpoint*>& Endpoints() {
  static std::vector<PageInspectionEndpoint*>* const endpoints =
      new std::vector<PageInspectionEndpoint*>();
  return *endpoints;
}

}  // namespace

bool PageDebuggerPauseLoop::HandlesDuringPause(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case InspectionOpenMessage::kType:
    case InspectionMessage::kType:
    case InspectionInspectElementMessage::kType:
    case InspectionCloseMessage::kType:
      return true;
  }
  return false;
}

void PageDebuggerPauseLoop::Run(engine::InProcessFrame*) {
  runtime_base::PageProcessThread* thread = runtime_base::PageProcessThread::Get();
  // Without the process's channel (or inside a pause already) there is nothing to wait on: the
  // pause ends at once.
  if (thread == nullptr || running_ || thread->in_nested_wait()) return;
  running_ = true;
  quit_ = false;
  // The paused notice must reach the tool before anything can answer it.
  PageInspectionEndpoint::FlushAllSessions();
  (void)thread->RunNestedWait(
      &HandlesDuringPause, [this] { return quit_; }, &PageInspectionEndpoint::FlushAllSessions);
  running_ = false;
  quit_ = false;
}

PageInspectionEndpoint::PageInspectionEndpoint(runtime_base::DocumentFrame* frame)
    : FrameObserver(frame->page_frame()), document_(frame) {
  Endpoints().push_back(this);
}

void PageInspectionEndpoint::FlushAllSessions() {
  // A copy: a flush sends, and sending never closes a session, but the list is not held across.
  const std::vector<PageInspectionEndpoint*> endpoints = Endpoints();
  for (PageInspectionEndpoint* endpoint : endpoints) {
    for (auto& [number, session] : endpoint->sessions_) session->FlushNotifications();
  }
}

PageInspectionEndpoint::~PageInspectionEndpoint() {
  std::vector<PageInspectionEndpoint*>& endpoints = Endpoints();
  endpoints.erase(std::remove(endpoints.begin(), endpoints.end(), this), endpoints.end());
  // The sessions end before the frame's observers do: they send nothing more.
  sessions_.clear();
}

bool PageInspectionEndpoint::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case InspectionOpenMessage::kType: {
      InspectionOpenMessage::Params fields;
      if (InspectionOpenMessage::Read(message, &fields)) (void)Open(std::get<0>(fields));
      return true;
    }
    case InspectionMessage::kType: {
      InspectionMessage::Params fields;
      if (InspectionMessage::Read(message, &fields)) {
        Dispatch(std::get<0>(fields), std::get<1>(fields));
      }
      return true;
    }
    case InspectionInspectElementMessage::kType: {
      InspectionInspectElementMessage::Params fields;
      if (!InspectionInspectElementMessage::Read(message, &fields)) return true;
      if (engine::PageInspectionSession* target = Open(std::get<0>(fields))) {
        target->InspectElementAt(std::get<1>(fields), std::get<2>(fields));
      }
      return true;
    }
    case InspectionCloseMessage::kType: {
      InspectionCloseMessage::Params fields;
      if (InspectionCloseMessage::Read(message, &fields)) Close(std::get<0>(fields));
      return true;
    }
  }
  return false;
}

engine::PageInspectionSession* PageInspectionEndpoint::Open(uint64_t session) {
  auto found = sessions_.find(session);
  if (found != sessions_.end()) return found->second.get();
  auto* page_frame = dynamic_cast<engine::EnginePageFrame*>(document_->engine_frame());
  if (page_frame == nullptr || page_frame->in_process_frame() == nullptr) return nullptr;
  auto opened = engine::PageInspectionSession::Open(
      page_frame->in_process_frame(),
      [this, session](std::string text) { SendText(session, std::move(text)); }, saved_state_);
  engine::PageInspectionSession* raw = opened.get();
  sessions_[session] = std::move(opened);
  // The session made the engine's script debugger host: while the debugger is paused, the page
  // waits in the pause loop.
  if (auto* host = engine::MainThreadScriptDebuggerHost::Instance()) {
    if (!host->has_pause_loop()) host->SetPauseLoop(std::make_unique<PageDebuggerPauseLoop>());
  }
  return raw;
}

void PageInspectionEndpoint::Dispatch(uint64_t session, const std::string& text) {
  engine::PageInspectionSession* target = Open(session);
  if (target != nullptr) {
    target->DispatchMessage(text);
    return;
  }
  int32_t id = -1;
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  const base::ValueDictionary* command = nullptr;
  if (value == nullptr || !value->AsDictionary(&command) ||
      !command->LookupIntegerForKey("id", &id) || id < 0) {
    id = -1;
  }
  std::string reply;
  (void)base::JsonWriter::WriteDefault(
      *runtime_base::MakeInspectionError(id, -32000, kNoInspectableDocumentMessage), &reply);
  SendText(session, std::move(reply));
}

void PageInspectionEndpoint::Close(uint64_t session) {
  // Destroying the session disposes its connection; it sends nothing after.
  std::unique_ptr<engine::PageInspectionSession> closing;
  auto found = sessions_.find(session);
  if (found == sessions_.end()) return;
  closing = std::move(found->second);
  sessions_.erase(found);
  // The next client of the frame finds the domains as this one left them.
  saved_state_ = closing->StateText();
}

void PageInspectionEndpoint::SendText(uint64_t session, std::string text) {
  (void)Send(std::make_unique<InspectionReplyMessage>(routing_id(), session, std::move(text)));
}

}  // namespace app
