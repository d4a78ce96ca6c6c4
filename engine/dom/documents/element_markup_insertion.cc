// Replacing an element, or the children of an element or a shadow root, by parsed markup,
// inserting at the four positions around and inside an element, and the joined text of an
// element's text children.

#include <stdint.h>

#include <limits>
#include <string>
#include <string_view>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/documents/xml_document_builder.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// The parser's content policy that keeps scripting content (script elements, event handler
// attributes) in the fragment.
constexpr int32_t kAllowScriptingContent = 0;

// The joined text stays within what one string can hold.
constexpr uint64_t kMaxStringLength = std::numeric_limits<int32_t>::max();

enum class Position { kBeforeBegin, kAfterBegin, kBeforeEnd, kAfterEnd, kNone };

Position PositionOf(const RefString& where) {
  if (EqualsIgnoringAsciiCase(where, "beforebegin")) return Position::kBeforeBegin;
  if (EqualsIgnoringAsciiCase(where, "afterbegin")) return Position::kAfterBegin;
  if (EqualsIgnoringAsciiCase(where, "beforeend")) return Position::kBeforeEnd;
  if (EqualsIgnoringAsciiCase(where, "afterend")) return Position::kAfterEnd;
  return Position::kNone;
}

void ThrowWithText(BindingErrorState* errors, int32_t code, const std::string& message) {
  RefString text;
  MakeRefStringFromUtf8(&text, message.data(), message.size());
  errors->ThrowDomException(code, text);
}

void ThrowBadPosition(BindingErrorState* errors, const RefString& where) {
  ThrowWithText(errors, kSyntaxErrorCode,
                "The position '" + RefStringToUtf8(where) +
                    "' is not one of 'beforeBegin', 'afterBegin', 'beforeEnd' and 'afterEnd'.");
}

// `markup` parsed as the children of `context` would be (null: of a body). An XML document's
// markup is parsed as XML, with the namespaces in scope at the context; markup that is not
// well-formed reports a syntax error and gives null.
DocumentFragment* ParseFragment(Document* document, Element* context, const RefString& markup,
                                BindingErrorState* errors) {
  DocumentFragment* fragment = document->CreateDocumentFragment();
  if (document->IsXmlDocument()) {
    std::u16string text;
    text.reserve(markup.Length());
    for (uint32_t i = 0; i < markup.Length(); ++i) text.push_back(markup[i]);
    std::string error;
    if (!BuildXmlFragment(fragment, context, text, &error)) {
      ThrowWithText(errors, kSyntaxErrorCode,
                    "The markup is not a well-formed XML fragment: " + error + ".");
      return nullptr;
    }
    return fragment;
  }
  MarkupDocumentParser* parser =
      MarkupDocumentParser::CreateForFragment(fragment, context, kAllowScriptingContent);
  parser->Append(markup);
  parser->Finish();
  parser->Detach();
  return fragment;
}

// A text node followed by a text node takes over the second one's data; the second one goes.
void MergeWithNextText(Node* node, BindingErrorState* errors) {
  if (node == nullptr || !node->IsTextNode()) return;
  Node* next = node->nextSibling();
  if (next == nullptr || !next->IsTextNode()) return;
  static_cast<CharacterData*>(node)->AppendData(static_cast<CharacterData*>(next)->data());
  if (ParentNode* parent = next->parentNode()) parent->RemoveChild(next, errors);
}

}  // namespace

void Element::SetOuterHtml(const RefString& markup, BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  if (parent == nullptr) {
    errors->ThrowDomException(kNoModificationAllowedErrorCode,
                              "The element has no parent to hold the markup.");
    return;
  }
  if (!parent->IsElementNode()) {
    ThrowWithText(errors, kNoModificationAllowedErrorCode,
                  "This element's parent is of type '" + RefStringToUtf8(parent->nodeName()) +
                      "', which is not an element node.");
    return;
  }
  // Held across the replacement, which may run script through mutation events.
  Node* previous = previousSibling();
  Node* next = nextSibling();
  DocumentFragment* fragment =
      ParseFragment(document(), static_cast<Element*>(parent), markup, errors);
  if (fragment == nullptr || errors->HadError()) return;
  parent->ReplaceChild(fragment, this, errors);
  if (errors->HadError()) return;
  if (next != nullptr) {
    MergeWithNextText(next->previousSibling(), errors);
    if (errors->HadError()) return;
  }
  MergeWithNextText(previous, errors);
}

RefString Element::OuterHtml(BindingErrorState* errors) const {
  return CreateFragmentMarkup(*this, MarkupScope::kIncludeNode, errors);
}

