// SettingsMessageFilter: the main side of a page process's synchronous print-settings
// requests (class 0x20, app/messages/host_message_kinds.h). Each request finds its waiting
// PrintRequest by cookie in the queue (or makes a new one for this process and the message's
// frame), asks it for settings and, when the request answers, writes the settings record into
// the synchronous reply and sends it; the request then goes back into the queue or is stopped.
//
//   auto filter = base::MakeRefCounted<app::SettingsMessageFilter>(process_id, queue,
//                                                                       channel);
//   page_host.AddMessageFilter(filter);
//
// Requests: 0x200116 the default settings, 0x20011b the settings for a printer name, 0x20012c
// the settings the user picks (cookie, expected pages, selection, margin kind 0 to 3) and
// 0x200123 settings applied from a dictionary (cookie, dictionary). An unreadable payload is
// answered at once with an error reply and marked bad. A cookie naming a request of another page
// process is refused with one log line and an error reply; the request stays queued for its owner.
// Everything runs on the main thread (ChooseThread), which must have a current task runner; a
// request or a reply step reached on another thread while the main thread is registered is a
// fatal trap; `sender` (not owned) carries the replies and must outlive every pending answer.

#ifndef APP_API_PRINTING_SETTINGS_MESSAGE_FILTER_H_
#define APP_API_PRINTING_SETTINGS_MESSAGE_FILTER_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/api/printing/print_request.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/ipc/message_filter.h"

namespace app {

// Stores x and y, then cuts width and height so that the far edges stay within int32_t; a
// negative width or height becomes 0.
HostRect SetClampedRect(int32_t x, int32_t y, int32_t width, int32_t height);

// The reply record for `settings`: their parameters with the second size raised to 0 where
// negative, the printable area clamped and the cookie 0 (the reply step sets it).
void FillSettingsReplyRecord(const PrintWorkerSettings& settings, PrintParametersRecord* record);

class SettingsMessageFilter final : public runtime_base::MessageFilter {
 public:
  SettingsMessageFilter(int32_t process_id, base::RefPtr<PendingPrintRequestQueue> queue,
                        runtime_base::HostMessageSender* sender);

  bool HandlesType(uint32_t type) const override;
  int32_t ChooseThread(const runtime_base::HostMessage& message) const override;
  // 0 when handled; -1 for another type, or for a request answered with the error reply.
  int32_t OnMessageReceived(const runtime_base::HostMessage& message,
                            runtime_base::HostMessageSender* reply_channel) override;
  // Every request gets its answer or error reply through `sender`, most of them after the print
  // worker answered.
  bool RepliesItself() const override { return true; }
  // The page child is going: answers that arrive later (a print worker finishing after the page
  // went) are dropped, since the sender goes with the child.
  void ScheduleDetach() override;

 private:
  using ReplyContext = runtime_base::HostMessageReplyContext;
  using Reply = std::unique_ptr<runtime_base::HostMessage>;

  ~SettingsMessageFilter() override;
  // Deletes on the main thread, whichever thread drops the last reference.
  void OnLastRelease() const override;

  int32_t GetDefaultSettings(const ReplyContext& context);
  int32_t GetSettingsForText(const ReplyContext& context, const std::u16string& printer);
  int32_t AskForSettings(const ReplyContext& context, const ViewRequestRecord& asked);
  int32_t UpdateSettings(const ReplyContext& context, int32_t cookie,
                         base::ValueDictionary& settings);

  // The waiting request for `cookie` or a new one for this process and the message's frame;
  // null when the cookie names another process's request (refused, left in the queue).
  base::RefPtr<PrintRequest> FindRequest(const runtime_base::HostMessage& message, int32_t cookie);

  void ReplyWithSettings(base::RefPtr<PrintRequest> request, Reply reply);
  void ReplyWithAskedSettings(base::RefPtr<PrintRequest> request, Reply reply);
  void ReplyWithUpdatedSettings(base::RefPtr<PrintRequest> request, Reply reply);
  // Sends `reply` and puts `request` back into the queue when `keep`, else stops it.
  void Finish(base::RefPtr<PrintRequest> request, Reply reply, bool keep);
  void SendErrorReply(const runtime_base::HostMessage& message);

  const int32_t process_id_;
  base::RefPtr<PendingPrintRequestQueue> queue_;
  runtime_base::HostMessageSender* const sender_;
  // Set by ScheduleDetach on the owner's thread, read before every send.
  std::atomic<bool> sender_released_{false};
};

}  // namespace app

#endif  // APP_API_PRINTING_SETTINGS_MESSAGE_FILTER_H_
