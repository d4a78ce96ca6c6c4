/*
 * Checks which nodes count as inert while elements sit in a document's top layer, within one
 * document and across a parent and a child frame. The fixture installs HasModalMark as the modal
 * test, and Add builds elements that carry the mark on request. Each check then puts elements in
 * the parent's top layer, asks IsInertForInteraction, and takes them out again.
 */
#include "engine/dom/nodes/node_inertness.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Top-layer elements with a data-modal attribute are modal.
bool HasModalMark(const Element& element) {
  // Presence decides, not the value: Add sets an empty string, which is not null.
  return !element.GetStoredAttribute(AttributeName("data-modal")).IsNull();
}

// Documents of a parent frame and of a child frame whose owner element is in the parent.
class NodeInertnessTest : public testing::Test {
 protected:
  NodeInertnessTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_}),
        previous_test_(SetModalElementTest(&HasModalMark)) {}
  // The modal test is process-wide state, so the earlier one is put back for whatever runs next.
  ~NodeInertnessTest() override { SetModalElementTest(previous_test_); }
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  Element* Add(Node* parent, bool modal = false) {
    Document* document =
        parent->IsDocumentNode() ? static_cast<Document*>(parent) : parent->document();
    Element* element = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
    if (modal) {
      RefString empty;
      MakeRefString(&empty, "");
      element->SetAttribute(AttributeName("data-modal"), empty);
    }
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors_);
    EXPECT_FALSE(errors_.HadError());
    return element;
  }

  // Declared first so that its initialiser sets up the heap before any other member is built; the
  // value itself is only 0.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  ScopedDomServices services_;
  ModalElementTest previous_test_;
  BindingErrorState errors_;
};

TEST_F(NodeInertnessTest, AModalElementMakesTheRestOfItsDocumentAndItsChildFramesInert) {
  TestFrame* parent = frames_.NewFrame("parent");
  TestFrame* child = frames_.NewFrame("child", parent);
  Element* root = Add(parent->document);
  Element* modal = Add(root, /*modal=*/true);
  Element* inside = Add(modal);
  Element* plain_layer = Add(root);
  Element* owner = Add(root);
  // Links the child frame to the parent's tree: for `framed`, the child document has no modal
  // element, so the answer comes from asking about `owner`.
  child->owner_element = owner;
  Element* framed = Add(Add(child->document));
  struct Case {
    const char* label;
    Element* layer;  // added to the parent document's top layer, or null
    bool inside_inert;
    bool owner_inert;
  } cases[] = {
      {"no top layer", nullptr, false, false},
      {"a top-layer element that is not modal", plain_layer, false, false},
      {"a modal element", modal, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.layer != nullptr) parent->document->AddToTopLayer(c.layer);
    EXPECT_EQ(IsInertForInteraction(*inside), c.inside_inert);
    // Shares the expectation of `inside`, because the modal element counts as its own inclusive
    // ancestor.
    EXPECT_EQ(IsInertForInteraction(*modal), c.inside_inert);
    EXPECT_EQ(IsInertForInteraction(*owner), c.owner_inert);
    // The child frame's document is inert with its owner element.
    EXPECT_EQ(IsInertForInteraction(*framed), c.owner_inert);
    EXPECT_EQ(IsInertForInteraction(*child->document), c.owner_inert);
    if (c.layer != nullptr) parent->document->RemoveFromTopLayer(c.layer);
  }
  // The topmost modal element decides: one shown above the first takes over.
  Element* second = Add(root, /*modal=*/true);
  parent->document->AddToTopLayer(modal);
  // The search runs from the end of the layer, so `second` is met first; `inside` lies in `modal`
  // but not in `second`, and turns inert.
  parent->document->AddToTopLayer(second);
  EXPECT_TRUE(IsInertForInteraction(*inside));
  EXPECT_FALSE(IsInertForInteraction(*second));
  parent->document->RemoveFromTopLayer(second);
  parent->document->RemoveFromTopLayer(modal);
}

}  // namespace
}  // namespace engine
