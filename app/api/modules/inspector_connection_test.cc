#include "app/api/modules/inspector_connection.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/page/inspection_target_host.h"
#include "runtime_base/ui/views/test/widget_test_support.h"

namespace app {
namespace {

// A connection to a page agent's target as `connection`; its events are kept in `events`.
class InspectorConnectionTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // These connections talk to the target host's own answerer: tests that registered the
    // process's services left the page relay installed, which would send them to a page process.
    runtime_base::SetInspectionTargetRelay(nullptr);
    auto [wrapper, connection] = CreateInspectorConnectionForEntry(isolate(), entry_);
    connection_ = connection;
    SetGlobal("connection", wrapper);
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallInspectorModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("module", exports);
    Run("globalThis.events = [];"
        "module.InspectorConnection.prototype._emitNativeEvent ="
        "  function (name, event, ...payload) { events.push([name, ...payload]); };");
  }
  void TearDown() override {
    Run("globalThis.connection = null;");
    ScriptEngineTest::TearDown();
  }
  std::string Text(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind() + ": " + LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  std::string Events() { return Text("JSON.stringify(events.splice(0))"); }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::RefPtr<runtime_base::InspectableAgentEntry> entry_ =
      base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind);
  InspectorConnection* connection_ = nullptr;
};

TEST_F(InspectorConnectionTest, ConnectingTwiceKeepsTheFirstAttachment) {
  EXPECT_EQ(Text("String(connection.isConnected())"), "false");
  EXPECT_EQ(Text("connection.connect('9.9')"),
            std::string("threw Error: ") + kUnsupportedVersionMessage);
  EXPECT_EQ(Text("connection.connect(5); String(connection.isConnected())"), "true")
      << "a number counts as no version";
  EXPECT_EQ(Text("connection.connect('1.3')"),
            std::string("threw Error: ") + kAlreadyAttachedMessage);
  EXPECT_EQ(Text("String(connection.isConnected())"), "true");
  EXPECT_EQ(Text("new module.InspectorConnection().connect()").substr(0, 11), "threw Error");

  auto [orphan, none] = CreateInspectorConnectionForEntry(isolate(), nullptr);
  SetGlobal("orphan", orphan);
  EXPECT_EQ(Text("orphan.connect('')"), std::string("threw Error: ") + kNoTargetMessage);
  EXPECT_EQ(Text("orphan.send('X.y'); orphan.disconnect(); 'quiet'"), "quiet");
  EXPECT_EQ(none->last_request_id(), 0) << "no host: send reads nothing";
  EXPECT_EQ(Events(), "[]");
}

TEST_F(InspectorConnectionTest, RequestsAreNumberedAndRepliesRunTheirCallbackOnce) {
  ASSERT_EQ(Text("connection.connect(); globalThis.replies = [];"
                 "connection.send('A.one');"
                 "connection.send('A.two', (error, result) => replies.push([error, result]));"
                 "connection.send('A.three', {depth: 2}); 'sent'"),
            "sent");
  EXPECT_EQ(connection_->last_request_id(), 3);
  EXPECT_EQ(Text("connection.send(7)").substr(0, 15), "threw TypeError");
  EXPECT_EQ(connection_->last_request_id(), 3) << "a bad method name sends nothing";
  runtime_base::test::RunUntilIdle();
  // The stand-in target answers every command with "method not found" under its id.
  EXPECT_EQ(Text("String(replies.length) + replies[0][0].code"), "1-32601");
  EXPECT_EQ(connection_->pending_count(), 0u);

  // A reply of its own: the callback stored under id 2 is gone, so nothing runs.
  connection_->HandleProtocolMessage(nullptr, R"({"id":2,"result":{"x":1}})");
  EXPECT_EQ(Text("String(replies.length)"), "1");
  ASSERT_EQ(Text("connection.send('B.four', {}, (e, r) => replies.push([e, r])); 'ok'"), "ok");
  connection_->HandleProtocolMessage(nullptr, R"({"id":4,"result":{"x":1},"error":7})");
  connection_->HandleProtocolMessage(nullptr, R"({"id":4,"result":{"x":2}})");
  EXPECT_EQ(Text("JSON.stringify(replies[1])"), R"([{},{"x":1}])");
  EXPECT_EQ(Text("String(replies.length)"), "2");

  Run("connection.disconnect(); connection.connect();");
  Run("connection.send('C.five')");
  EXPECT_EQ(connection_->last_request_id(), 5) << "ids keep rising across reconnects";
  EXPECT_EQ(Events(), R"([["disconnect","target closed"]])");
}

TEST_F(InspectorConnectionTest, MessagesWithoutAnIntegerIdAreNotifications) {
  Run("connection.connect()");
  connection_->HandleProtocolMessage(nullptr, R"({"method":"Page.loaded","params":{"t":3}})");
  connection_->HandleProtocolMessage(nullptr, R"({"id":"x","method":"Page.other","params":4})");
  connection_->HandleProtocolMessage(nullptr, R"({"id":1.5})");
  connection_->HandleProtocolMessage(nullptr, "not json");
  connection_->HandleProtocolMessage(nullptr, "[1]");
  EXPECT_EQ(Events(),
            R"([["notification","Page.loaded",{"t":3}],["notification","Page.other",{}]])");
  Run("connection.disconnect(); connection.disconnect();");
  EXPECT_EQ(Events(), R"([["disconnect","target closed"]])") << "once";
}

TEST_F(InspectorConnectionTest, AConnectionThatGoesWhileAttachedDetachesFirst) {
  Run("connection.connect(); connection.send('A.one', () => {});");
  base::RefPtr<runtime_base::InspectionTargetHost> host = connection_->host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->client(), connection_);
  delete connection_;
  EXPECT_EQ(host->client(), nullptr);
  EXPECT_FALSE(host->IsAttached());
  runtime_base::test::RunUntilIdle();  // the pending reply finds no client and goes nowhere
  EXPECT_EQ(Text("String(connection.isConnected)").substr(0, 8), "function");
}

TEST_F(InspectorConnectionTest, ACollectedConnectionLeavesItsTargetWithoutAClient) {
  base::RefPtr<runtime_base::InspectionTargetHost> host;
  {
    v8::HandleScope scope(isolate());
    auto [wrapper, connection] = CreateInspectorConnectionForEntry(isolate(), entry_);
    SetGlobal("doomed", wrapper);
    Run("doomed.connect(); doomed.send('A.one', () => {}); doomed = null;");
    host = connection->host();
  }
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->IsAttached());
  isolate()->LowMemoryNotification();
  runtime_base::test::RunUntilIdle();
  isolate()->LowMemoryNotification();
  EXPECT_FALSE(host->IsAttached());
  runtime_base::test::RunUntilIdle();  // the reply finds no client
}

}  // namespace
}  // namespace app
