/*
 * Records page commands as lines of text instead of carrying them out. Each command method formats
 * its name and arguments into one line and passes it to Append, which bounds the log; a few also
 * keep the latest state in a field. The two free functions describe edit commands, and
 * RunEditCommand takes its log line from the first of them.
 */
#include "runtime_base/page/recorded_page_commands.h"

#include <utility>

#include "base/text/utf_conversion.h"

namespace runtime_base {

// The switch has no default, so compilers can warn when a new enumerator lacks a name. A value
// outside the enumeration gives an empty string, which RunEditCommand would log as an empty line.
std::string_view PageEditCommandName(PageEditCommand command) {
  switch (command) {
    case PageEditCommand::kUndo:
      return "undo";
    case PageEditCommand::kRedo:
      return "redo";
    case PageEditCommand::kCut:
      return "cut";
    case PageEditCommand::kCopy:
      return "copy";
    case PageEditCommand::kPaste:
      return "paste";
    case PageEditCommand::kPasteWithoutFormat:
      return "pasteWithoutFormat";
    case PageEditCommand::kRemove:
      return "remove";
    case PageEditCommand::kSelectAll:
      return "selectAll";
    case PageEditCommand::kDeselect:
      return "deselect";
  }
  return "";
}

bool IsPageEditCommandRunInPage(PageEditCommand command) {
  switch (command) {
    case PageEditCommand::kSelectAll:
    case PageEditCommand::kDeselect:
    case PageEditCommand::kCopy:
    case PageEditCommand::kCut:
    case PageEditCommand::kPaste:
    case PageEditCommand::kPasteWithoutFormat:
    case PageEditCommand::kUndo:
    case PageEditCommand::kRedo:
      return true;
    // The one edit command that answers false; values outside the enumeration do too.
    case PageEditCommand::kRemove:
      return false;
  }
  return false;
}

void RecordedPageCommands::Append(std::string line) {
  // A full log loses its oldest line before the new one goes in, so the size never passes
  // kMaxKeptLines and the order stays oldest to newest.
  if (log_.size() == kMaxKeptLines) log_.erase(log_.begin());
  log_.push_back(std::move(line));
}

// Logs on each call, even when the value is unchanged, so repeated calls stay visible in the log
// while muted_ holds only the last one.
void RecordedPageCommands::SetFlagD(bool muted) {
  muted_ = muted;
  Append(muted ? "mute" : "unmute");
}

void RecordedPageCommands::SetFlagG(bool inactive) {
  inactive_ = inactive;
  Append(inactive ? "inactive" : "active");
}

void RecordedPageCommands::CommandF() {
  focused_ = true;
  Append("focus");
}

void RecordedPageCommands::RunEditCommand(PageEditCommand command) {
  Append(std::string(PageEditCommandName(command)));
}

// The UTF-16 text is converted to UTF-8 and follows the command word after one space, without
// quotes or escaping.
void RecordedPageCommands::TextCommandA(const std::u16string& text) {
  Append("putText " + base::ConvertWideToUtf8(text));
}

void RecordedPageCommands::TextCommandB(const std::u16string& text) {
  Append("replaceCurrentWord " + base::ConvertWideToUtf8(text));
}

void RecordedPageCommands::StartTextQuery(int32_t request_number, const std::u16string& text,
                                          const TextQueryOptions& options) {
  std::string line =
      "search " + std::to_string(request_number) + " " + base::ConvertWideToUtf8(text);
  // The table fixes the order of the flag words, and unset flags leave no trace. Request 7 for
  // "cat" with onwards and exact_case set gives "search 7 cat onwards exactCase".
  const std::pair<bool, const char*> kFlags[] = {
      {options.onwards, "onwards"},
      {options.exact_case, "exactCase"},
      {options.repeated, "repeated"},
      {options.word_heads, "wordHeads"},
      {options.capitals_inside_start_words, "capitalsInsideStartWords"},
  };
  for (const auto& [set, name] : kFlags) {
    if (set) line += std::string(" ") + name;
  }
  Append(std::move(line));
}

void RecordedPageCommands::StopTextQuery(TextQueryEnd end) {
  // The enumerator is logged as its number, so renumbering TextQueryEnd changes the recorded
  // lines.
  Append("stopSearch " + std::to_string(static_cast<int32_t>(end)));
}

void RecordedPageCommands::FrameCommand(uint32_t first, uint32_t second) {
  Append("frameCommand " + std::to_string(first) + " " + std::to_string(second));
}

}  // namespace runtime_base
