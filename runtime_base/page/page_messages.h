// The host messages between a page's contents in the main process and its page in the page
// process: making the page, committing a document's bytes to a frame, child frames, the scripts a
// document names by URL, the title, the end of a document's load and the frames' console messages.
//
//   // main process, once the page process joined:
//   host->Send(std::make_unique<CreatePageMessage>(kControlRoutingId, main_frame_id));
//   host->Send(std::make_unique<CommitDocumentMessage>(main_frame_id, url, bytes, "text/html",
//   ""));
//   // page process, for a frame element of the document:
//   int32_t child_id = 0;
//   frame->Send(std::make_unique<CreateChildFrameMessage>(frame_id, &child_id));
//
// Every page-to-main kind is routed to a frame the page process was granted; the main process
// refuses the others (runtime_base/process/child_process_host.h). Payloads read through the field
// codecs of runtime_base/ipc/message_codecs.h, so a message that does not read is refused.

#ifndef RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_
#define RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_

#include <stdint.h>

#include <string>

#include "runtime_base/ipc/message_codecs.h"

namespace runtime_base {

inline constexpr uint16_t kPageMessageClass = 0x5a;

// Main to page, control: make the page whose main frame has the routing id given.
KILN_HOST_MESSAGE(CreatePageMessage, MakeMessageType(kPageMessageClass, 1), int32_t);
// Main to page, routed to the frame: its new document (URL, bytes, and the response's MIME type
// and charset, each empty when unknown).
KILN_HOST_MESSAGE(CommitDocumentMessage, MakeMessageType(kPageMessageClass, 2), std::string,
                  std::string, std::string, std::string);
// Page to main, routed to the parent frame, waits: a child frame was made; the reply is its
// routing id (0: refused).
KILN_SYNC_HOST_MESSAGE(CreateChildFrameMessage, MakeMessageType(kPageMessageClass, 3),
                       ReplyFields<int32_t>);
// Page to main, routed to the frame, waits: the bytes of a script or a frame the document names
// by URL; the reply is (loaded, bytes).
KILN_SYNC_HOST_MESSAGE(FetchResourceMessage, MakeMessageType(kPageMessageClass, 4),
                       ReplyFields<bool, std::string>, std::string);
// Page to main, routed to the main frame: the document's title.
KILN_HOST_MESSAGE(TitleChangedMessage, MakeMessageType(kPageMessageClass, 5), std::u16string);
// Page to main, routed to the frame: its document (of this URL) is loaded and its scripts ran.
KILN_HOST_MESSAGE(DocumentLoadedMessage, MakeMessageType(kPageMessageClass, 6), std::string);
// Page to main, routed to the frame: a message of its console (a console call of its scripts, or
// an uncaught error of a script): the level (kConsoleVerbose to kConsoleError), the text, and the
// line and source (the script's address) it came from; line 0 when unknown.
KILN_HOST_MESSAGE(ConsoleMessageReport, MakeMessageType(kPageMessageClass, 7), int32_t,
                  std::u16string, int32_t, std::u16string);

// The levels of console messages.
inline constexpr int32_t kConsoleVerbose = 0;
inline constexpr int32_t kConsoleInfo = 1;
inline constexpr int32_t kConsoleWarning = 2;
inline constexpr int32_t kConsoleError = 3;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_MESSAGES_H_
