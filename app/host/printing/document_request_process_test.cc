// A document request across processes: the main side asks a real page process (this test program
// started again as the page) to render its frame into a document, answers the settings request
// and maps the shared-memory region the document arrives in.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/host/page_side/page_side_controllers.h"
#include "app/host/test/page_side_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "base/check/test/child_process_tests.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/page/page_frame.h"
#include "runtime_base/page/text_page.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

constexpr char kChildVariable[] = "KILN_DOCUMENT_REQUEST_PAGE";
constexpr int32_t kFrame = 12;
constexpr int kTextPages = 3;

// --- The page side: one frame of text with the page side's controllers attached. ---

class PageClient final : public runtime_base::PageProcessClientInterface {
 public:
  ~PageClient() override {
    if (page_frame_ != nullptr) controllers_.DetachFrame(page_frame_.get());
    page_frame_.reset();
    if (view_ != nullptr) view_->Close();
  }

  void OnProcessStarted(runtime_base::PageProcessThread* thread) override {
    controllers_.OnProcessStarted(thread);
    view_ = runtime_base::TextView::CreateText(nullptr);
    runtime_base::TextFrame* frame = view_->CreateTextMainFrame(nullptr);
    std::string text;
    for (int line = 0; line < kTextPages * 60; ++line)
      text += "line " + std::to_string(line) + "\n";
    frame->SetText(text);
    page_frame_ = std::make_unique<runtime_base::PageFrame>(kFrame, frame);
    controllers_.AttachFrame(page_frame_.get());
  }

 private:
  PageSideControllers controllers_;
  runtime_base::TextView* view_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> page_frame_;
};

KILN_CHILD_PROCESS_TEST(DocumentRequestPage, RunsAsThePage) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of DocumentRequestTest";
  runtime_base::RunAsPageChild<PageClient>();
}

// --- The main side. ---

class TestMainClient final : public runtime_base::ChildTestMainClient {
 public:
  TestMainClient() : ChildTestMainClient("DocumentRequestPage.RunsAsThePage") {}
};

class MainSide final : public runtime_base::ChildProcessHost::Observer {
 public:
  explicit MainSide(base::LoopRun* run) : run_(run) {}

  void OnChildJoined(runtime_base::ChildProcessHost* host) override {
    base::ValueDictionary job;
    job.StoreIntegerForKey(kJobRequestNumberKey, 21);
    host->Send(std::make_unique<RenderDocumentMessage>(kFrame, job));
  }
  void OnChildMessage(runtime_base::ChildProcessHost* host,
                      const runtime_base::HostMessage& message) override {
    switch (message.type()) {
      case DocumentPrintSettingsMessage::kType: {
        auto reply = runtime_base::MakeReply(message);
        runtime_base::FieldCodec<PrintSettingsWithPages>::Write(
            reply.get(), PrintSettingsWithPages{ValidTestSettings(), {}});
        runtime_base::FieldCodec<bool>::Write(reply.get(), false);
        host->Send(std::move(reply));
        break;
      }
      case DocumentReadyMessage::kType: {
        DocumentReadyMessage::Params fields;
        if (DocumentReadyMessage::Read(message, &fields)) {
          const PrintedDocumentRecord& record = std::get<0>(fields);
          routing_id = message.routing_id();
          request_number = record.request_number;
          expected_pages = record.expected_page_count;
          if (void* bytes = record.region.Map(/*writable=*/false)) {
            std::string_view pdf(static_cast<const char*>(bytes),
                                 static_cast<size_t>(record.data_size));
            is_pdf = pdf.starts_with("%PDF");
            pdf_pages = CountPdfPages(pdf);
            runtime_base::SharedMemoryRegion::Unmap(bytes, record.region.size());
          }
        }
        host->Send(runtime_base::MakeShutDownMessage());
        break;
      }
      case DocumentFailedMessage::kType:
        failed = true;
        host->Send(runtime_base::MakeShutDownMessage());
        break;
      default:
        break;
    }
  }
  void OnChildExited(runtime_base::ChildProcessHost*, int code) override {
    exit_code = code;
    run_->Quit();
  }

  int32_t routing_id = 0;
  int32_t request_number = 0;
  int32_t expected_pages = 0;
  int pdf_pages = 0;
  bool is_pdf = false;
  bool failed = false;
  int exit_code = -1;

 private:
  base::LoopRun* run_;
};

TEST(DocumentRequestTest, ARealPageProcessAnswersWithAPdfInSharedMemory) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  runtime_base::SetMainProcessClient(&client);
  {
    runtime_base::HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    MainSide main_side(&run);
    runtime_base::ChildProcessHost page(runtime_base::kPageProcessType, &main_side);
    page.GrantFrame(kFrame);
    ASSERT_TRUE(page.Launch());
    run.Run();

    EXPECT_FALSE(main_side.failed);
    EXPECT_EQ(main_side.routing_id, kFrame);
    EXPECT_EQ(main_side.request_number, 21);
    EXPECT_EQ(main_side.expected_pages, kTextPages);
    EXPECT_TRUE(main_side.is_pdf);
    EXPECT_EQ(main_side.pdf_pages, kTextPages);
    EXPECT_EQ(main_side.exit_code, 0);
  }
  runtime_base::SetMainProcessClient(nullptr);
  unsetenv(kChildVariable);
}

}  // namespace
}  // namespace app
