// For tests of the page side's controllers: a page process's thread object joined by a socket
// pair to a main side of the test's own, which records every message the page sends and answers
// the print settings requests with records the test chooses, and a document's child frame and
// resource requests.
//
//   class FramePrinterTest : public app::PageSideTest {};
//   TEST_F(FramePrinterTest, ...) {
//     main_side().device_settings = ValidSettings();
//     ... drive the page side on the main thread ...
//     std::vector<uint32_t> types = SentTypes();   // everything sent so far, in order
//   }
//
// The page side runs on the test's thread (the host threads' main thread); the main side reads
// and answers on the service thread. SentTypes first sends a request that waits and is answered
// only after every earlier message was recorded, so what it returns is complete. CountPdfPages
// counts the page objects of a PDF. A frame's fetches are answered as the main process answers
// them, later and with their bytes in pieces; RunUntilAnswered runs the page side until every
// fetch it asked for was answered and taken. The main side's channel is closed on the service
// thread, so nothing reaches the main side once the test has ended.

#ifndef APP_HOST_TEST_PAGE_SIDE_FIXTURE_H_
#define APP_HOST_TEST_PAGE_SIDE_FIXTURE_H_

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/body_chunks.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

class TestMainSide final : public runtime_base::Channel::Listener {
 public:
  void set_channel(runtime_base::Channel* channel) { channel_ = channel; }

  void OnChannelMessage(std::unique_ptr<runtime_base::HostMessage> message) override;
  void OnChannelClosed() override {}

  // What the main side answers; set before the page side asks.
  PrintSettings default_settings;
  PrintSettings device_settings;
  PrintSettingsWithPages user_settings;
  PrintSettingsWithPages document_settings;
  bool document_cancelled = false;
  // The resources a frame may fetch, by URL (any other fails), and the routing id the next child
  // frame gets.
  std::map<std::string, std::string> resources;
  int32_t next_child_frame = 100;

  // The messages received (without the greeting and the test's own flush requests).
  std::vector<std::unique_ptr<runtime_base::HostMessage>> TakeMessages();
  std::vector<uint32_t> Types();
  // How many fetch answers and body pieces the main side sent so far.
  size_t answers() const { return answers_.load(); }

 private:
  void Answer(const runtime_base::HostMessage& request);
  // Answers a frame's fetch from the table, as the main process does.
  void AnswerFetch(const runtime_base::HostMessage& request);

  runtime_base::Channel* channel_ = nullptr;
  std::atomic<size_t> answers_{0};
  uint64_t last_body_id_ = 0;
  // Service thread only.
  runtime_base::BodySender bodies_{[this](std::unique_ptr<runtime_base::HostMessage> message) {
    ++answers_;
    return channel_->Send(std::move(message));
  }};
  std::mutex lock_;
  std::vector<std::unique_ptr<runtime_base::HostMessage>> messages_;
};

class PageSideTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TestMainSide& main_side() { return main_side_; }
  runtime_base::PageProcessThread* thread() { return thread_.get(); }

  // Waits until the main side has recorded everything sent so far.
  void Flush();
  // Flush, then the types of every message recorded so far.
  std::vector<uint32_t> SentTypes();
  // Flush, then takes the recorded messages.
  std::vector<std::unique_ptr<runtime_base::HostMessage>> TakeSent();
  // Runs the main thread's posted tasks until none is left.
  void RunUntilIdle();
  // Runs them, and waits for the main side, until the main side has no more answer to send.
  void RunUntilAnswered();

 private:
  runtime_base::HostThreads threads_;
  TestMainSide main_side_;
  std::unique_ptr<runtime_base::PageProcessThread> thread_;
  base::RefPtr<runtime_base::Channel> main_channel_;
};

// Settings the page side accepts: 72 device units per inch (so device units are points), a
// US letter page with half-inch margins, cookie 7.
PrintSettings ValidTestSettings();

// The number of page objects in a PDF.
int CountPdfPages(std::string_view pdf);

}  // namespace app

#endif  // APP_HOST_TEST_PAGE_SIDE_FIXTURE_H_
