#include "app/api/page_message_filters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/api/speech/single_voice_speech_platform.h"
#include "app/api/speech/speech_controller.h"
#include "app/host/page_side/settings_query_client.h"
#include "app/host/page_side/speech_message_client.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/message_filter.h"
#include "runtime_base/ipc/test/channel_pair.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::HostMessage;

constexpr int32_t kFilteredFrame = 3;

// The page's end: notes the type of every message the main side sent it.
class PageEnd final : public runtime_base::Channel::Listener {
 public:
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    std::lock_guard<std::mutex> hold(lock_);
    types_.push_back(message->type());
    arrived_.notify_all();
  }
  void OnChannelClosed() override {}
  // Waits until `count` messages came (a generous bound keeps a fault from hanging the run).
  std::vector<uint32_t> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::seconds(30), [&] { return types_.size() >= count; });
    return types_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<uint32_t> types_;
};

// The main side's end routes requests to the filters that handle them, as a page child does.
class MainEnd final : public runtime_base::Channel::Listener {
 public:
  void Route(runtime_base::Channel* channel, const PageMessageFilters& filters) {
    channel_ = channel;
    filters_ = {filters.speech, filters.settings};
  }
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    for (const auto& filter : filters_) {
      if (filter->HandlesType(message->type())) {
        runtime_base::PostToMessageFilter(filter, std::move(message),
                                          base::RefPtr<runtime_base::Channel>(channel_));
        return;
      }
    }
    ++unrouted;
  }
  void OnChannelClosed() override {}
  int unrouted = 0;

 private:
  runtime_base::Channel* channel_ = nullptr;
  std::vector<base::RefPtr<runtime_base::MessageFilter>> filters_;
};

class ChannelSender final : public runtime_base::HostMessageSender {
 public:
  explicit ChannelSender(runtime_base::Channel* channel) : channel_(channel) {}
  bool Send(std::unique_ptr<HostMessage> message) override {
    return channel_->Send(std::move(message));
  }

 private:
  runtime_base::Channel* channel_;
};

TEST(PageMessageFiltersTest, SpeechAndSettingsRequestsAreAnsweredOverThePagesChannel) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  SpeechController controller;
  SingleVoiceSpeechPlatform platform;
  platform.set_controller(&controller);
  controller.SetPlatform(&platform);
  auto queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  PageEnd page;
  MainEnd main;
  runtime_base::ChannelPair pair(
      &page, runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService), &main,
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain));
  ChannelSender to_page(pair.right());
  PageMessageFilters filters = MakePageMessageFilters(4242, 9, &to_page, queue, &controller);
  main.Route(pair.right(), filters);

  // The page asks from its own thread; the settings query waits for its reply there.
  base::LoopRun run;
  bool answered = false;
  PrintSettings settings;
  runtime_base::Channel* left = pair.left();
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadService, KILN_FROM_HERE, base::BindOnce([&] {
        const int32_t control = runtime_base::kControlRoutingId;
        left->Send(std::make_unique<RequestOptionListMessage>(control));
        left->Send(std::make_unique<QueueRequestMessage>(
            control, RequestRecord{5, "two words", "en-US", "", 1, 1, 1}));
        answered =
            left->Send(std::make_unique<DefaultPrintSettingsMessage>(kFilteredFrame, &settings));
        runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                       run.QuitCallback());
      }));
  run.Run();
  EXPECT_TRUE(answered);
  EXPECT_NE(settings.cookie, 0);
  EXPECT_EQ(main.unrouted, 0);
  // The request is kept for the page's next question, made for this process and frame.
  base::RefPtr<PrintRequest> kept = queue->TakeByCookie(settings.cookie);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->process_id(), 4242);
  EXPECT_EQ(kept->routing_id(), kFilteredFrame);
  kept->StopWorker();

  // The utterance was handed to the speech service; its events reach the page in order.
  while (platform.DeliverNextEvent()) {
  }
  EXPECT_EQ(page.WaitFor(5),
            (std::vector<uint32_t>{OptionListMessage::kType, RequestStartedMessage::kType,
                                   RequestFirstIndexMessage::kType, RequestFirstIndexMessage::kType,
                                   RequestEndedMessage::kType}));
  filters.speech->DetachFromService();
}

