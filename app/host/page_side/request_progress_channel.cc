/*
 * Passes engine requests out as control messages and brings the answers back to the client. Submit
 * takes a number from the process-wide counter, maps the request under it and sends a UTF-8
 * record. Notifications carry just that number, so the handlers look the request up again before
 * they call the client. The ended, cancelled, interrupted and failed notifications also drop the
 * mapping, after which later ones for that id find nothing. The thread must exist when a channel
 * is built, since the constructor registers there, whereas sending and destruction cope with its
 * absence.
 */
#include "app/host/page_side/request_progress_channel.h"

#include <utility>

#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {

namespace {

// Ids come from one counter for the whole process; submissions all come from the main thread.
int32_t g_next_request_id = 1;

}  // namespace

RequestProgressChannel::RequestProgressChannel(runtime_base::RequestProgressClient* client)
    : client_(client) {
  runtime_base::PageProcessThread::Get()->AddObserver(this);
}

RequestProgressChannel::~RequestProgressChannel() {
  // The thread may be gone by the time the channel is destroyed; then there is nothing to
  // unregister from.
  if (runtime_base::PageProcessThread* thread = runtime_base::PageProcessThread::Get()) {
    thread->RemoveObserver(this);
  }
}

void RequestProgressChannel::Send(std::unique_ptr<runtime_base::HostMessage> message) {
  // Without a thread the message is destroyed here and the caller is not told, so Submit still
  // returns an id and keeps the request mapped.
  if (runtime_base::PageProcessThread* thread = runtime_base::PageProcessThread::Get()) {
    thread->Send(std::move(message));
  }
}

void RequestProgressChannel::RequestOptionList() {
  Send(std::make_unique<RequestOptionListMessage>(runtime_base::kControlRoutingId));
}

int32_t RequestProgressChannel::Submit(base::RefPtr<runtime_base::EngineRequest> request) {
  int32_t id = g_next_request_id++;
  RequestRecord record;
  record.id = id;
  // The record is filled through `request` before the map takes the pointer over by move below,
  // which leaves it empty. The request must not be null.
  record.first_text = base::ConvertWideToUtf8(request->first_text());
  record.second_text = base::ConvertWideToUtf8(request->second_text());
  record.third_text = base::ConvertWideToUtf8(request->third_text());
  record.first_number = request->first_number();
  record.second_number = request->second_number();
  record.third_number = request->third_number();
  // Mapped before sending, so that a notification finds the request however soon it comes. The
  // map's reference keeps the request alive until an ending notification erases it.
  requests_[id] = std::move(request);
  Send(std::make_unique<QueueRequestMessage>(runtime_base::kControlRoutingId, record));
  return id;
}

void RequestProgressChannel::SendFirstControl() {
  Send(std::make_unique<FirstControlRequestMessage>(runtime_base::kControlRoutingId));
}

void RequestProgressChannel::SendSecondControl() {
  Send(std::make_unique<SecondControlRequestMessage>(runtime_base::kControlRoutingId));
}

void RequestProgressChannel::SendThirdControl() {
  Send(std::make_unique<ThirdControlRequestMessage>(runtime_base::kControlRoutingId));
}

base::RefPtr<runtime_base::EngineRequest> RequestProgressChannel::FindRequest(int32_t id) const {
  // Uses find() because operator[] would add a null entry for an unknown id. The RefPtr handed
  // back is a reference of its own, so the request survives an erase while the caller holds it.
  auto it = requests_.find(id);
  return it != requests_.end() ? it->second : nullptr;
}

