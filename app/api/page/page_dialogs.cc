/*
 * Turns a page's script dialogs into non-blocking boxes, or into an event for the view's script,
 * and carries each outcome back through the one reply callback that travels with the request.
 */
#include "app/api/page/page_dialogs.h"

#include <utility>

#include "app/api/binding/script_events.h"
#include "base/callback/bind.h"
#include "base/text/utf_conversion.h"

namespace app {

MessageBoxRequest MakePageDialogRequest(uint64_t owner_window, int32_t kind,
                                        const std::u16string& message) {
  MessageBoxRequest request;
  request.owner_window = owner_window;
  // The order of labels matters: AnswerPageDialog takes index 0 as acceptance, so the accepting
  // button must stay first.
  request.labels = {kPageDialogAcceptLabel};
  if (kind == kPageDialogConfirm) request.labels.push_back(kPageDialogRefuseLabel);
  request.default_index = -1;
  // Note: a dismissed confirm must refuse, so its cancel answer is the refusing button; index 0
  // would read as accepted.
  request.cancel_index = kind == kPageDialogConfirm ? 1 : 0;
  request.message = base::ConvertWideToUtf8(message);
  return request;
}

void PageDialogHandler::RunDialog(uint64_t owner_window, int32_t kind,
                                  const std::u16string& message, PageDialogReply reply) {
  if (kind != kPageDialogAlert && kind != kPageDialogConfirm) {
    reply.RunOnce(false, std::u16string());
    return;
  }
  // The bound reply becomes the first argument of AnswerPageDialog; the box supplies the button
  // index and check-box state.
  ShowMessageBoxAsync(MakePageDialogRequest(owner_window, kind, message),
                      base::BindOnce(&AnswerPageDialog, std::move(reply)));
}

void PageDialogHandler::RunPrompt(uint64_t owner_window, const std::u16string& message,
                                  const std::u16string& default_value, PageDialogReply reply) {
  PromptBoxRequest request;
  request.owner_window = owner_window;
  request.message = message;
  request.default_text = default_value;
  // No adapter is needed here, as the prompt's result already has the reply's form.
  ShowPromptBoxAsync(request, std::move(reply));
}

void AnswerPageDialog(PageDialogReply reply, int32_t button_index, bool) {
  // A confirm closed with Esc gives 1, so false; an alert closed that way gives 0, so true.
  reply.RunOnce(button_index == 0, std::u16string());
}

void AnswerDialogByEvent(ScriptExposedObject* owner, PageDialogReply reply) {
  // Listeners run first, since their verdict is the answer.
  const bool prevented = EmitEvent(owner, kPageDialogEvent);
  reply.RunOnce(prevented, std::u16string());
}

}  // namespace app
