// The plugin resource hosts driven from a real plugin process (this test program started again):
// the plugin makes hosts, calls them, gets immediate and later replies, asks for shared memory
// and releases a host, all over its channel as class-0x0e messages.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/plugins/plugin_resource_dispatcher.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/plugin_test_peer.h"
#include "base/check/test/child_process_tests.h"
#include "base/tasks/task_loop.h"
#include "base/values/message_reader.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;

// The test sets this before it launches the child, which inherits it. The plugin-side test skips
// itself when it is absent, so an ordinary run of the whole program does not start acting as a
// plugin.
constexpr char kChildVariable[] = "KILN_PLUGIN_RESOURCE_PEER";
// The script messages of this test. The page sends kBegin, kFinish and kDie; the plugin sends
// kChooseNow, kEndOfCalls and kSummary. Their class is 0x53, so neither side can mistake them for
// the class-0x0e plugin messages under test.
constexpr uint32_t kBegin = runtime_base::MakeMessageType(0x53, 1);
constexpr uint32_t kChooseNow = runtime_base::MakeMessageType(0x53, 2);
constexpr uint32_t kSummary = runtime_base::MakeMessageType(0x53, 3);
constexpr uint32_t kDie = runtime_base::MakeMessageType(0x53, 4);
// The plugin has sent every call; the page answers with kFinish, which reaches the plugin after
// every reply of those calls, and the plugin then sends its summary.
constexpr uint32_t kEndOfCalls = runtime_base::MakeMessageType(0x53, 5);
constexpr uint32_t kFinish = runtime_base::MakeMessageType(0x53, 6);
// The plugin picks these resource ids itself. No create message is ever sent for kUnknown, so a
// call on it has no host to reach.
constexpr int32_t kMenu = 1, kFont = 2, kViewer = 3, kUnknown = 99;
// The user picks the menu's second entry, whose item id is 6.
constexpr int32_t kChosenItem = 6;

// Takes the first integer of a synchronous reply, here the tracker id, and leaves the handle that
// follows it unread.
class Int32Reader final : public runtime_base::ReplyReader {
 public:
  explicit Int32Reader(int32_t* out) : out_(out) {}
  bool ReadReply(const HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextInt32(out_);
  }

 private:
  // Borrowed. It points at a local of Begin, which stays valid because Begin waits in Send for the
  // answer.
  int32_t* out_;
};

// --- The plugin. ---

class PluginPeer final : public runtime_base::HostMessageObserver {
 public:
  // Handles the page's script messages first and tries everything else as a plugin reply. Each
  // reply adds five numbers to summary_ in order of arrival, so the final comparison checks the
  // order of the replies as well as their contents.
  bool OnControlMessageReceived(const HostMessage& message) override {
    // Ends the process at once with code 0, without destructors or exit handlers; the page side
    // expects exactly that code.
    if (message.type() == kDie) _exit(0);
    if (message.type() == kBegin) {
      Begin();
      return true;
    }
    if (message.type() == kFinish) {
      auto report = std::make_unique<HostMessage>(kControlRoutingId, kSummary);
      // The three shared-memory flags go in front, although they were gathered at the end of
      // Begin, so the expected list can start with them.
      std::vector<int32_t> all = shared_memory_;
      all.insert(all.end(), summary_.begin(), summary_.end());
      runtime_base::FieldCodec<std::vector<int32_t>>::Write(report.get(), all);
      Send(std::move(report));
      return true;
    }
    runtime_base::PluginReplyParams params;
    std::unique_ptr<HostMessage> nested;
    if (!runtime_base::PluginMessageHost::ReadReply(message, &params, &nested)) return false;
    // Per reply: resource, sequence, result, nested type, and what the nested reply says.
    summary_.push_back(params.resource_id);
    // A direct answer repeats the sequence of its call. A message the host sends later on its own,
    // such as the menu's outcome, arrives with sequence 0.
    summary_.push_back(static_cast<int32_t>(params.sequence));
    summary_.push_back(params.result);
    summary_.push_back(static_cast<int32_t>(nested->type()));
    summary_.push_back(NestedValue(*nested));
    return true;
  }

