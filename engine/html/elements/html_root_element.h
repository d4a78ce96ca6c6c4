// HtmlRootElement: the root element of HTML documents (tag html). Its manifest attribute is a URL
// attribute. When the document's parser inserts it, it has the loader's application cache host
// pick a cache (the manifest's, or the one the document came from), tells the parser that the
// document element exists, and tells the frame's loader client the same (script forbidden for
// that call) before the client runs the scripts that waited for it. A fragment parse (no parser
// on the document) does none of this.
//
//   auto* root = engine::HtmlRootElement::Create(*document);
//   document->AppendChild(root, &errors);
//
// Main thread only.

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

  // Run by the parser after it appended the element to its document.
  void OnInsertedByParser();
  // Asks the frame loader's application cache host to select the document's cache: nothing
  // without a host, or for a document script opened (not loaded by a navigation).
  void SelectApplicationCache();
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_ROOT_ELEMENT_H_
