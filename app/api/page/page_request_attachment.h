// PageRequestAttachment: the page requests of one page contents that wait for the page's answer:
// one completion per request number, kept with the contents until the answer comes.
//
//   auto* requests = app::PageRequestAttachment::Ensure(contents);
//   requests->Store(7, callback);              // a callback stored before under 7 is let go
//   base::RefPtr<app::ScriptFunctionHolder> done = requests->Take(7);   // null when none
//   requests->Answer(isolate, message);       // the page answered: the callback of its number runs
//
// The number is the one the request carries under kPageRequestNumberKey; the page's answer
// names it. A finished document first stops the print worker of its cookie; its bytes are then
// copied out of shared memory on the I/O thread and the callback runs when the copy comes back
// (at once when no I/O thread runs). Main thread only; the attachment is destroyed with its
// contents, letting go of the completions that never ran; a copy that comes back after that
// calls nothing.

#ifndef APP_API_PAGE_PAGE_REQUEST_ATTACHMENT_H_
#define APP_API_PAGE_PAGE_REQUEST_ATTACHMENT_H_

#include <stdint.h>

#include <map>

#include <v8-isolate.h>

#include <memory>
#include <vector>

#include "app/api/binding/script_function_holder.h"
#include "app/messages/host_message_kinds.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

// The key under which a page request carries its number; the page side answers with it.
inline constexpr char kPageRequestNumberKey[] = "request_number";

class PageRequestAttachment final : public runtime_base::PageAttachment {
 public:
  // The contents' attachment, made on first use.
  static PageRequestAttachment* Ensure(runtime_base::HostedPageContents* contents);

  // Keeps `callback` for `number`, replacing (and letting go of) one kept before.
  void Store(int32_t number, base::RefPtr<ScriptFunctionHolder> callback);
  // The callback kept for `number`, no longer kept; null when there is none.
  base::RefPtr<ScriptFunctionHolder> Take(int32_t number);
  size_t size() const { return callbacks_.size(); }

  // The page's answer to a request (0x200139 with the document, or 0x20013d): the callback of
  // its number runs once, with (null, the document's bytes) or (an error, null); an answer for
  // a number without a callback is dropped. A document of no pages, or whose size exceeds its
  // region, counts as failed. Handled (true) for both types, also when the payload does not
  // read (the message is then marked as a dispatch error and nothing runs); false for others.
  bool Answer(v8::Isolate* isolate, const runtime_base::HostMessage& message);

  // Takes the record's region.
  void OnDocumentReady(PrintedDocumentRecord& record);
  void OnPreviewFailed(int32_t cookie, int32_t number);
  // Runs and drops the callback of `number`: with the bytes, or with the error when null.
  void RunResultCallback(int32_t number, std::unique_ptr<std::vector<uint8_t>> data);

 private:
  std::map<int32_t, base::RefPtr<ScriptFunctionHolder>> callbacks_;
  base::WeakLinkIssuerFor<PageRequestAttachment> weak_links_{this};
};

// Stops the print worker of the request waiting with `cookie` in the process's print queue, on
// the I/O thread; nothing for a cookie of 0 or below or when no request waits with it.
void StopPrintWorker(int32_t cookie);
// A copy of the document's bytes; null when its size is negative, past its region or the region
// cannot be mapped. Any thread.
std::unique_ptr<std::vector<uint8_t>> CopyPdfData(const PrintedDocumentRecord& record);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_REQUEST_ATTACHMENT_H_