 private:
  // Boils a nested reply down to one number: the chosen item's id for a menu, the byte count for a
  // font table, 0 for other types. The -100 of an unreadable payload matches no expected entry, so
  // it fails the comparison.
  static int32_t NestedValue(const HostMessage& nested) {
    if (nested.type() == PluginMenuShowReplyMessage::kType) {
      PluginMenuShowReplyMessage::Params fields;
      return PluginMenuShowReplyMessage::Read(nested, &fields) ? std::get<0>(fields) : -100;
    }
    if (nested.type() == PluginFontTableReplyMessage::kType) {
      PluginFontTableReplyMessage::Params fields;
      return PluginFontTableReplyMessage::Read(nested, &fields)
                 ? static_cast<int32_t>(std::get<0>(fields).size())
                 : -100;
    }
    return 0;
  }

  static void Send(std::unique_ptr<HostMessage> message) {
    runtime_base::PageProcessThread::Get()->Send(std::move(message));
  }

  // Sends the whole script without waiting for the replies of the calls; only the two
  // shared-memory requests block. Creates and calls carry sequences 1 to 7 and then 9, while the
  // release between them takes none.
  void Begin() {
    HostMessage menu(kControlRoutingId, PluginCreateMenuMessage::kType);
    // The third field is the item's id, 5 for Open and 6 for Close. The choice of the second entry
    // must come back as that 6.
    const PluginMenuItem items[] = {{0, "Open", 5, 1, 0, nullptr}, {0, "Close", 6, 1, 0, nullptr}};
    WritePluginMenu(&menu, PluginMenuDescription{2, items});
    Send(MakePluginResourceCreate(kMenu, kTestInstance, 1, menu));
    HostMessage font(kControlRoutingId, PluginCreateFontFileMessage::kType);
    WritePluginFont(&font, PluginFontDescription{"DejaVu Sans", 12, 400, 0});
    // The character set follows the font description in the payload; without it the factory would
    // make no host.
    font.WriteInt32(1);
    Send(MakePluginResourceCreate(kFont, kTestInstance, 2, font));
    // This plugin has the device permission only: no viewer host.
    Send(MakePluginResourceCreate(kViewer, kTestInstance, 3,
                                  PluginCreateDocumentViewerMessage(kControlRoutingId)));

    // The first show waits for the user; the second is refused while it does.
    Send(MakePluginResourceCall(kMenu, 4, PluginShowMenuMessage(kControlRoutingId, 10, 20)));
    Send(MakePluginResourceCall(kMenu, 5, PluginShowMenuMessage(kControlRoutingId, 10, 20)));
    // Sent after both shows on the same channel, so the page has put up the first menu and refused
    // the second before it picks an entry.
    Send(std::make_unique<HostMessage>(kControlRoutingId, kChooseNow));

    // Packs the four letters with the first in the lowest byte, which gives 0x64616568.
    const uint32_t head = 'h' | 'e' << 8 | 'a' << 16 | uint32_t('d') << 24;
    Send(MakePluginResourceCall(kFont, 6, PluginGetFontTableMessage(kControlRoutingId, head)));
    Send(MakePluginResourceCall(kUnknown, 7, PluginSetFullscreenMessage(kControlRoutingId, true)));
    // After this the id is as unknown as kUnknown, so call 9 gets the same -2, and the font file's
    // host is the only one left at the end.
    Send(MakePluginResourceRelease(kMenu));
    Send(MakePluginResourceCall(kMenu, 9, PluginShowMenuMessage(kControlRoutingId, 1, 1)));

    // Shared memory: a whole request gets a tracked handle, a short one an error reply.
    int32_t host_id = -7;
    // host_id starts at -7, so the later test for zero or more can pass only when an id was really
    // read from the reply.
    auto request = std::make_unique<runtime_base::SyncHostMessage>(
        kControlRoutingId, kPluginCreateSharedMemoryType, std::make_unique<Int32Reader>(&host_id));
    // The filter reads the instance first and the size in bytes second.
    request->WriteInt32(kTestInstance);
    request->WriteInt32(4096);
    const bool answered = runtime_base::PageProcessThread::Get()->Send(std::move(request));
    int32_t short_id = -7;
    auto short_request = std::make_unique<runtime_base::SyncHostMessage>(
        kControlRoutingId, kPluginCreateSharedMemoryType, std::make_unique<Int32Reader>(&short_id));
    // The size is left out on purpose. The filter then answers with the reply-error bit, and Send
    // is expected to report false.
    short_request->WriteInt32(kTestInstance);
    const bool short_answered =
        runtime_base::PageProcessThread::Get()->Send(std::move(short_request));
    // Only flags are kept, because the value of the tracker id is not fixed by the test. The
    // expected result is 1, 1, 0.
    shared_memory_ = {answered ? 1 : 0, host_id >= 0 ? 1 : 0, short_answered ? 1 : 0};
    Send(std::make_unique<HostMessage>(kControlRoutingId, kEndOfCalls));
  }

