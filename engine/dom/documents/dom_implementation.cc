/*
 * Creates new documents and doctypes on behalf of a context document, and gives that document the
 * single object through which scripts reach this factory. New documents start from an init that
 * carries the context document and its origin; their first nodes are then created by the new
 * document itself and appended in tree order. Only a refused name is reported to the caller, while
 * errors from the fixed steps go to a local state that nobody reads.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/documents/dom_implementation.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

RefString Text8(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

// A null context is accepted and leaves the origin as the init made it.
DocumentInit InitFor(Document* context) {
  DocumentInit init = DocumentInit::Create("", nullptr);
  init.context_document = context;
  if (context != nullptr) init.origin = context->origin_ref();
  return init;
}

}  // namespace

// The namespace adds at most one flag to the XML one: 64 and 32 give 96 for SVG, 64 and 2 give 66
// for HTML. It is compared as an exact string.
XmlDocument* DomImplementation::CreateDocument(const RefString& namespace_uri,
                                               const RefString& qualified_name,
                                               DocumentType* doctype, BindingErrorState* errors) {
  const DomNames& names = GetDomNames();
  uint8_t class_flags = kDocumentClassXml;
  if (namespace_uri == names.svg_namespace.string()) {
    class_flags |= kDocumentClassSvg;
  } else if (namespace_uri == names.html_namespace.string()) {
    class_flags |= kDocumentClassXhtml;
  }
  XmlDocument* document = XmlDocument::Create(InitFor(document_), class_flags);
  Element* element = nullptr;
  if (!qualified_name.IsEmpty()) {
    // Created before the doctype is attached, so a refused name returns null with the caller's
    // doctype still where it was. The error state must arrive clean, since an earlier error would
    // also end the call here.
    element = document->CreateElementNS(namespace_uri, qualified_name, errors);
    if (errors->HadError()) return nullptr;
  }
  BindingErrorState ignored;
  // The doctype goes in first, because it has to precede the document element.
  if (doctype != nullptr) document->AppendChild(doctype, &ignored);
  if (element != nullptr) document->AppendChild(element, &ignored);
  return document;
}

DocumentType* DomImplementation::CreateDocumentType(const RefString& qualified_name,
                                                    const RefString& public_id,
                                                    const RefString& system_id,
                                                    BindingErrorState* errors) {
  InternedString prefix;
  InternedString local_name;
  // Prefix and local name are needed only for the check; the doctype receives the whole qualified
  // name.
  if (!Document::ParseQualifiedName(qualified_name, &prefix, &local_name, errors)) return nullptr;
  return document_->CreateDocumentType(qualified_name, public_id, system_id);
}

// The held factory is a plain value with a raw pointer, so the document has to be reported here to
// stay alive as long as this object does.
void DomImplementationObject::Trace(GcTracer* tracer) const {
  tracer->TraceMember(implementation_.document());
}

DomImplementationObject* Document::implementation() {
  if (implementation_ == nullptr) {
    implementation_ = MakeGarbageCollected<DomImplementationObject>(this);
    // The document may already have been marked when the pointer is stored, so the collector has
    // to be told of the new reference.
    HeapWriteBarrier(this, implementation_);
  }
  return implementation_;
}

HtmlDocument* DomImplementation::CreateHtmlDocument(const RefString& title) {
  HtmlDocument* document = HtmlDocument::Create(InitFor(document_));
  BindingErrorState ignored;
  const RefString empty = Text8("");
  document->AppendChild(document->CreateDocumentType(Text8("html"), empty, empty), &ignored);
  Element* html = document->CreateElement(Text8("html"), &ignored);
  Element* head = document->CreateElement(Text8("head"), &ignored);
  Element* body = document->CreateElement(Text8("body"), &ignored);
  document->AppendChild(html, &ignored);
  html->AppendChild(head, &ignored);
  html->AppendChild(body, &ignored);
  // Tests for null, not for empty: an empty title still gets a title element with an empty text
  // node, and only the null string leaves the head without children.
  if (!title.IsNull()) {
    Element* title_element = document->CreateElement(Text8("title"), &ignored);
    head->AppendChild(title_element, &ignored);
    title_element->AppendChild(document->CreateTextNode(title), &ignored);
  }
  return document;
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DomImplementationObject::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "DOMImplementation", kWrapperClassIdOther << 1};

}  // namespace engine
