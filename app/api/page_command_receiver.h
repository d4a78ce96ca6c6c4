// PageCommandReceiver: the page view's commands in the page process: the editing commands the
// page view sends (PageEditCommandMessage) and its text commands (PageTextCommandMessage: put
// text, replace the current word) run on the page's focused frame through the engine's page
// commands (engine/editing/page_commands.h), and each text search (TextQueryMessage) runs
// through the page's text finder there and is answered once (TextQueryResultMessage: the number
// of matches, the active one's bounds and ordinal; none found before the main frame shows an
// engine document).
//
//   // the page-process client, as the main frame is made:
//   frame->AttachObserver(std::make_unique<app::PageCommandReceiver>(frame));
//
// Both messages are routed with the page's main frame id; the receiver sits on the main frame
// only. A command value that is none of the page's commands, or one the page does not run
// (runtime_base::IsPageEditCommandRunInPage), is refused with an error line; so is a command that
// arrives before the frame shows a document of the engine. Owned by the frame it observes; main
// thread of the page process.

#ifndef APP_API_PAGE_COMMAND_RECEIVER_H_
#define APP_API_PAGE_COMMAND_RECEIVER_H_

#include <stdint.h>

#include <string>

#include "engine/editing/page_commands.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_frame.h"

namespace app {

class PageCommandReceiver final : public runtime_base::FrameObserver {
 public:
  // `frame` is a main frame; it owns the receiver (DocumentFrame::AttachObserver).
  explicit PageCommandReceiver(runtime_base::DocumentFrame* frame);

  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

 private:
  void OnEditCommand(int32_t command);
  void OnTextCommand(int32_t command, const std::u16string& text);
  void OnTextQuery(int32_t request_number, const std::u16string& text, bool onwards,
                   bool exact_case, bool repeated, bool word_heads,
                   bool capitals_inside_start_words);
  // The engine frame the page's commands act on (the focused one), or null before the main frame
  // shows an engine document.
  engine::InProcessFrame* CommandFrame() const;

  runtime_base::DocumentFrame* const document_;
  // The page's searches, with the active match they go on from.
  engine::PageTextFinder finder_;
};

}  // namespace app

#endif  // APP_API_PAGE_COMMAND_RECEIVER_H_
