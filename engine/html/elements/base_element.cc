/*
 * Keeps the document's base URL and target in step with its base elements, and resolves an
 * element's own href. Attribute changes, insertion and removal first run the parent class's
 * handling and then have the document process its base elements again, provided the connected tree
 * is involved. Href stands apart from that state: it starts from the document's URL, so the base
 * currently in force does not affect it.
 */
#include "engine/html/elements/base_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/html_names.h"

namespace engine {

BaseElement* BaseElement::Create(Document& document) { return MakeNode<BaseElement>(&document); }

namespace {

QualifiedName* BaseTag() {
  static QualifiedName* const tag = HtmlTagName("base");
  return tag;
}

}  // namespace

BaseElement::BaseElement(Document* document) : HtmlElement(BaseTag(), document) {}

void BaseElement::OnAttributeChanged(const AttributeChange& change) {
  HtmlElement::OnAttributeChanged(change);
  // A change made while disconnected can be skipped, because InsertedInto triggers the same
  // processing on connection. An href or target in a namespace is not the HTML attribute and is
  // ignored.
  if (!IsConnected() || !change.name->namespace_uri().IsNull()) return;
  const InternedString& local_name = change.name->local_name();
  if (local_name.string().EqualsCString("href") || local_name.string().EqualsCString("target")) {
    document()->ProcessBaseElement();
  }
}

int32_t BaseElement::InsertedInto(ParentNode* insertion_point) {
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  if (insertion_point->IsConnected()) document()->ProcessBaseElement();
  return result;
}

void BaseElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  // The tree being left is what matters here: removal from a disconnected subtree does not alter
  // the document's base.
  if (insertion_point->IsConnected()) document()->ProcessBaseElement();
}

runtime_base::ParsedUrl BaseElement::Href() const {
  static const InternedString href_attr("href");
  Document* document = this->document();
  if (document == nullptr) return runtime_base::ParsedUrl();
  runtime_base::ParsedUrl document_url(document->url());
  RefString href = const_cast<BaseElement*>(this)->GetAttributeByName(href_attr.string());
  // A blank href does not leave here. It is stripped to an empty reference and resolved, which
  // drops the fragment that an absent href keeps.
  if (href.IsNull()) return document_url;
  runtime_base::ParsedUrl resolved = document_url.Resolve(Utf8Text(StripMarkupSpaces(href)));
  return resolved.is_valid() ? resolved : runtime_base::ParsedUrl();
}

}  // namespace engine