  std::vector<int32_t> shared_memory_;
  std::vector<int32_t> summary_;
};

// Owns the peer and registers it once the child's thread exists, so the peer sees the control
// messages from kBegin on.
class PluginClient final : public runtime_base::PageProcessClientInterface {
 public:
  void OnProcessStarted(runtime_base::PageProcessThread* thread) override {
    thread->AddObserver(&peer_);
  }

 private:
  PluginPeer peer_;
};

// TestMainClient passes this test's name, so a launched child runs just this body and stays in it
// until kDie ends the process.
KILN_CHILD_PROCESS_TEST(PluginResourcePeer, RunsAsThePlugin) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of the dispatcher test";
  runtime_base::RunAsPageChild<PluginClient>();
}

// --- The page side. ---

class PageSide final : public runtime_base::ChildProcessHost::Observer {
 public:
  explicit PageSide(base::LoopRun* run) : run_(run) {}

  // The child host needs its observer when it is built and the page needs the child host, so the
  // page is made in this second step. It has to happen before Launch, since OnChildMessage uses
  // page_ without checking it.
  void Attach(runtime_base::ChildProcessHost* child) { page_ = std::make_unique<Page>(child); }
  void OnChildJoined(runtime_base::ChildProcessHost* host) override {
    host->Send(std::make_unique<HostMessage>(kControlRoutingId, kBegin));
  }
  // Keeps the script messages for itself and gives the rest to the dispatcher. A type the
  // dispatcher does not claim is recorded, and the test expects none.
  void OnChildMessage(runtime_base::ChildProcessHost* host, const HostMessage& message) override {
    if (message.type() == kChooseNow) {
      const runtime_base::ContextMenuRequest* shown = page_->frame.shown_menu();
      // The entry count is checked before the second entry is used below, so a missing menu shows
      // up as a failed expectation and not as a crash.
      menu_was_shown = shown != nullptr && shown->custom_entries.size() == 2;
      if (menu_was_shown) page_->frame.ChooseMenuAction(shown->custom_entries[1].action);
      return;
    }
    if (message.type() == kEndOfCalls) {
      host->Send(std::make_unique<HostMessage>(kControlRoutingId, kFinish));
      return;
    }
    if (message.type() == kSummary) {
      base::MessageReader reader(message);
      runtime_base::FieldCodec<std::vector<int32_t>>::Read(&reader, message, &summary);
      // Counted while the plugin is still alive and after all its calls, so it shows what the
      // release left behind.
      hosts_left = page_->dispatcher.host_count();
      host->Send(std::make_unique<HostMessage>(kControlRoutingId, kDie));
      return;
    }
    if (!page_->dispatcher.OnMessageReceived(message)) unhandled.push_back(message.type());
  }
  void OnChildExited(runtime_base::ChildProcessHost*, int code) override {
    exit_code = code;
    // The loop ends on the child's exit and not on the summary, so the exit code is known when Run
    // returns, and a child that dies early ends the test too.
    run_->Quit();
  }

  std::vector<int32_t> summary;
  std::vector<uint32_t> unhandled;
  // The starting values of this flag, hosts_left and exit_code all differ from what the test
  // expects, so an event that never happens fails it.
  bool menu_was_shown = false;
  size_t hosts_left = 0;
  int exit_code = -1;

