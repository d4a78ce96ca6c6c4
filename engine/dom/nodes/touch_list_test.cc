/*
 * Checks how touch lists are kept per event scope: first the record one scope context creates on
 * demand, then the copies an event path fills in for every scope it crosses. The second test
 * builds a host with an open shadow tree, so the same touch must appear with a different target on
 * each side of the boundary.
 */
#include "engine/dom/events/touch_list.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using TouchListTest = DomTest;

// The record is lazy: touch_lists() stays null until EnsureTouchLists() runs, and a second call
// returns the same record. The lists are separate objects, so a touch appended to the changed list
// leaves touches() empty, and item(1) on a list of one touch gives null.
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

// Each scope on a path gets its own copies of the touches, retargeted as that scope sees them.
TEST_F(TouchListTest, APathRetargetsTouchesPerScopeAndLeavesOutTouchesOfNoNode) {
  Element* host = NewElement("div");
  document()->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = NewElement("span");
  root->AppendChild(inner, &errors_);
  EventPath path(inner, nullptr);
  // The path starts at the span inside the shadow tree and goes on through the host, which gives
  // two scopes: the shadow tree and the document. The size is asserted so that the loop at the end
  // covers both.
  path.Initialize();
  ASSERT_EQ(path.scope_contexts().size(), 2u);

  Touch::Init init;
  init.identifier = 3;
  auto* touches = MakeGarbageCollected<TouchList>();
  touches->Append(MakeGarbageCollected<Touch>(inner, init));
  touches->Append(
      MakeGarbageCollected<Touch>(MakeGarbageCollected<TestEventTarget>(document(), true), init));
  auto* changed = MakeGarbageCollected<TouchList>();
  changed->Append(MakeGarbageCollected<Touch>(host, init));
  // The target list is passed as null here; each scope must still end up with a target list, an
  // empty one.
  path.AdjustTouchLists(touches, nullptr, changed);

  for (EventScopeContext* context : path.scope_contexts()) {
    bool inside = context->scope() == inner->scope();
    SCOPED_TRACE(inside ? "shadow tree" : "document");
    TouchListsRecord* lists = context->touch_lists();
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->touches()->length(), 1u);  // the window's touch is in no scope
    // The span is visible only inside the shadow tree, so the document's copy names the host
    // instead.
    EXPECT_EQ(lists->touches()->item(0)->target(), inside ? static_cast<Node*>(inner) : host);
    EXPECT_EQ(lists->touches()->item(0)->identifier(), 3);
    EXPECT_NE(lists->touches()->item(0), touches->item(0));  // a copy
    EXPECT_EQ(lists->target_touches()->length(), 0u);
    ASSERT_EQ(lists->changed_touches()->length(), 1u);
    // The host lies in the document, which a listener inside the shadow tree may see, so both
    // scopes keep it as the target.
    EXPECT_EQ(lists->changed_touches()->item(0)->target(), host);
  }
}

}  // namespace
}  // namespace engine
