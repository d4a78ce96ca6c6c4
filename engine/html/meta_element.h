// MetaElement: the HTML meta element, as far as it acts on its document: one whose http-equiv is
// "content-security-policy" delivers its content as an enforced policy of the document when it is
// inserted into the document inside the head element. Later changes of its attributes, and its
// removal, change nothing: the policy stays in force.
//
//   auto* meta = engine::MetaElement::Create(*document);
//   meta->SetAttribute(engine::AttributeName("http-equiv"), text("Content-Security-Policy"));
//   meta->SetAttribute(engine::AttributeName("content"), text("script-src 'none'"));
//   head->AppendChild(meta, &errors);     // inline scripts of the document are refused from now
//
// Main thread only.

#ifndef ENGINE_HTML_META_ELEMENT_H_
#define ENGINE_HTML_META_ELEMENT_H_

#include "engine/dom/nodes/element.h"

namespace engine {

class Document;

class MetaElement final : public HtmlElement {
 public:
  static MetaElement* Create(Document& document);
  explicit MetaElement(Document* document);

  int32_t InsertedInto(ParentNode* insertion_point) override;

 private:
  void ProcessSecurityPolicy();
};

// Adds `header` (a header's value or a meta element's content) to the policies of `document`
// and, when evaluation is no longer allowed, makes the document's script context refuse it.
void DeliverSecurityPolicy(Document& document, const RefString& header, int32_t header_type,
                           int32_t header_source);

}  // namespace engine

#endif  // ENGINE_HTML_META_ELEMENT_H_
