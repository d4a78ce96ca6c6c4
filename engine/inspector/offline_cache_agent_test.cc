/*
 * Drives an OfflineCacheAgent with JSON command texts and compares the replies and notifications
 * it sends with expected text, member order included. Reply hands a command to the router, the
 * agent reads the frames and the fake hosts, and channel_ records what comes out, replies and
 * notifications in separate lists. Tests shape the outcome by filling hosts_, which the agent's
 * lookup reads at the time of a call, and by setting the process-wide network state. The agent's
 * enabled flag lives in state_, so a second agent attached to the same object sees what an earlier
 * one left.
 */
#include "engine/inspector/offline_cache_agent.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "runtime_base/loader/network_state_source.h"
#include "runtime_base/loader/offline_cache_host.h"

namespace engine {
namespace {

using runtime_base::OfflineCacheEntryInfo;
using runtime_base::OfflineCacheInfo;

// Answers whatever number a test last stored in the field, so a status can change between two
// reads of one host.
class FixedStatus final : public runtime_base::OfflineCacheStatusSource {
 public:
  int32_t Status() const override { return status; }
  int32_t status = 0;
};

// A loader's cache as a test sets it up.
class TableCacheHost final : public runtime_base::OfflineCacheHost {
 public:
  void FillCacheInfo(OfflineCacheInfo* out) const override { *out = info; }
  void FillEntries(std::vector<OfflineCacheEntryInfo>* out) const override { *out = entries; }
  // A null source stands for a loader that reports no status; the agent then has to answer 0. The
  // pointer leads into the host itself and is good only as long as the host is.
  const runtime_base::OfflineCacheStatusSource* status_source() const override {
    return has_status ? &status : nullptr;
  }
  OfflineCacheInfo info;
  std::vector<OfflineCacheEntryInfo> entries;
  FixedStatus status;
  bool has_status = false;
};

// Puts the process's network state back as a test found it.
class NetworkStateReset {
 public:
  // The network state belongs to the process, so a value left behind would reach later tests.
  // Fixed values are set, no override and observed online, not ones saved earlier.
  ~NetworkStateReset() {
    runtime_base::NetworkStateSource::Get().ClearOverride();
    runtime_base::NetworkStateSource::Get().SetObservedOnline(true);
  }
};

// Members are destroyed in reverse order of declaration, so network_reset_, declared first, acts
// last, and hosts_ outlives agent_, whose lookup reads it.
class OfflineCacheAgentTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    root_ = NewFrame("https", "a.example");
    frames_ = std::make_unique<InspectedFrames>(root_);
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    // OfflineCacheStatusChanged is given only a frame, so the root's page has to be tied to
    // agents_ for the hook to find the agent.
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(root_, &agents_);
    agent_ = std::make_unique<OfflineCacheAgent>(
        frames_.get(), [this](InProcessFrame* frame) -> const runtime_base::OfflineCacheHost* {
          // Looks up with find, not operator[], so that asking about a frame does not add an empty
          // host for it. A frame a test never mentioned gives null, the loader without a cache.
          auto found = hosts_.find(frame);
          return found != hosts_.end() ? &found->second : nullptr;
        });
    agent_->Attach(&agents_, router_.get(), &state_);
  }
  void TearDown() override {
    // The agent goes first because it was attached to the router and the agent sets; the frames
    // are taken down last, by the base class.
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    FrameTest::TearDown();
  }

  std::string Reply(const std::string& command) {
    // Only the replies are cleared. Notifications pile up across commands, so a test that counts
    // them clears them itself just before the step it measures.
    channel_.replies.clear();
    router_->Dispatch(ParseJsonValueFromText(command));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }
  std::string IdOf(InProcessFrame* frame) { return RefStringToUtf8(ProtocolIdOfFrame(frame)); }
  std::string ForFrame(const char* method, InProcessFrame* frame) {
    // The id is fixed at 1, which the expected replies repeat. The identifier is spliced in
    // unescaped, so it must hold no quote or backslash.
    return Reply(std::string(R"({"id":1,"method":"OfflineCache.)") + method +
                 R"(","params":{"frameId":")" + IdOf(frame) + R"("}})");
  }

  NetworkStateReset network_reset_;
  InProcessFrame* root_ = nullptr;
  std::unique_ptr<InspectedFrames> frames_;
  RecordingChannel channel_;
  ProtocolObject state_;
  InstrumentingAgents agents_;
  // A std::map keeps its elements in place as others are added, so a reference such as
  // hosts_[root_] stays good until that entry is erased or the map is cleared.
  std::map<InProcessFrame*, TableCacheHost> hosts_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<OfflineCacheAgent> agent_;
};

