/*
 * Answers a process's print settings messages on the main thread. Each handler takes a print
 * request from the shared queue by its cookie, or has a new one made, starts the settings work and
 * returns without the answer. The callback it leaves holds the filter, the request and the
 * prepared reply; when it runs, a reply step writes the record and Finish sends it, then queues
 * the request for later use or stops its worker. A message that cannot be read, or that names
 * another process's request, gets an error reply during dispatch instead.
 */
#include "app/api/printing/settings_message_filter.h"

#include <limits>
#include <utility>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/threads/main_thread_deletion.h"

namespace app {

namespace {

// Only kHandled and kNotHandled leave OnMessageReceived. The other two tell it why a handler did
// not start, and it turns both into an error reply and kNotHandled.
constexpr int32_t kHandled = 0;
constexpr int32_t kNotHandled = -1;
constexpr int32_t kUnreadable = -2;
constexpr int32_t kRefused = -3;
constexpr char kMainThreadOnly[] = "a settings query is handled off the main thread";

// The print-request queue and the requests' answers belong to the main thread; a handler or a
// reply step running anywhere else would race with them, so it is a fatal trap.
void RequireMainThread() {
  runtime_base::CheckOnHostThread(runtime_base::kHostThreadMain, kMainThreadOnly);
}

// Cuts `extent` so that `origin + extent` stays within int32_t; negative extents become 0.
int32_t ClampExtent(int32_t origin, int32_t extent) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // The room is compared by subtraction, since adding first could overflow: for origin 2147483600
  // and extent 100 the room is 47, so 47 is returned. An origin of 0 or less needs no cut, and
  // testing for it first keeps kMax - origin itself from overflowing.
  if (origin > 0 && extent > 0 && extent > kMax - origin) return kMax - origin;
  return extent < 0 ? 0 : extent;
}

// The record for a request's answer, the defaults unless `use_settings`.
PrintParametersRecord RecordFor(const PrintRequest* request, bool use_settings) {
  PrintParametersRecord record;
  if (request != nullptr && use_settings) {
    FillSettingsReplyRecord(request->settings(), &record);
    // Set after the fill, which resets the cookie to 0.
    record.cookie = request->document_cookie();
  }
  return record;
}

bool Succeeded(const PrintRequest* request) {
  // A state reported by the printer does not count as success, so such a request is answered with
  // the default record.
  return request != nullptr && request->last_result() == kPrintResultSuccess;
}

}  // namespace

// Only the extents are changed; a negative x or y is kept as it is.
HostRect SetClampedRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return HostRect{x, y, ClampExtent(x, width), ClampExtent(y, height)};
}

// Copies the parameters, then corrects what must not reach the reply: negative content sizes
// become 0 and the printable area is cut to fit int32_t. The cookie is left at 0 because it
// belongs to the request, not to the settings.
void FillSettingsReplyRecord(const PrintWorkerSettings& settings, PrintParametersRecord* record) {
  *record = settings.parameters;
  record->content_size.width = std::max(record->content_size.width, 0);
  record->content_size.height = std::max(record->content_size.height, 0);
  const HostRect& area = settings.parameters.printable_area;
  record->printable_area = SetClampedRect(area.x, area.y, area.width, area.height);
  record->cookie = 0;
}

// The sender is a plain pointer that the filter does not own; it has to stay valid until
// ScheduleDetach is called.
SettingsMessageFilter::SettingsMessageFilter(int32_t process_id,
                                             base::RefPtr<PendingPrintRequestQueue> queue,
                                             runtime_base::HostMessageSender* sender)
    : process_id_(process_id), queue_(std::move(queue)), sender_(sender) {}

SettingsMessageFilter::~SettingsMessageFilter() = default;

// Pending callbacks hold references, so the last one may be dropped away from the main thread; the
// deletion is sent there. The filter is bound as a raw pointer because its count has already run
// out.
void SettingsMessageFilter::OnLastRelease() const {
  runtime_base::DeleteOnMainThread(
      base::BindOnce([](const SettingsMessageFilter* filter) { delete filter; }, this));
}

// Has to list the same kinds as the switch in OnMessageReceived: a kind missing here never reaches
// that switch, and one missing there is turned away without a reply.
bool SettingsMessageFilter::HandlesType(uint32_t type) const {
  switch (type) {
    case DefaultPrintSettingsMessage::kType:
    case DevicePrintSettingsMessage::kType:
    case UserPrintSettingsMessage::kType:
    case DocumentPrintSettingsMessage::kType:
      return true;
    default:
      return false;
  }
}

