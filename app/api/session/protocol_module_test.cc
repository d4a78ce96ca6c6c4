#include "app/api/network/protocol_module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/api/network/builtin_scheme_handlers.h"
#include "app/api/network/registered_names.h"
#include "app/api/session/session_context.h"
#include "app/host/application_object.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/process/command_line.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {
namespace {

class ProtocolModuleTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    session_ = GetOrCreateSessionContext("handlers", true, base::Value());
    auto [wrapper, object] = CreatePartitionHandlerObject(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("handlers", wrapper);
    Run("var results = []; function done(error) { results.push(error === null ? 'ok' : "
        "error.message); }");
  }
  void TearDown() override {
    delete object_;
    Settle();
    session_.reset();
    ScriptEngineTest::TearDown();
  }

  // Runs `source`, settles, and answers the last result the completion recorded.
  std::string Outcome(const std::string& source) {
    Run("results = [];");
    v8::Local<v8::Value> ran = Run(source);
    EXPECT_FALSE(ran.IsEmpty()) << source << ": " << LastErrorMessage();
    Settle();
    v8::Local<v8::Value> last = Run("results.length ? results[results.length - 1] : 'none'");
    v8::String::Utf8Value text(isolate(), last);
    return *text;
  }

  // Network thread: what the session's registry holds for `scheme`.
  std::string HandlerOf(const std::string& scheme) {
    std::string kind = "none";
    OnNetwork([&] {
      auto* registry = static_cast<RequestJobFactory*>(
          session_->request_context_getter()->GetContext()->job_factory());
      if (registry->HasHandler(scheme)) kind = "built-in";
      registry->RemoveHandlersWhere([&](const SchemeHandler& handler) {
        if (dynamic_cast<const ScriptSchemeHandler*>(&handler) != nullptr) kind = "script";
        return false;
      });
    });
    return kind;
  }

  runtime_base::HostThreads threads_;
  BrowsingContextUse<SessionContext> session_;
  PartitionHandlerObject* object_ = nullptr;
};

const std::string kOk = "ok";

TEST_F(ProtocolModuleTest, ResultCodesOfTheHandlerOperations) {
  struct Case {
    const char* source;
    std::string result;
  };
  const Case cases[] = {
      {"handlers.handleSchemeWithString('app', () => {}, done)", kOk},
      // Registered once, the name is handled: a second registration is refused.
      {"handlers.handleSchemeWithBuffer('app', () => {}, done)", ResultCodeMessage(2)},
      {"handlers.handleSchemeWithFile('https', () => {}, done)", ResultCodeMessage(2)},
      {"handlers.interceptSchemeAsFile('nothing', () => {}, done)", ResultCodeMessage(3)},
      {"handlers.interceptSchemeAsStream('file', () => {}, done)", kOk},
      {"handlers.interceptSchemeAsHttp('file', () => {}, done)", ResultCodeMessage(4)},
      {"handlers.stopSchemeIntercept('file', done)", kOk},
      {"handlers.stopSchemeIntercept('file', done)", ResultCodeMessage(5)},
      {"handlers.stopSchemeIntercept('nothing', done)", ResultCodeMessage(5)},
      {"handlers.clearSchemeHandler('nothing', done)", ResultCodeMessage(3)},
      {"handlers.clearSchemeHandler('app', done)", kOk},
      {"handlers.clearSchemeHandler('app', done)", ResultCodeMessage(3)},
      // Handled by the network stack itself but not by the registry: nothing to intercept.
      {"handlers.clearSchemeHandler('data', done)", kOk},
      {"handlers.interceptSchemeAsBuffer('data', () => {}, done)", ResultCodeMessage(1)},
      // Without a completion, or with a non-function there, the operation is silent.
      {"handlers.handleSchemeWithHttp('quiet', () => {})", "none"},
      {"handlers.handleSchemeWithHttp('quiet', () => {}, 'not a function')", "none"},
      {"handlers.isSchemeSupported('quiet', (yes) => results.push(String(yes)))", "true"},
      {"handlers.isSchemeSupported('zzz', (yes) => results.push(String(yes)))", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), c.result);
  }
  EXPECT_STREQ(ResultCodeMessage(9), "Unknown failure.");
}

TEST_F(ProtocolModuleTest, ArgumentErrorsThrowAndPostNothing) {
  const char* sources[] = {
      "handlers.handleSchemeWithString()",
      "handlers.handleSchemeWithString('app')",
      "handlers.handleSchemeWithString('app', 'no function', done)",
      "handlers.isSchemeSupported('app')",
      "handlers.clearSchemeHandler(5, done)",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Run("results = [];");
    EXPECT_TRUE(Run(source).IsEmpty());
    Settle();
    EXPECT_EQ(HandlerOf("app"), "none");
  }
}

