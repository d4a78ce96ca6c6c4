/*
 * Turns a box request into a task dialog configuration, shows it, and translates the pressed
 * button's id back into the caller's label index. Ids of common buttons go through a map filled
 * while the configuration is built; custom ids are the label's index plus kCustomButtonIdBase.
 * ShowMessageBox and ShowPromptBox block the thread they run on, and the asynchronous forms run
 * them on a fresh thread. The answer and the deletion of that thread then reach the main thread as
 * one task, so the main thread must be registered beforehand.
 */
#include "app/host/message_box.h"

#include <memory>
#include <utility>

#include "app/host/application_object.h"
#include "app/host/modal_dialog_count.h"
#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/media/image_decoding.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/icons.h"
#include "win/dialogs/text_input_dialog.h"

namespace app {

namespace {

// The well-known labels in the order they are tried.
constexpr struct {
  const char16_t* name;
  CommonButton button;
} kCommonButtonNames[] = {
    {u"ok", {win::kTdcbfOkButton, win::kIdOk}},
    {u"yes", {win::kTdcbfYesButton, win::kIdYes}},
    {u"no", {win::kTdcbfNoButton, win::kIdNo}},
    {u"cancel", {win::kTdcbfCancelButton, win::kIdCancel}},
    {u"retry", {win::kTdcbfRetryButton, win::kIdRetry}},
    {u"close", {win::kTdcbfCloseButton, win::kIdClose}},
};

// A question shares the information icon. kMessageBoxNone and unknown types give 0, which stands
// for no icon.
uintptr_t StockIcon(int32_t type) {
  switch (type) {
    case kMessageBoxInfo:
    case kMessageBoxQuestion:
      return win::kTdInformationIcon;
    case kMessageBoxWarning:
      return win::kTdWarningIcon;
    case kMessageBoxError:
      return win::kTdErrorIcon;
    default:
      return 0;
  }
}

std::u16string WindowTitle(const std::string& title) {
  if (!title.empty()) return base::ConvertUtf8ToWide(title);
  ApplicationObject* application = ApplicationObject::Current();
  return application == nullptr ? std::u16string()
                                : base::ConvertUtf8ToWide(application->GetName());
}

// Checks for the main thread's runner first, because the answer and the thread's deletion are both
// posted there. A null result covers that case and a failed launch alike, and the callers then
// answer on the spot.
std::unique_ptr<base::LoopThread> StartMessageBoxThread() {
  if (runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain) == nullptr) return nullptr;
  auto thread = std::make_unique<base::LoopThread>(kMessageBoxThreadName);
  thread->SetComMode(base::LoopThread::kComSingleThreaded);
  if (!thread->Launch()) return nullptr;
  return thread;
}

}  // namespace

std::optional<CommonButton> ClassifyButtonLabel(const std::u16string& label) {
  std::u16string lowered = label;
  for (char16_t& c : lowered) {
    // Plain arithmetic keeps the result independent of the locale: 'Y' becomes 'y', while U+0130
    // stays as it is and so never matches.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  for (const auto& entry : kCommonButtonNames) {
    if (lowered == entry.name) return entry.button;
  }
  return std::nullopt;
}

// An index counts all labels, common ones included, so custom ids can have gaps: "Save", "Cancel",
// "Later" gives ids 100 and 102 and maps the cancel id to 1. The outputs are added to, not
// cleared.
void SplitMessageBoxButtons(const std::vector<std::u16string>& labels,
                            std::map<int, int32_t>* answers, uint32_t* common_buttons,
                            std::vector<win::TaskDialogButton>* custom_buttons) {
  for (size_t i = 0; i < labels.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    if (std::optional<CommonButton> common = ClassifyButtonLabel(labels[i])) {
      *common_buttons |= common->flag;
      (*answers)[common->result_id] = index;  // a later label replaces an earlier one
      continue;
    }
    custom_buttons->push_back({kCustomButtonIdBase + index, labels[i]});
  }
}

win::TaskDialogConfig MakeTaskDialogConfig(const MessageBoxRequest& request, bool checked,
                                           std::map<int, int32_t>* answers) {
  win::TaskDialogConfig config;
  config.flags = win::kTdfAllowDialogCancellation | win::kTdfSizeToContent;
  config.parent = request.owner_window;
  if (request.default_index > 0)
    config.default_button = kCustomButtonIdBase + request.default_index;
  config.window_title = WindowTitle(request.title);
  config.main_icon = StockIcon(request.type);

  // With a detail the message heads the box and the detail is its content.
  const std::u16string message = base::ConvertUtf8ToWide(request.message);
  if (request.detail.empty()) {
    config.content = message;
  } else {
    config.main_instruction = message;
    config.content = base::ConvertUtf8ToWide(request.detail);
  }
  if (!request.check_box_label.empty()) {
    config.verification_text = base::ConvertUtf8ToWide(request.check_box_label);
    if (checked) config.flags |= win::kTdfVerificationFlagChecked;
  }

  std::vector<std::u16string> labels;
  for (const std::string& label : request.labels) labels.push_back(base::ConvertUtf8ToWide(label));
  // In the other branch `answers` stays empty: even "OK" in first place becomes custom id 100, and
  // ShowMessageBox gets the index back by subtraction.
  if ((request.options & kMessageBoxNoLink) == 0) {
    SplitMessageBoxButtons(labels, answers, &config.common_buttons, &config.buttons);
    if (!config.buttons.empty()) config.flags |= win::kTdfUseCommandLinks;
  } else {
    for (size_t i = 0; i < labels.size(); ++i) {
      config.buttons.push_back({kCustomButtonIdBase + static_cast<int>(i), labels[i]});
    }
  }
  return config;
}

