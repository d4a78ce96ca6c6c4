#include "app/host/plugin_resource_hosts.h"

#include <memory>
#include <string>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/tasks/task_loop.h"
#include "base/values/message_reader.h"
#include "gtest/gtest.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/desktop_state.h"
#include "win/desktop/monitors.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;
using runtime_base::PluginHost;

constexpr int32_t kInstance = 3;
constexpr int32_t kPageProcess = 4100;
constexpr int32_t kFrame = 21;
constexpr int32_t kResource = 8;

class Replies final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<HostMessage>> sent;
};

base::FilePath PluginPath() {
  return base::FilePath::FromUtf8Text("/opt/plugins/viewer/viewer.so");
}

std::string ReplyBytes(const HostMessage& reply) {
  base::MessageReader reader(reply);
  std::string bytes;
  EXPECT_TRUE(reader.NextString8(&bytes));
  return bytes;
}

TEST(PluginFileSystemFilterTest, ThePrivateFileSystemNeedsItsPermission) {
  Replies replies;
  PluginHost without(0, PluginPath(), &replies);
  EXPECT_EQ(PluginFileSystemFilter::Create(kInstance, &without), nullptr) << "unknown instance";
  without.AddInstance(kInstance, kPageProcess, kFrame);
  std::unique_ptr<PluginFileSystemFilter> filter =
      PluginFileSystemFilter::Create(kInstance, &without);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->ChooseThread(PluginOpenFileSystemMessage(kControlRoutingId, 2)),
            runtime_base::kHostThreadMain);

  struct Case {
    const char* name;
    int32_t kind;
    int32_t result;
    bool reply;
  };
  const Case cases[] = {
      {"kind 1", 1, -2, true},
      {"kind 2 without permission bit 2", 2, -7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginResourceContext context(kResource);
    EXPECT_EQ(filter->OnResourceMessageReceived(
                  PluginOpenFileSystemMessage(kControlRoutingId, c.kind), &context),
              c.result);
    ASSERT_EQ(context.reply != nullptr, c.reply);
    if (c.reply) {
      EXPECT_EQ(ReplyBytes(*context.reply), "");
    }
  }
  PluginResourceContext unreadable(kResource);
  EXPECT_EQ(filter->OnResourceMessageReceived(
                HostMessage(kControlRoutingId, PluginOpenFileSystemMessage::kType), &unreadable),
            -2);
  EXPECT_EQ(unreadable.reply, nullptr);

  PluginHost with(runtime_base::kPluginPermissionPrivate, PluginPath(), &replies);
  with.AddInstance(kInstance, kPageProcess, kFrame);
  filter = PluginFileSystemFilter::Create(kInstance, &with);
  PluginResourceContext context(kResource);
  ASSERT_EQ(filter->OnResourceMessageReceived(PluginOpenFileSystemMessage(kControlRoutingId, 2),
                                              &context),
            0);
  ASSERT_NE(context.reply, nullptr);
  const std::string id = ReplyBytes(*context.reply);
  int32_t type = 0;
  std::string root;
  ASSERT_TRUE(runtime_base::FileSystemRegistry::Get()->Find(id, &type, &root));
  EXPECT_EQ(type, 113);
  EXPECT_TRUE(runtime_base::ProcessGrants::Get()->CanUseFileSystem(kPageProcess, id));
  EXPECT_FALSE(runtime_base::ProcessGrants::Get()->CanUseFileSystem(kPageProcess + 1, id));
}

