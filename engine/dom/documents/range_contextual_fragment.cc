// A range's contextual fragment: markup parsed as the children of the element where the range
// starts would be. It lives with the document's markup operations because it needs the parser.

#include <stdint.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/documents/xml_document_builder.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/markup_document_parser.h"

namespace engine {
namespace {

// The parser's content policy for contextual fragments: scripting content is kept.
constexpr int32_t kContextualFragmentPolicy = 2;

// The context element of a vector-graphics document that has no document element yet: the
// element such a document is rooted in.
Element* CreateDocumentContextElement(Document* document) {
  QualifiedNameRef name = QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(), InternedString("svg"), GetDomNames().svg_namespace));
  return document->CreateElement(name.get());
}

// The element markup is parsed in when the range's start gives none.
Element* DocumentDefaultContext(Document* document) {
  if ((document->class_flags() & kDocumentClassSvg) != 0) {
    if (Element* root = document->documentElement()) return root;
    return CreateDocumentContextElement(document);
  }
  if (Element* body = document->Body()) return body;
  QualifiedNameRef body_name = QualifiedNameRef::Adopt(HtmlTagName("body"));
  return document->CreateElement(body_name.get());
}

bool IsHtmlElementNamed(const Node* node, const InternedString& tag) {
  return node->IsHtmlElement() && static_cast<const Element*>(node)->HasHtmlTagName(tag);
}

}  // namespace

DocumentFragment* Range::CreateContextualFragment(const RefString& markup,
                                                  BindingErrorState* errors) {
  static const InternedString html_tag("html");
  static const InternedString head_tag("head");
  static const InternedString body_tag("body");

  Node* container = start_.container();
  int32_t offset = start_.Offset();
  Element* context = nullptr;
  bool document_default =
      offset == 0 && (container->IsDocumentNode() || container->IsDocumentFragment());
  if (!document_default) {
    if (container->IsElementNode()) {
      context = static_cast<Element*>(container);
    } else if (!container->IsShadowRoot() && container->parentNode() != nullptr &&
               container->parentNode()->IsElementNode()) {
      context = static_cast<Element*>(container->parentNode());
    }
  }
  if (context != nullptr && IsHtmlElementNamed(context, html_tag)) context = nullptr;
  if (context == nullptr) context = DocumentDefaultContext(owner_);

  DocumentFragment* fragment = context->document()->CreateDocumentFragment();
  if (context->document()->IsXmlDocument()) {
    // XML markup, whose scripts run once the fragment is inserted.
    std::u16string text;
    text.reserve(markup.Length());
    for (uint32_t i = 0; i < markup.Length(); ++i) text.push_back(markup[i]);
    std::string error;
    if (!BuildXmlFragment(fragment, context, text, &error, /*scripts_run=*/true)) {
      errors->ThrowDomException(kSyntaxErrorCode, "The markup is not a well-formed XML fragment.");
      return nullptr;
    }
    return fragment;
  }
  MarkupDocumentParser* parser =
      MarkupDocumentParser::CreateForFragment(fragment, context, kContextualFragmentPolicy);
  parser->Append(markup);
  parser->Finish();
  parser->Detach();
  if (errors->HadError()) return nullptr;

  // html, head and body elements at the top level give way to their children, which are then
  // walked in their turn.
  Node* node = fragment->firstChild();
  while (node != nullptr) {
    if (!IsHtmlElementNamed(node, html_tag) && !IsHtmlElementNamed(node, head_tag) &&
        !IsHtmlElementNamed(node, body_tag)) {
      node = node->nextSibling();
      continue;
    }
    Node* first_child = node->firstChild();
    Node* next = first_child != nullptr ? first_child : node->nextSibling();
    while (Node* child = node->firstChild()) {
      fragment->InsertBefore(child, node, errors);
      if (errors->HadError()) return nullptr;
    }
    fragment->RemoveChild(node, errors);
    if (errors->HadError()) return nullptr;
    node = next;
  }
  return fragment;
}

}  // namespace engine
