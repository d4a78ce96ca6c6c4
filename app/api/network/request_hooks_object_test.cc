#include "app/api/network/request_hooks_object.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/network/test/request_hook_test_fixture.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

// The session side: counts its uses and hands out the fixture's delegate.
class TestSession final : public RequestHooksSession {
 public:
  explicit TestSession(RequestHookDelegate* delegate) : delegate_(delegate->GetWeakLink()) {}
  base::WeakLink<RequestHookDelegate> GetRequestHookDelegate() override { return delegate_; }
  void AddSessionUse() override { ++uses; }
  void ReleaseSessionUse() override { --uses; }
  int uses = 0;

 private:
  base::WeakLink<RequestHookDelegate> delegate_;
};

class RequestHooksObjectTest : public RequestHookTest {
 protected:
  void SetUp() override {
    RequestHookTest::SetUp();
    session_ = std::make_unique<TestSession>(delegate());
    auto [wrapper, object] = RequestHooksObject::Create(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("hooks", wrapper);
    SetGlobal("server", MakeScriptString(isolate(), Url("/")));
    Run("globalThis.seen = [];");
  }
  void TearDown() override {
    delete object_;
    EXPECT_EQ(session_->uses, 0);
    RequestHookTest::TearDown();
  }

  // Runs `source`, which must not throw, then waits until its listener change reached the
  // network thread.
  void Install(const std::string& source) {
    v8::HandleScope scope(isolate());
    EXPECT_FALSE(Run(source).IsEmpty()) << source << ": " << LastErrorMessage();
    OnNetwork([] {});
  }
  std::string Seen() {
    v8::HandleScope scope(isolate());
    return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(seen.splice(0))"));
  }

  std::unique_ptr<TestSession> session_;
  RequestHooksObject* object_ = nullptr;
};

TEST_F(RequestHooksObjectTest, ScriptsWatchFilterAndAnswerRequests) {
  EXPECT_EQ(session_->uses, 1);
  Install(
      "hooks.onCompleted({urls: [server + 'echo']}, d => seen.push(['done', d.url, d.statusCode]));"
      "hooks.onErrorOccurred(d => seen.push(['error', d.error]));");
  EXPECT_EQ(Fetch("/echo").error, 0);
  EXPECT_EQ(Fetch("/nowhere").error, 0);  // filtered out
  EXPECT_NE(Fetch("/reset").error, 0);
  EXPECT_EQ(Seen(), "[[\"done\",\"" + Url("/echo") + "\",200],[\"error\",\"connection reset\"]]");

  // Answers: a cancel fails the request with -20; a redirect text moves it before it goes on.
  Install(
      "hooks.onBeforeRequest({urls: ['*://*/nowhere*']}, (d, callback) => {"
      "  seen.push(d.url.endsWith('cancel') ? 'cancel' : 'move');"
      "  callback(d.url.endsWith('cancel') ? {cancel: true} : {redirectURL: server + 'echo'});"
      "});");
  EXPECT_EQ(Fetch("/nowhere-cancel").error, runtime_base::kNetBlockedByClient);
  runtime_base::FetchResult moved = Fetch("/nowhere");
  EXPECT_EQ(moved.error, 0);
  EXPECT_EQ(moved.body, "GET::");
  EXPECT_EQ(moved.url_chain, (std::vector<std::string>{Url("/nowhere"), Url("/echo")}));
  EXPECT_EQ(Seen(), "[\"cancel\",[\"error\",\"blocked by client\"],\"move\",[\"done\",\"" +
                        Url("/echo") + "\",200]]");

  // Headers rewritten from script, and an unsafe one refused.
  Install(
      "hooks.onBeforeSendHeaders((d, callback) => callback({requestHeaders: "
      "  d.url.endsWith('bad') ? {'X-Note': 'a\\r\\nX-Evil: 1'} : {'X-Note': 'from script'}}));");
  EXPECT_EQ(Fetch("/echo").body, "GET:from script:");
  EXPECT_EQ(Fetch("/echo?bad").error, runtime_base::kNetInvalidHeader);
}

TEST_F(RequestHooksObjectTest, NullRemovesAndWrongArgumentsThrow) {
  Install("hooks.onCompleted(d => seen.push(d.url));");
  Fetch("/echo");
  EXPECT_EQ(Seen(), "[\"" + Url("/echo") + "\"]");
  Install("hooks.onCompleted(null);");
  Fetch("/echo");
  EXPECT_EQ(Seen(), "[]");

  struct Case {
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {"hooks.onCompleted()", RequestHooksObject::kListenerExpectedMessage},
      {"hooks.onCompleted({urls: []})", RequestHooksObject::kListenerExpectedMessage},
      {"hooks.onBeforeRequest(undefined)", RequestHooksObject::kListenerExpectedMessage},
      {"hooks.onSendHeaders(5)", RequestHooksObject::kListenerExpectedMessage},
      {"hooks.onCompleted({urls: ['http://a.test']}, d => seen.push('all'))",
       "Invalid URL pattern 'http://a.test': empty path"},
      {"hooks.onCompleted({urls: [server + '*', 'nonsense']}, d => seen.push('all'))",
       "Invalid URL pattern 'nonsense': missing scheme separator"},
      {"hooks.onCompleted({urls: [7]}, d => seen.push('all'))", "URL pattern 0 is not a string"},
      {"hooks.onCompleted.call({}, d => 0)", ""},  // no hooks object: refused by the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    v8::HandleScope scope(isolate());
    EXPECT_TRUE(Run(c.source).IsEmpty());
    if (!c.error.empty()) {
      EXPECT_EQ(LastErrorMessage(), c.error);
    }
  }
  // Nothing was installed by any of them.
  OnNetwork([] {});
  Fetch("/echo");
  EXPECT_EQ(Seen(), "[]");

  // A filter whose urls entry is no array is ignored: the listener hears every request.
  Install("hooks.onCompleted({urls: server + 'nowhere'}, d => seen.push('heard'));");
  Fetch("/echo");
  EXPECT_EQ(Seen(), "[\"heard\"]");
}

TEST_F(RequestHooksObjectTest, IdsAreNeverReusedAndUsesAreGivenBack) {
  v8::HandleScope scope(isolate());
  auto first = RequestHooksObject::Create(isolate(), session_.get()).second;
  auto second = RequestHooksObject::Create(isolate(), session_.get()).second;
  EXPECT_EQ(second->id(), first->id() + 1);
  EXPECT_GT(first->id(), object_->id());
  EXPECT_EQ(session_->uses, 3);
  int32_t gone = second->id();
  delete second;
  delete first;
  EXPECT_EQ(session_->uses, 1);
  auto third = RequestHooksObject::Create(isolate(), session_.get()).second;
  EXPECT_GT(third->id(), gone);
  delete third;

  // The class name scripts see, and a listener installed for a session whose delegate is gone
  // goes nowhere.
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(Run("hooks.constructor.name")),
            RequestHooksObject::kClassName);
  DestroyDelegate();
  EXPECT_FALSE(Run("hooks.onCompleted(d => 0); true").IsEmpty());
  OnNetwork([] {});
}

}  // namespace
}  // namespace app
