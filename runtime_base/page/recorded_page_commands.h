// RecordedPageCommands: what a page's owner asks of its contents beyond loading: the editing
// commands, two text commands, text searches and their end, focus, and three flags (sound
// muted, inactive, focused); each request is kept in order as a line of text.
//
//   runtime_base::RecordedPageCommands* commands = contents->commands();
//   commands->RunEditCommand(runtime_base::PageEditCommand::kRemove);
//   commands->StopTextQuery(runtime_base::TextQueryEnd::kKeepSelection);
//   commands->log();   // {"remove", "stopSearch 1"}
//
// The page view keeps undo, redo, select all, deselect, cut, copy, paste and paste without format
// (IsPageEditCommandRunInPage) and the start of a text search out of this log: it sends them to
// the page process, whose frames run them. The two text commands (PageTextCommand) are logged and
// also sent there, where the focused frame's typing edit takes them. For the rest this is a
// stand-in for the document engine's editing and focus handling in the page, which replaces it
// as those commands reach the page's frames. Until then the flags keep their values and the last
// kMaxKeptLines requests are kept, so the owner can see what the page was asked. Main thread
// only.

#ifndef RUNTIME_BASE_PAGE_RECORDED_PAGE_COMMANDS_H_
#define RUNTIME_BASE_PAGE_RECORDED_PAGE_COMMANDS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

// The editing commands, in the order the page view offers them.
enum class PageEditCommand : int32_t {
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kPasteWithoutFormat,
  kRemove,
  kSelectAll,
  kDeselect,
};

// The command's name in the log.
std::string_view PageEditCommandName(PageEditCommand command);

// Whether the page process runs `command` on the page's focused frame (select all, deselect, cut,
// copy and paste); the others are only logged here until the frame editor's commands take them.
bool IsPageEditCommandRunInPage(PageEditCommand command);

// The page view's two text commands: text put in at the selection, and text in place of the word
// at the selection. Both run in the page, on its focused frame's typing edit.
enum class PageTextCommand : int32_t {
  kPutText = 0,
  kReplaceCurrentWord = 1,
};

// How a text search runs.
struct TextQueryOptions {
  bool onwards = true;
  bool exact_case = false;
  bool repeated = false;
  bool word_heads = false;
  bool capitals_inside_start_words = false;
  friend bool operator==(const TextQueryOptions&, const TextQueryOptions&) = default;
};

// What becomes of the found text when a search stops.
enum class TextQueryEnd : int32_t {
  kClearSelection = 0,
  kKeepSelection = 1,
  kActivateSelection = 2,
};

class RecordedPageCommands {
 public:
  // Sound muted.
  void SetFlagD(bool muted);
  bool GetFlagE() const { return muted_; }
  // Inactive: the page behaves as if its window were in the background.
  void SetFlagG(bool inactive);
  bool inactive() const { return inactive_; }
  // Focus: CommandF gives the page the focus.
  void CommandF();
  bool focused() const { return focused_; }

  void RunEditCommand(PageEditCommand command);
  // Inserts text at the selection.
  void TextCommandA(const std::u16string& text);
  // Replaces the word at the selection.
  void TextCommandB(const std::u16string& text);

  void StartTextQuery(int32_t request_number, const std::u16string& text,
                      const TextQueryOptions& options);
  void StopTextQuery(TextQueryEnd end);

  // The main frame's command with two numbers.
  void FrameCommand(uint32_t first, uint32_t second);

  static constexpr size_t kMaxKeptLines = 1024;

  // The requests, oldest first: the last kMaxKeptLines.
  const std::vector<std::string>& log() const { return log_; }

 private:
  void Append(std::string line);

  std::vector<std::string> log_;
  bool muted_ = false;
  bool inactive_ = false;
  bool focused_ = false;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_RECORDED_PAGE_COMMANDS_H_
