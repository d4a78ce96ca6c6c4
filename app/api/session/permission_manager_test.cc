#include "app/api/session/permission_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/api/session/page_preferences.h"
#include "app/api/session/test/test_pages.h"
#include "base/callback/bind.h"
#include "runtime_base/plugins/plugin_host.h"

namespace app {
namespace {

struct HandlerCall {
  runtime_base::HostedPage* page;
  int32_t kind;
  PermissionResponse respond;
};

class PermissionManagerTest : public testing::Test {
 protected:
  // A handler that records its calls for the test to answer.
  PermissionRequestHandler RecordingHandler() {
    return base::BindRepeating(
        [](std::vector<HandlerCall>* calls, runtime_base::HostedPage* page, int32_t kind,
           PermissionResponse respond) {
          calls->push_back({page, kind, std::move(respond)});
        },
        &calls_);
  }
  PermissionStatusReply Collect(std::vector<std::vector<int32_t>>* replies) {
    return base::BindOnce(
        [](std::vector<std::vector<int32_t>>* replies, std::vector<int32_t> statuses) {
          replies->push_back(std::move(statuses));
        },
        replies);
  }

  TestPage page_{41};
  TestFrame frame_{&page_};
  std::vector<HandlerCall> calls_;
  std::vector<std::vector<int32_t>> replies_;
};

TEST_F(PermissionManagerTest, WithoutHandlerEveryKindIsGrantedAtOnce) {
  PermissionManager manager;
  auto* policy = runtime_base::ProcessGrants::Get();
  int64_t grants = policy->special_permission_grants();
  EXPECT_EQ(manager.RequestPermissions({3, 1, 5}, &frame_, "app://x", true, Collect(&replies_)),
            -1);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0], (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(policy->special_permission_grants(), grants + 1);
  EXPECT_TRUE(policy->HasSpecialPermissionRight(41));

  // An empty list answers with an empty list, and a single permission passes its status on.
  EXPECT_EQ(manager.RequestPermissions({}, &frame_, "", false, Collect(&replies_)), -1);
  ASSERT_EQ(replies_.size(), 2u);
  EXPECT_TRUE(replies_[1].empty());
  int32_t single = -5;
  manager.RequestPermission(
      4, &frame_, "", false,
      base::BindOnce([](int32_t* out, int32_t status) { *out = status; }, &single));
  EXPECT_EQ(single, kPermissionGranted);
}

TEST_F(PermissionManagerTest, HandlerIsAskedPerKindAndTheReplyWaitsForEveryAnswer) {
  PermissionManager manager;
  manager.SetRequestHandler(RecordingHandler());
  EXPECT_EQ(manager.RequestPermissions({7, 2}, &frame_, "app://x", true, Collect(&replies_)), 1);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].kind, 7);
  EXPECT_EQ(calls_[1].kind, 2);
  EXPECT_EQ(calls_[0].page, &page_);

  calls_[1].respond.Run(kPermissionGranted);
  EXPECT_TRUE(replies_.empty());
  // A repeated answer for the same permission does not count as the missing one.
  calls_[1].respond.Run(kPermissionDenied);
  EXPECT_TRUE(replies_.empty());
  calls_[0].respond.Run(kPermissionDenied);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0], (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(manager.pending_request_count(), 0u);
  // Late answers find nothing; the next request gets the next id.
  calls_[0].respond.Run(kPermissionGranted);
  EXPECT_EQ(replies_.size(), 1u);
  EXPECT_EQ(manager.RequestPermissions({9}, &frame_, "", false, Collect(&replies_)), 2);
}

TEST_F(PermissionManagerTest, RemovingTheHandlerAnswersPendingRequestsOfLivePages) {
  PagePreferences::CreateFromValues(&page_, base::ValueDictionary());
  TestPage gone_page(42);
  TestFrame gone_frame(&gone_page);
  PermissionManager manager;
  manager.SetRequestHandler(RecordingHandler());
  manager.RequestPermissions({3, 4}, &frame_, "", false, Collect(&replies_));
  manager.RequestPermissions({5}, &frame_, "", false, Collect(&replies_));
  // No record for process 42: its page counts as gone and hears nothing.
  manager.RequestPermissions({6}, &gone_frame, "", false, Collect(&replies_));
  calls_[0].respond.Run(kPermissionGranted);
  ASSERT_TRUE(replies_.empty());

  manager.SetRequestHandler(PermissionRequestHandler());
  ASSERT_EQ(replies_.size(), 2u);
  EXPECT_EQ(replies_[0], (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(replies_[1], (std::vector<int32_t>{1}));
  EXPECT_EQ(manager.pending_request_count(), 0u);
  // Answers arriving after the removal find nothing.
  calls_[1].respond.Run(kPermissionGranted);
  EXPECT_EQ(replies_.size(), 2u);
}

TEST_F(PermissionManagerTest, CancelAnswersUnlessThePageIsGone) {
  PagePreferences::CreateFromValues(&page_, base::ValueDictionary());
  PermissionManager manager;
  manager.SetRequestHandler(RecordingHandler());
  int32_t live = manager.RequestPermissions({3}, &frame_, "", false, Collect(&replies_));
  int32_t dying = manager.RequestPermissions({3}, &frame_, "", false, Collect(&replies_));
  manager.CancelPermissionRequest(live);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0], (std::vector<int32_t>{1}));

  page_.set_being_destroyed(true);
  manager.CancelPermissionRequest(dying);
  manager.CancelPermissionRequest(999);
  EXPECT_EQ(replies_.size(), 1u);
  EXPECT_EQ(manager.pending_request_count(), 0u);
}

TEST_F(PermissionManagerTest, AnswerAfterTheManagerDiedDoesNothing) {
  auto manager = std::make_unique<PermissionManager>();
  manager->SetRequestHandler(RecordingHandler());
  manager->RequestPermissions({3}, &frame_, "", false, Collect(&replies_));
  manager.reset();
  calls_[0].respond.Run(kPermissionGranted);
  EXPECT_TRUE(replies_.empty());
}

TEST(PendingRequestTableTest, RemovalsDuringAWalkWaitForItsEnd) {
  PendingRequestTable table;
  for (int i = 0; i < 3; ++i) table.Add(std::make_unique<PendingPermissionRequest>());
  std::vector<int32_t> visited;
  table.Walk([&](int32_t id, PendingPermissionRequest*) {
    visited.push_back(id);
    if (id == 1) {
      table.Remove(2);
      table.Remove(1);
      // Still found until the walk ends.
      EXPECT_NE(table.Lookup(1), nullptr);
    }
  });
  EXPECT_EQ(visited, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(table.Lookup(1), nullptr);
  EXPECT_EQ(table.Lookup(2), nullptr);
  EXPECT_EQ(table.size(), 1u);
  table.Walk([&](int32_t, PendingPermissionRequest*) { table.Clear(); });
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.Add(std::make_unique<PendingPermissionRequest>()), 4);
}

}  // namespace
}  // namespace app