TEST_F(OfflineCacheAgentTest, EnableReportsTheNetworkStateOnceWithTheOverrideInForce) {
  struct Case {
    const char* name;
    bool observed;
    int override_state;  // -1: no override
    const char* online;
  };
  const Case cases[] = {
      {"observed online", true, -1, "true"},
      {"observed offline", false, -1, "false"},
      {"override offline", true, 0, "false"},
      {"override online while observed offline", false, 1, "true"},
  };
  runtime_base::NetworkStateSource& source = runtime_base::NetworkStateSource::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source keeps its values from one case to the next, so the override is cleared first;
    // otherwise the offline override of the third case would still be there when the fourth
    // begins.
    source.ClearOverride();
    source.SetObservedOnline(c.observed);
    // An override wins over the observed state: in the last case observed is false and
    // override_state is 1, so SetOverride(true) makes the notification say online.
    if (c.override_state >= 0) source.SetOverride(c.override_state == 1);
    channel_.notifications.clear();
    // The agent is not disabled between the cases, so from the second one on this also checks that
    // enabling an enabled agent succeeds and reports again.
    EXPECT_EQ(Reply(R"({"id":7,"method":"OfflineCache.enable"})"), R"({"id":7,"result":{}})");
    ASSERT_EQ(channel_.notifications.size(), 1u);
    EXPECT_EQ(channel_.notifications[0],
              std::string(R"({"method":"OfflineCache.networkStateChanged","params":{"online":)") +
                  c.online + "}}");
  }
  EXPECT_TRUE(agent_->enabled());
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kOfflineCache));

  // Disabling (no command reaches it; the agent leaves the connection) sends nothing.
  channel_.notifications.clear();
  EXPECT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_TRUE(channel_.notifications.empty());
  EXPECT_FALSE(agent_->enabled());
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kOfflineCache));
}

TEST_F(OfflineCacheAgentTest, RestoreEnablesAgainAndReportsTheNetworkStateAgain) {
  (void)Reply(R"({"id":1,"method":"OfflineCache.enable"})");
  // Dispose also writes the disabled state into state_, which is why the second agent's Restore
  // below stays silent.
  agent_->Dispose();
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kOfflineCache));
  // A new agent over the state the first left: disposing stored the disabled state.
  OfflineCacheAgent second(frames_.get());
  second.Attach(&agents_, router_.get(), &state_);
  channel_.notifications.clear();
  second.Restore();
  EXPECT_TRUE(channel_.notifications.empty());
  // Enabled state restores: one notification, and the agent is in its kind's set.
  (void)Reply(R"({"id":2,"method":"OfflineCache.enable"})");
  // Built without a lookup, which is enough here: enabling and restoring report the network state
  // and need no cache host.
  OfflineCacheAgent third(frames_.get());
  third.Attach(&agents_, router_.get(), &state_);
  channel_.notifications.clear();
  third.Restore();
  EXPECT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(third.enabled());
  // Both agents are locals attached to fixture objects, so they leave the connection before the
  // test body ends and TearDown takes the router away.
  second.Dispose();
  third.Dispose();
}

