#include "app/host/page_side/suggestion_popup_controller.h"

#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

runtime_base::EngineInputElement* AsInput(runtime_base::EngineElement* element) {
  return element != nullptr ? element->AsInputElement() : nullptr;
}

}  // namespace

void TrimSuggestionList(std::vector<std::u16string>* list) {
  if (list->size() > kMaximumSuggestionCount) list->resize(kMaximumSuggestionCount);
  for (std::u16string& text : *list) {
    if (text.size() > kMaximumSuggestionLength) text.resize(kMaximumSuggestionLength);
  }
}

SuggestionPopupController::SuggestionPopupController(runtime_base::PageFrame* frame)
    : FrameObserver(frame) {
  engine_frame()->SetSuggestionClient(this);
}

SuggestionPopupController::~SuggestionPopupController() {
  engine_frame()->SetSuggestionClient(nullptr);
}

bool SuggestionPopupController::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case AcceptSuggestionMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(AcceptSuggestionMessage, message, this,
                                 &SuggestionPopupController::OnAcceptSuggestion);
      return true;
    default:
      return false;
  }
}

void SuggestionPopupController::TextChanged(runtime_base::EngineElement* element) {
  // Only what the user types (or pastes) opens the popup, not changes made by scripts.
  runtime_base::EngineFrame* frame = engine_frame();
  if (!frame->IsProcessingUserGesture() && !frame->IsPasting()) return;
  weak_links_.Invalidate();
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(&SuggestionPopupController::OnDeferredTextChange,
                                     weak_links_.GetWeakLink(), element));
}

void SuggestionPopupController::OnDeferredTextChange(runtime_base::EngineElement* element) {
  if (AsInput(element) != nullptr) ShowSuggestions(element, {false, true});
}

void SuggestionPopupController::KeyDownInInput(runtime_base::EngineInputElement* input,
                                               int32_t key_code) {
  if (key_code == kVirtualKeyUp || key_code == kVirtualKeyDown)
    ShowSuggestions(input, {true, true});
}

void SuggestionPopupController::OpenListChooser(runtime_base::EngineElement* element) {
  if (AsInput(element) != nullptr) ShowSuggestions(element, {true, false});
}

void SuggestionPopupController::ListOptionsChanged(runtime_base::EngineElement* element) {
  if (element != nullptr && element->HasFocus() && AsInput(element) != nullptr) {
    ShowSuggestions(element, {false, true});
  }
}

void SuggestionPopupController::MouseDownOrTap(runtime_base::EngineNode* node) {
  last_click_focused_ = node != nullptr && node->HasFocus();
}

void SuggestionPopupController::FocusChangeCompleted() {
  runtime_base::EngineElement* focused = engine_frame()->FocusedElement();
  if (focused != nullptr && focused->IsFormControl() && last_click_focused_ && focused_before_ &&
      AsInput(focused) != nullptr) {
    ShowSuggestions(focused, {true, false});
  }
  last_click_focused_ = false;
  focused_before_ = true;
}

void SuggestionPopupController::FocusedNodeChanged() {
  last_click_focused_ = false;
  focused_before_ = false;
  HidePopup();
}

void SuggestionPopupController::ScrollOffsetChanged() { HidePopup(); }

void SuggestionPopupController::TextFieldEditingEnded() { HidePopup(); }

void SuggestionPopupController::OnAcceptSuggestion(const std::u16string& text) {
  runtime_base::EngineElement* focused = engine_frame()->FocusedElement();
  if (focused == nullptr || !focused->IsFormControl()) return;
  if (runtime_base::EngineInputElement* input = AsInput(focused)) input->SetFillInValue(text);
}

void SuggestionPopupController::ShowSuggestions(runtime_base::EngineElement* element,
                                                SuggestionOptions options) {
  if (element == nullptr || !element->IsEditable()) return;
  runtime_base::EngineInputElement* input = AsInput(element);
  if (input != nullptr && !input->IsTextField()) return;

  std::u16string value = input != nullptr ? input->EditingValue() : std::u16string();
  bool too_long = value.size() > kMaximumSuggestionLength;
  bool empty_not_wanted = value.empty() && !options.show_for_empty_value;
  bool caret_not_at_end = options.require_caret_at_end && input != nullptr &&
                          (input->SelectionStart() != input->SelectionEnd() ||
                           input->SelectionEnd() != static_cast<int32_t>(value.size()));
  if (too_long || empty_not_wanted || caret_not_at_end) {
    HidePopup();
    return;
  }

  std::vector<std::u16string> values;
  std::vector<std::u16string> labels;
  if (input != nullptr) {
    for (const runtime_base::EngineListOption& option : input->ListOptions()) {
      values.push_back(option.value);
      labels.push_back(option.label == option.value ? std::u16string() : option.label);
    }
    TrimSuggestionList(&values);
    TrimSuggestionList(&labels);
  }
  ShowPopup(element, values, labels);
}

void SuggestionPopupController::ShowPopup(runtime_base::EngineElement* element,
                                          const std::vector<std::u16string>& values,
                                          const std::vector<std::u16string>& labels) {
  runtime_base::EngineRect bounds;
  if (runtime_base::EngineInputElement* input = AsInput(element)) bounds = input->BoundsInWindow();
  Send(std::make_unique<FrameTextListsMessage>(
      routing_id(), HostRect{bounds.x, bounds.y, bounds.width, bounds.height}, values, labels));
}

void SuggestionPopupController::HidePopup() {
  Send(std::make_unique<FrameSignalMessage>(routing_id()));
}

}  // namespace app
