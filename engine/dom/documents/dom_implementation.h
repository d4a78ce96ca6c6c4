// DomImplementation: the document's factory of new documents that scripts reach as
// document.implementation (createDocument and createHTMLDocument). New documents have no frame;
// they take the context document's origin.
//
//   engine::DomImplementation implementation(document);
//   engine::XmlDocument* svg = implementation.CreateDocument(svg_namespace, Str("svg"), nullptr,
//                                                            &errors);
//   engine::HtmlDocument* html = implementation.CreateHtmlDocument(Str("Title"));
//
// A plain value of one caller; the documents it makes are ordinary collected nodes. Scripts reach
// it through DomImplementationObject, the document's one collected holder of it.

#ifndef ENGINE_DOM_DOCUMENTS_DOM_IMPLEMENTATION_H_
#define ENGINE_DOM_DOCUMENTS_DOM_IMPLEMENTATION_H_

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class DocumentType;
class HtmlDocument;
class XmlDocument;

class DomImplementation {
 public:
  explicit DomImplementation(Document* document) : document_(document) {}

  Document* document() const { return document_; }

  // An XML document: class flags 96 for the SVG namespace, 66 for the HTML namespace, else 64.
  // A non-empty qualified name gives it a document element (after `doctype`, when given); a name
  // that createElementNS refuses reports its error into `errors` and gives null.
  XmlDocument* CreateDocument(const RefString& namespace_uri, const RefString& qualified_name,
                              DocumentType* doctype, BindingErrorState* errors);
  // An HTML document holding the HTML doctype and html, head and body elements; a title that is
  // not the null string gets a title element in the head (empty when the title is empty).
  HtmlDocument* CreateHtmlDocument(const RefString& title);
  // A doctype of the context document; a name that is no qualified name is refused with the
  // qualified-name check's code (4 or 14) and gives null.
  DocumentType* CreateDocumentType(const RefString& qualified_name, const RefString& public_id,
                                   const RefString& system_id, BindingErrorState* errors);

 private:
  Document* document_;
};

// document.implementation: made once per document, on first request.
class DomImplementationObject final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  explicit DomImplementationObject(Document* document) : implementation_(document) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  DomImplementation& implementation() { return implementation_; }

 private:
  DomImplementation implementation_;
};

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_DOM_IMPLEMENTATION_H_
