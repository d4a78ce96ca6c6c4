/*
 * Turns markup into a document fragment by parsing it inside a detached div and moving the
 * resulting nodes over.
 */
#include "engine/editing/commands/markup_fragment_stand_in.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"

namespace engine {

DocumentFragment* CreateFragmentFromMarkup(Document* document, const RefString& markup) {
  if (document == nullptr) return nullptr;
  DocumentFragment* fragment = document->CreateDocumentFragment();
  Element* holder = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
  BindingErrorState errors;
  holder->SetInnerHtml(markup, &errors);
  // A failed parse gives an empty fragment rather than null.
  if (errors.HadError()) return fragment;
  // Appending a child takes it out of the holder, so the first child is the next one until none
  // remain.
  while (Node* child = holder->firstChild()) {
    fragment->AppendChild(child, &errors);
    if (errors.HadError()) break;
  }
  return fragment;
}

}  // namespace engine
