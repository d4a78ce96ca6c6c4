// The generated forms that the node-tree domain does not use (asynchronous commands, redirects,
// arrays of records as parameters), through the sample domain the generator writes for tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "engine/inspector/test/sample_bindings.h"

namespace engine {
namespace {

// Implements the sample domain for the tests. Run answers within the call, while Fetch is handed a
// callback and treats it as `mode` says, so a test picks the asynchronous path before it sends the
// command.
class FakeSampleBackend : public SampleBackend {
 public:
  enum class Mode { kKeep, kAnswerAtOnce, kFallThroughAtOnce, kDefault };

  // A missing list is counted as -1 and an empty one would be 0, so the reply shows whether the
  // optional array was there at all: one item gives 1, no `items` member gives -1.
  ResponseStatus Run(const RefString& name,
                     std::unique_ptr<std::vector<std::unique_ptr<SampleItem>>> items,
                     int32_t* out_count) override {
    (void)name;
    *out_count = items ? static_cast<int32_t>(items->size()) : -1;
    return ResponseStatus::Success();
  }
  void Fetch(const RefString& name, std::unique_ptr<FetchCallback> callback) override {
    switch (mode) {
      case Mode::kKeep:
        // The callback outlives the command here: the test takes it over from `kept` and answers
        // after Dispatch has returned.
        kept = std::move(callback);
        return;
      case Mode::kAnswerAtOnce:
        callback->SendSuccess(2, std::nullopt);
        return;
      case Mode::kFallThroughAtOnce:
        callback->FallThrough();
        return;
      case Mode::kDefault:
        // The generated base class answers by itself, with a -32000 error that carries
        // kNotAvailableMessage.
        SampleBackend::Fetch(name, std::move(callback));
        return;
    }
  }

  Mode mode = Mode::kKeep;
  std::unique_ptr<FetchCallback> kept;
};

class GeneratedBindingsTest : public ::testing::Test {
 protected:
  GeneratedBindingsTest() : router_(std::make_unique<ProtocolRouter>(&channel_, false)) {
    WireSampleDispatcher(router_.get(), &backend_);
  }
  DispatchOutcome Send(const char* text) { return router_->Dispatch(ParseJsonValueFromText(text)); }

  RecordingChannel channel_;
  FakeSampleBackend backend_;
  // Declared last and so destroyed first, while the channel and the backend it was given by
  // pointer still exist.
  std::unique_ptr<ProtocolRouter> router_;
};

TEST_F(GeneratedBindingsTest, AsynchronousOutcomes) {
  const char* fetch = R"({"id":1,"method":"Sample.fetch","params":{"name":"n"}})";
  backend_.mode = FakeSampleBackend::Mode::kAnswerAtOnce;
  // An answer given inside Fetch still makes the dispatch return kReplyPending, although the reply
  // is already in the channel. The outcome alone does not tell whether a reply has been written.
  EXPECT_EQ(Send(fetch), DispatchOutcome::kReplyPending);
  ASSERT_EQ(channel_.replies.size(), 1u);
  // The unset optional result has no member.
  EXPECT_EQ(channel_.replies[0], R"({"id":1,"result":{"count":2}})");
  backend_.mode = FakeSampleBackend::Mode::kFallThroughAtOnce;
  // Falling through writes nothing: the reply count goes from 1 to 2 only with the default
  // backend's error below.
  EXPECT_EQ(Send(fetch), DispatchOutcome::kFallThrough);
  backend_.mode = FakeSampleBackend::Mode::kDefault;
  EXPECT_EQ(Send(fetch), DispatchOutcome::kReplyPending);
  ASSERT_EQ(channel_.replies.size(), 2u);
  EXPECT_EQ(channel_.replies[1], std::string(R"({"error":{"code":-32000,"message":")") +
                                     kNotAvailableMessage + R"("},"id":1})");
}

TEST_F(GeneratedBindingsTest, LaterReplyIsSentOnce) {
  EXPECT_EQ(Send(R"({"id":5,"method":"Sample.fetch","params":{"name":"n"}})"),
            DispatchOutcome::kReplyPending);
  ASSERT_NE(backend_.kept, nullptr);
  EXPECT_TRUE(channel_.replies.empty());
  // The first answer uses the callback up. The second, which would read "count":4, and the
  // fall-through after it add nothing to the channel.
  backend_.kept->SendSuccess(3, MakeProtocolText("x"));
  backend_.kept->SendSuccess(4, std::nullopt);
  backend_.kept->FallThrough();
  ASSERT_EQ(channel_.replies.size(), 1u);
  EXPECT_EQ(channel_.replies[0], R"({"id":5,"result":{"count":3,"label":"x"}})");
}

// Rewiring the domain, or losing the router, drops replies still owed.
TEST_F(GeneratedBindingsTest, OwedRepliesOfAGoneDispatcherAreDropped) {
  Send(R"({"id":1,"method":"Sample.fetch","params":{"name":"n"}})");
  std::unique_ptr<SampleBackend::FetchCallback> first = std::move(backend_.kept);
  WireSampleDispatcher(router_.get(), &backend_);
  // The dispatcher that issued this callback was replaced by the rewiring, so the answer to call 1
  // goes nowhere, though the router and the channel are both alive.
  first->SendSuccess(1, std::nullopt);
  Send(R"({"id":2,"method":"Sample.fetch","params":{"name":"n"}})");
  std::unique_ptr<SampleBackend::FetchCallback> second = std::move(backend_.kept);
  // Now the router itself goes while call 2 is still owed; using the callback afterwards must be
  // harmless and silent.
  router_.reset();
  second->SendFailure(ResponseStatus::ServerError("late"));
  EXPECT_TRUE(channel_.replies.empty());
}

TEST_F(GeneratedBindingsTest, RedirectsAndRecordArrays) {
  EXPECT_EQ(
      Send(R"({"id":1,"method":"Sample.oldRun","params":{"name":"n","items":[{"name":"a"}]}})"),
      DispatchOutcome::kSuccess);
  EXPECT_EQ(Send(R"({"id":2,"method":"Sample.run","params":{"name":"n"}})"),
            DispatchOutcome::kSuccess);
  // Element 0 is valid, element 1 has no name and element 2 is a bare 3. Parsing goes on past the
  // first fault, so one reply lists both under their zero-based paths.
  EXPECT_EQ(Send(R"({"id":3,"method":"Sample.run",)"
                 R"("params":{"name":"n","items":[{"name":"a"},{"count":1},3]}})"),
            DispatchOutcome::kError);
  ASSERT_EQ(channel_.replies.size(), 3u);
  EXPECT_EQ(channel_.replies[0], R"({"id":1,"result":{"count":1}})");
  EXPECT_EQ(channel_.replies[1], R"({"id":2,"result":{"count":-1}})");
  EXPECT_EQ(channel_.replies[2], std::string(R"({"error":{"code":-32602,"message":")") +
                                     kInvalidParamsMessage + R"(","data":"items.1.name: )" +
                                     kStringExpected + "; items.2: " + kObjectExpected +
                                     R"("},"id":3})");
}

TEST_F(GeneratedBindingsTest, Notifier) {
  SampleNotifier notifier(&channel_);
  auto item = std::make_unique<SampleItem>();
  item->name = MakeProtocolText("a");
  // A count that is set to 0 is still written, unlike one that is not set.
  item->count = 0;
  notifier.Ran(std::move(item));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_EQ(channel_.notifications[0],
            R"({"method":"Sample.ran","params":{"item":{"name":"a","count":0}}})");
}

}  // namespace
}  // namespace engine
