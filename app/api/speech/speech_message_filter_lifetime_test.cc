// The speech filter's life across threads: the delayed detach, deletion on the main thread and
// the page host letting its filters go. Real host threads; the main thread is the test's.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/api/printing/settings_message_filter.h"
#include "app/api/speech/single_voice_speech_platform.h"
#include "app/api/speech/speech_controller.h"
#include "app/api/speech/speech_message_filter.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::HostMessage;

// Notes every thread that took a listener off the voice list.
class ThreadNotingController final : public SpeechController {
 public:
  void RemoveVoiceListListener(VoiceListListener* listener) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      removed_on_.push_back(std::this_thread::get_id());
    }
    SpeechController::RemoveVoiceListListener(listener);
  }
  std::vector<std::thread::id> removed_on() {
    std::lock_guard<std::mutex> hold(lock_);
    return removed_on_;
  }

 private:
  std::mutex lock_;
  std::vector<std::thread::id> removed_on_;
};

class Sent final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    types.push_back(message->type());
    return true;
  }
  std::vector<uint32_t> types;
};

class SpeechFilterLifetimeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(threads_.Start());
    platform_.set_controller(&controller_);
    controller_.SetPlatform(&platform_);
  }

  base::RefPtr<SpeechMessageFilter> MakeFilter(runtime_base::HostMessageSender* sender) {
    return base::MakeRefCounted<SpeechMessageFilter>(7, 11, sender, &controller_);
  }

  // Runs `task` on the service thread and waits for it there; the main loop does not run
  // meanwhile, so nothing it posted to the main thread has run when this returns.
  static void OnServiceThread(base::Callback<void()> task) {
    std::promise<void> done;
    runtime_base::PostTaskToThread(runtime_base::kHostThreadService, KILN_FROM_HERE,
                                   base::BindOnce(
                                       [](base::Callback<void()> run, std::promise<void>* done) {
                                         run.RunOnce();
                                         done->set_value();
                                       },
                                       std::move(task), &done));
    done.get_future().wait();
  }

  // Runs the main loop until every task posted to it so far has run.
  static void RunPostedMainTasks() {
    base::LoopRun run;
    ASSERT_TRUE(runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                               run.QuitCallback()));
    run.Run();
  }

  static int32_t Speak(SpeechMessageFilter* filter, int32_t id, const std::string& text) {
    return filter->OnMessageReceived(
        QueueRequestMessage(runtime_base::kControlRoutingId,
                            RequestRecord{id, text, "en-US", "", 1, 1, 1}),
        nullptr);
  }

  void DeliverAll() {
    while (platform_.DeliverNextEvent()) {
    }
  }

  // Declared first: the filters' posted tasks are gone before the controller they name.
  ThreadNotingController controller_;
  SingleVoiceSpeechPlatform platform_;
  runtime_base::HostThreads threads_;
  const std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(SpeechFilterLifetimeTest, TheLastReleaseOnTheChannelsThreadDeletesLaterOnTheMainThread) {
  Sent sent;
  base::RefPtr<SpeechMessageFilter> filter = MakeFilter(&sent);
  size_t removed_there = 99;
  OnServiceThread(base::BindOnce(
      [](base::RefPtr<SpeechMessageFilter> last, ThreadNotingController* controller,
         size_t* removed) {
        last.Reset();
        *removed = controller->removed_on().size();
      },
      std::move(filter), &controller_, &removed_there));
  EXPECT_EQ(removed_there, 0u);
  EXPECT_TRUE(controller_.removed_on().empty());

  RunPostedMainTasks();
  EXPECT_EQ(controller_.removed_on(), std::vector<std::thread::id>{main_});
}

TEST_F(SpeechFilterLifetimeTest, TheLastReleaseOnTheMainThreadDeletesAtOnce) {
  Sent sent;
  MakeFilter(&sent).Reset();
  EXPECT_EQ(controller_.removed_on(), std::vector<std::thread::id>{main_});
}

TEST_F(SpeechFilterLifetimeTest, ScheduledDetachStopsSendsAtOnceAndDetachesOnTheMainThread) {
  Sent sent;
  base::RefPtr<SpeechMessageFilter> filter = MakeFilter(&sent);
  ASSERT_EQ(Speak(filter.get(), 1, "two words"), 0);
  ASSERT_TRUE(platform_.DeliverNextEvent());  // the start
  ASSERT_EQ(sent.types, std::vector<uint32_t>{RequestStartedMessage::kType});

  // The owner lets the filter go from another thread and drops its reference: the posted
  // detach keeps the filter alive until it has run on the main thread.
  OnServiceThread(base::BindOnce(
      [](base::RefPtr<SpeechMessageFilter> owned) { owned->ScheduleDetach(); }, filter));
  SpeechMessageFilter* raw = filter.get();
  filter.Reset();
  EXPECT_TRUE(controller_.removed_on().empty());

  // Until then the filter still hears the service, but sends nothing and speaks nothing new.
  DeliverAll();
  controller_.NotifyVoiceListChanged();
  EXPECT_EQ(Speak(raw, 2, "late"), 0);
  EXPECT_EQ(controller_.QueueLength(), 0u);
  EXPECT_EQ(controller_.current(), nullptr);
  EXPECT_EQ(sent.types.size(), 1u);

  RunPostedMainTasks();
  EXPECT_EQ(controller_.removed_on(), std::vector<std::thread::id>{main_});
  // Detached and deleted: the service no longer reaches it.
  controller_.NotifyVoiceListChanged();
  EXPECT_EQ(sent.types.size(), 1u);
}

TEST_F(SpeechFilterLifetimeTest, DestroyingThePageHostLetsItsFilterGo) {
  auto page =
      std::make_unique<runtime_base::ChildProcessHost>(runtime_base::kPageProcessType, nullptr);
  base::RefPtr<SpeechMessageFilter> filter = MakeFilter(page.get());
  page->AddMessageFilter(filter);
  filter.Reset();
  page.reset();
  // The filter's sender is gone: an utterance event must not reach it.
  controller_.NotifyVoiceListChanged();
  EXPECT_TRUE(controller_.removed_on().empty());
  RunPostedMainTasks();
  EXPECT_EQ(controller_.removed_on(), std::vector<std::thread::id>{main_});
}

// A speech request or a settings query handled on any thread but the main one is a fatal trap.
using SpeechFilterLifetimeDeathTest = SpeechFilterLifetimeTest;

TEST_F(SpeechFilterLifetimeDeathTest, HandlersOffTheMainThreadAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Sent sent;
  base::RefPtr<SpeechMessageFilter> speech = MakeFilter(&sent);
  auto settings = base::MakeRefCounted<SettingsMessageFilter>(
      7, base::MakeRefCounted<PendingPrintRequestQueue>(), &sent);
  struct Case {
    const char* name;
    base::Callback<void()> handle;
    const char* trap;
  } cases[] = {
      {"speech request",
       base::BindRepeating([](SpeechMessageFilter* filter) { Speak(filter, 1, "words"); },
                           speech.get()),
       "speech request or event is handled off the main thread"},
      {"settings query",
       base::BindRepeating(
           [](SettingsMessageFilter* filter) {
             PrintSettings answer;
             filter->OnMessageReceived(DefaultPrintSettingsMessage(5, &answer), nullptr);
           },
           settings.get()),
       "settings query is handled off the main thread"},
  };
  for (Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_DEATH(OnServiceThread(entry.handle), entry.trap);
  }
}

}  // namespace
}  // namespace app