RefString Element::InnerHtml(BindingErrorState* errors) const {
  return CreateFragmentMarkup(*this, MarkupScope::kChildrenOnly, errors);
}

RefString ShadowRoot::InnerHtml(BindingErrorState* errors) const {
  return CreateFragmentMarkup(*this, MarkupScope::kChildrenOnly, errors);
}

// The host is the context the markup is parsed in, as its own children would be.
void ShadowRoot::SetInnerHtml(const RefString& markup, BindingErrorState* errors) {
  DocumentFragment* fragment = ParseFragment(DocumentFragment::document(), host(), markup, errors);
  if (fragment == nullptr || errors->HadError()) return;
  RemoveChildren();
  AppendChild(fragment, errors);
}

void Element::SetInnerHtml(const RefString& markup, BindingErrorState* errors) {
  DocumentFragment* fragment = ParseFragment(document(), this, markup, errors);
  if (fragment == nullptr || errors->HadError()) return;
  // A template's markup is its contents'.
  ParentNode* target = EnsureTemplateContent();
  if (target == nullptr) target = this;
  target->RemoveChildren();
  target->AppendChild(fragment, errors);
}

Node* Element::InsertAtAdjacentPosition(const RefString& where, Node* node,
                                        BindingErrorState* errors) {
  ParentNode* parent = parentNode();
  Node* inserted = nullptr;
  switch (PositionOf(where)) {
    case Position::kBeforeBegin:
      if (parent == nullptr) return nullptr;
      inserted = parent->InsertBefore(node, this, errors);
      break;
    case Position::kAfterBegin:
      inserted = InsertBefore(node, firstChild(), errors);
      break;
    case Position::kBeforeEnd:
      inserted = AppendChild(node, errors);
      break;
    case Position::kAfterEnd:
      if (parent == nullptr) return nullptr;
      inserted = parent->InsertBefore(node, nextSibling(), errors);
      break;
    case Position::kNone:
      ThrowBadPosition(errors, where);
      return nullptr;
  }
  if (errors->HadError()) return nullptr;
  return inserted != nullptr ? node : nullptr;
}

Element* Element::AdjacentInsertionContext(const RefString& where, BindingErrorState* errors) {
  switch (PositionOf(where)) {
    case Position::kBeforeBegin:
    case Position::kAfterEnd: {
      ParentNode* parent = parentNode();
      if (parent != nullptr && parent->IsElementNode()) return static_cast<Element*>(parent);
      errors->ThrowDomException(kNoModificationAllowedErrorCode, "The element has no parent.");
      return nullptr;
    }
    case Position::kAfterBegin:
    case Position::kBeforeEnd:
      return this;
    case Position::kNone:
      break;
  }
  ThrowBadPosition(errors, where);
  return nullptr;
}

Element* Element::InsertAdjacentElement(const RefString& where, Element* element,
                                        BindingErrorState* errors) {
  Node* inserted = InsertAtAdjacentPosition(where, element, errors);
  return inserted != nullptr ? static_cast<Element*>(inserted) : nullptr;
}

void Element::InsertAdjacentText(const RefString& where, const RefString& text,
                                 BindingErrorState* errors) {
  InsertAtAdjacentPosition(where, document()->CreateTextNode(text), errors);
}

void Element::InsertAdjacentHtml(const RefString& where, const RefString& markup,
                                 BindingErrorState* errors) {
  Element* context = AdjacentInsertionContext(where, errors);
  if (context == nullptr) return;
  // Markup for the root element of an HTML document is parsed as a body's children.
  static const InternedString html_tag("html");
  if (document()->IsHtmlDocument() && context->HasHtmlTagName(html_tag)) context = nullptr;
  DocumentFragment* fragment = ParseFragment(document(), context, markup, errors);
  if (fragment == nullptr) return;
  InsertAtAdjacentPosition(where, fragment, errors);
}

RefString Element::JoinTextChildren() const {
  uint64_t total = 0;
  uint32_t count = 0;
  const CharacterData* only = nullptr;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsTextNode()) continue;
    total += static_cast<const CharacterData*>(child)->data().Length();
    if (total > kMaxStringLength) return InternedString("").string();
    only = static_cast<const CharacterData*>(child);
    ++count;
  }
  if (count == 0) return InternedString("").string();
  if (count == 1) return only->data();
  StringAccumulator joined;
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!child->IsTextNode()) continue;
    joined.AppendSpan(
        RefStringSpan::FromRefString(static_cast<const CharacterData*>(child)->data()));
  }
  RefString out;
  joined.ToString(&out);
  return out;
}

}  // namespace engine