 private:
  // The plugin's page: its frame, its instance and the page-process host over the child.
  struct Page {
    // Members are built in the order of their declaration: the frame needs its channel, the
    // instance needs the frame, and the dispatcher needs the host. Reordering the declarations
    // would hand out members that are not built yet.
    explicit Page(runtime_base::ChildProcessHost* child)
        : frame(kTestFrameRouting, &frame_channel),
          instance(kTestInstance, &frame, kTestWidgetRouting, "https://example.test/doc.pdf",
                   runtime_base::PluginRect{0, 0, 300, 200}),
          host(runtime_base::kPluginPermissionDevice, child, 0),
          dispatcher(&host, child) {
      host.AddInstance(&instance);
    }
    // The body runs before any member is destroyed, so the host lets go of the instance while both
    // still exist.
    ~Page() { host.RemoveInstance(kTestInstance); }
    KeptMessages frame_channel;
    runtime_base::PluginFrame frame;
    runtime_base::PluginInstance instance;
    runtime_base::PluginPageProcessHost host;
    PluginResourceDispatcher dispatcher;
  };

  base::LoopRun* run_;
  std::unique_ptr<Page> page_;
};

class TestMainClient final : public runtime_base::ChildTestMainClient {
 public:
  TestMainClient() : ChildTestMainClient("PluginResourcePeer.RunsAsThePlugin") {}
};

TEST(PluginResourceDispatcherProcessTest, ARealPluginProcessDrivesTheHosts) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  runtime_base::SetMainProcessClient(&client);
  {
    runtime_base::HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    PageSide page(&run);
    runtime_base::ChildProcessHost plugin(runtime_base::kPageProcessType, &page);
    page.Attach(&plugin);
    ASSERT_TRUE(plugin.Launch());
    run.Run();

    EXPECT_EQ(page.exit_code, 0);
    EXPECT_TRUE(page.menu_was_shown);
    EXPECT_TRUE(page.unhandled.empty());
    EXPECT_EQ(page.hosts_left, 1u);  // the font file's; the menu was released
    const int32_t show = static_cast<int32_t>(PluginShowMenuMessage::kType);
    const int32_t reply = static_cast<int32_t>(PluginMenuShowReplyMessage::kType);
    // Three flags, then ten groups of five: resource, sequence, result, nested type and value. For
    // example kMenu, 5, -11, show, 0 is the refused answer to call 5. When no special reply is
    // due, the nested type is that of the create or call itself.
    const std::vector<int32_t> expected = {
        1,
        1,
        0,  // shared memory: answered with a tracked handle; the short request is not
        kMenu,
        1,
        0,
        static_cast<int32_t>(PluginCreateMenuMessage::kType),
        0,
        kFont,
        2,
        0,
        static_cast<int32_t>(PluginCreateFontFileMessage::kType),
        0,
        kViewer,
        3,
        -2,
        static_cast<int32_t>(PluginCreateDocumentViewerMessage::kType),
        0,
        kMenu,
        4,
        0,
        show,
        0,  // the first show is on screen
        kMenu,
        0,
        -11,
        reply,
        -1,  // a second show while the first waits: refused...
        kMenu,
        5,
        -11,
        show,
        0,  // ...and its call answered so
        kMenu,
        0,
        0,
        reply,
        kChosenItem,  // the user's choice in the first show's later answer
        kFont,
        6,
        0,
        static_cast<int32_t>(PluginFontTableReplyMessage::kType),
        54,
        kUnknown,
        7,
        -2,
        static_cast<int32_t>(PluginSetFullscreenMessage::kType),
        0,
        kMenu,
        9,
        -2,
        show,
        0,  // released
    };
    EXPECT_EQ(page.summary, expected);
  }
  // Cleared after the inner block has taken down the child, the page and the threads, because the
  // pointer refers to a local of this test.
  runtime_base::SetMainProcessClient(nullptr);
  unsetenv(kChildVariable);
}

}  // namespace
}  // namespace app
