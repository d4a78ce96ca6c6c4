// The active chain across frames: a hit on a child frame's element updates the child document,
// then the parent document with the frame's owner element.

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

class DocumentHoverTest : public testing::Test {
 protected:
  // Members are built in declaration order, so the comma expression in heap_ sets up the engine
  // heap before the frames and services exist; the 0 it stores means nothing.
  DocumentHoverTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}) {}
  // Runs before the members are destroyed, so the collection happens with the test services still
  // installed and the frames already cleared.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  // An element appended to `parent` (a document or element) of `document`.
  Element* Append(Document* document, Node* parent, const char* tag) {
    Element* element = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors_);
    return element;
  }

  // Has to stay the first member: its initializer is what prepares the heap for those below.
  // Likewise log_ precedes frames_, which takes its address.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  BindingErrorState errors_;
};

TEST_F(DocumentHoverTest, AChildFrameHitUpdatesTheChildThenTheParentWithTheOwnerElement) {
  TestFrame* parent = frames_.NewFrame("a");
  TestFrame* child = frames_.NewFrame("b", parent);
  Element* parent_root = Append(parent->document, parent->document, "html");
  Element* owner = Append(parent->document, parent_root, "iframe");
  // The walk from the child's document up to the parent's goes through the frame's owner element.
  child->owner_element = owner;
  Element* child_root = Append(child->document, child->document, "html");
  Element* pressed = Append(child->document, child_root, "div");

  // Called on the parent document with an element of the child: the child's chain is set first,
  // then the walk goes on from the iframe.
  parent->document->UpdateHoverActiveState(kHoverRequestActive, pressed);
  EXPECT_EQ(child->document->active_element(), pressed);
  EXPECT_TRUE(child_root->StateMapFlag2());
  EXPECT_EQ(parent->document->active_element(), owner);
  EXPECT_TRUE(parent_root->StateMapFlag2());

  // A second press while the chains are set changes neither.
  parent->document->UpdateHoverActiveState(kHoverRequestActive, child_root);
  // An active element is already set, so the press on child_root does not start a new chain.
  EXPECT_EQ(child->document->active_element(), pressed);

  // No flags means the button is up, which clears the chain in both documents.
  parent->document->UpdateHoverActiveState(0, pressed);
  EXPECT_EQ(child->document->active_element(), nullptr);
  EXPECT_EQ(parent->document->active_element(), nullptr);
  EXPECT_FALSE(owner->StateMapFlag2());
}

TEST_F(DocumentHoverTest, ATouchMoveWithAButtonDownStartsNoActiveChain) {
  TestFrame* frame = frames_.NewFrame("a");
  Element* root = Append(frame->document, frame->document, "html");
  // Active, move and touch together are the one combination of these flags that may not start a
  // chain.
  frame->document->UpdateHoverActiveState(
      kHoverRequestActive | kHoverRequestMove | kHoverRequestTouch, root);
  EXPECT_EQ(frame->document->active_element(), nullptr);
  // The same move without the touch flag does start one; it can because the call before left no
  // active element.
  frame->document->UpdateHoverActiveState(kHoverRequestActive | kHoverRequestMove, root);
  EXPECT_EQ(frame->document->active_element(), root);
}

}  // namespace
}  // namespace engine
