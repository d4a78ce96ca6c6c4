#include "engine/inspector/content_load_barrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// A fetch the test finishes by hand (or at once, when it was made finished).
class ManualResource final : public ContentResource {
 public:
  explicit ManualResource(int32_t type, bool finished) : type_(type), finished_(finished) {}
  int32_t type() const override { return type_; }
  void AddClient(ContentLoadWatcher* client) override {
    clients_.push_back(client);
    if (finished_) Notify(client);
  }
  void RemoveClient(ContentLoadWatcher* client) override {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
  }
  void Finish() {
    finished_ = true;
    std::vector<ContentLoadWatcher*> clients = clients_;
    for (ContentLoadWatcher* client : clients) Notify(client);
  }
  size_t client_count() const { return clients_.size(); }

 private:
  void Notify(ContentLoadWatcher* client) {
    // A sheet tells both interfaces, as the fetch layer's sheet resources do.
    if (type_ == kContentStyleSheetResource) {
      client->ResourceFinished();
      if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) {
        client->SheetLoaded();
      }
    } else {
      client->ResourceFinished();
    }
  }
  int32_t type_;
  bool finished_;
  std::vector<ContentLoadWatcher*> clients_;
};

// Records every request; answers with finished resources unless told to hold them.
class FakeFetchLayer final : public ContentFetchLayer {
 public:
  std::shared_ptr<ContentResource> FetchPlainResource(Document*,
                                                      const ContentRequest& request) override {
    return Make("document", request, kContentPlainResource);
  }
  std::shared_ptr<ContentResource> FetchStyleSheet(Document*,
                                                   const ContentRequest& request) override {
    return Make("sheet", request, kContentStyleSheetResource);
  }
  std::shared_ptr<ManualResource> Make(const std::string& kind, const ContentRequest& request,
                                       int32_t type) {
    requests.push_back(kind + " " + RefStringToUtf8(request.url));
    EXPECT_EQ(request.cache_mode, kContentCacheOnlyMode);
    EXPECT_EQ(request.request_context, kContentRequestContext);
    auto resource = std::make_shared<ManualResource>(type, !hold);
    made.push_back(resource);
    return resource;
  }
  bool hold = false;
  std::vector<std::string> requests;
  std::vector<std::shared_ptr<ManualResource>> made;
};

class ContentLoadBarrierTest : public EnginePageTest {
 protected:
  void Show(const std::string& markup) {
    Commit(markup);
    frames_ = std::make_unique<InspectedFrames>(MainInProcessFrame());
    barrier_ = std::make_unique<ContentLoadBarrier>(frames_.get(), &fetch_, clock_,
                                                    base::Duration::FromMilliseconds(100));
  }
  base::BoundCallback Note(const std::string& what) {
    return base::BindOnce([](std::vector<std::string>* log, std::string text) { log->push_back(text); },
                          &log_, what);
  }

  FakeFetchLayer fetch_;
  base::RefPtr<base::ManualClockTaskRunner> clock_ = base::MakeRefCounted<base::ManualClockTaskRunner>();
  std::unique_ptr<InspectedFrames> frames_;
  std::unique_ptr<ContentLoadBarrier> barrier_;
  std::vector<std::string> log_;
};

// The document once, then each external sheet once per document; inline sheets are not asked
// for. Finished fetches let a wait end before WhenLoaded returns, and so does a later wait.
TEST_F(ContentLoadBarrierTest, FetchesEachUrlOncePerDocument) {
  resources_["https://a.example/s.css"] = "p { color: red }";
  Show("<link rel=stylesheet href='https://a.example/s.css'>"
       "<link rel=stylesheet href='https://a.example/s.css'>"
       "<style>b { color: blue }</style><p>x</p>");
  const int32_t client = barrier_->TakeClientId();
  EXPECT_EQ(client, 1);
  barrier_->WhenLoaded(client, Note("first"));
  EXPECT_EQ(log_, std::vector<std::string>{"first"});
  EXPECT_EQ(fetch_.requests, (std::vector<std::string>{"document https://a.example/",
                                                       "sheet https://a.example/s.css"}));
  barrier_->WhenLoaded(client, Note("again"));
  EXPECT_EQ(log_, (std::vector<std::string>{"first", "again"}));
  // Started once only.
  EXPECT_EQ(fetch_.requests.size(), 2u);
}

// Callbacks wait for every fetch; a cancelled client's are dropped, the others run in client
// order.
TEST_F(ContentLoadBarrierTest, CancelDropsOneClientsCallbacks) {
  resources_["https://a.example/s.css"] = "p { color: red }";
  Show("<link rel=stylesheet href='https://a.example/s.css'><p>x</p>");
  fetch_.hold = true;
  const int32_t first = barrier_->TakeClientId();
  const int32_t second = barrier_->TakeClientId();
  barrier_->WhenLoaded(second, Note("second"));
  barrier_->WhenLoaded(first, Note("first a"));
  barrier_->WhenLoaded(first, Note("first b"));
  EXPECT_TRUE(log_.empty());
  barrier_->Cancel(second);
  barrier_->Cancel(99);  // no entry: nothing happens
  for (const auto& resource : fetch_.made) resource->Finish();
  EXPECT_EQ(log_, (std::vector<std::string>{"first a", "first b"}));
  EXPECT_EQ(barrier_->pending_count(), 0u);
}

// A committed load of the root frame runs the waiters of a completed start and starts over on
// the next wait; a fetch that never ends is given up after the time limit.
TEST_F(ContentLoadBarrierTest, RootCommitRestartsAndTimeLimitEndsAWait) {
  Show("<p>x</p>");
  fetch_.hold = true;
  const int32_t client = barrier_->TakeClientId();
  barrier_->WhenLoaded(client, Note("waiting"));
  EXPECT_TRUE(log_.empty());
  clock_->AdvanceBy(base::Duration::FromMilliseconds(99));
  EXPECT_TRUE(log_.empty());
  clock_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_EQ(log_, std::vector<std::string>{"waiting"});
  for (const auto& resource : fetch_.made) EXPECT_EQ(resource->client_count(), 0u);

  const size_t asked = fetch_.requests.size();
  barrier_->FrameCommittedLoad(MainInProcessFrame());
  EXPECT_FALSE(barrier_->started());
  barrier_->WhenLoaded(client, Note("restarted"));
  EXPECT_GT(fetch_.requests.size(), asked);
  // A commit while fetches are pending lets them go; the old start had completed, so the
  // queued callback runs.
  barrier_->FrameCommittedLoad(MainInProcessFrame());
  EXPECT_EQ(log_, (std::vector<std::string>{"waiting", "restarted"}));
  // Late notifications of the dropped fetches reach nobody.
  for (const auto& resource : fetch_.made) resource->Finish();
  EXPECT_EQ(log_.size(), 2u);
}


// The style domain's enabling waits for the barrier; a disable before it completes drops the
// answer, and a later enabling is answered once the fetches finish. Refused while the node-tree
// domain is off.
class NoNodeIds final : public NodeIdResolver {
 public:
  Node* NodeForId(int32_t) override { return nullptr; }
  int32_t IdForNode(Node*) override { return 0; }
  bool IsTreeEnabled() override { return tree_enabled; }
  bool tree_enabled = true;
};

TEST_F(ContentLoadBarrierTest, StyleEnablingWaitsForTheBarrier) {
  Show("<p>x</p>");
  fetch_.hold = true;
  NoNodeIds ids;
  CascadeAgent agent(&ids, frames_.get());
  agent.SetContentLoadBarrier(barrier_.get());
  RecordingChannel channel;
  ProtocolRouter router(&channel, false);
  InstrumentingAgents hooks;
  ProtocolObject connection_state;
  agent.Attach(&hooks, &router, &connection_state);
  auto send = [&](const char* text) { router.Dispatch(ParseJsonValueFromText(text)); };

  ids.tree_enabled = false;
  send(R"({"id":1,"method":"Cascade.enable"})");
  ASSERT_EQ(channel.replies.size(), 1u);
  EXPECT_NE(channel.replies[0].find("-32000"), std::string::npos) << channel.replies[0];
  EXPECT_FALSE(barrier_->started());
  ids.tree_enabled = true;

  send(R"({"id":2,"method":"Cascade.enable"})");
  EXPECT_EQ(channel.replies.size(), 1u);
  send(R"({"id":3,"method":"Cascade.disable"})");
  EXPECT_EQ(channel.replies.back(), R"({"id":3,"result":{}})");
  for (const auto& resource : fetch_.made) resource->Finish();
  EXPECT_EQ(channel.replies.size(), 2u);
  EXPECT_FALSE(hooks.HasAgents(AgentKind::kCascade));

  // Completed now: the next enabling is answered at once.
  send(R"({"id":4,"method":"Cascade.enable"})");
  ASSERT_EQ(channel.replies.size(), 3u);
  EXPECT_EQ(channel.replies.back(), R"({"id":4,"result":{}})");
  EXPECT_TRUE(hooks.HasAgents(AgentKind::kCascade));
  agent.Dispose();
}

}  // namespace
}  // namespace engine
