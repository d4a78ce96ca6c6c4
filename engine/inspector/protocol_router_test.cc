/*
 * Drives a ProtocolRouter with whole JSON commands and compares the exact text that reaches a
 * recording channel. A command travels from the fixture's Send through the parser and the router
 * to a hand-written handler, which reads its parameters, calls a replaceable backend function and
 * answers through the dispatcher. Failures that have a usable call id are expected as replies, the
 * others as notifications. Fixture tests must wire the domain into the router before they send.
 * The last two tests exercise the error collector and the method reader without a router.
 */
#include "engine/inspector/protocol_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/inspector/domain_dispatcher.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// A small domain written by hand the way generated ones are: "Test.echo" takes a required string
// `name`, a required integer `count` and an optional boolean `flag`, and answers `name` back.
struct EchoBackend {
  // Holds the behaviour under test. Tests swap it at any point, even after Wire, because the
  // dispatcher keeps a pointer to the struct and the handler reads this field at each call.
  std::function<ResponseStatus(const RefString& name, int32_t count, bool has_flag)> echo;
};

class EchoDispatcher : public DomainDispatcher {
 public:
  EchoDispatcher(ProtocolMessageChannel* channel, EchoBackend* backend, bool fall_through)
      : DomainDispatcher(channel, backend, fall_through) {
    RegisterHandler("Test.echo", &Echo);
    // The old name has no handler of its own: a command sent as Old.echo is expected to end in the
    // handler registered for Test.echo.
    RegisterRedirect("Old.echo", "Test.echo");
  }

  // Reads all parameters first, answers any errors in one reply, and only then calls the backend.
  // It is static, so the dispatcher arrives as an argument and its backend has to be cast back to
  // the type given in the constructor.
  static DispatchOutcome Echo(DomainDispatcher* dispatcher, int32_t call_id,
                              std::unique_ptr<ProtocolObject> message,
                              ProtocolErrorCollector* errors) {
    const ProtocolObject* params = CommandParameters(*message);
    // A command without params yields null for each key, so missing params are reported by the
    // readers as missing parameters and need no branch of their own.
    auto get = [params](const char* key) { return params ? params->Get(key) : nullptr; };
    // Opens one path level for the parameter names. Each SetPathSegment renames that level, so an
    // error from the following read is filed under the right name; PopPath must balance it.
    errors->PushPath();
    errors->SetPathSegment("name");
    RefString name = ReadProtocolString(get("name"), errors);
    errors->SetPathSegment("count");
    int32_t count = ReadProtocolInteger(get("count"), errors);
    bool has_flag = false;
    // Tests for presence, not for a usable value. A JSON null is a stored value with a non-null
    // pointer, so `"flag":null` enters the branch and fails as a non-boolean, while an absent flag
    // is accepted.
    if (ProtocolValue* flag = get("flag")) {
      errors->SetPathSegment("flag");
      ReadProtocolBoolean(flag, errors);
      has_flag = true;
    }
    errors->PopPath();
    // Must come before the backend call: after a failed read, name or count holds no value the
    // caller sent.
    if (AnswerParameterErrors(dispatcher, call_id, *errors)) return DispatchOutcome::kError;
    // Taken before the backend runs, because that call may destroy the dispatcher. Afterwards the
    // handler goes through the guard and no longer touches the dispatcher pointer.
    auto guard = DispatcherWeakCell::Create(dispatcher);
    auto* backend = static_cast<EchoBackend*>(dispatcher->backend());
    ResponseStatus status = backend->echo(name, count, has_flag);
    auto result = std::make_unique<ProtocolObject>();
    if (status.IsSuccess()) result->SetString("name", name);
    return FinishSynchronousCommand(*guard, call_id, status, std::move(result));
  }
};

// Owns the channel and backend that the dispatchers point to. Each test makes its router as a
// local, so the router and its dispatchers are gone before these members are destroyed.
class ProtocolRouterTest : public ::testing::Test {
 protected:
  // The default backend accepts everything, so tests that are not about backend results need not
  // set one.
  ProtocolRouterTest() {
    backend_.echo = [](const RefString&, int32_t, bool) { return ResponseStatus::Success(); };
  }
  // Installs a fresh dispatcher under "Test". Calling it a second time on the same router replaces
  // the earlier dispatcher and destroys it, which two tests below rely on.
  void Wire(ProtocolRouter* router) {
    router->InstallDispatcher(
        "Test", std::make_unique<EchoDispatcher>(&channel_, &backend_, router->fall_through()));
  }
  DispatchOutcome Send(ProtocolRouter* router, const char* text) {
    return router->Dispatch(ParseJsonValueFromText(text));
  }

  RecordingChannel channel_;
  EchoBackend backend_;
};