TEST_F(ProtocolModuleTest, ReplyAfterTheObjectDiedDoesNothingAndItsHandlersGo) {
  Outcome("handlers.handleSchemeWithString('app', () => {}, done)");
  Outcome("handlers.interceptSchemeAsString('file', () => {}, done)");
  ASSERT_EQ(HandlerOf("app"), "script");
  ASSERT_EQ(HandlerOf("file"), "script");
  Run("results = []; handlers.handleSchemeWithString('late', () => {}, done);"
      "handlers.isSchemeSupported('app', (yes) => results.push('asked ' + yes));");
  delete object_;
  object_ = nullptr;
  Settle();
  Settle();
  // The completion bound to the object is dropped; the answer of the query still comes.
  v8::String::Utf8Value results(isolate(), Run("results.join('|')"));
  EXPECT_STREQ(*results, "asked true");
  // Its script handlers left the registry; the intercepted built-in one is back.
  EXPECT_EQ(HandlerOf("app"), "none");
  EXPECT_EQ(HandlerOf("late"), "none");
  EXPECT_EQ(HandlerOf("file"), "built-in");
  EXPECT_EQ(HandlerOf("kiln-extension"), "built-in");
}

TEST_F(ProtocolModuleTest, SharedNameListJoinsTheNames) {
  Run("handlers.setStandardSchemesForProcess(['app', 'asset'])");
  EXPECT_EQ(SharedNameListText(), "app,asset");
  Run("handlers.setStandardSchemesForProcess([])");
  EXPECT_EQ(SharedNameListText(), "");
  EXPECT_TRUE(Run("handlers.setStandardSchemesForProcess('app')").IsEmpty());
}

class ProtocolModuleFunctionsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    base::CommandLine::InitProcessInstance();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    ProtocolModule::Initialize(exports, v8::Undefined(isolate()), context());
    SetGlobal("schemes", exports);
  }
  std::string Switch(const char* name) {
    return base::CommandLine::OfThisProcess()->SwitchValueNarrow(name);
  }
  bool HasSwitch(const char* name) {
    return base::CommandLine::OfThisProcess()->HasNamedSwitch(name);
  }
};

TEST_F(ProtocolModuleFunctionsTest, DeclaredNamesReachTheRuntimeAndChildProcesses) {
  runtime_base::SchemeRegistry::Get()->ClearForTesting();
  ApplicationObject application;
  v8::String::Utf8Value before(isolate(), Run("JSON.stringify(schemes.getDeclaredSchemes())"));
  EXPECT_STREQ(*before, "[]");

  ASSERT_FALSE(Run("schemes.declareSchemesToRuntime(['app', 'asset'])").IsEmpty());
  EXPECT_EQ(Switch(ProtocolModule::kDeclaredSchemesSwitch), "app,asset");
  EXPECT_FALSE(HasSwitch(ProtocolModule::kSecureSchemesSwitch));
  EXPECT_TRUE(runtime_base::SchemeRegistry::Get()->IsStandardScheme("asset"));
  EXPECT_FALSE(runtime_base::SchemeRegistry::Get()->IsSecureScheme("asset"));
  v8::String::Utf8Value listed(isolate(), Run("JSON.stringify(schemes.getDeclaredSchemes())"));
  EXPECT_STREQ(*listed, "[\"app\",\"asset\"]");

  ASSERT_FALSE(Run("schemes.declareSchemesToRuntime(['safe'], {secure: true})").IsEmpty());
  EXPECT_EQ(Switch(ProtocolModule::kDeclaredSchemesSwitch), "safe");
  EXPECT_EQ(Switch(ProtocolModule::kSecureSchemesSwitch), "safe");
  EXPECT_TRUE(runtime_base::SchemeRegistry::Get()->IsSecureScheme("safe"));
  // A non-boolean option and a function in the option place count as false.
  ASSERT_FALSE(Run("schemes.declareSchemesToRuntime(['x'], {secure: 1})").IsEmpty());
  EXPECT_FALSE(runtime_base::SchemeRegistry::Get()->IsSecureScheme("x"));
  ASSERT_FALSE(Run("schemes.declareSchemesToRuntime([], () => {})").IsEmpty());
  EXPECT_EQ(Switch(ProtocolModule::kDeclaredSchemesSwitch), "");
  EXPECT_TRUE(HasSwitch(ProtocolModule::kDeclaredSchemesSwitch));

  // Once the application is ready, declaring throws and changes nothing.
  application.NotifyLaunched(nullptr);
  EXPECT_TRUE(Run("schemes.declareSchemesToRuntime(['late'])").IsEmpty());
  EXPECT_EQ(LastErrorMessage(), ProtocolModule::kTooLateMessage);
  EXPECT_EQ(LastErrorKind(), "Error");
  EXPECT_TRUE(RegisteredNameList().empty());
  EXPECT_FALSE(runtime_base::SchemeRegistry::Get()->IsStandardScheme("late"));
}

}  // namespace
}  // namespace app
