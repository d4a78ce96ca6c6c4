#include "app/api/page_command_receiver.h"

#include <memory>

#include "app/messages/host_message_kinds.h"
#include "base/process/logging.h"
#include "engine/editing/page_commands.h"
#include "engine/frame/page/engine_page.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/page/recorded_page_commands.h"

namespace app {

namespace {

constexpr int32_t kFirstEditCommand = static_cast<int32_t>(runtime_base::PageEditCommand::kUndo);
constexpr int32_t kLastEditCommand = static_cast<int32_t>(runtime_base::PageEditCommand::kDeselect);

}  // namespace

PageCommandReceiver::PageCommandReceiver(runtime_base::DocumentFrame* frame)
    : FrameObserver(frame->page_frame()), document_(frame) {}

bool PageCommandReceiver::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case PageEditCommandMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(PageEditCommandMessage, message, this,
                                 &PageCommandReceiver::OnEditCommand);
      return true;
    case PageTextCommandMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(PageTextCommandMessage, message, this,
                                 &PageCommandReceiver::OnTextCommand);
      return true;
    case TextQueryMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(TextQueryMessage, message, this,
                                 &PageCommandReceiver::OnTextQuery);
      return true;
    default:
      return false;
  }
}

engine::InProcessFrame* PageCommandReceiver::CommandFrame() const {
  auto* page_frame = dynamic_cast<engine::EnginePageFrame*>(document_->engine_frame());
  if (page_frame == nullptr || page_frame->in_process_frame() == nullptr) return nullptr;
  return engine::FrameForPageCommands(*page_frame->in_process_frame());
}

void PageCommandReceiver::OnEditCommand(int32_t value) {
  // The value comes from another process: only the page's own commands are taken.
  if (value < kFirstEditCommand || value > kLastEditCommand ||
      !runtime_base::IsPageEditCommandRunInPage(
          static_cast<runtime_base::PageEditCommand>(value))) {
    KILN_LOG(base::kLogError) << "an editing command of " << value
                              << " is none the page runs; refused";
    return;
  }
  const auto command = static_cast<runtime_base::PageEditCommand>(value);
  engine::InProcessFrame* frame = CommandFrame();
  if (frame == nullptr || !engine::RunPageEditCommand(*frame, command)) {
    KILN_LOG(base::kLogError) << "the editing command "
                              << runtime_base::PageEditCommandName(command)
                              << " found no document to act on; ignored";
  }
}

void PageCommandReceiver::OnTextCommand(int32_t value, const std::u16string& text) {
  // The value comes from another process: only the two text commands are taken.
  if (value != static_cast<int32_t>(runtime_base::PageTextCommand::kPutText) &&
      value != static_cast<int32_t>(runtime_base::PageTextCommand::kReplaceCurrentWord)) {
    KILN_LOG(base::kLogError) << "a text command of " << value << " is none the page runs; refused";
    return;
  }
  engine::InProcessFrame* frame = CommandFrame();
  if (frame == nullptr || !engine::RunPageTextCommand(
                              *frame, static_cast<runtime_base::PageTextCommand>(value), text)) {
    KILN_LOG(base::kLogError) << "a text command found no editable selection to act on; ignored";
  }
}

void PageCommandReceiver::OnTextQuery(int32_t request_number, const std::u16string& text,
                                      bool onwards, bool exact_case, bool repeated, bool word_heads,
                                      bool capitals_inside_start_words) {
  engine::PageTextQueryAnswer answer;
  if (engine::InProcessFrame* frame = CommandFrame()) {
    answer = finder_.Find(
        *frame, {text, onwards, exact_case, repeated, word_heads, capitals_inside_start_words});
  }
  const engine::IntRect& bounds = answer.active_bounds;
  Send(std::make_unique<TextQueryResultMessage>(
      routing_id(), request_number, answer.matches,
      runtime_base::HostRect{bounds.x, bounds.y, bounds.width, bounds.height},
      answer.active_ordinal, /*final=*/true));
}

}  // namespace app
