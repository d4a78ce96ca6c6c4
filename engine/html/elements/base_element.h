// BaseElement: the HTML base element. Its href and target set the document's base URL and base
// target, the first of each in tree order winning; the document recomputes both whenever a base
// element is connected, disconnected, or changes either attribute while connected.
//
//   auto* base = engine::BaseElement::Create(*document);
//   base->SetAttribute(engine::AttributeName("href"), text("https://b.example/"));
//   head->AppendChild(base, &errors);         // document->base_url() is now https://b.example/
//   base->Href().text();                      // "https://b.example/"
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_BASE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_BASE_ELEMENT_H_

#include "engine/dom/nodes/element.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class BaseElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static BaseElement* Create(Document& document);
  explicit BaseElement(Document* document);

  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

  // What the element's href names: without the attribute, the document's URL; else the value
  // without leading and trailing markup spaces resolved against the document's URL (not its base
  // URL), or the empty URL when that does not resolve.
  runtime_base::ParsedUrl Href() const;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_BASE_ELEMENT_H_
