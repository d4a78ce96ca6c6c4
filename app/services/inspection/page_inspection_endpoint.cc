#include "app/services/inspection/page_inspection_endpoint.h"

#include <utility>

#include "app/messages/host_message_kinds.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "engine/frame/page/engine_page.h"
#include "runtime_base/page/inspection_agent_host.h"

namespace app {

PageInspectionEndpoint::PageInspectionEndpoint(runtime_base::DocumentFrame* frame)
    : FrameObserver(frame->page_frame()), document_(frame) {}

PageInspectionEndpoint::~PageInspectionEndpoint() {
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