// Without a readable integer id there is no call to answer, so the error goes out as a
// notification. The string "7" and the fraction 7.5 both count as no id.
TEST_F(ProtocolRouterTest, MalformedCommands) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  EXPECT_EQ(Send(&router, "{oops"), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, "[1]"), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, R"({"id":"7","method":"Test.echo"})"), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, R"({"id":7.5,"method":"Test.echo"})"), DispatchOutcome::kError);
  ASSERT_EQ(channel_.notifications.size(), 4u);
  EXPECT_EQ(channel_.notifications[0],
            std::string(R"({"error":{"code":-32700,"message":")") + kParseErrorMessage + R"("}})");
  EXPECT_EQ(channel_.notifications[1],
            std::string(R"({"error":{"code":-32600,"message":")") + kNotAnObjectMessage + R"("}})");
  EXPECT_EQ(channel_.notifications[2],
            std::string(R"({"error":{"code":-32600,"message":")") + kNoIdMessage + R"("}})");
  // Here the id is valid and only the method is missing, so the error becomes a reply that carries
  // id 7.
  EXPECT_EQ(Send(&router, R"({"id":7})"), DispatchOutcome::kError);
  ASSERT_EQ(channel_.replies.size(), 1u);
  EXPECT_EQ(channel_.replies[0], std::string(R"({"error":{"code":-32600,"message":")") +
                                     kNoMethodMessage + R"("},"id":7})");
}

TEST_F(ProtocolRouterTest, UnknownMethods) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  EXPECT_EQ(Send(&router, R"({"id":1,"method":"Nowhere.run"})"), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, R"({"id":2,"method":"nodot"})"), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, R"({"id":3,"method":"Test.echo.more"})"), DispatchOutcome::kError);
  ASSERT_EQ(channel_.replies.size(), 3u);
  EXPECT_EQ(channel_.replies[0], std::string(R"({"error":{"code":-32601,"message":")") +
                                     kMethodNotFoundPrefix + "Nowhere.run" + kMethodNotFoundSuffix +
                                     R"("},"id":1})");
  EXPECT_EQ(channel_.replies[1], std::string(R"({"error":{"code":-32601,"message":")") +
                                     kMethodNotFoundPrefix + "nodot" + kMethodNotFoundSuffix +
                                     R"("},"id":2})");
  // Split at the first dot: the domain is found, its command is not.
  EXPECT_EQ(channel_.replies[2], std::string(R"({"error":{"code":-32601,"message":")") +
                                     kMethodNotFoundPrefix + "Test.echo.more" +
                                     kMethodNotFoundSuffix + R"("},"id":3})");
}

// With fall-through on, an unknown domain and an unknown command in a known domain end alike: the
// outcome tells the caller to handle the command, and no error is sent that would answer it twice.
TEST_F(ProtocolRouterTest, FallThroughLeavesUnknownCommandsUnanswered) {
  ProtocolRouter router(&channel_, true);
  Wire(&router);
  EXPECT_EQ(Send(&router, R"({"id":1,"method":"Nowhere.run"})"), DispatchOutcome::kFallThrough);
  EXPECT_EQ(Send(&router, R"({"id":2,"method":"Test.other"})"), DispatchOutcome::kFallThrough);
  EXPECT_TRUE(channel_.replies.empty());
}

// Also pins down that 2.0 is accepted for an integer parameter; the fractional 2.5 is refused in
// the next test.
TEST_F(ProtocolRouterTest, SuccessAndRedirect) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  EXPECT_EQ(Send(&router, R"({"id":5,"method":"Old.echo","params":{"name":"n","count":2.0}})"),
            DispatchOutcome::kSuccess);
  ASSERT_EQ(channel_.replies.size(), 1u);
  EXPECT_EQ(channel_.replies[0], R"({"id":5,"result":{"name":"n"}})");
  EXPECT_EQ(channel_.reply_ids[0], 5);
}

TEST_F(ProtocolRouterTest, ParameterErrorsNameEveryBadParameter) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  int calls = 0;
  backend_.echo = [&calls](const RefString&, int32_t, bool) {
    ++calls;
    return ResponseStatus::Success();
  };
  // No params at all; then a fractional count; then JSON null for the optional flag.
  Send(&router, R"({"id":1,"method":"Test.echo"})");
  Send(&router, R"({"id":2,"method":"Test.echo","params":{"name":"n","count":2.5}})");
  Send(&router, R"({"id":3,"method":"Test.echo","params":{"name":"n","count":1,"flag":null}})");
  // The backend must not run for any of the three commands, since each has at least one bad
  // parameter.
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(channel_.replies.size(), 3u);
  // Errors appear in the order the handler reads the parameters, joined by "; ". The absent flag
  // adds nothing because it is optional.
  EXPECT_EQ(channel_.replies[0], std::string(R"({"error":{"code":-32602,"message":")") +
                                     kInvalidParamsMessage + R"(","data":"name: )" +
                                     kStringExpected + "; count: " + kIntegerExpected +
                                     R"("},"id":1})");
  EXPECT_EQ(channel_.replies[1], std::string(R"({"error":{"code":-32602,"message":")") +
                                     kInvalidParamsMessage + R"(","data":"count: )" +
                                     kIntegerExpected + R"("},"id":2})");
  EXPECT_EQ(channel_.replies[2], std::string(R"({"error":{"code":-32602,"message":")") +
                                     kInvalidParamsMessage + R"(","data":"flag: )" +
                                     kBooleanExpected + R"("},"id":3})");
}

