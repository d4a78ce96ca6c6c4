/*
 * Drives events through a small attached tree, a div holding a span, and checks what listeners on
 * either element observe. Each test swaps its own lambda into a recording listener's on_event,
 * dispatches on the span, then compares what was gathered. The cases follow a click into its
 * DOMActivate event, mouse dispatch with and without a canvas region, the input-interest queries,
 * and listener removal across a shadow root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/events/pointer_event.h"
#include "engine/dom/events/ui_event.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class NodeEventDispatchTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    parent_ = NewElement("div");
    child_ = NewElement("span");
    document()->AppendChild(parent_, &errors_);
    parent_->AppendChild(child_, &errors_);
  }

  // Makes a fresh event on every call, so a default-handled flag set on one click cannot show up
  // on the next.
  UIEvent* Click(int32_t detail) {
    UIEventInit init;
    init.bubbles = true;
    init.cancelable = true;
    init.detail = detail;
    return MakeGarbageCollected<UIEvent>(Str("click"), init, EventTimeNow());
  }

  Element* parent_ = nullptr;
  Element* child_ = nullptr;
  DomLog log_;
};

// A click activates its target once, with the click's detail and the click underlying.
TEST_F(NodeEventDispatchTest, ClickDispatchesOneActivationAtItsTarget) {
  std::vector<std::pair<int32_t, Event*>> heard;
  RecordingEventListener* listener = RecordEvents(parent_, &log_, {"DOMActivate"});
  // The listener sits on the div while the activation is aimed at the span, so hearing it here
  // also shows that the activation bubbles.
  listener->on_event = [&](Node* target, Event* event) {
    EXPECT_EQ(target, child_);
    heard.emplace_back(static_cast<UIEvent*>(event)->detail(), event->underlying_event());
  };
  // A detail of 3 differs from the 0 that DefaultEventHandler uses for events that are not UI
  // events.
  UIEvent* click = Click(3);
  EXPECT_EQ(child_->DispatchTrustedEvent(click), kDispatchNotCanceled);
  // DefaultEventHandler returns early on a node that is not the event's target, so the bubbling
  // click adds no second activation for the div. The assert also guards the indexing of heard[0].
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, 3);
  EXPECT_EQ(heard[0].second, click);
  EXPECT_FALSE(click->HasFlag(kEventDefaultHandled));

  // Canceling the activation marks the click handled by default.
  listener->on_event = [](Node*, Event* event) { event->PreventDefault(); };
  UIEvent* canceled = Click(1);
  child_->DispatchTrustedEvent(canceled);
  EXPECT_TRUE(canceled->HasFlag(kEventDefaultHandled));
  EXPECT_EQ(child_->DispatchDOMActivateEvent(0, nullptr), kDispatchCanceledByListener);
}

// A node's mouse dispatch sends the mouse event alone: the pointer event before it is the
// frame's pointer handling's, so it never comes twice.
TEST_F(NodeEventDispatchTest, MouseDispatchSendsNoPointerEventOfItsOwn) {
  std::vector<std::string> types;
  RecordingEventListener* listener = RecordEvents(
      child_, &log_,
      {"pointermove", "pointerdown", "pointerup", "mousemove", "mousedown", "mouseup"});
  listener->on_event = [&](Node*, Event* event) { types.push_back(Utf8(event->type())); };
  PlatformMouseEvent input;
  input.header.modifiers = kModifierLeftButton;
  for (const char* type : {"mousemove", "mousedown", "mouseup"}) {
    SCOPED_TRACE(type);
    // One vector serves all three rounds; uncleared, the second would hold mousemove and
    // mousedown.
    types.clear();
    child_->DispatchMouseEvent(input, InternedString(type), 1, nullptr);
    EXPECT_EQ(types, std::vector<std::string>{type});
  }
}

// The canvas hit region under the pointer travels with the mouse event.
TEST_F(NodeEventDispatchTest, MouseEventsCarryTheirCanvasRegion) {
  RecordingEventListener* listener = RecordEvents(child_, &log_, {"mousedown", "click"});
  std::vector<std::string> regions;
  listener->on_event = [&](Node*, Event* event) {
    const RefString& region = static_cast<MouseEvent*>(event)->region();
    regions.push_back(region.IsNull() ? "(none)" : Utf8(region));
  };
  PlatformMouseEvent input;
  child_->DispatchMouseEvent(input, InternedString("mousedown"), 1, nullptr, Str("left"));
  // With the region argument left out the event's region is null, and "left" from the previous
  // dispatch does not carry over.
  child_->DispatchMouseEvent(input, InternedString("click"), 1, nullptr);
  EXPECT_EQ(regions, (std::vector<std::string>{"left", "(none)"}));
}

TEST_F(NodeEventDispatchTest, RespondsToInputItListensFor) {
  EXPECT_FALSE(child_->WillRespondToMouseMoveEvents());
  EXPECT_FALSE(child_->WillRespondToMouseClickEvents());
  EXPECT_FALSE(child_->WillRespondToTouchEvents());
  // Less obvious types are enough: mouseout counts as mouse-move interest, DOMActivate as click
  // interest, touchcancel as touch interest.
  RecordEvents(child_, &log_, {"mouseout", "DOMActivate", "touchcancel"});
  EXPECT_TRUE(child_->WillRespondToMouseMoveEvents());
  EXPECT_TRUE(child_->WillRespondToMouseClickEvents());
  EXPECT_TRUE(child_->WillRespondToTouchEvents());
  // A listener on the child does not make its parent respond.
  EXPECT_FALSE(parent_->WillRespondToMouseClickEvents());
}

TEST_F(NodeEventDispatchTest, RecursiveRemovalReachesShadowTrees) {
  ShadowRoot* root = child_->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner = NewElement("b");
  root->AppendChild(inner, &errors_);
  for (Node* node :
       {static_cast<Node*>(parent_), static_cast<Node*>(root), static_cast<Node*>(inner)}) {
    RecordEvents(node, &log_, {"click"});
  }
  // The span has no listener itself, yet the walk must pass through it: div, span, shadow root,
  // then the inner element.
  parent_->RemoveAllEventListenersRecursively();
  EXPECT_FALSE(parent_->HasEventListeners());
  EXPECT_FALSE(root->HasEventListeners());
  EXPECT_FALSE(inner->HasEventListeners());
}

}  // namespace
}  // namespace engine