TEST_F(OfflineCacheAgentTest, ListsOnlyFramesWithAManifestRootFirst) {
  InProcessFrame* plain = NewFrame("https", "b.example", root_);
  InProcessFrame* cached = NewFrame("https", "c.example", root_);
  // The hosts are filled in another order than the expected one, so root first must come from the
  // agent's walk over the frames. The plain frame, created between the other two, has to be
  // skipped.
  hosts_[cached].info.manifest_address = "https://c.example/app.manifest";
  hosts_[cached].has_status = true;
  hosts_[cached].status.status = 3;
  // A host whose manifest address is empty keeps no cache.
  hosts_[plain].info.size = 10;
  // Without a status source the status reads 0.
  hosts_[root_].info.manifest_address = "https://a.example/m";

  EXPECT_EQ(Reply(R"({"id":1,"method":"OfflineCache.listFramesWithManifest"})"),
            R"({"id":1,"result":{"frames":[{"frameId":")" + IdOf(root_) +
                R"(","manifestURL":"https://a.example/m","status":0},{"frameId":")" + IdOf(cached) +
                R"(","manifestURL":"https://c.example/app.manifest","status":3}]}})");

  // A page without caches answers an empty list, the member present.
  hosts_.clear();
  // The command takes no parameters, so the stray number in params must not turn the reply into an
  // error.
  EXPECT_EQ(Reply(R"({"id":2,"method":"OfflineCache.listFramesWithManifest","params":7})"),
            R"({"id":2,"result":{"frames":[]}})");
}