TEST_F(ProtocolRouterTest, BackendStatuses) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  backend_.echo = [](const RefString&, int32_t count, bool) {
    if (count == 1) return ResponseStatus::ServerError(kNotAvailableMessage);
    if (count == 2) return ResponseStatus::InternalError();
    return ResponseStatus::FallThrough();
  };
  // Stops right after the count key, so appending "1}}" supplies the value and closes both params
  // and the message.
  const char* base = R"({"id":9,"method":"Test.echo","params":{"name":"n","count":)";
  EXPECT_EQ(Send(&router, (std::string(base) + "1}}").c_str()), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, (std::string(base) + "2}}").c_str()), DispatchOutcome::kError);
  EXPECT_EQ(Send(&router, (std::string(base) + "3}}").c_str()), DispatchOutcome::kFallThrough);
  // Three commands but two replies: the fall-through status for count 3 leaves its command
  // unanswered.
  ASSERT_EQ(channel_.replies.size(), 2u);
  EXPECT_EQ(channel_.replies[0], std::string(R"({"error":{"code":-32000,"message":")") +
                                     kNotAvailableMessage + R"("},"id":9})");
  EXPECT_EQ(channel_.replies[1], std::string(R"({"error":{"code":-32603,"message":")") +
                                     kInternalErrorMessage + R"("},"id":9})");
}

// A backend call that rewires the domain destroys the dispatcher running it: the handler must
// send nothing through it afterwards.
TEST_F(ProtocolRouterTest, HandlerWhoseDispatcherIsDestroyedSendsNothing) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  // Replaces the dispatcher while its own handler is still on the stack. The handler then finds
  // its guard empty, yet the outcome remains kSuccess because the command itself was handled.
  backend_.echo = [this, &router](const RefString&, int32_t, bool) {
    Wire(&router);
    return ResponseStatus::Success();
  };
  EXPECT_EQ(Send(&router, R"({"id":1,"method":"Test.echo","params":{"name":"n","count":1}})"),
            DispatchOutcome::kSuccess);
  EXPECT_TRUE(channel_.replies.empty());
}

TEST_F(ProtocolRouterTest, PendingCallbackAnswersOnceAndNotAfterItsDispatcher) {
  ProtocolRouter router(&channel_, false);
  Wire(&router);
  DomainDispatcher* dispatcher = router.DispatcherFor("Test");
  ASSERT_NE(dispatcher, nullptr);
  PendingCommandCallback first(dispatcher, 4, dispatcher->BeginPendingCallback());
  PendingCommandCallback second(dispatcher, 5, dispatcher->BeginPendingCallback());
  // The dispatcher numbers its pending callbacks in the order they begin, so the second one gets
  // 2.
  EXPECT_EQ(second.sequence(), 2);
  // A null result is written as an empty object. The repeated call below must add no reply, since
  // the first one used up the callback.
  first.SendResult(ResponseStatus::Success(), nullptr);
  first.SendResult(ResponseStatus::Success(), nullptr);
  ASSERT_EQ(channel_.replies.size(), 1u);
  EXPECT_EQ(channel_.replies[0], R"({"id":4,"result":{}})");
  Wire(&router);  // the first dispatcher goes
  EXPECT_FALSE(second.IsActive());
  // Neither call may reach the channel: the dispatcher this callback belonged to has been
  // destroyed, so the reply count stays at 1.
  second.SendFailure(ResponseStatus::ServerError("late"));
  second.FallThrough();
  EXPECT_EQ(channel_.replies.size(), 1u);
}

// The first error is added with no path, giving ": m". Segments a and b then give "a.b: m", and
// after b is popped a new unnamed level under a gives "a.: x".
TEST(ProtocolErrorCollectorTest, PathsAndJoining) {
  ProtocolErrorCollector errors;
  errors.AddError("m");
  errors.PushPath();
  errors.SetPathSegment("a");
  errors.PushPath();
  errors.SetPathSegment("b");
  errors.AddError("m");
  errors.PopPath();
  errors.PushPath();  // an unnamed segment still writes its dot
  errors.AddError("x");
  errors.PopPath();
  errors.PopPath();
  EXPECT_EQ(RefStringToUtf8(errors.JoinedErrors()), ": m; a.b: m; a.: x");
}

// The method is read only from an object whose "method" is a string; a number there, or an array
// as the root, makes the read fail.
TEST(ProtocolRouterMethodTest, ReadMessageMethod) {
  RefString method;
  EXPECT_TRUE(ReadMessageMethod(MakeProtocolText(R"({"id":1,"method":"A.b"})"), &method));
  EXPECT_TRUE(method.EqualsCString("A.b"));
  EXPECT_FALSE(ReadMessageMethod(MakeProtocolText(R"({"method":1})"), &method));
  EXPECT_FALSE(ReadMessageMethod(MakeProtocolText(R"(["A.b"])"), &method));
}

}  // namespace
}  // namespace engine
