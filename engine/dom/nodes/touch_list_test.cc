#include "engine/dom/events/touch_list.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using TouchListTest = DomTest;

TEST_F(TouchListTest, AScopeMakesItsThreeTouchListsOnce) {
  auto* context = MakeGarbageCollected<EventScopeContext>(ScopeOf(document()));
  EXPECT_EQ(context->touch_lists(), nullptr);
  TouchListsRecord* lists = context->EnsureTouchLists();
  EXPECT_EQ(context->EnsureTouchLists(), lists);
  EXPECT_NE(lists->touches(), lists->target_touches());
  EXPECT_NE(lists->target_touches(), lists->changed_touches());
  EXPECT_EQ(lists->touches()->length(), 0u);
  Touch::Init init;
  init.identifier = 7;
  auto* touch = MakeGarbageCollected<Touch>(document(), init);
  lists->changed_touches()->Append(touch);
  EXPECT_EQ(lists->changed_touches()->item(0), touch);
  EXPECT_EQ(lists->changed_touches()->item(1), nullptr);
  EXPECT_EQ(lists->touches()->length(), 0u);
  EXPECT_EQ(touch->identifier(), 7);
}

}  // namespace
}  // namespace engine
