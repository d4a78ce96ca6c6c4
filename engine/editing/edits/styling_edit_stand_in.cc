// Stand-in for the styling edit (see styling_edit.h).

#include "engine/dom/nodes/element.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/style/style_snapshot.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// The new edit only records its inputs; nothing in the document changes until the edit is applied.
// The element and the two range positions keep their defaults in this form.
StylingEdit* StylingEdit::CreateForSelection(Document* document, StyleSnapshot* style,
                                             EditInputType input_kind, int32_t property_level) {
  auto* edit = MakeGarbageCollected<StylingEdit>(document);
  edit->style_ = style;
  // The barrier comes after the store, so that a collection already under way learns of the
  // reference the edit now holds.
  HeapWriteBarrier(edit, style);
  edit->input_kind_ = input_kind;
  edit->property_level_ = property_level;
  return edit;
}

StylingEdit* StylingEdit::CreateForElement(Element* element, bool remove_only) {
  auto* edit = MakeGarbageCollected<StylingEdit>(element->document());
  edit->element_ = element;
  HeapWriteBarrier(edit, element);
  edit->remove_only_ = remove_only;
  return edit;
}

StylingEdit* StylingEdit::CreateForRange(Document* document, StyleSnapshot* style,
                                         const Position& start, const Position& end) {
  auto* edit = MakeGarbageCollected<StylingEdit>(document);
  edit->style_ = style;
  HeapWriteBarrier(edit, style);
  edit->range_start_ = start;
  edit->range_end_ = end;
  // Positions are held by value, so the heap references to report are the anchor nodes inside the
  // two copies.
  HeapWriteBarrier(edit, start.AnchorNode());
  HeapWriteBarrier(edit, end.AnchorNode());
  return edit;
}

void StylingEdit::DoApply(EditAbortFlag*) {
  // FIXME: the styling edit applies and removes inline and paragraph styles here.
}

// Must name each heap reference the factories store: a node reachable only through a field left
// out here could be collected while the edit still points to it.
void StylingEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(style_);
  tracer->TraceMember(element_);
  tracer->TraceMember(range_start_.AnchorNode());
  tracer->TraceMember(range_end_.AnchorNode());
  CompoundEdit::Trace(tracer);
}

}  // namespace engine
