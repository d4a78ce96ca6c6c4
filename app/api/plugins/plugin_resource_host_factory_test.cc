/*
 * Checks the factory and the shared-memory filter against a test page, without a second process.
 * The factory tests build create messages by hand and look at the dynamic type of the host that
 * comes back, over combinations of permission and type and over payloads that do not read. The
 * filter tests send a request through a fixture that collects the one reply, then decode it with
 * the same reader a receiver would use. The memory test goes further and writes through the
 * plugin's descriptor to see the bytes arrive on the page's side.
 */
#include "app/api/plugins/plugin_resource_host_factory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "app/api/plugins/document_viewer_plugin_host.h"
#include "app/api/plugins/plugin_page_host.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/plugin_ui_hosts.h"
#include "app/api/plugins/test/plugin_test_peer.h"
#include "base/values/message_reader.h"
#include "gtest/gtest.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;
using runtime_base::kPluginPermissionDevice;
using runtime_base::kPluginPermissionPrivate;

enum class Made { kNone, kPage, kFullscreen, kMenu, kFontFile, kViewer };

// Names the host by its dynamic type. An unexpected class also returns kNone, but it records a
// failure first, so it cannot pass for a missing host.
Made KindOf(const runtime_base::PluginResourceHost* host) {
  if (host == nullptr) return Made::kNone;
  if (dynamic_cast<const PluginPageHost*>(host)) return Made::kPage;
  if (dynamic_cast<const PluginFullscreenHost*>(host)) return Made::kFullscreen;
  if (dynamic_cast<const PluginMenuHost*>(host)) return Made::kMenu;
  if (dynamic_cast<const PluginFontFileHost*>(host)) return Made::kFontFile;
  if (dynamic_cast<const DocumentViewerPluginHost*>(host)) return Made::kViewer;
  ADD_FAILURE() << "a host of another kind";
  return Made::kNone;
}

// Only menus and font files get a payload, since the factory reads nothing from the other create
// messages.
std::unique_ptr<HostMessage> CreateMessage(uint32_t type) {
  auto message = std::make_unique<HostMessage>(kControlRoutingId, type);
  if (type == PluginCreateMenuMessage::kType) {
    const PluginMenuItem items[] = {{0, "Open", 5, 1, 0, nullptr}};
    WritePluginMenu(message.get(), PluginMenuDescription{1, items});
  } else if (type == PluginCreateFontFileMessage::kType) {
    WritePluginFont(message.get(), PluginFontDescription{"DejaVu Sans", 12, 400, 0});
    message->WriteInt32(1);  // the character set
  }
  return message;
}

TEST(PluginResourceHostFactoryTest, PermissionsDecideWhichHostIsMade) {
  struct Case {
    uint32_t permissions;
    uint32_t type;
    Made made;
  };
  const uint32_t both = kPluginPermissionDevice | kPluginPermissionPrivate;
  // The rows cover each permission alone, both together and none. The last one has every
  // permission but a type that is a call and not a create, so it must make nothing.
  const Case cases[] = {
      {kPluginPermissionDevice, PluginCreatePageMessage::kType, Made::kPage},
      {kPluginPermissionPrivate, PluginCreatePageMessage::kType, Made::kNone},
      {kPluginPermissionDevice, PluginCreateFullscreenMessage::kType, Made::kFullscreen},
      {kPluginPermissionDevice, PluginCreateMenuMessage::kType, Made::kMenu},
      {kPluginPermissionDevice, PluginCreateFontFileMessage::kType, Made::kFontFile},
      {kPluginPermissionDevice, PluginCreateDocumentViewerMessage::kType, Made::kNone},
      {kPluginPermissionPrivate, PluginCreateFullscreenMessage::kType, Made::kNone},
      {kPluginPermissionPrivate, PluginCreateMenuMessage::kType, Made::kNone},
      {kPluginPermissionPrivate, PluginCreateFontFileMessage::kType, Made::kFontFile},
      {kPluginPermissionPrivate, PluginCreateDocumentViewerMessage::kType, Made::kViewer},
      {both, PluginCreateDocumentViewerMessage::kType, Made::kViewer},
      {both, PluginCreateMenuMessage::kType, Made::kMenu},
      {0, PluginCreateFontFileMessage::kType, Made::kNone},
      {0, PluginCreateFullscreenMessage::kType, Made::kNone},
      {both, PluginSetFullscreenMessage::kType, Made::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "permissions " << c.permissions << " type 0x" << std::hex << c.type);
    // The permissions are given when the page is built, so each case needs a page of its own.
    PluginTestPage page(c.permissions);
    PluginResourceHostFactory factory(&page.host);
    std::unique_ptr<runtime_base::PluginResourceHost> host = factory.CreateResourceHost(
        page.host.message_host(), kTestResource, kTestInstance, *CreateMessage(c.type));
    EXPECT_EQ(KindOf(host.get()), c.made);
    if (host != nullptr) {
      EXPECT_EQ(host->instance(), kTestInstance);
      EXPECT_EQ(host->resource_id(), kTestResource);
    }
    // The same message and permissions with instance 99 must fail even in the rows that make a
    // host, which shows that the instance check does not depend on the others.
    EXPECT_EQ(factory.CreateResourceHost(page.host.message_host(), kTestResource, 99,
                                         *CreateMessage(c.type)),
              nullptr)
        << "an instance the page does not know";
  }
}