int32_t SettingsMessageFilter::ChooseThread(const runtime_base::HostMessage&) const {
  return runtime_base::kHostThreadMain;
}

int32_t SettingsMessageFilter::OnMessageReceived(const runtime_base::HostMessage& message,
                                                 runtime_base::HostMessageSender* channel) {
  // Other kinds leave before the thread check, so they cause no trap on whichever thread they
  // come.
  if (!HandlesType(message.type())) return kNotHandled;
  RequireMainThread();
  const ReplyContext context{message, channel};
  int32_t result = kNotHandled;
  switch (message.type()) {
    case DefaultPrintSettingsMessage::kType:
      result = KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DefaultPrintSettingsMessage, message, this,
                                                     &SettingsMessageFilter::GetDefaultSettings,
                                                     context, kUnreadable);
      break;
    case DevicePrintSettingsMessage::kType:
      result = KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DevicePrintSettingsMessage, message, this,
                                                     &SettingsMessageFilter::GetSettingsForText,
                                                     context, kUnreadable);
      break;
    case UserPrintSettingsMessage::kType:
      result = KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(UserPrintSettingsMessage, message, this,
                                                     &SettingsMessageFilter::AskForSettings,
                                                     context, kUnreadable);
      break;
    case DocumentPrintSettingsMessage::kType:
      result = KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(DocumentPrintSettingsMessage, message, this,
                                                     &SettingsMessageFilter::UpdateSettings,
                                                     context, kUnreadable);
      break;
    default:
      return kNotHandled;
  }
  // An unreadable message is also marked as a dispatch error. A refused one was well formed and
  // gets just the error reply.
  if (result == kUnreadable) {
    SendErrorReply(message);
    message.set_dispatch_error();
    return kNotHandled;
  }
  if (result == kRefused) {
    SendErrorReply(message);
    return kNotHandled;
  }
  return kHandled;
}

base::RefPtr<PrintRequest> SettingsMessageFilter::FindRequest(
    const runtime_base::HostMessage& message, int32_t cookie) {
  // Taking removes the request from the queue, so a second message with the same cookie cannot
  // find it while its settings are being worked on. An unknown cookie is no error: a new request
  // is made for this process and the message's frame.
  base::RefPtr<PrintRequest> request = queue_->TakeByCookie(cookie);
  if (request == nullptr) return queue_->CreateRequest(process_id_, message.routing_id());
  if (request->process_id() != process_id_) {
    KILN_LOG(base::kLogError) << "print settings: process " << process_id_
                              << " asked for a request of process " << request->process_id();
    // The request goes back so that its own process can still find it; the null result makes the
    // handler return kRefused.
    queue_->Add(std::move(request));
    return nullptr;
  }
  return request;
}

int32_t SettingsMessageFilter::GetDefaultSettings(const ReplyContext& context) {
  // Finish never queues a request whose cookie is 0, so this lookup does not pick up one that was
  // kept for a document.
  base::RefPtr<PrintRequest> request = FindRequest(context.request, 0);
  if (request == nullptr) return kRefused;
  Reply reply = runtime_base::MakeReply(context.request);
  // The arguments move the request into the callback, so the call goes through a raw pointer; from
  // then on the callback's reference keeps the request alive. The other handlers do the same.
  PrintRequest* raw = request.get();
  raw->RequestSettings(kUseDefaults, 0, false, 0, false, false,
                       base::BindOnce(&SettingsMessageFilter::ReplyWithSettings,
                                      base::RefPtr<SettingsMessageFilter>(this), std::move(request),
                                      std::move(reply)));
  return kHandled;
}

int32_t SettingsMessageFilter::GetSettingsForText(const ReplyContext& context,
                                                  const std::u16string& printer) {
  base::RefPtr<PrintRequest> request = FindRequest(context.request, 0);
  if (request == nullptr) return kRefused;
  Reply reply = runtime_base::MakeReply(context.request);
  PrintRequest* raw = request.get();
  raw->RequestSettingsForPrinter(printer, base::BindOnce(&SettingsMessageFilter::ReplyWithSettings,
                                                         base::RefPtr<SettingsMessageFilter>(this),
                                                         std::move(request), std::move(reply)));
  return kHandled;
}

