/*
 * Builds small frame trees and asks Frame::CheckNavigationPermission and Frame::CanAccess who may
 * navigate whom, by sandbox flags, origin, user activation and opener. The CanAccess tests also
 * look at the traces of a navigation of the top frame: a feature counted on the page and one
 * histogram sample. The remaining tests cover features counted by cross-origin documents and the
 * numbering of frames. The histogram, the blocking switch, the DOM hooks and the id registry are
 * reached through static accessors and not owned by a test, so tests compare with an earlier
 * reading or put the state back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/sample_store.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The histogram is looked up by name, so counts left by earlier checks are still in it. Callers
// therefore read it before and after a check and compare, instead of expecting an absolute number.
int32_t TopNavigationSamples(int32_t sample) {
  return base::LinearBucketHistogram::GetOrCreate(kTopNavigationHistogram, 1, 4, 5,
                                                  base::kReportingFlag)
      ->CopySamples()
      ->GetCount(sample);
}

class FrameNavigationCheckTest : public FrameTest {
 protected:
  // The switch is not part of the fixture, and the last row of the sampling test leaves it on.
  // Without this reset, later tests would run with blocking enabled.
  void TearDown() override {
    TopNavigationBlockingSwitch::Current() = {};
    FrameTest::TearDown();
  }
};

// Sample 2 is the one a same-origin child records when it acts on its top frame, so an unchanged
// count shows that a frame acting on itself is not taken for that case.
TEST_F(FrameNavigationCheckTest, AFrameMayActOnItselfCountingNothing) {
  InProcessFrame* main = NewFrame("https", "a.example");
  int32_t samples = TopNavigationSamples(2);
  EXPECT_TRUE(Frame::CanAccess(main, main));
  EXPECT_FALSE(main->page()->feature_use_recorder().IsCounted(kTopNavigationFeature));
  EXPECT_EQ(TopNavigationSamples(2), samples);
}

// All four frames share one origin, so the refusal for the sibling can come only from the sandbox
// flag.
TEST_F(FrameNavigationCheckTest, ASandboxedFrameNavigatesItsDescendantsButNotItsSiblings) {
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* sandboxed = NewFrame("https", "a.example", main);
  InProcessFrame* descendant = NewFrame("https", "a.example", sandboxed);
  InProcessFrame* sibling = NewFrame("https", "a.example", main);
  // Only this document gets the flag, and its child already exists by then. The descendant can
  // therefore still reach the sibling in the last expectation.
  sandboxed->document()->EnforceSandboxFlags(kSandboxNavigation);
  std::string reason;
  EXPECT_TRUE(Frame::CheckNavigationPermission(sandboxed, descendant, &reason));
  EXPECT_FALSE(Frame::CheckNavigationPermission(sandboxed, sibling, &reason));
  EXPECT_NE(reason.find("not a frame above it"), std::string::npos) << reason;
  EXPECT_TRUE(Frame::CanAccess(sandboxed, descendant));
  EXPECT_FALSE(Frame::CanAccess(sandboxed, sibling));
  // Unsandboxed, the same-origin sibling may be navigated.
  EXPECT_TRUE(Frame::CanAccess(descendant, sibling));
}

// A document counts a feature on its page only while its frame cannot reach its top frame's
// origin; a frame of the top's origin under a cross-origin parent is not cross-origin to the top.
TEST_F(FrameNavigationCheckTest, AFeatureCountsOnlyWhereTheFrameIsCrossOriginToItsTop) {
  // The documents reach the frame layer through its hooks, as in a page.
  DomFrameHooks* before = DomServices::Current().frame;
  // This replaces the frame hooks that were saved just above, and the last line of the test puts
  // them back. The checks in between are EXPECTs, which do not leave the function on failure; an
  // ASSERT could skip the restore.
  InstallFrameDomHooks();
  InProcessFrame* main = NewFrame("https", "a.example");
  InProcessFrame* same = NewFrame("https", "a.example", main);
  InProcessFrame* cross = NewFrame("https", "b.example", main);
  InProcessFrame* back_home = NewFrame("https", "a.example", cross);
  struct Case {
    InProcessFrame* frame;
    uint16_t feature;
    bool counted;
  };
  // The frames are all checked against the same recorder, so each row uses its own feature number.
  // If the last row reused 1806, it would find the count made by the cross-origin frame and fail.
  const Case cases[] = {
      {main, 809, false}, {same, 1757, false}, {cross, 1806, true}, {back_home, 1846, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(c.frame->IsCrossOriginToTop(), c.counted);
    c.frame->document()->CountFeatureIfCrossOriginToTop(c.feature);
    EXPECT_EQ(main->page()->feature_use_recorder().IsCounted(c.feature), c.counted);
  }
  DomServices::Current().frame = before;
}

// A set flag takes a permission away. kSandboxTopNavigation refuses the top frame unless a gesture
// is active, and adding kSandboxTopNavigationByUserActivation refuses it even then.
TEST_F(FrameNavigationCheckTest, SandboxedTopNavigation) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool gesture;
    bool allowed;
  } cases[] = {
      {"top navigation allowed", kSandboxNavigation, false, true},
      {"by activation, without a gesture", kSandboxNavigation | kSandboxTopNavigation, false,
       false},
      {"by activation, during a gesture", kSandboxNavigation | kSandboxTopNavigation, true, true},
      {"not allowed at all",
       kSandboxNavigation | kSandboxTopNavigation | kSandboxTopNavigationByUserActivation, true,
       false},
  };
  // Each row builds a new tree, so flags enforced for one row do not reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InProcessFrame* main = NewFrame("https", "a.example");
    InProcessFrame* child = NewFrame("https", "b.example", main);
    child->document()->EnforceSandboxFlags(c.flags);
    std::string reason;
    if (c.gesture) {
      // The gesture lasts until the end of this block, so the check has to run inside it.
      UserActivationScope gesture(nullptr);
      EXPECT_EQ(Frame::CheckNavigationPermission(child, main, &reason), c.allowed) << reason;
    } else {
      EXPECT_EQ(Frame::CheckNavigationPermission(child, main, &reason), c.allowed) << reason;
    }
  }
}

// The sample tells the kind of attempt, not its outcome: a cross-origin child without activation
// records 0 whether the switch lets it through or blocks it. With activation it records 1 and
// passes although the switch is on.
TEST_F(FrameNavigationCheckTest, TopNavigationsAreSampledAndBlockedOnlyWithTheSwitch) {
  struct Case {
    const char* name;
    const char* child_host;
    bool activated;
    bool blocking;
    bool allowed;
    int32_t sample;
  } cases[] = {
      {"same-origin child", "a.example", false, false, true, 2},
      {"cross-origin child, switch off", "b.example", false, false, true, 0},
      {"cross-origin child, switch on", "b.example", false, true, false, 0},
      {"cross-origin child with activation", "b.example", true, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopNavigationBlockingSwitch::Current().on = c.blocking;
    InProcessFrame* main = NewFrame("https", "a.example");
    InProcessFrame* child = NewFrame("https", c.child_host, main);
    if (c.activated) child->NotifyUserActivation();
    // Read right before the single CanAccess call, so that the rise of exactly one belongs to it.
    int32_t before = TopNavigationSamples(c.sample);
    EXPECT_EQ(Frame::CanAccess(child, main), c.allowed);
    EXPECT_EQ(TopNavigationSamples(c.sample), before + 1);
    // This holds for the blocked row too: the feature is counted even when access is refused.
    EXPECT_TRUE(main->page()->feature_use_recorder().IsCounted(kTopNavigationFeature));
  }
}

// The frames are separate top frames of different origins, so neither ancestry nor origin grants
// access, and the first check fails until the opener is set.
TEST_F(FrameNavigationCheckTest, AFrameThatOpenedATopFrameMayNavigateIt) {
  InProcessFrame* opener_page = NewFrame("https", "a.example");
  InProcessFrame* opened = NewFrame("https", "b.example");
  InProcessFrame* other = NewFrame("https", "c.example");
  EXPECT_FALSE(Frame::CanAccess(opener_page, opened));
  opened->set_opener(opener_page);
  EXPECT_TRUE(Frame::CanAccess(opener_page, opened));
  // A frame whose origin reaches the opener may too.
  InProcessFrame* same_as_opener = NewFrame("https", "a.example");
  EXPECT_TRUE(Frame::CanAccess(same_as_opener, opened));
  EXPECT_FALSE(Frame::CanAccess(other, opened));
}

// Ids are given on first request, not on creation. The registry outlives the test, so the first id
// is only known to be at least 1. If it is 7, the second frame gets 8, and 9 when it asks again
// after detaching.
TEST_F(FrameNavigationCheckTest, FrameIdsRiseAndAreNeverGivenTwice) {
  FrameIdRegistry& registry = FrameIdRegistry::Instance();
  InProcessFrame* first = NewFrame("https", "a.example");
  InProcessFrame* second = NewFrame("https", "a.example", first);
  InProcessFrame* never_asked = NewFrame("https", "a.example", first);
  uint32_t first_id = registry.IdForFrame(first);
  EXPECT_GE(first_id, 1u);
  EXPECT_EQ(registry.IdForFrame(first), first_id);
  uint32_t second_id = registry.IdForFrame(second);
  EXPECT_EQ(second_id, first_id + 1);
  EXPECT_EQ(registry.FrameForId(second_id), second);
  second->Detach();
  EXPECT_EQ(registry.FrameForId(second_id), nullptr);
  EXPECT_EQ(registry.IdForFrame(second), second_id + 1);
  never_asked->Detach();
  // A frame that never asked has no id to give up, and 0 can say so because the ids given start at
  // 1.
  EXPECT_EQ(registry.TakeIdOfFrame(never_asked), 0u);
  EXPECT_EQ(registry.IdForFrame(first), first_id);
}

}  // namespace
}  // namespace engine
