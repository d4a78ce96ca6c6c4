#include "engine/editing/editor/default_paragraph.h"

#include "engine/dom/nodes/document.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/html/elements/html_element_classes.h"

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
  // A document without a frame has no editor: it takes the separator an editor starts with.
  const FrameEditor* editor = FrameEditor::OfDocument(&document);
  return MakeParagraphSeparatorElement(document, editor != nullptr
                                                     ? editor->default_paragraph_separator()
                                                     : kDivisionParagraphSeparator);
}

}  // namespace engine