// The page's end run by the page-side clients: control messages go to the speech client, whose
// listener notes the voices and the events in the order they came.
class ClientPageEnd final : public runtime_base::Channel::Listener,
                            private SpeechMessageClient::Listener {
 public:
  ClientPageEnd() { speech.set_listener(this); }
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (message->routing_id() == runtime_base::kControlRoutingId) {
      speech.OnControlMessageReceived(*message);
    }
    arrived_.notify_all();
  }
  void OnChannelClosed() override {}
  // Waits until `count` events came (a generous bound keeps a fault from hanging the run).
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::seconds(30), [&] { return heard_.size() >= count; });
    return heard_;
  }

  SpeechMessageClient speech;

 private:
  void OnVoiceList(const std::vector<RequestOption>& voices) override {
    for (const RequestOption& voice : voices) {
      heard_.push_back("voice " + voice.first_text + " " + voice.third_text +
                       (voice.second_flag ? " default" : ""));
    }
  }
  void OnSpeechEvent(int32_t id, SpeechEventKind kind, int32_t index,
                     const std::string& message) override {
    heard_.push_back(std::to_string(id) + " " + std::string(SpeechEventName(kind)) + " " +
                     std::to_string(index) + message);
  }

  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::string> heard_;
};

TEST(PageMessageFiltersTest, ThePageSideClientsHearTheFiltersAnswers) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  SpeechController controller;
  SingleVoiceSpeechPlatform platform;
  platform.set_controller(&controller);
  controller.SetPlatform(&platform);
  auto queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  ClientPageEnd page;
  MainEnd main;
  runtime_base::ChannelPair pair(
      &page, runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService), &main,
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain));
  ChannelSender to_page(pair.right());
  ChannelSender to_main(pair.left());
  page.speech.set_sender(&to_main);
  PageMessageFilters filters = MakePageMessageFilters(4242, 9, &to_page, queue, &controller);
  main.Route(pair.right(), filters);

  // The page asks from its own thread; each settings query waits for its reply there.
  struct Answers {
    int32_t first_id = 0;
    int32_t second_id = 0;
    bool default_answered = false;
    bool named_answered = false;
    bool bad_kind_answered = true;
    PrintSettings settings;
    PrintSettings named;
    PrintSettingsWithPages refused;
  } answers;
  base::LoopRun run;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadService, KILN_FROM_HERE, base::BindOnce([&] {
        page.speech.RequestVoiceList();
        answers.first_id = page.speech.Speak(RequestRecord{0, "two words", "en-US", "", 1, 1, 1});
        answers.second_id = page.speech.Speak(RequestRecord{0, "third", "en-US", "", 1, 1, 1});
        SettingsQueryClient queries(&to_main);
        answers.default_answered = queries.GetDefaultSettings(kFilteredFrame, &answers.settings);
        answers.named_answered =
            queries.GetSettingsForPrinter(kFilteredFrame, u"Office", &answers.named);
        // A margin kind above 3 does not read: the error reply, and the defaults.
        answers.refused.settings.cookie = 77;
        answers.bad_kind_answered =
            queries.AskForSettings(kFilteredFrame, 0, 1, false, 4, &answers.refused);
        runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                       run.QuitCallback());
      }));
  run.Run();
  EXPECT_EQ(answers.first_id, 1);
  EXPECT_EQ(answers.second_id, 2);
  EXPECT_TRUE(answers.default_answered);
  EXPECT_NE(answers.settings.cookie, 0);
  EXPECT_TRUE(answers.named_answered);
  EXPECT_FALSE(answers.bad_kind_answered);
  EXPECT_EQ(answers.refused, PrintSettingsWithPages());
  // The requests kept for the page's next questions are stopped.
  for (int32_t cookie : {answers.settings.cookie, answers.named.cookie}) {
    if (base::RefPtr<PrintRequest> kept = queue->TakeByCookie(cookie)) kept->StopWorker();
  }

  // Both utterances were handed to the speech service; the page hears their events in order, a
  // word event at the first character of each word and one end each.
  while (platform.DeliverNextEvent()) {
  }
  EXPECT_EQ(page.WaitFor(8),
            (std::vector<std::string>{"voice Kiln Voice en-US default", "1 start 0", "1 word 0",
                                      "1 word 4", "1 end 0", "2 start 0", "2 word 0", "2 end 0"}));
  filters.speech->DetachFromService();
}

TEST(PageMessageFiltersTest, APageChildWithoutAProcessGetsNoFilters) {
  SpeechController controller;
  runtime_base::ChildProcessHost page(runtime_base::kPageProcessType, nullptr);
  EXPECT_FALSE(AttachPageMessageFilters(&page, base::MakeRefCounted<PendingPrintRequestQueue>(),
                                        &controller));
}

}  // namespace
}  // namespace app
