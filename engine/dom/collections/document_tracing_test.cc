// What a document keeps alive and what it only watches.

#include <gtest/gtest.h>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/throttling_allowed_scope.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "runtime_base/heap/gc_collector.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {
namespace {

using DocumentTracingTest = DomTest;

// Both ranges are in the document's set, but only one has a root handle, so the collection shows
// that the set itself holds nothing.
TEST_F(DocumentTracingTest, ARangeOnlyTheDocumentsSetHoldsIsCollected) {
  GcWeakRootHandle<Range> watched(Range::Create(document()));
  GcRootHandle<Range> kept(Range::Create(document()));
  ASSERT_EQ(document()->live_ranges().size(), 2u);
  CollectGarbageNow();
  EXPECT_EQ(watched.Get(), nullptr);
  EXPECT_NE(kept.Get(), nullptr);
  // The dead range's entry is gone from the set too, so later walks over the ranges cannot reach
  // it.
  EXPECT_EQ(document()->live_ranges().size(), 1u);
  EXPECT_TRUE(document()->live_ranges().Contains(kept.Get()));
}

TEST_F(DocumentTracingTest, TheElementsTheDocumentRemembersOutliveTheirRemoval) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  // Weak handles let the test look at the elements without keeping them alive.
  GcWeakRootHandle<Element> focused(NewElement("input"));
  GcWeakRootHandle<Element> hovered(NewElement("a"));
  GcWeakRootHandle<Element> active(NewElement("button"));
  GcWeakRootHandle<Element> autofocus(NewElement("textarea"));
  for (Element* element : {focused.Get(), hovered.Get(), active.Get(), autofocus.Get()}) {
    html->AppendChild(element, &errors_);
  }
  document()->set_focused_element(focused.Get());
  document()->set_hover_element(hovered.Get());
  document()->set_active_element(active.Get());
  document()->set_autofocus_element(autofocus.Get());
  // Once out of the tree, the elements have no parent holding them, which leaves the document's
  // own members to keep them.
  for (Element* element : {focused.Get(), hovered.Get(), active.Get(), autofocus.Get()}) {
    html->RemoveChild(element, &errors_);
  }
  // The removal fix-ups moved the focus and the hover away; the document is given them back.
  document()->set_focused_element(focused.Get());
  document()->set_hover_element(hovered.Get());
  CollectGarbageNow();
  for (Element* element : {focused.Get(), hovered.Get(), active.Get(), autofocus.Get()}) {
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->parentNode(), nullptr);
  }
  // With these members emptied, the next collection is free to take the elements.
  document()->set_focused_element(nullptr);
  document()->set_hover_element(nullptr);
  document()->set_active_element(nullptr);
  document()->set_autofocus_element(nullptr);
  CollectGarbageNow();
  EXPECT_EQ(active.Get(), nullptr);
  EXPECT_EQ(autofocus.Get(), nullptr);
}

// The context document's slot is registered for weak processing unless the pass skips weak
// registrations; only a registered slot is cleared when its document was not marked.
TEST_F(DocumentTracingTest, AContextDocumentIsClearedOnlyByPassesThatRegisterWeakSlots) {
  // Each mode gets a new pair of documents, since the first pass clears the context document's
  // slot.
  for (int32_t mode : {runtime_base::kGcPlainMarking, runtime_base::kGcSkipWeakRegistrations}) {
    SCOPED_TRACE(mode);
    DocumentInit init = DocumentInit::Create("", nullptr);
    init.context_document = Document::Create(DocumentInit::Create("", nullptr));
    GcRootHandle<Document> made(Document::Create(init));
    // From here the context document is reached only through the document under test.
    init.context_document = nullptr;
    {
      // The marking pass is set up by hand instead of running a full collection, so that the test
      // can choose the tracer's mode.
      runtime_base::GcMarkingHeap heap;
      runtime_base::GcMarkingState state{&heap};
      runtime_base::GcTracer tracer;
      tracer.marking_state = &state;
      tracer.mode = mode;
      made->Trace(&tracer);
      // Plays the part of the collector after marking: each registered slot's callback runs and
      // clears the slot if its target was not marked.
      for (const auto& weak : heap.weak_slots()) weak.callback(nullptr, weak.slot);
      // Tracing by hand leaves marks behind, which would make objects look already marked to the
      // next pass.
      runtime_base::ClearGcMarks(CurrentGcThreadData());
    }
    // One comparison covers both modes: plain marking expects a null pointer, and the skipping
    // mode expects the pointer to be kept.
    EXPECT_EQ(made->context_document() == nullptr, mode == runtime_base::kGcPlainMarking);
  }
}

TEST_F(DocumentTracingTest, ThrottlingIsAllowedUntilTheOutermostScopeEnds) {
  EXPECT_FALSE(ThrottlingAllowedScope::IsAllowed());
  {
    ThrottlingAllowedScope outer;
    {
      ThrottlingAllowedScope inner;
      EXPECT_TRUE(ThrottlingAllowedScope::IsAllowed());
    }
    // The end of an inner scope must not end the permission that the outer one gave.
    EXPECT_TRUE(ThrottlingAllowedScope::IsAllowed());
  }
  EXPECT_FALSE(ThrottlingAllowedScope::IsAllowed());
  for (char16_t space : {u'\t', u'\n', u'\f', u'\r', u' '}) EXPECT_FALSE(IsNotHtmlSpace(space));
  // The vertical tab and the no-break space count as spaces elsewhere, but not in HTML.
  for (char16_t other : {u'\v', u'\0', u'a', u'\u00a0'}) EXPECT_TRUE(IsNotHtmlSpace(other));
}

}  // namespace
}  // namespace engine
