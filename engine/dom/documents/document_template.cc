// The inert document that holds the contents of a document's template elements.

#include "engine/dom/nodes/document.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

Document* Document::EnsureTemplateDocument() {
  // A template document answers with itself, so templates inside templates share one document.
  if (template_host_ != nullptr) return this;
  if (template_document_ != nullptr) return template_document_;
  DocumentInit init = DocumentInit::Create("about:blank", nullptr);
  Document* made;
  if (IsHtmlDocument()) {
    // An existing context document is passed on; failing that, a document with a frame serves as
    // the context itself.
    init.context_document =
        context_document_ != nullptr ? context_document_ : (frame_ != nullptr ? this : nullptr);
    made = HtmlDocument::Create(init);
  } else {
    made = Document::Create(init);
  }
  template_document_ = made;
  HeapWriteBarrier(this, made);
  // This back link is what the first check recognizes when the new document is asked in turn.
  made->template_host_ = this;
  HeapWriteBarrier(made, this);
  return made;
}

}  // namespace engine
