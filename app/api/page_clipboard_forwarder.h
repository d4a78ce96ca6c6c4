// PageClipboardForwarder: a page process's clipboard writes reach the desktop's clipboard, which
// the main process holds: each content the engine writes to the standard clipboard goes to the
// main side as one clipboard write (WriteClipboardMessage, answered by
// app/host/clipboard_message_filter.h).
//
//   app::PageClipboardForwarder forwarder(runtime_base::PageProcessThread::Get());
//   runtime_base::SetClipboardWriteForwarder(&forwarder);   // start-up, before any write
//
// The write carries what the page's clipboard messages know: text (Unicode text, else the plain
// text), the HTML fragment and RTF. Other formats (images, bookmarks, custom data) stay in the
// page process's own store: a content with nothing of the three is not sent, so the desktop's
// clipboard is not emptied by it (logged); an empty content (a clear) empties it. Any thread;
// the sender must outlive the forwarder's installation.
//
// It is also the page process's read source (runtime_base::SetClipboardReadSource): reads of the
// standard clipboard ask the main side for its sequence number (ClipboardSequenceNumberMessage)
// and, when that changed, for its text, HTML fragment and RTF (ReadClipboardFormatMessage, each
// a synchronous request; a format the main side lacks is answered with an error and left out).
// The desktop's custom formats, images and bookmarks are not read from the main side.

#ifndef APP_API_PAGE_CLIPBOARD_FORWARDER_H_
#define APP_API_PAGE_CLIPBOARD_FORWARDER_H_

#include <stdint.h>

#include <map>
#include <string>

#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ui/clipboard.h"

namespace app {

// The main side's write request for `content` (the standard clipboard's formats and bytes);
// false when the content is not empty but has nothing a write request carries.
bool MakeClipboardWriteRequest(const std::map<uint32_t, std::string>& content,
                               ClipboardWriteRequest* request);

// The page process's store content for what the main side answered: text as Unicode text, the
// HTML fragment as an HTML record over the whole fragment (no source address), RTF as it is.
std::map<uint32_t, std::string> ContentFromMainSide(const std::string* text,
                                                    const std::string* html,
                                                    const std::string* rtf);

class PageClipboardForwarder final : public runtime_base::ClipboardWriteForwarder,
                                     public runtime_base::ClipboardReadSource {
 public:
  // `parent` (not owned) sends control messages to the main process.
  explicit PageClipboardForwarder(runtime_base::HostMessageSender* parent) : parent_(parent) {}

  void ForwardContent(const std::map<uint32_t, std::string>& content) override;
  bool ReadSequenceNumber(uint64_t* sequence) override;
  bool ReadContent(std::map<uint32_t, std::string>* content) override;

 private:
  runtime_base::HostMessageSender* const parent_;
};

}  // namespace app

#endif  // APP_API_PAGE_CLIPBOARD_FORWARDER_H_