TEST(PluginResourceHostFactoryTest, CreateMessagesThatDoNotReadMakeNoHost) {
  PluginTestPage page(kPluginPermissionDevice);
  PluginResourceHostFactory factory(&page.host);
  HostMessage font(kControlRoutingId, PluginCreateFontFileMessage::kType);
  WritePluginFont(&font, PluginFontDescription{"DejaVu Sans", 12, 400, 0});  // no character set
  // The factory does not use the message host, so null will do here.
  EXPECT_EQ(factory.CreateResourceHost(nullptr, kTestResource, kTestInstance, font), nullptr);

  HostMessage menu(kControlRoutingId, PluginCreateMenuMessage::kType);
  menu.WriteInt32(2000000000);  // an item count no message could hold
  EXPECT_EQ(factory.CreateResourceHost(nullptr, kTestResource, kTestInstance, menu), nullptr);

  // Nested deeper than any reader goes.
  HostMessage deep(kControlRoutingId, PluginCreateMenuMessage::kType);
  // Builds twelve menus of one item, each nested in the one before. The 0 written after the loop
  // is the item count of the innermost menu, so the data is complete and only its depth can make
  // the read fail.
  for (int i = 0; i < 12; ++i) {
    deep.WriteInt32(1);
    for (int32_t field : {3, 0, i, 1, 0, 1}) deep.WriteInt32(field);
  }
  deep.WriteInt32(0);
  EXPECT_EQ(factory.CreateResourceHost(nullptr, kTestResource, kTestInstance, deep), nullptr);
}

TEST(PluginResourceHostFactoryTest, AMenuReadFromTheMessageIsConverted) {
  PluginTestPage page(kPluginPermissionDevice);
  PluginResourceHostFactory factory(&page.host);
  const PluginMenuDescription inner{1, new PluginMenuItem{1, "Fit", 8, 1, 1, nullptr}};
  const PluginMenuItem items[] = {{0, "Open", 5, 1, 0, nullptr}, {3, "View", 6, 1, 0, &inner}};
  HostMessage message(kControlRoutingId, PluginCreateMenuMessage::kType);
  WritePluginMenu(&message, PluginMenuDescription{2, items});
  // Freed before the factory runs, so the host can only be built from what the message itself
  // holds.
  delete inner.items;
  std::unique_ptr<runtime_base::PluginResourceHost> host =
      factory.CreateResourceHost(nullptr, kTestResource, kTestInstance, message);
  auto* menu = dynamic_cast<PluginMenuHost*>(host.get());
  ASSERT_NE(menu, nullptr);
  // Entry 0 is a plain 0, and the item ids follow: 5 and 6 from the outer menu, then 8 from the
  // submenu.
  EXPECT_EQ(menu->id_map(), (std::vector<int32_t>{0, 5, 6, 8}));
  ASSERT_EQ(menu->menu_entries().size(), 2u);
  EXPECT_EQ(menu->menu_entries()[1].submenu[0].label, u"Fit");
}

class PluginSharedMemoryFilterTest : public ::testing::Test {
 protected:
  // Imitates what a synchronous sender puts on the channel: the sync flag, and request id 17 for
  // the reply to repeat. When `complete` is false the size is left out and the argument is
  // ignored.
  std::unique_ptr<HostMessage> Request(bool complete, int32_t size) {
    auto request = std::make_unique<HostMessage>(kControlRoutingId, kPluginCreateSharedMemoryType);
    request->set_flags(request->flags() | runtime_base::kSyncMessageFlag);
    request->set_request_id(17);
    request->WriteInt32(kTestInstance);
    if (complete) request->WriteInt32(size);
    return request;
  }
  // Sends the request and gives the one reply.
  std::unique_ptr<HostMessage> Ask(const HostMessage& request) {
    EXPECT_TRUE(filter_.OnMessageReceived(request));
    EXPECT_EQ(replies_.sent.size(), 1u);
    if (replies_.sent.empty()) return nullptr;
    std::unique_ptr<HostMessage> reply = std::move(replies_.sent[0]);
    // Emptied so that a test can ask again and still find exactly one reply.
    replies_.sent.clear();
    EXPECT_TRUE(reply->is_reply());
    EXPECT_EQ(reply->request_id(), 17u);
    return reply;
  }

  // The filter keeps the addresses of the page's host and of replies_, so both must be declared
  // before it.
  PluginTestPage page_;
  KeptMessages replies_;
  PluginSharedMemoryFilter filter_{&page_.host, &replies_};
};

TEST_F(PluginSharedMemoryFilterTest, OnlyTheRequestIsHandled) {
  EXPECT_FALSE(filter_.OnMessageReceived(PluginSetFullscreenMessage(kControlRoutingId, true)));
  EXPECT_TRUE(replies_.sent.empty());
}

