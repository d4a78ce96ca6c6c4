#include "engine/editing/editor/default_paragraph.h"

#include "engine/dom/nodes/document.h"
#include "engine/html/html_element_classes.h"

namespace engine {

Element* MakeParagraphSeparatorElement(Document& document, uint32_t separator) {
  switch (separator) {
    case kDivisionParagraphSeparator:
      return DivElement::Create(document);
    case kParagraphElementSeparator:
      return ParagraphElement::Create(document);
    default:
      return nullptr;
  }
}

Element* MakeDefaultParagraph(Document& document) {
  // FIXME(merge): needs a reader of FrameEditor's paragraph separator kind from helper D (the
  // editor of the document's frame, FrameEditor::OfDocument); until it lands every document has
  // the editor's initial separator.
  return MakeParagraphSeparatorElement(document, kDivisionParagraphSeparator);
}

}  // namespace engine
