// Page dialogs: how a page view answers its page's script dialogs (alert, confirm, prompt).
//
//   app::PageDialogHandler handler;
//   handler.RunDialog(owner_window, app::kPageDialogConfirm, u"Leave the page?",
//                     base::BindOnce(&Page::OnDialogClosed, weak_page));  // (accepted, text)
//   handler.RunPrompt(owner_window, u"Your name?", u"Ann", std::move(reply));
//   ...or, when the view's script decides:
//   app::AnswerDialogByEvent(view, std::move(reply));   // emits kPageDialogEvent
//
// An alert (kind 0) is a message box with one button, a confirm (kind 1) one with an accepting
// and a refusing button; both are shown without blocking (the dialog-thread form of
// app/host/message_box.h) and reply accepted only for the first button. The refusing button is
// also the box's cancel answer, so Esc, the close control and a box that could not be shown all
// refuse. Every other kind (a prompt, a leave-page question) is replied (false, empty) before the
// call returns: a prompt has its own entry, RunPrompt, which shows the prompt box of
// app/host/message_box.h (without blocking, opening on the page's default text) and replies
// (true, the field's text) when the user accepted it, else (false, empty). AnswerDialogByEvent
// replies whether a listener prevented the event (false when the view has no wrapper). The reply
// always runs exactly once. Main thread only.

#ifndef APP_API_PAGE_PAGE_DIALOGS_H_
#define APP_API_PAGE_PAGE_DIALOGS_H_

#include <stdint.h>

#include <string>

#include "app/api/binding/script_exposed_object.h"
#include "app/host/message_box.h"
#include "base/callback/callback.h"

namespace app {

enum PageDialogKind : int32_t {
  kPageDialogAlert = 0,
  kPageDialogConfirm = 1,
  kPageDialogPrompt = 2,
};

// (accepted, the user's text).
using PageDialogReply = base::Callback<void(bool, std::u16string)>;

inline constexpr char kPageDialogAcceptLabel[] = "OK";
inline constexpr char kPageDialogRefuseLabel[] = "Cancel";
// The event a view emits for a dialog its script answers.
inline constexpr char kPageDialogEvent[] = "page-dialog-request";

// The box shown for an alert or a confirm of `message`, owned by `owner_window` (0 for none).
MessageBoxRequest MakePageDialogRequest(uint64_t owner_window, int32_t kind,
                                        const std::u16string& message);

class PageDialogHandler {
 public:
  void RunDialog(uint64_t owner_window, int32_t kind, const std::u16string& message,
                 PageDialogReply reply);
  void RunPrompt(uint64_t owner_window, const std::u16string& message,
                 const std::u16string& default_value, PageDialogReply reply);
};

// Replies to the page for the pressed button; the check-box state is ignored.
void AnswerPageDialog(PageDialogReply reply, int32_t button_index, bool checked);

void AnswerDialogByEvent(ScriptExposedObject* owner, PageDialogReply reply);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_DIALOGS_H_