TEST(PluginSystemHostTest, ScreenSaverTimeConversionAndTheReplyThatFollowsLater) {
  Replies replies;
  PluginHost host(runtime_base::kPluginPermissionDevice, PluginPath(), &replies);
  PluginSystemHost system(&host, kInstance, kResource);

  win::UINT before = 0;
  ASSERT_TRUE(win::SystemParametersInfoW(win::kSpiGetScreenSaveTimeout, 0, &before, 0));
  const uint32_t restarts = win::GetScreenSaverRestartCount();
  PluginResourceContext restart(kResource);
  EXPECT_EQ(system.OnResourceMessageReceived(PluginRestartScreenSaverMessage(kControlRoutingId),
                                             &restart),
            0);
  EXPECT_EQ(restart.reply, nullptr);
  EXPECT_EQ(win::GetScreenSaverRestartCount(), restarts + 1);
  win::UINT after = 0;
  win::SystemParametersInfoW(win::kSpiGetScreenSaveTimeout, 0, &after, 0);
  EXPECT_EQ(after, before);

  PluginResourceContext convert(kResource);
  ASSERT_EQ(system.OnResourceMessageReceived(PluginConvertTimeMessage(kControlRoutingId, 1.7e9),
                                             &convert),
            0);
  ASSERT_NE(convert.reply, nullptr);
  base::MessageReader reader(*convert.reply);
  double converted = 0;
  ASSERT_TRUE(reader.NextFloat64(&converted));
  EXPECT_EQ(converted, runtime_base::ConvertPluginTimeToLocal(1.7e9));
  PluginResourceContext unreadable(kResource);
  EXPECT_EQ(system.OnResourceMessageReceived(
                HostMessage(kControlRoutingId, PluginConvertTimeMessage::kType), &unreadable),
            -2);

  PluginResourceContext later(kResource);
  EXPECT_EQ(system.OnResourceMessageReceived(PluginReplyLaterMessage(kControlRoutingId), &later),
            -1);
  EXPECT_EQ(later.reply, nullptr) << "the reply goes through the host, not the context";
  ASSERT_EQ(replies.sent.size(), 1u);
  base::MessageReader later_reader(*replies.sent[0]);
  int32_t one = 0;
  ASSERT_TRUE(later_reader.NextInt32(&one));
  EXPECT_EQ(one, 1);
  EXPECT_TRUE(replies.sent[0]->is_reply());

  PluginResourceContext unknown(kResource);
  EXPECT_EQ(system.OnResourceMessageReceived(PluginDeviceIdMessage(kControlRoutingId), &unknown),
            -2);
  PluginAllowQueryFilter allow(kInstance, &host);
  EXPECT_EQ(allow.OnResourceMessageReceived(PluginAllowQueryMessage(kControlRoutingId), &unknown),
            0);
  EXPECT_EQ(allow.OnResourceMessageReceived(PluginMonitorMessage(kControlRoutingId), &unknown), -2);
}

TEST(PluginDeviceHostTest, MonitorQueriesWaitForTheLookupOnThreadZero) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  Replies replies;
  PluginHost host(runtime_base::kPluginPermissionDevice, PluginPath(), &replies);
  host.AddInstance(kInstance, kPageProcess, kFrame);
  // A real window of the headless desktop, on its primary monitor.
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"PluginDeviceHostTest";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  const win::HWND window = win::CreateWindowExW(0, win::MakeIntAtom(atom), u"plugin", 0, 10, 10,
                                                200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const win::POINT inside = {20, 20};
  const uintptr_t expected_monitor =
      reinterpret_cast<uintptr_t>(win::MonitorFromPoint(inside, win::kMonitorDefaultToNull));
  ASSERT_NE(expected_monitor, 0u);
  runtime_base::SetFrameWindow(kPageProcess, kFrame, reinterpret_cast<uintptr_t>(window));
  PluginDeviceHost device(&host, kInstance, kResource);
  EXPECT_TRUE(runtime_base::ProcessGrants::Get()->CanReadFile(
      kPageProcess, base::FilePath::FromUtf8Text("/opt/plugins/viewer/device.key")));
  EXPECT_EQ(device.tracker()->posted_lookups(), 1);

  // Thread 0 (this thread) has not run the lookup yet.
  for (int i = 0; i < 2; ++i) {
    PluginResourceContext early(kResource);
    EXPECT_EQ(device.OnResourceMessageReceived(PluginMonitorMessage(kControlRoutingId), &early),
              -2);
    EXPECT_EQ(early.reply, nullptr);
    EXPECT_EQ(
        device.OnResourceMessageReceived(PluginMonitorProtectionMessage(kControlRoutingId), &early),
        -2);
  }
  EXPECT_EQ(device.tracker()->posted_lookups(), 1) << "early queries post no second lookup";

  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  PluginResourceContext monitor(kResource);
  ASSERT_EQ(device.OnResourceMessageReceived(PluginMonitorMessage(kControlRoutingId), &monitor), 0);
  base::MessageReader reader(*monitor.reply);
  int64_t handle = 0;
  ASSERT_TRUE(reader.NextInt64(&handle));
  EXPECT_EQ(static_cast<uintptr_t>(handle), expected_monitor);
  PluginResourceContext protection(kResource);
  ASSERT_EQ(device.OnResourceMessageReceived(PluginMonitorProtectionMessage(kControlRoutingId),
                                             &protection),
            0);
  base::MessageReader protection_reader(*protection.reply);
  int32_t flag = 1;
  ASSERT_TRUE(protection_reader.NextInt32(&flag));
  EXPECT_EQ(flag, 0);

  PluginResourceContext device_id(kResource);
  ASSERT_EQ(device.OnResourceMessageReceived(PluginDeviceIdMessage(kControlRoutingId), &device_id),
            0);
  const std::string id = ReplyBytes(*device_id.reply);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(id, GetDeviceIdentifier());
  runtime_base::ClearFrameWindow(kPageProcess, kFrame);
}

