/*
 * Turns a page's speech messages into calls on the shared SpeechController and turns the
 * controller's callbacks into messages to the page. Requests pass from OnMessageReceived through a
 * typed dispatch to a small private method; utterance events and voice-list changes come back
 * through the two listener interfaces and leave through Send. Shutdown has two stages:
 * ScheduleDetach raises an atomic flag that silences the filter from any thread, and
 * DetachFromService later cuts the links to the controller on the main thread.
 */
#include "app/api/speech/speech_message_filter.h"

#include <utility>
#include <vector>

#include "app/api/speech/speech_controller.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/threads/main_thread_deletion.h"

namespace app {

namespace {

constexpr int32_t kNotHandled = -1;
constexpr char kMainThreadOnly[] = "a speech request or event is handled off the main thread";

// The speech controller and the voice listeners belong to the main thread; a handler running
// anywhere else would race with them, so it is a fatal trap.
void RequireMainThread() {
  runtime_base::CheckOnHostThread(runtime_base::kHostThreadMain, kMainThreadOnly);
}

}  // namespace

// Registers a plain pointer, not a counted reference, so the controller does not keep the filter
// alive; DetachFromService has to take it off the list before the object goes.
SpeechMessageFilter::SpeechMessageFilter(int32_t process_id, uint64_t owner_id,
                                         runtime_base::HostMessageSender* sender,
                                         SpeechController* controller)
    : controller_(controller != nullptr ? controller : SpeechController::GetInstance()),
      process_id_(process_id),
      owner_id_(owner_id),
      sender_(sender) {
  RequireMainThread();
  controller_->AddVoiceListListener(this);
}

// Covers a filter released without ScheduleDetach. If the posted detach has already run, this
// second call returns at once.
SpeechMessageFilter::~SpeechMessageFilter() { DetachFromService(); }

const void* SpeechMessageFilter::owner_context() const {
  // The id is carried in a pointer's bits as a key and is not dereferenced here: owner 11 becomes
  // the pointer value 0xb. An id of 0 would give a null context, for which the controller lists no
  // engine voices.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(owner_id_));
}

// Keep this list in step with the switch in OnMessageReceived: a type missing here is turned away
// before that switch, and one missing there ends in its default branch.
bool SpeechMessageFilter::HandlesType(uint32_t type) const {
  switch (type) {
    case RequestOptionListMessage::kType:
    case QueueRequestMessage::kType:
    case FirstControlRequestMessage::kType:
    case SecondControlRequestMessage::kType:
    case ThirdControlRequestMessage::kType:
      return true;
    default:
      return false;
  }
}

int32_t SpeechMessageFilter::ChooseThread(const runtime_base::HostMessage&) const {
  return runtime_base::kHostThreadMain;
}

int32_t SpeechMessageFilter::OnMessageReceived(const runtime_base::HostMessage& message,
                                               runtime_base::HostMessageSender*) {
  // Tested before the thread check, so another class's message is declined on any thread without a
  // trap.
  if (!HandlesType(message.type())) return kNotHandled;
  RequireMainThread();
  bool handled = false;
  switch (message.type()) {
    case RequestOptionListMessage::kType:
      handled = KILN_DISPATCH_HOST_MESSAGE(RequestOptionListMessage, message, this,
                                           &SpeechMessageFilter::SendVoiceList);
      break;
    case QueueRequestMessage::kType:
      handled = KILN_DISPATCH_HOST_MESSAGE(QueueRequestMessage, message, this,
                                           &SpeechMessageFilter::Speak);
      break;
    case FirstControlRequestMessage::kType:
      handled = KILN_DISPATCH_HOST_MESSAGE(FirstControlRequestMessage, message, this,
                                           &SpeechMessageFilter::Pause);
      break;
    case SecondControlRequestMessage::kType:
      handled = KILN_DISPATCH_HOST_MESSAGE(SecondControlRequestMessage, message, this,
                                           &SpeechMessageFilter::Resume);
      break;
    case ThirdControlRequestMessage::kType:
      handled = KILN_DISPATCH_HOST_MESSAGE(ThirdControlRequestMessage, message, this,
                                           &SpeechMessageFilter::Stop);
      break;
    default:
      return kNotHandled;
  }
  // Zero means that the payload was read and the method ran, not that anything was spoken: a queue
  // request arriving after ScheduleDetach also returns 0, although Speak drops it.
  return handled ? 0 : kNotHandled;
}

void SpeechMessageFilter::ScheduleDetach() {
  // The exchange sets the flag and tells whether it was already set, so only the first call posts
  // a detach. Setting it before posting stops sends even while the task is still waiting.
  if (sender_released_.exchange(true)) return;
  // The bound reference keeps the filter alive until the detach has run, even if the caller drops
  // its own straight away.
  base::BoundCallback detach = base::BindOnce(&SpeechMessageFilter::DetachFromService,
                                              base::RefPtr<SpeechMessageFilter>(this));
  if (runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain)) {
    // A refused post (the main thread is stopping) falls through and detaches here.
    if (runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE, detach)) {
      return;
    }
  }
  // Also reached when no main thread is registered. The callback was not moved into the post
  // above, so it can still be run here.
  detach.RunOnce();
}