TEST_F(PluginSharedMemoryFilterTest, AShortRequestGetsTheReplyErrorBit) {
  std::unique_ptr<HostMessage> request = Request(false, 0);
  std::unique_ptr<HostMessage> reply = Ask(*request);
  ASSERT_NE(reply, nullptr);
  EXPECT_TRUE(reply->is_reply_error());
  // An error reply carries the flag alone; a reader must not expect an id or a handle in it.
  EXPECT_EQ(reply->payload_size(), 0u);
  EXPECT_TRUE(request->dispatch_error());
}

// Follows one block from the request to the plugin's descriptor and back through the tracker, then
// checks the bounds of tracked mappings.
TEST_F(PluginSharedMemoryFilterTest, MemoryIsSharedAndTrackedAtItsRealSize) {
  std::unique_ptr<HostMessage> request = Request(true, 4096);
  std::unique_ptr<HostMessage> reply = Ask(*request);
  ASSERT_NE(reply, nullptr);
  EXPECT_FALSE(reply->is_reply_error());
  EXPECT_FALSE(request->dispatch_error());
  base::MessageReader reader(*reply);
  int32_t host_id = 0;
  SerializedPluginHandle handle;
  ASSERT_TRUE(reader.NextInt32(&host_id));
  ASSERT_TRUE(ReadSerializedPluginHandle(&reader, *reply, &handle));
  EXPECT_GT(host_id, 0);
  EXPECT_EQ(handle.kind, 1);
  EXPECT_EQ(handle.size, 4096u);
  EXPECT_EQ(handle.handle.owned, 1);
  EXPECT_EQ(handle.handle.process_id, 4321) << "shared with the plugin process";
  EXPECT_EQ(handle.second.handle, -1);
  // The descriptor still belongs to the reply, so the reply has to stay alive until the mapping
  // below is made.
  struct stat info;
  ASSERT_EQ(fstat(static_cast<int>(handle.handle.handle), &info), 0);
  EXPECT_EQ(info.st_size, 4096);

  // What the plugin writes, the page reads through the tracker.
  void* plugin_view = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED,
                           static_cast<int>(handle.handle.handle), 0);
  ASSERT_NE(plugin_view, MAP_FAILED);
  // Offset 4000 plus 6 bytes stays inside the 4096, and the same offset is mapped in the cases
  // below.
  std::memcpy(static_cast<char*>(plugin_view) + 4000, "glyphs", 6);
  munmap(plugin_view, 4096);

  struct Case {
    uint64_t offset;
    uint64_t size;
    bool maps;
  };
  // 4000 + 96 ends exactly at 4096 and maps, while one byte more does not. An empty range is
  // refused. In the last row the sum wraps around to 9, so a check that only compared offset plus
  // size with 4096 would wrongly accept it.
  const Case cases[] = {
      {0, 4096, true},
      {4000, 96, true},
      {4000, 97, false},
      {4096, 1, false},
      {0, 8192, false},
      {0, 0, false},
      {UINT64_MAX - 10, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.size);
    const void* view = page_.host.MapTrackedAt(host_id, c.offset, c.size);
    EXPECT_EQ(view != nullptr, c.maps);
    if (view != nullptr && c.offset == 4000) {
      EXPECT_EQ(std::memcmp(view, "glyphs", 6), 0);
    }
    // Runs for the refused cases as well, so it is also called with a null view. It takes the
    // offset and size again because 4000 is not the start of a memory page, and the view alone
    // does not give the bounds of the mapping.
    runtime_base::PluginPageProcessHost::UnmapTrackedAt(view, c.offset, c.size);
  }
  EXPECT_EQ(page_.host.MapTrackedAt(host_id + 1, 0, 1), nullptr) << "an unknown id";
}

TEST_F(PluginSharedMemoryFilterTest, ARefusedSizeAnswersMinusOneWithAnEmptyRecord) {
  page_.host.set_shared_memory_limit(1 << 20);
  // With the limit at 1048576 bytes these are an empty request, one byte too many, and -1, which
  // the filter turns into 4294967295.
  for (int32_t size : {0, (1 << 20) + 1, -1}) {
    SCOPED_TRACE(size);
    std::unique_ptr<HostMessage> reply = Ask(*Request(true, size));
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(reply->is_reply_error()) << "a refusal is an answer, not an error";
    base::MessageReader reader(*reply);
    int32_t host_id = 0;
    SerializedPluginHandle handle;
    ASSERT_TRUE(reader.NextInt32(&host_id));
    ASSERT_TRUE(ReadSerializedPluginHandle(&reader, *reply, &handle));
    EXPECT_EQ(host_id, -1);
    EXPECT_EQ(handle.kind, 1);
    EXPECT_EQ(handle.handle.owned, 0);
    EXPECT_EQ(handle.size, 0u);
    // No descriptor may travel with a refusal, which matches the record's cleared owned field.
    EXPECT_EQ(reply->attachment_count(), 0u);
  }
}

}  // namespace
}  // namespace app
