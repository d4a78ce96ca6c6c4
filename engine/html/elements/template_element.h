// TemplateElement: the HTML template element, whose contents live in a fragment of an inert
// document (the template-content document of the template's document: no frame, no scripts, no
// loads, no layout) instead of among its children. The markup parser puts a template's children
// there; cloning, importing and the markup serializer reach them through Content.
//
//   auto* t = engine::TemplateElement::Create(*document);
//   engine::DocumentFragment* content = t->Content();        // the same fragment every time
//   content->document() == document->EnsureTemplateDocument();
//   parent->AppendChild(content->Clone(/*deep=*/true), &errors); // the copies join the page
//
// The contents are made at most once, follow the template into other documents, and live as
// long as the template. TemplateContentFragment keeps its template alive. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_TEMPLATE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_TEMPLATE_ELEMENT_H_

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"

namespace engine {

class TemplateElement;

// The contents of one template: a fragment of the template-content document.
class TemplateContentFragment final : public DocumentFragment {
 public:
  // A fragment of `content_document` owned by `owner`.
  TemplateContentFragment(Document* content_document, TemplateElement* owner);

  bool IsTemplateContent() const override { return true; }
  Element* TemplateContentOwner() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  TemplateElement* owner_;
};

class TemplateElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static TemplateElement* Create(Document& document);
  explicit TemplateElement(Document* document);

  // The contents, made on first use in the template-content document of the element's
  // document (a template-content document is its own).
  TemplateContentFragment* Content();
  DocumentFragment* TemplateContentIfMade() const override { return content_; }
  DocumentFragment* EnsureTemplateContent() override { return Content(); }

  // A copy with the attributes and, when `deep`, copies of the children and of the contents'
  // children (descendant templates' contents too).
  Node* Clone(bool deep) override;
  // The contents follow the element into the new document's template-content document.
  void DidMoveToNewDocument(Document* old_document) override;
  void Trace(GcTracer* tracer) const override;

 private:
  TemplateContentFragment* content_ = nullptr;
};

// The element as a template (null for any other node).
TemplateElement* ToTemplateElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_TEMPLATE_ELEMENT_H_