TEST(PluginResourceHostCreationTest, PermissionsDecideWhichMainSideHostIsMade) {
  enum Made { kNone, kAllowQuery, kFileSystem, kSystem, kDevice };
  auto kind_of = [](runtime_base::PluginResourceHost* made) {
    if (made == nullptr) return kNone;
    if (auto* filtered = dynamic_cast<FilteredPluginResourceHost*>(made)) {
      if (dynamic_cast<PluginAllowQueryFilter*>(filtered->filter())) return kAllowQuery;
      if (dynamic_cast<PluginFileSystemFilter*>(filtered->filter())) return kFileSystem;
    }
    if (dynamic_cast<PluginSystemHost*>(made)) return kSystem;
    if (dynamic_cast<PluginDeviceHost*>(made)) return kDevice;
    ADD_FAILURE() << "a host of another kind";
    return kNone;
  };
  struct Case {
    uint32_t permissions;
    uint32_t type;
    Made made;
  };
  const uint32_t both =
      runtime_base::kPluginPermissionPrivate | runtime_base::kPluginPermissionDevice;
  const Case cases[] = {
      {runtime_base::kPluginPermissionPrivate, kPluginCreateAllowQueryType, kAllowQuery},
      {runtime_base::kPluginPermissionDevice, kPluginCreateAllowQueryType, kNone},
      {runtime_base::kPluginPermissionDevice, kPluginCreateSystemType, kSystem},
      {runtime_base::kPluginPermissionDevice, kPluginCreateDeviceType, kDevice},
      {runtime_base::kPluginPermissionPrivate, kPluginCreateSystemType, kNone},
      {runtime_base::kPluginPermissionPrivate, kPluginCreateDeviceType, kNone},
      {0, kPluginCreateFileSystemType, kFileSystem},
      {both, kPluginCreateFileSystemType, kFileSystem},
      {both, 0xe0999, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "permissions " << c.permissions << " type 0x" << std::hex << c.type);
    Replies replies;
    PluginHost host(c.permissions, PluginPath(), &replies);
    EXPECT_EQ(CreatePluginResourceHost(&host, c.type, kInstance, kResource), nullptr)
        << "an instance the host does not know";
    host.AddInstance(kInstance, kPageProcess, kFrame);
    std::unique_ptr<runtime_base::PluginResourceHost> made =
        CreatePluginResourceHost(&host, c.type, kInstance, kResource);
    EXPECT_EQ(kind_of(made.get()), c.made);
    if (made != nullptr) {
      EXPECT_EQ(made->instance(), kInstance);
      EXPECT_EQ(made->resource_id(), kResource);
    }
  }
}

TEST(DeviceIdentifierTest, SerialsFormatAsTheirSignedAbsoluteValue) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0xFFFFFFFF, "1"}, {0x80000000, "2147483648"}, {0x7FFFFFFF, "2147483647"}, {0, "0"},
      {1234, "1234"},    {0xFFFFFF00, "256"},
  };
  for (const auto& [serial, text] : cases) EXPECT_EQ(FormatDeviceSerial(serial), text) << serial;
}

}  // namespace
}  // namespace app
