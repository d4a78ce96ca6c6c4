#include "win/dialogs/dialog_responder.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace win {
namespace {

std::atomic<DialogResponder::LogHook> log_hook{nullptr};

bool Matches(const std::u16string& pattern, const std::u16string& text) {
  return pattern.empty() || text.find(pattern) != std::u16string::npos;
}

// Log lines are ASCII-only: other characters become '?'.
std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

const char* DialogKindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::kOpenFile:
      return "open-file";
    case DialogKind::kSaveFile:
      return "save-file";
    case DialogKind::kPickFolder:
      return "pick-folder";
    case DialogKind::kMessageBox:
      return "message-box";
    case DialogKind::kColor:
      return "color";
    case DialogKind::kPrint:
      return "print";
    case DialogKind::kTextInput:
      return "text-input";
  }
  return "unknown";
}

DialogResponder& DialogResponder::Get() {
  static DialogResponder* const responder = new DialogResponder;
  return *responder;
}

void DialogResponder::AddAnswer(DialogAnswer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::optional<DialogAnswer> DialogResponder::Ask(const DialogQuestion& question) {
  std::optional<DialogAnswer> given;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
      if (it->kind != question.kind || !Matches(it->title_contains, question.title) ||
          !Matches(it->text_contains, question.text)) {
        continue;
      }
      given = std::move(*it);
      answers_.erase(it);
      break;
    }
    asked_.push_back(DialogRecord{question, given});
  }
  if (!given) {
    const std::string line = std::string("headless desktop: no answer for the ") +
                             DialogKindName(question.kind) + " dialog \"" +
                             Printable(question.title) + "\"; it counts as cancelled";
    if (LogHook hook = log_hook.load()) {
      hook(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  return given;
}

std::vector<DialogRecord> DialogResponder::Asked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return asked_;
}

std::vector<DialogAnswer> DialogResponder::Unused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

void DialogResponder::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.clear();
  asked_.clear();
}

void DialogResponder::SetLogHook(LogHook hook) { log_hook.store(hook); }

}  // namespace win