int32_t SettingsMessageFilter::AskForSettings(const ReplyContext& context,
                                              const ViewRequestRecord& asked) {
  // The record's reader has refused a margin kind out of range.
  base::RefPtr<PrintRequest> request = FindRequest(context.request, asked.cookie);
  if (request == nullptr) return kRefused;
  Reply reply = runtime_base::MakeReply(context.request);
  PrintRequest* raw = request.get();
  // kHandled below means that the question was put, not that settings were obtained; a user's
  // cancel reaches the process later, as a default record in a normal reply.
  raw->RequestSettings(kAskUser, asked.expected_page_count, asked.has_selection, asked.margin_kind,
                       true, true,
                       base::BindOnce(&SettingsMessageFilter::ReplyWithAskedSettings,
                                      base::RefPtr<SettingsMessageFilter>(this), std::move(request),
                                      std::move(reply)));
  return kHandled;
}

int32_t SettingsMessageFilter::UpdateSettings(const ReplyContext& context, int32_t cookie,
                                              base::ValueDictionary& settings) {
  // The request is made for this filter's process and the message's frame, whatever the
  // dictionary says.
  base::RefPtr<PrintRequest> request = FindRequest(context.request, cookie);
  if (request == nullptr) return kRefused;
  Reply reply = runtime_base::MakeReply(context.request);
  PrintRequest* raw = request.get();
  // The decoded dictionary is emptied into one the request owns, as the work may outlast this
  // message's dispatch.
  raw->ApplySettings(std::make_unique<base::ValueDictionary>(std::move(settings)),
                     base::BindOnce(&SettingsMessageFilter::ReplyWithUpdatedSettings,
                                    base::RefPtr<SettingsMessageFilter>(this), std::move(request),
                                    std::move(reply)));
  return kHandled;
}

// Serves both the default and the named-printer query, so the two kinds must share one reply
// layout.
void SettingsMessageFilter::ReplyWithSettings(base::RefPtr<PrintRequest> request, Reply reply) {
  const PrintParametersRecord record = RecordFor(request.get(), Succeeded(request.get()));
  DefaultPrintSettingsMessage::WriteReply(reply.get(), record);
  // Looks at the request rather than at this result: one that already has a cookie and a
  // resolution stays queued even if this query failed.
  const bool keep = request != nullptr && request->document_cookie() != 0 &&
                    request->settings().parameters.resolution != 0;
  Finish(std::move(request), std::move(reply), keep);
}

void SettingsMessageFilter::ReplyWithAskedSettings(base::RefPtr<PrintRequest> request,
                                                   Reply reply) {
  // A success with resolution 0 is answered like a failure, with the defaults. Here the written
  // record decides whether the request is kept, so a cancelled dialog is not judged by settings
  // the request had before.
  const bool usable = Succeeded(request.get()) && request->settings().parameters.resolution != 0;
  PrintSettingsWithPages answer{RecordFor(request.get(), usable), {}};
  UserPrintSettingsMessage::WriteReply(reply.get(), answer);
  const bool keep = answer.settings.resolution != 0 && answer.settings.cookie != 0;
  Finish(std::move(request), std::move(reply), keep);
}

void SettingsMessageFilter::ReplyWithUpdatedSettings(base::RefPtr<PrintRequest> request,
                                                     Reply reply) {
  PrintSettingsWithPages answer{RecordFor(request.get(), Succeeded(request.get())), {}};
  // Lets the process tell a printer's reported state from a cancel, since the record holds the
  // defaults in both cases.
  const bool reported = request != nullptr && request->last_result() == kPrintResultReportedState;
  DocumentPrintSettingsMessage::WriteReply(reply.get(), answer, reported);
  const bool keep = request != nullptr && request->document_cookie() != 0 &&
                    request->settings().parameters.resolution != 0;
  Finish(std::move(request), std::move(reply), keep);
}

void SettingsMessageFilter::Finish(base::RefPtr<PrintRequest> request, Reply reply, bool keep) {
  RequireMainThread();
  // Sending before queueing loses nothing: a follow-up message with this cookie is handled on the
  // main thread too, so it waits until Finish returns. After a detach the reply is dropped, but
  // the request is still queued or stopped.
  if (!sender_released_.load()) sender_->Send(std::move(reply));
  if (request == nullptr) return;
  if (keep) {
    queue_->Add(std::move(request));
  } else {
    request->StopWorker();
  }
}

void SettingsMessageFilter::SendErrorReply(const runtime_base::HostMessage& message) {
  Reply reply = runtime_base::MakeReply(message);
  // The flag is added to those MakeReply set, which have to survive; no record is written.
  reply->set_flags(reply->flags() | runtime_base::kReplyErrorFlag);
  if (!sender_released_.load()) sender_->Send(std::move(reply));
}

// Nothing here clears the flag again, so replies stay off from this point on.
void SettingsMessageFilter::ScheduleDetach() { sender_released_.store(true); }

}  // namespace app
