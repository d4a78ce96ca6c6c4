// HtmlRootElement: the root element of HTML documents (tag html). Its manifest attribute is a URL
// attribute. The parser hears that the document element exists from the document itself when
// the element becomes its first element child (Document::UpdateDocumentElement).
//
//   auto* root = engine::HtmlRootElement::Create(*document);
//   document->AppendChild(root, &errors);
//
// FIXME: the application cache a manifest selects, and the frame loader client's notices that
// the document element is available (and the scripts waiting for it), wait for a loader that has
// them; nothing in the runtime asks for either yet. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HTML_ROOT_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_HTML_ROOT_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class HtmlRootElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static HtmlRootElement* Create(Document& document);
  explicit HtmlRootElement(Document* document);

  // True only for the manifest attribute.
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_ROOT_ELEMENT_H_
