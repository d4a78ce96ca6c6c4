/*
 * Checks through a scripted frame client that type 0 echoes the default it is given, while type 1
 * questions the client and remembers the answer, which feature_questions makes visible.
 */
#include "engine/dom/nodes/context_feature_switches.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"

#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

TEST(ContextFeatureSwitchesTest, AnswersAreCachedPerDefaultAndAskedAgainForAnotherOne) {
  runtime_base::SetUpEngineHeap();
  DomLog log;
  TestFrameHooks frames(&log);
  ScopedDomServices services({.frame = &frames});
  TestFrame* frame = frames.NewFrame("a");
  Document* document = frame->document;
  ContextFeatureSwitches* switches = document->context_feature_switches();
  EXPECT_EQ(switches, ContextFeatureSwitches::Default());
  // Type 0 answers the default it is asked with.
  EXPECT_TRUE(switches->IsEnabled(*document, 0, true));
  EXPECT_FALSE(switches->IsEnabled(*document, 0, false));
  // Type 1 asks the frame client's settings once per default.
  frame->feature_setting = 0;
  EXPECT_FALSE(switches->IsEnabled(*document, 1, true));
  // The repeated call with the same default is served from the cache, so the count of questions
  // stays at 1.
  EXPECT_FALSE(switches->IsEnabled(*document, 1, true));
  EXPECT_EQ(frame->feature_questions, 1);
  frame->feature_setting = 1;
  // The default changes from true to false here, so the remembered answer no longer fits and the
  // count goes to 2.
  EXPECT_TRUE(switches->IsEnabled(*document, 1, false));
  EXPECT_EQ(frame->feature_questions, 2);
  // Without settings the default answers.
  frame->feature_setting = -1;
  document->EnsureContextFeatureCache()->entry(1).state = ContextFeatureCache::kStale;
  EXPECT_TRUE(switches->IsEnabled(*document, 1, true));
  frames.Clear();
  CollectGarbageNow();
}

}  // namespace
}  // namespace engine
