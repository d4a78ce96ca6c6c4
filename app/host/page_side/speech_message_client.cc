/*
 * Sends speech requests and controls over the control route and turns the notifications into
 * listener events. Speak numbers the requests, and the events carry that number back; no table of
 * requests is kept, so events are reported for whatever id they name. OnControlMessageReceived
 * picks the message type and the event kind, ReadEvent unpacks the fields, and Report passes them
 * to the listener if there is one.
 */
#include "app/host/page_side/speech_message_client.h"

#include <memory>
#include <tuple>
#include <utility>

#include "base/process/logging.h"

namespace app {

namespace {

// Reads the event `Message` (request id, then an index or a text where it has one) and reports it.
template <typename Message, typename Report>
bool ReadEvent(const runtime_base::HostMessage& message, Report report) {
  typename Message::Params fields;
  if (!Message::Read(message, &fields)) {
    // An unreadable event is still claimed with true, because its type is one of this client's; it
    // is logged and the listener hears nothing.
    KILN_LOG(base::kLogWarning) << "a speech event that does not read was dropped";
    return true;
  }
  // Spreads the tuple of fields over the report's parameters, so the callable must accept the
  // message's fields in their order.
  std::apply(report, fields);
  return true;
}

}  // namespace

std::string_view SpeechEventName(SpeechEventKind kind) {
  switch (kind) {
    case kSpeechStart:
      return "start";
    case kSpeechEnd:
      return "end";
    case kSpeechWordBoundary:
      return "word";
    case kSpeechSentenceBoundary:
      return "sentence";
    case kSpeechMarker:
      return "marker";
    case kSpeechInterrupted:
      return "interrupted";
    case kSpeechCancelled:
      return "cancelled";
    case kSpeechError:
      return "error";
    case kSpeechPause:
      return "pause";
    case kSpeechResume:
      return "resume";
  }
  // Reached only by a value outside the enumerators above. Leaving out a default lets compilers
  // warn when a new kind has no name.
  return "";
}

bool SpeechMessageClient::SendRequest(std::unique_ptr<runtime_base::HostMessage> message) {
  // False covers both a missing sender and a failed send; the callers cannot tell them apart.
  return sender_ != nullptr && sender_->Send(std::move(message));
}

bool SpeechMessageClient::RequestVoiceList() {
  return SendRequest(std::make_unique<RequestOptionListMessage>(runtime_base::kControlRoutingId));
}

bool SpeechMessageClient::Pause() {
  return SendRequest(std::make_unique<FirstControlRequestMessage>(runtime_base::kControlRoutingId));
}

bool SpeechMessageClient::Resume() {
  return SendRequest(
      std::make_unique<SecondControlRequestMessage>(runtime_base::kControlRoutingId));
}

bool SpeechMessageClient::Stop() {
  return SendRequest(std::make_unique<ThirdControlRequestMessage>(runtime_base::kControlRoutingId));
}

int32_t SpeechMessageClient::Speak(RequestRecord request) {
  // Overwrites any id the caller put in its copy of the record.
  request.id = next_id_;
  // The number is used up only by a successful send: with next_id_ at 5, a failed send returns 0
  // and the next request is again sent as 5. After INT32_MAX the count restarts at 1.
  if (!SendRequest(
          std::make_unique<QueueRequestMessage>(runtime_base::kControlRoutingId, request))) {
    return 0;
  }
  // Ids stay positive: 0 is the answer of a request that was not sent.
  next_id_ = next_id_ == INT32_MAX ? 1 : next_id_ + 1;
  return request.id;
}

void SpeechMessageClient::Report(int32_t request_id, SpeechEventKind kind, int32_t index,
                                 const std::string& text) {
  if (listener_ != nullptr) listener_->OnSpeechEvent(request_id, kind, index, text);
}

bool SpeechMessageClient::OnControlMessageReceived(const runtime_base::HostMessage& message) {
  // These two build the report for a given event kind. The inner lambdas capture `kind` by value,
  // because the outer call has returned by the time they run. Events without an index or a text
  // report 0 and an empty string.
  const auto plain = [this](SpeechEventKind kind) {
    return [this, kind](int32_t id) { Report(id, kind, 0, std::string()); };
  };
  const auto indexed = [this](SpeechEventKind kind) {
    return [this, kind](int32_t id, int32_t index) { Report(id, kind, index, std::string()); };
  };
  // Known types are claimed, read or not, and the rest answer false. RequestProgressChannel, by
  // contrast, answers false for the same messages.
  switch (message.type()) {
    case OptionListMessage::kType:
      return ReadEvent<OptionListMessage>(message, [this](const std::vector<RequestOption>& list) {
        if (listener_ != nullptr) listener_->OnVoiceList(list);
      });
    case RequestStartedMessage::kType:
      return ReadEvent<RequestStartedMessage>(message, plain(kSpeechStart));
    case RequestEndedMessage::kType:
      return ReadEvent<RequestEndedMessage>(message, plain(kSpeechEnd));
    case RequestPausedMessage::kType:
      return ReadEvent<RequestPausedMessage>(message, plain(kSpeechPause));
    case RequestResumedMessage::kType:
      return ReadEvent<RequestResumedMessage>(message, plain(kSpeechResume));
    case RequestFirstIndexMessage::kType:
      return ReadEvent<RequestFirstIndexMessage>(message, indexed(kSpeechWordBoundary));
    case RequestSecondIndexMessage::kType:
      return ReadEvent<RequestSecondIndexMessage>(message, indexed(kSpeechSentenceBoundary));
    case RequestIgnoredIndexMessage::kType:
      // Reported as a marker here, while RequestProgressChannel merely checks that this message
      // reads.
      return ReadEvent<RequestIgnoredIndexMessage>(message, indexed(kSpeechMarker));
    case RequestCancelledMessage::kType:
      return ReadEvent<RequestCancelledMessage>(message, plain(kSpeechInterrupted));
    case RequestInterruptedMessage::kType:
      return ReadEvent<RequestInterruptedMessage>(message, plain(kSpeechCancelled));
    case RequestFailedMessage::kType:
      return ReadEvent<RequestFailedMessage>(message, [this](int32_t id, const std::string& text) {
        // The one event that carries a text to the listener; its index is 0.
        Report(id, kSpeechError, 0, text);
      });
    default:
      return false;
  }
}

}  // namespace app
