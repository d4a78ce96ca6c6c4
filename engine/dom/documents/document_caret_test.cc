/*
 * Checks which place a caret lookup reports when the hit test is scripted by the test. The fixture
 * builds a document in a fake frame, and each test sets hit_node, calls CaretRangeFromPoint and
 * looks at the range. Helpers append elements and open shadow roots, so that a hit can lie several
 * trees deep.
 */
#include <gtest/gtest.h>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// A laid-out document in a recording frame whose hit tests find a node of the test's choosing.
class DocumentCaretTest : public testing::Test {
 protected:
  DocumentCaretTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        style_(&log_),
        layout_(&log_),
        services_({.style = &style_, .layout = &layout_, .frame = &frames_}) {}
  void SetUp() override {
    document_ = frames_.NewFrame("a")->document;
    document_->Initialize();
  }
  void TearDown() override {
    // The node pointer is dropped before the frames are cleared and the heap is collected, so the
    // hooks hold no pointer to a collected node.
    frames_.hit_node = nullptr;
    frames_.Clear();
    CollectGarbageNow();
  }
  static RefString Str(const char* text) {
    RefString out;
    MakeRefString(&out, text);
    return out;
  }
  Element* Append(Node* parent, const char* tag) {
    BindingErrorState errors;
    Element* element = document_->CreateElement(Str(tag), &errors);
    // The cast is unchecked, so parent must be a node that can have children.
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors);
    return element;
  }
  ShadowRoot* OpenShadow(Element* host) {
    BindingErrorState errors;
    return host->AttachShadow(Str("open"), false, false, &errors);
  }

  // Declared first because members are built in declaration order: its initializer sets up the
  // heap before the others exist. The stored value is just 0.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  Document* document_ = nullptr;
};

TEST_F(DocumentCaretTest, ANodeInsideShadowTreesGivesThePlaceBeforeItsOutermostHost) {
  Element* body = Append(document_, "body");
  Append(body, "p");
  Element* outer_host = Append(body, "div");
  ShadowRoot* outer_root = OpenShadow(outer_host);
  ASSERT_NE(outer_root, nullptr);
  Append(outer_root, "span");
  Element* inner_host = Append(outer_root, "div");
  ShadowRoot* inner_root = OpenShadow(inner_host);
  ASSERT_NE(inner_root, nullptr);
  // The climb takes two steps: inner_host is child 1 of outer_root, after the span, then
  // outer_host is child 1 of body, after the p. The result is (body, 1).
  frames_.hit_node = Append(inner_root, "b");

  Range* range = document_->CaretRangeFromPoint(12, 34);
  ASSERT_NE(range, nullptr);
  EXPECT_DOUBLE_EQ(frames_.hit_x, 12);
  EXPECT_DOUBLE_EQ(frames_.hit_y, 34);
  EXPECT_EQ(range->start().container(), body);
  EXPECT_EQ(range->start().Offset(), 1);
  EXPECT_TRUE(range->IsCollapsed());

  // A node of the document's own tree is its own place.
  frames_.hit_node = body;
  range = document_->CaretRangeFromPoint(0, 0);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->start().container(), body);
  EXPECT_EQ(range->start().Offset(), 0);

  // A hit test that finds nothing gives no range.
  frames_.hit_node = nullptr;
  EXPECT_EQ(document_->CaretRangeFromPoint(0, 0), nullptr);
}

TEST_F(DocumentCaretTest, ADocumentWithoutALayoutViewHasNoCaretPosition) {
  Document* frameless = Document::Create(DocumentInit::Create("about:blank", nullptr));
  // A hit is on offer, so the null result comes from the document and not from a miss.
  frames_.hit_node = document_;
  EXPECT_EQ(frameless->CaretRangeFromPoint(0, 0), nullptr);
}

}  // namespace
}  // namespace engine
