/*
 * Turns a text into its full list of events up front and lets that queue stand in for the speech.
 * Speak fills the queue, and DeliverNextEvent hands its front to the controller, from a posted
 * task or from a direct call. The speaking id, 0 when idle, and the paused flag decide what may be
 * delivered. The controller may call back into the platform during a delivery, so state is updated
 * before it is told.
 */
#include "app/api/speech/single_voice_speech_platform.h"

#include "app/api/speech/speech_controller.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::vector<SingleVoiceSpeechPlatform::PendingEvent> SingleVoiceSpeechPlatform::EventsForText(
    int32_t utterance_id, const std::string& text) {
  std::vector<PendingEvent> events = {{utterance_id, kSpeechStart, 0}};
  for (size_t i = 0; i < text.size(); ++i) {
    // A word starts at a non-blank byte that is first or follows a blank. "hi you" gives a start
    // at 0, words at 0 and 3, and an end at 6; an empty text gives just a start and an end, both
    // at 0.
    if (!IsBlank(text[i]) && (i == 0 || IsBlank(text[i - 1]))) {
      events.push_back({utterance_id, kSpeechWordBoundary, static_cast<int32_t>(i)});
    }
  }
  events.push_back({utterance_id, kSpeechEnd, static_cast<int32_t>(text.size())});
  return events;
}

bool SingleVoiceSpeechPlatform::Speak(int32_t utterance_id, const std::string& text,
                                      const std::string&, const SpeechVoice&, double, double,
                                      double) {
  // What was left of an earlier text is dropped without any event for it.
  pending_.clear();
  speaking_id_ = utterance_id;
  for (const PendingEvent& event : EventsForText(utterance_id, text)) Queue(event);
  return true;
}

void SingleVoiceSpeechPlatform::StopSpeaking() {
  pending_.clear();
  speaking_id_ = 0;
  paused_ = false;
}

void SingleVoiceSpeechPlatform::AppendVoices(std::vector<SpeechVoice>* voices) {
  SpeechVoice voice;
  voice.name = kStandInVoiceName;
  voice.language = kStandInVoiceLanguage;
  voice.native = true;
  voice.event_kinds = {kSpeechStart,     kSpeechEnd,   kSpeechWordBoundary, kSpeechInterrupted,
                       kSpeechCancelled, kSpeechError, kSpeechPause,        kSpeechResume};
  voices->push_back(voice);
}

void SingleVoiceSpeechPlatform::Pause() {
  if (speaking_id_ == 0 || paused_) return;
  // Speaking has begun before it can pause: a start not yet told goes first. The pause is told
  // at once; what is left waits for the resume.
  if (!pending_.empty() && pending_.front().kind == kSpeechStart) DeliverNextEvent();
  // The start just delivered may have led a listener to stop the speech, and then there is nothing
  // left to pause.
  if (speaking_id_ == 0) return;
  pending_.push_front({speaking_id_, kSpeechPause, kNoCharacterIndex});
  DeliverNextEvent();
  // Set only after the delivery, because DeliverNextEvent refuses to hand over anything while
  // paused.
  paused_ = true;
}

void SingleVoiceSpeechPlatform::Resume() {
  if (speaking_id_ == 0 || !paused_) return;
  paused_ = false;
  // Goes to the front, so the resume is told before the words that waited.
  pending_.push_front({speaking_id_, kSpeechResume, kNoCharacterIndex});
  ScheduleDelivery();
}

bool SingleVoiceSpeechPlatform::DeliverNextEvent() {
  if (paused_ || pending_.empty()) return false;
  const PendingEvent event = pending_.front();
  pending_.pop_front();
  // Cleared before the controller hears of the end, because it may start the next utterance within
  // that call. Clearing it afterwards would wipe the new id.
  if (event.kind == kSpeechEnd) speaking_id_ = 0;
  SpeechController* controller =
      controller_ != nullptr ? controller_ : SpeechController::GetInstance();
  controller->HandlePlatformEvent(event.utterance_id, event.kind, event.character_index,
                                  std::string());
  return true;
}

void SingleVoiceSpeechPlatform::Queue(const PendingEvent& event) {
  pending_.push_back(event);
  ScheduleDelivery();
}

void SingleVoiceSpeechPlatform::ScheduleDelivery() {
  if (!base::HasCurrentTaskRunner()) return;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](SingleVoiceSpeechPlatform* platform) { platform->DeliverNextEvent(); },
                     this));
}

}  // namespace app
