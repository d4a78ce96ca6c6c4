/*
 * Checks what adding, removing and moving listeners does to a node and to its document. Adding one
 * creates the node's listener store and reports the type to the owning document, which keeps
 * listener-type bits and feature counts. The tests read those back, and use a shared log to see
 * whether listeners still run after a move between documents or a recursive removal.
 */
#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/test/event_test_support.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class NodeListenerTest : public DomTest {
 protected:
  // Every listener carries the same label, so a log line tells phase and node but not which
  // listener ran.
  LoggingListener* Listener() { return MakeGarbageCollected<LoggingListener>("l", &log_); }
  std::vector<std::string> log_;
};

TEST_F(NodeListenerTest, TheDocumentRemembersWhichTypesAreListenedFor) {
  Element* div = NewElement("div");
  // The flag marks a node that has an entry in the listener store map; a new element has none
  // until its first listener.
  EXPECT_FALSE(div->HasFlag(kNodeHasEventTargetData));
  LoggingListener* listener = Listener();
  div->AddListenerWithOptions(InternedString("DOMNodeInserted"), listener, false);
  div->AddListenerWithOptions(InternedString("webkitTransitionEnd"), listener, false);
  EXPECT_TRUE(div->HasFlag(kNodeHasEventTargetData));
  EXPECT_TRUE(document()->HasListenerType(kNodeInsertedListener | kTransitionEndListener));
  EXPECT_EQ(document()->FeatureUseCount(144), 1);
  // The bits stay when the listeners go.
  div->RemoveAllEventListeners();
  EXPECT_FALSE(div->HasEventListeners());
  EXPECT_TRUE(document()->HasListenerType(kNodeInsertedListener));
  // With mutation events disabled by the frame's settings the use is counted but the bit stays
  // clear.
  DomLog frame_log;
  TestFrameHooks frames(&frame_log);
  ScopedDomServices services({.frame = &frames});
  TestFrame* framed = frames.NewFrame("f");
  framed->feature_setting = 0;
  // Created by the framed document, so the listener added below reports there and not to the
  // fixture's document.
  Element* span =
      framed->document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("span")).get());
  span->AddListenerWithOptions(InternedString("DOMNodeRemoved"), listener, false);
  EXPECT_EQ(framed->document->FeatureUseCount(145), 1);
  EXPECT_FALSE(framed->document->HasListenerType(kNodeRemovedListener));
  frames.Clear();
}

TEST_F(NodeListenerTest, PointerEventListenersAreACountedFeature) {
  Element* div = NewElement("div");
  div->AddListenerWithOptions(InternedString("click"), Listener(), false);
  EXPECT_EQ(document()->FeatureUseCount(1347), 0);
  div->AddListenerWithOptions(InternedString("pointerdown"), Listener(), false);
  div->AddListenerWithOptions(InternedString("lostpointercapture"), Listener(), false);
  // Both listeners are on one element and still count 2: the feature is counted per listener
  // added, not per element.
  EXPECT_EQ(document()->FeatureUseCount(1347), 2);
}

TEST_F(NodeListenerTest, AMovedNodeTellsItsNewDocumentWhatItListensFor) {
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  Element* root = other->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
  other->AppendChild(root, &errors_);
  Element* moved = NewElement("b");
  moved->AddListenerWithOptions(InternedString("scroll"), Listener(), false);
  EXPECT_FALSE(other->HasListenerType(kScrollListener));
  // Appending under the other document's root moves the node across, and DidMoveToNewDocument then
  // reports each listened-for type to the new document.
  root->AppendChild(moved, &errors_);
  ASSERT_EQ(moved->document(), other.Get());
  EXPECT_TRUE(other->HasListenerType(kScrollListener));
  // Its listeners went with it.
  moved->DispatchEventInternal(Event::CreateWithCurrentTime(Str("scroll"), false, false));
  // Phase 2 is the at-target phase; the event does not bubble, and the single entry shows the
  // listener was carried over once, not doubled.
  EXPECT_EQ(log_, std::vector<std::string>{"l phase 2 at b"});
}

TEST_F(NodeListenerTest, RemovingListenersRecursivelyEmptiesTheSubtree) {
  Element* outer = NewElement("div");
  Element* inner = NewElement("p");
  outer->AppendChild(inner, &errors_);
  for (Element* element : {outer, inner})
    element->AddListenerWithOptions(InternedString("x"), Listener(), true);
  // The subtree was never attached to the document; the walk needs only the child links from the
  // node it starts at.
  outer->RemoveAllEventListenersRecursively();
  EXPECT_FALSE(outer->HasEventListeners());
  EXPECT_FALSE(inner->HasEventListeners());
  // The event bubbles from the inner element past the outer one, so a listener left on either
  // would write to the log.
  inner->DispatchEventInternal(Event::CreateWithCurrentTime(Str("x"), true, false));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine
