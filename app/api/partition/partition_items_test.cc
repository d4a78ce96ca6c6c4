#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/api/partition/item_object.h"
#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/loader/test/loopback_http_server.h"

namespace app {
namespace {

// A partition's item-created event: a handled event cancels and removes the item before it asks
// the server for anything. (Items that run are covered with a folder of the test's own in
// item_object_test.cc; a session's items go to the downloads folder.)
class PartitionItemsTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    server_.Route("/file.txt",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(c, 200, "contents");
                  });
    ASSERT_TRUE(server_.Start());
    session_ = GetOrCreateSessionContext("items-test", true, base::Value());
    auto [wrapper, object] = PartitionContext::WrapPartitionBackend(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("partition", wrapper);
    Run("var seen = []; var refuse = false;"
        "partition._emitNativeEvent = (name, event, item, view) => {"
        "  seen.push([name, item.getURL().endsWith('/file.txt'), view].join());"
        "  if (refuse) event.defaultPrevented = true;"
        "};");
  }
  void TearDown() override {
    delete object_;
    Settle();
    session_.reset();
    ScriptEngineTest::TearDown();
  }
  std::string Seen() {
    v8::String::Utf8Value text(isolate(), Run("seen.join(' ')"));
    return *text;
  }

  runtime_base::HostThreads threads_;
  runtime_base::LoopbackHttpServer server_;
  BrowsingContextUse<SessionContext> session_;
  PartitionContext* object_ = nullptr;
};

TEST_F(PartitionItemsTest, HandledEventCancelsTheItem) {
  Run("refuse = true;");
  runtime_base::ItemManager* items = session_->GetItemManager();
  EXPECT_EQ(items->StartItem(runtime_base::ParsedUrl(server_.Url("/file.txt"))), nullptr);
  EXPECT_EQ(items->size(), 0u);
  EXPECT_EQ(Seen(), "item-starting,true,");
  Settle();
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace app
