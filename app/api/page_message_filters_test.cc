#include "app/api/page_message_filters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/api/misc/single_voice_speech_platform.h"
#include "app/api/misc/speech_controller.h"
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

constexpr int32_t kFrame = 3;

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
        answered = left->Send(std::make_unique<DefaultPrintSettingsMessage>(kFrame, &settings));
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
  EXPECT_EQ(kept->routing_id(), kFrame);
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

TEST(PageMessageFiltersTest, APageChildWithoutAProcessGetsNoFilters) {
  SpeechController controller;
  runtime_base::ChildProcessHost page(runtime_base::kPageProcessType, nullptr);
  EXPECT_FALSE(AttachPageMessageFilters(&page, base::MakeRefCounted<PendingPrintRequestQueue>(),
                                        &controller));
}

}  // namespace
}  // namespace app