bool RequestProgressChannel::OnControlMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case OptionListMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(OptionListMessage, message, this,
                                 &RequestProgressChannel::OnOptionList);
      break;
    case RequestStartedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestStartedMessage, message, this,
                                 &RequestProgressChannel::OnStarted);
      break;
    case RequestPausedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestPausedMessage, message, this,
                                 &RequestProgressChannel::OnPaused);
      break;
    case RequestResumedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestResumedMessage, message, this,
                                 &RequestProgressChannel::OnResumed);
      break;
    case RequestEndedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestEndedMessage, message, this,
                                 &RequestProgressChannel::OnEnded);
      break;
    case RequestCancelledMessage::kType:
      // Cancelled and interrupted requests share OnEnded with finished ones, so the client gets
      // the same call for the three and cannot tell them apart.
      KILN_DISPATCH_HOST_MESSAGE(RequestCancelledMessage, message, this,
                                 &RequestProgressChannel::OnEnded);
      break;
    case RequestInterruptedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestInterruptedMessage, message, this,
                                 &RequestProgressChannel::OnEnded);
      break;
    case RequestFailedMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(RequestFailedMessage, message, this,
                                 &RequestProgressChannel::OnFailed);
      break;
    case RequestFirstIndexMessage::kType:
      OnIndexMessage(message, /*first=*/true);
      break;
    case RequestSecondIndexMessage::kType:
      OnIndexMessage(message, /*first=*/false);
      break;
    case RequestIgnoredIndexMessage::kType: {
      // Nothing to do, but the payload must still read.
      RequestIgnoredIndexMessage::Params fields;
      if (!RequestIgnoredIndexMessage::Read(message, &fields)) message.set_dispatch_error();
      break;
    }
    default:
      break;
  }
  return false;
}

void RequestProgressChannel::OnOptionList(const std::vector<RequestOption>& options) {
  // Filled by position, so the client sees the options in the message's order. An empty message
  // still calls the client, with an empty list.
  std::vector<runtime_base::EngineRequestOption> list(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    list[i].first_text = base::ConvertUtf8ToWide(options[i].first_text);
    list[i].second_text = base::ConvertUtf8ToWide(options[i].second_text);
    list[i].third_text = base::ConvertUtf8ToWide(options[i].third_text);
    list[i].first_flag = options[i].first_flag;
    list[i].second_flag = options[i].second_flag;
  }
  client_->OnOptionList(list);
}

void RequestProgressChannel::OnStarted(int32_t id) {
  if (auto request = FindRequest(id)) client_->OnRequestStarted(request.get());
}

void RequestProgressChannel::OnPaused(int32_t id) {
  if (auto request = FindRequest(id)) client_->OnRequestPaused(request.get());
}

void RequestProgressChannel::OnResumed(int32_t id) {
  if (auto request = FindRequest(id)) client_->OnRequestResumed(request.get());
}

void RequestProgressChannel::OnEnded(int32_t id) {
  auto request = FindRequest(id);
  if (request == nullptr) return;
  // The client is called before the erase, so the request can still be found under its id during
  // the call. Erasing by id rather than by a kept iterator stays correct if the client submits
  // another request meanwhile and the map rehashes.
  client_->OnRequestEnded(request.get());
  requests_.erase(id);
}

// The failure text is read but not passed on; the client learns just which request failed.
void RequestProgressChannel::OnFailed(int32_t id, const std::string&) {
  auto request = FindRequest(id);
  if (request == nullptr) return;
  client_->OnRequestFailed(request.get());
  requests_.erase(id);
}

void RequestProgressChannel::OnIndexMessage(const runtime_base::HostMessage& message, bool first) {
  // Both kinds carry (id, index); an index below 0 names no position and fails the read.
  RequestFirstIndexMessage::Params fields;
  // Both reads fill the same Params type, which works only while the two messages carry the same
  // field types.
  bool read = first ? RequestFirstIndexMessage::Read(message, &fields)
                    : RequestSecondIndexMessage::Read(message, &fields);
  auto [id, index] = fields;
  // The index is tested before the id is looked up, so -1 flags the message even for an unmapped
  // id, while index 4 for an unmapped id is silently ignored.
  if (!read || index < 0) {
    message.set_dispatch_error();
    return;
  }
  auto request = FindRequest(id);
  if (request == nullptr) return;
  if (first) {
    client_->OnFirstIndexReached(request.get(), static_cast<uint32_t>(index));
  } else {
    client_->OnSecondIndexReached(request.get(), static_cast<uint32_t>(index));
  }
}

}  // namespace app