void SpeechMessageFilter::OnLastRelease() const {
  // The last reference is already gone, so the task carries a plain pointer; taking a new counted
  // reference here would start the release over again.
  runtime_base::DeleteOnMainThread(
      base::BindOnce([](const SpeechMessageFilter* filter) { delete filter; }, this));
}

void SpeechMessageFilter::DetachFromService() {
  // Both the posted task and the destructor come here, and only the first does the work. The flag
  // is a plain bool because it belongs to the main thread.
  if (detached_) return;
  detached_ = true;
  controller_->RemoveVoiceListListener(this);
  // Utterances already handed over belong to the controller and may outlast the filter;
  // invalidating the links keeps their later events from reaching it.
  event_links_.Invalidate();
  sender_ = nullptr;
}

void SpeechMessageFilter::SendVoiceList() {
  std::vector<SpeechVoice> voices;
  controller_->ListVoices(owner_context(), &voices);
  std::vector<RequestOption> records;
  for (const SpeechVoice& voice : voices) {
    // The record is built before it is added, so records.empty() is true only for the first voice:
    // three voices give true, false, false. The voice's name fills both leading fields.
    records.push_back({voice.name, voice.name, voice.language, !voice.remote, records.empty()});
  }
  Send(std::make_unique<OptionListMessage>(runtime_base::kControlRoutingId, records));
}

void SpeechMessageFilter::Speak(const RequestRecord& request) {
  // Both flags are needed: ScheduleDetach sets only the atomic one at first, while a direct
  // DetachFromService sets only detached_.
  if (detached_ || sender_released_.load()) return;  // nobody would hear its events
  auto utterance = std::make_unique<SpeechUtterance>(owner_context());
  utterance->source_id = request.id;
  utterance->text = request.first_text;
  utterance->language = request.second_text;
  utterance->voice_name = request.third_text;
  // Lets a page's utterances line up behind the one being spoken instead of stopping it, and lets
  // them wait during a pause instead of being discarded.
  utterance->can_enqueue = true;
  // The numbers are not read in field order: first_number 0.5, second_number 2 and third_number 1
  // mean volume 0.5, rate 2 and pitch 1.
  utterance->rate = request.second_number;
  utterance->pitch = request.third_number;
  utterance->volume = request.first_number;
  utterance->event_delegate = event_links_.GetWeakLink();
  controller_->Speak(std::move(utterance));
}

// Pause, Resume and Stop pass no owner or request id, so they act on the controller's whole state,
// including its queue.
void SpeechMessageFilter::Pause() { controller_->Pause(); }

void SpeechMessageFilter::Resume() { controller_->Resume(); }

void SpeechMessageFilter::Stop() { controller_->Stop(); }

void SpeechMessageFilter::Send(std::unique_ptr<runtime_base::HostMessage> message) {
  // After ScheduleDetach the pointer stays non-null until the detach runs, though the sender may
  // already be gone, so the flag must be checked as well. A message that is not sent is destroyed
  // here.
  if (sender_ != nullptr && !sender_released_.load()) sender_->Send(std::move(message));
}

// The page's own request id, stored as source_id by Speak, goes into each message. `value` is used
// only for word, sentence and marker events, and `text` only for errors.
void SpeechMessageFilter::OnSpeechEvent(SpeechUtterance* utterance, int32_t kind, int32_t value,
                                        const std::string& text) {
  RequireMainThread();
  const int32_t routing = runtime_base::kControlRoutingId;
  const int32_t id = utterance->source_id;
  switch (kind) {
    case kSpeechStart:
      return Send(std::make_unique<RequestStartedMessage>(routing, id));
    case kSpeechEnd:
      return Send(std::make_unique<RequestEndedMessage>(routing, id));
    case kSpeechWordBoundary:
      return Send(std::make_unique<RequestFirstIndexMessage>(routing, id, value));
    case kSpeechSentenceBoundary:
      return Send(std::make_unique<RequestSecondIndexMessage>(routing, id, value));
    case kSpeechMarker:
      return Send(std::make_unique<RequestIgnoredIndexMessage>(routing, id, value));
    case kSpeechInterrupted:
      return Send(std::make_unique<RequestCancelledMessage>(routing, id));
    case kSpeechCancelled:
      return Send(std::make_unique<RequestInterruptedMessage>(routing, id));
    case kSpeechError:
      return Send(std::make_unique<RequestFailedMessage>(routing, id, text));
    case kSpeechPause:
      return Send(std::make_unique<RequestPausedMessage>(routing, id));
    case kSpeechResume:
      return Send(std::make_unique<RequestResumedMessage>(routing, id));
    default:
      return;  // a kind without a message
  }
}

// Sends the complete list again, unasked, in the same message that answers a request. Between
// ScheduleDetach and the detach this still runs, but Send drops the result.
void SpeechMessageFilter::OnVoiceListChanged() {
  RequireMainThread();
  SendVoiceList();
}

}  // namespace app