TEST_F(OfflineCacheAgentTest, EntryKindTextsJoinTheWordsOfTheSetKindsInOrder) {
  struct Case {
    bool kinds[5];
    const char* text;
  };
  const Case cases[] = {
      {{true, false, false, true, false}, "PrimaryImported"},
      {{false, false, false, false, false}, ""},
      {{false, true, false, false, false}, "Inventory"},
      {{false, false, true, false, true}, "SpecifiedSecondary"},
      {{true, true, true, true, true}, "PrimaryInventorySpecifiedImportedSecondary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OfflineCacheEntryInfo info;
    info.address = "https://a.example/x";
    // The flags kind1 to kind5 match indexes 0 to 4 of kOfflineCacheKindWords. In the first case
    // kind1 and kind4 are set, which joins words 0 and 3 into PrimaryImported.
    info.kind1 = c.kinds[0];
    info.kind2 = c.kinds[1];
    info.kind3 = c.kinds[2];
    info.kind4 = c.kinds[3];
    info.kind5 = c.kinds[4];
    info.size = 12;
    std::unique_ptr<OfflineCacheEntry> entry = OfflineCacheAgent::BuildEntry(info);
    EXPECT_EQ(RefStringToUtf8(entry->ToJsonText()),
              std::string(R"({"url":"https://a.example/x","size":12,"type":")") + c.text + "\"}");
  }
  // The words have the lengths their kinds call for.
  const size_t lengths[] = {7, 9, 9, 8, 9};
  // The lengths add up to 42, the length of the text in the case above that sets all five kinds.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(std::string(kOfflineCacheKindWords[i]).size(), lengths[i]);
  }
}

TEST_F(OfflineCacheAgentTest, CacheRecordKeepsASizeAbove32BitsExactAndListsEntriesLast) {
  TableCacheHost& host = hosts_[root_];
  host.info.manifest_address = "https://a.example/m";
  // Cut to 32 bits this would read 1705032705, that is 6000000001 less 4294967296, so a narrowing
  // anywhere on the way to the reply shows in the text.
  host.info.size = 6000000001;  // above 2^32
  // Both times are exact binary fractions, so their text has no rounding digits. The first is
  // answered as creationTime, the second as updateTime.
  host.info.first_time = 1.5;
  host.info.second_time = 2.25;
  OfflineCacheEntryInfo first;
  first.address = "https://a.example/";
  first.kind1 = true;
  first.size = 100;
  OfflineCacheEntryInfo second;
  second.address = "https://a.example/m";
  second.kind2 = true;
  second.size = 7;
  host.entries = {first, second};

  EXPECT_EQ(ForFrame("getCacheForFrame", root_),
            R"({"id":1,"result":{"cache":{"manifestURL":"https://a.example/m","size":6000000001,)"
            R"("creationTime":1.5,"updateTime":2.25,"resources":[)"
            R"({"url":"https://a.example/","size":100,"type":"Primary"},)"
            R"({"url":"https://a.example/m","size":7,"type":"Inventory"}]}}})");
}

// No host is set, so the lookup gives null. That is a success with every member present, not an
// error, and a client can read the record without checking for gaps.
TEST_F(OfflineCacheAgentTest, AFrameWithoutACacheAnswersEmptyResults) {
  EXPECT_EQ(ForFrame("getManifestAddress", root_), R"({"id":1,"result":{"manifestURL":""}})");
  EXPECT_EQ(ForFrame("getCacheForFrame", root_),
            R"({"id":1,"result":{"cache":{"manifestURL":"","size":0,"creationTime":0,)"
            R"("updateTime":0,"resources":[]}}})");
}

// Two refusals are told apart: a missing or non-string identifier is a parameter error, -32602,
// while a string that matches no inspected frame, whatever its form, is -32000.
TEST_F(OfflineCacheAgentTest, FrameIdentifiersThatNameNoFrameAreRefused) {
  struct Case {
    const char* command;
    const char* expect;
  };
  const Case cases[] = {
      // No parameters: one error, at the identifier's name.
      {R"({"id":1,"method":"OfflineCache.getManifestAddress"})",
       R"({"error":{"code":-32602,"message":"parameters are missing or of the wrong kind",)"
       R"("data":"frameId: string needed"},"id":1})"},
      {R"({"id":1,"method":"OfflineCache.getManifestAddress","params":{"frameId":4}})",
       R"({"error":{"code":-32602,"message":"parameters are missing or of the wrong kind",)"
       R"("data":"frameId: string needed"},"id":1})"},
      {R"({"id":1,"method":"OfflineCache.getManifestAddress","params":{"frameId":"1.999999"}})",
       R"({"error":{"code":-32000,"message":"no inspected frame has that identifier"},"id":1})"},
      {R"({"id":1,"method":"OfflineCache.getCacheForFrame","params":{"frameId":"no period"}})",
       R"({"error":{"code":-32000,"message":"no inspected frame has that identifier"},"id":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Reply(c.command), c.expect);
  }
  // A frame of another page is not one of the agent's.
  InProcessFrame* other = NewFrame("https", "z.example");
  // This frame exists and has a valid identifier, so the refusal rests on its lying outside the
  // tree under root_.
  EXPECT_EQ(
      ForFrame("getManifestAddress", other),
      R"({"error":{"code":-32000,"message":"no inspected frame has that identifier"},"id":1})");
}

TEST_F(OfflineCacheAgentTest, StatusChangesReachOnlyAnEnabledAgent) {
  TableCacheHost& host = hosts_[root_];
  host.info.manifest_address = "https://a.example/m";
  host.has_status = true;
  host.status.status = 2;
  OfflineCacheStatusChanged(root_);
  EXPECT_TRUE(channel_.notifications.empty());

  (void)Reply(R"({"id":1,"method":"OfflineCache.enable"})");
  // Enabling has just sent the network state; it is dropped so that the count below covers the
  // status change alone.
  channel_.notifications.clear();
  OfflineCacheStatusChanged(root_);
  ASSERT_EQ(channel_.notifications.size(), 1u);
  // The notification's parameters are the listed frame's record, member for member.
  std::string listed = Reply(R"({"id":2,"method":"OfflineCache.listFramesWithManifest"})");
  // Cuts the parameters out of the notification: substr drops the text up to the params value and
  // pop_back drops the outer closing brace, leaving the bare frame record to place inside the
  // expected list.
  std::string params = channel_.notifications[0].substr(
      std::string(R"({"method":"OfflineCache.statusChanged","params":)").size());
  params.pop_back();
  EXPECT_EQ(listed, R"({"id":2,"result":{"frames":[)" + params + "]}}");

  // Dispose takes the agent out of its kind's set, so the hook below finds nobody to tell.
  agent_->Dispose();
  channel_.notifications.clear();
  OfflineCacheStatusChanged(root_);
  EXPECT_TRUE(channel_.notifications.empty());
}

}  // namespace
}  // namespace engine