// The pressed id is looked up in the map first, then read as a custom id, and otherwise the cancel
// index is the answer. Esc reports the cancel id, so with "Save", "Cancel" it answers 1 through
// the map whatever cancel_index says.
int32_t ShowMessageBox(const MessageBoxRequest& request, bool* checked) {
  std::map<int, int32_t> answers;
  win::TaskDialogConfig config =
      MakeTaskDialogConfig(request, checked != nullptr && *checked, &answers);
  win::HICON icon = nullptr;
  if (!request.icon.IsEmpty()) icon = runtime_base::CreateIconFromBitmap(request.icon.GetBitmap());
  // The flag makes the dialog read main_icon as an icon handle, not as a stock icon's id, so the
  // two change together. If the image gave no icon, the stock one stays.
  if (icon != nullptr) {
    config.flags |= win::kTdfUseHiconMain;
    config.main_icon = reinterpret_cast<uintptr_t>(icon);
  }

  int pressed = 0;
  win::BOOL verification = 0;
  win::TaskDialogIndirect(config, &pressed, nullptr, &verification);
  // Written even when the box had no check box; the caller's value then becomes false.
  if (checked != nullptr) *checked = verification != 0;
  // Destroyed only now, as the dialog uses the handle until it is closed.
  if (icon != nullptr) win::DestroyIcon(icon);

  // A failed dialog leaves `pressed` at 0, which maps to nothing: the cancel index.
  auto found = answers.find(pressed);
  if (found != answers.end()) return found->second;
  // Windows' own button ids lie well below 100, so the ranges do not meet: 101 is label 1.
  if (pressed >= kCustomButtonIdBase) return pressed - kCustomButtonIdBase;
  return request.cancel_index;
}

int32_t ShowMessageBoxSync(const MessageBoxRequest& request) {
  // This form has nowhere to return a check box state, so the copy drops the label.
  MessageBoxRequest without_check_box = request;
  without_check_box.check_box_label.clear();
  ScopedOpenModalDialog open;
  return ShowMessageBox(without_check_box, nullptr);
}

void ShowMessageBoxAsync(const MessageBoxRequest& request, MessageBoxCallback callback) {
  std::unique_ptr<base::LoopThread> started = StartMessageBoxThread();
  if (started == nullptr) {
    callback.RunOnce(request.cancel_index, request.check_box_checked);
    return;
  }
  // The thread is deleted, and so joined, by a task on the main thread after the answer: a
  // thread cannot join itself.
  base::LoopThread* thread = started.release();
  // The request is bound by value, since the caller's may be gone before the thread reads it.
  thread->Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](MessageBoxRequest request, base::LoopThread* thread, MessageBoxCallback callback) {
            bool checked = request.check_box_checked;
            const int32_t index = ShowMessageBox(request, &checked);
            // One task answers and then ends the thread, so the thread never outlives its
            // answer and the callback never runs after the thread was joined.
            runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                           base::BindOnce(
                                               [](MessageBoxCallback callback, int32_t index,
                                                  bool checked, base::LoopThread* thread) {
                                                 // The callback runs while the dialog thread still
                                                 // exists. Deleting the thread then waits at most for
                                                 // the tail of its task, as the box is already
                                                 // closed.
                                                 callback.RunOnce(index, checked);
                                                 delete thread;
                                               },
                                               std::move(callback), index, checked, thread));
          },
          request, thread, std::move(callback)));
}

bool ShowPromptBox(const PromptBoxRequest& request, std::u16string* text) {
  win::TextInputDialogConfig config;
  config.parent = request.owner_window;
  config.window_title = WindowTitle(request.title);
  config.content = request.message;
  config.text = request.default_text;
  return win::TextInputDialog(config, text) == win::kIdOk;
}

void ShowPromptBoxAsync(const PromptBoxRequest& request, PromptBoxCallback callback) {
  std::unique_ptr<base::LoopThread> started = StartMessageBoxThread();
  if (started == nullptr) {
    callback.RunOnce(false, std::u16string());
    return;
  }
  // As for the message box: the answer and the thread's end are one task on the main thread.
  base::LoopThread* thread = started.release();
  thread->Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](PromptBoxRequest request, base::LoopThread* thread, PromptBoxCallback callback) {
            std::u16string text;
            const bool accepted = ShowPromptBox(request, &text);
            // Whatever the dialog left in the text, a cancelled prompt reports an empty one.
            if (!accepted) text.clear();
            runtime_base::PostTaskToThread(
                runtime_base::kHostThreadMain, KILN_FROM_HERE,
                base::BindOnce(
                    [](PromptBoxCallback callback, bool accepted, std::u16string text,
                       base::LoopThread* thread) {
                      callback.RunOnce(accepted, std::move(text));
                      delete thread;
                    },
                    std::move(callback), accepted, std::move(text), thread));
          },
          request, thread, std::move(callback)));
}

void ShowErrorBox(const std::string& heading, const std::string& text) {
  MessageBoxRequest request;
  request.type = kMessageBoxError;
  request.title = kErrorBoxTitle;
  request.message = heading;
  request.detail = text;
  // ShowMessageBox does not raise the count itself, so it is done here. The returned index is
  // dropped, as there are no labels it could refer to.
  ScopedOpenModalDialog open;
  ShowMessageBox(request, nullptr);
}

}  // namespace app
