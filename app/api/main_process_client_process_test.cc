// The main-process client's filters on a real page process: this test program, started again as
// the page, asks for the voice list, for the default print settings and for a registered name (two
// synchronous queries), and reports what came back; all are answered only because the client gave
// the child its filters.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/main_process_client.h"
#include "app/api/process/utility_message_handlers.h"
#include "app/messages/host_message_kinds.h"
#include "base/check/test/child_process_tests.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

constexpr char kChildVariable[] = "KILN_FILTERED_PAGE";
constexpr int32_t kFrame = 31;

// The page's report: whether the settings query was answered, its request cookie, the number of
// voices and the first voice's name; whether the name lookup was answered, whether it found the
// name, and the texts of its first list.
KILN_HOST_MESSAGE(PageReportMessage, 0x7f0001, bool, int32_t, int32_t, std::string, bool, bool,
                  std::vector<std::u16string>);
// The name the main side registers and the page looks up.
constexpr char kLookedUpName[] = "notes-viewer";

// --- The page side. ---

class PageClient final : public runtime_base::PageProcessClientInterface,
                         private runtime_base::HostMessageObserver {
 public:
  void OnProcessStarted(runtime_base::PageProcessThread* thread) override {
    thread_ = thread;
    thread->AddObserver(this);
    thread->Send(std::make_unique<RequestOptionListMessage>(runtime_base::kControlRoutingId));
    settings_answered_ =
        thread->Send(std::make_unique<DefaultPrintSettingsMessage>(kFrame, &settings_));
    std::vector<std::u16string> second;
    lookup_answered_ = thread->Send(std::make_unique<NameLookupMessage>(
        kFrame, kLookedUpName, &lookup_found_, &lookup_first_, &second));
  }
  void OnProcessEnding() override { thread_->RemoveObserver(this); }

 private:
  bool OnControlMessageReceived(const runtime_base::HostMessage& message) override {
    if (message.type() != OptionListMessage::kType) return false;
    OptionListMessage::Params fields;
    if (!OptionListMessage::Read(message, &fields)) return false;
    const auto& voices = std::get<0>(fields);
    thread_->Send(std::make_unique<PageReportMessage>(
        kFrame, settings_answered_, settings_.cookie, static_cast<int32_t>(voices.size()),
        voices.empty() ? std::string() : voices[0].first_text, lookup_answered_, lookup_found_,
        lookup_first_));
    return true;
  }

  runtime_base::PageProcessThread* thread_ = nullptr;
  PrintSettings settings_;
  bool settings_answered_ = false;
  bool lookup_answered_ = false;
  bool lookup_found_ = false;
  std::vector<std::u16string> lookup_first_;
};

KILN_CHILD_PROCESS_TEST(FilteredPage, RunsAsThePage) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of MainProcessClient";
  runtime_base::RunAsPageChild<PageClient>();
}

// --- The main side. ---

// The application's client for the child's filters, with the switch that makes the child run the
// page side above.
class TestMainClient final : public runtime_base::ChildTestMainClient {
 public:
  TestMainClient() : ChildTestMainClient("FilteredPage.RunsAsThePage") {}
  void PrepareChildProcess(runtime_base::ChildProcessHost* child) override {
    client.PrepareChildProcess(child);
  }

  MainProcessClient client;
};

class MainSide final : public runtime_base::ChildProcessHost::Observer {
 public:
  MainSide(base::LoopRun* run, MainProcessClient* client) : run_(run), client_(client) {}

  void OnChildMessage(runtime_base::ChildProcessHost* host,
                      const runtime_base::HostMessage& message) override {
    if (message.type() == PageReportMessage::kType) {
      process_id_while_running = client_->ProcessIdOf(host->child_id());
      reported = PageReportMessage::Read(message, &report);
      host->Send(runtime_base::MakeShutDownMessage());
      return;
    }
    // Without the client's filters the page's requests end up here: refused, and the page ends.
    ++unhandled;
    if (message.is_sync()) host->Send(runtime_base::MakeErrorReply(message));
    host->Send(runtime_base::MakeShutDownMessage());
  }
  void OnChildExited(runtime_base::ChildProcessHost*, int code) override {
    exit_code = code;
    run_->Quit();
  }

  bool reported = false;
  PageReportMessage::Params report;
  int unhandled = 0;
  int exit_code = -1;
  int32_t process_id_while_running = 0;

 private:
  base::LoopRun* run_;
  MainProcessClient* client_;
};

TEST(MainProcessClientProcessTest, APagesSettingsQueryAndVoiceListAreAnswered) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  auto queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  client.client.SetPrintQueue(queue);
  runtime_base::SetMainProcessClient(&client);
  AddNameRegistryEntry({{{kLookedUpName, {u"viewer", u"\u00e9dition"}, {u"x"}}}});
  {
    runtime_base::HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    MainSide main_side(&run, &client.client);
    runtime_base::ChildProcessHost page(runtime_base::kPageProcessType, &main_side);
    page.GrantFrame(kFrame);
    ASSERT_TRUE(page.Launch());
    run.Run();

    ASSERT_TRUE(main_side.reported);
    const auto& [answered, cookie, voice_count, first_voice, lookup_answered, found, first_list] =
        main_side.report;
    EXPECT_TRUE(answered);
    EXPECT_TRUE(lookup_answered);
    EXPECT_TRUE(found);
    EXPECT_EQ(first_list, (std::vector<std::u16string>{u"viewer", u"\u00e9dition"}));
    EXPECT_NE(cookie, 0);
    EXPECT_GE(voice_count, 1);
    EXPECT_FALSE(first_voice.empty());
    EXPECT_EQ(main_side.unhandled, 0);
    EXPECT_EQ(main_side.exit_code, 0);
    // The client knew the child's process while it ran, and forgot it at its end.
    EXPECT_EQ(main_side.process_id_while_running, page.process_id());
    EXPECT_EQ(client.client.ProcessIdOf(page.child_id()), 0);
    // The query's request waits in the queue the client was given, for this child's process.
    base::RefPtr<PrintRequest> kept = queue->TakeByCookie(cookie);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->process_id(), page.process_id());
    EXPECT_EQ(kept->routing_id(), kFrame);
    kept->StopWorker();
  }
  ClearNameRegistryForTesting();
  runtime_base::SetMainProcessClient(nullptr);
  unsetenv(kChildVariable);
}

}  // namespace
}  // namespace app
