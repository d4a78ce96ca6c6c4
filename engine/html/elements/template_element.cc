/*
 * Keeps a template's contents in a separate fragment that belongs to an inert document, made on
 * the first call to Content and then cached. Cloning a template or moving it to another document
 * does not make its contents if they do not exist yet. Template and fragment trace each other, so
 * the collector keeps both while either is reachable.
 */
#include "engine/html/elements/template_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

QualifiedName* TemplateTag() {
  static QualifiedName* const tag = HtmlTagName("template");
  return tag;
}

}  // namespace

TemplateContentFragment::TemplateContentFragment(Document* content_document, TemplateElement* owner)
    : DocumentFragment(content_document, kDocumentFragmentConstructionFlags), owner_(owner) {}

Element* TemplateContentFragment::TemplateContentOwner() const { return owner_; }

void TemplateContentFragment::Trace(GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  CollectChildrenGuarded(tracer);
}

TemplateElement* TemplateElement::Create(Document& document) {
  return MakeNode<TemplateElement>(&document);
}

TemplateElement::TemplateElement(Document* document) : HtmlElement(TemplateTag(), document) {}

TemplateContentFragment* TemplateElement::Content() {
  if (content_ != nullptr) return content_;
  Document* document = this->document();
  // Nothing is cached on this path, so a later call can still make the contents.
  if (document == nullptr) return nullptr;
  content_ = MakeNode<TemplateContentFragment>(document->EnsureTemplateContentDocument(), this);
  // The template's wrapper keeps the contents' wrapper alive: a trace of wrappers under way
  // must see the new contents.
  WrapperWriteBarrier(this, content_);
  return content_;
}

Node* TemplateElement::Clone(bool deep) {
  // The copy's own children, and the contents of the templates among them, come from the base.
  Node* copy = Element::Clone(deep);
  // Contents are copied only if they were made: a template never asked for its own gives a copy
  // that makes them on demand.
  if (!deep || content_ == nullptr || copy == nullptr || !copy->IsElementNode()) return copy;
  if (DocumentFragment* copy_content = static_cast<Element*>(copy)->EnsureTemplateContent()) {
    content_->CloneChildrenInto(copy_content);
  }
  return copy;
}

void TemplateElement::DidMoveToNewDocument(Document* old_document) {
  HtmlElement::DidMoveToNewDocument(old_document);
  Document* document = this->document();
  // Contents not made yet need no move, since Content uses the document the element has when it is
  // called.
  if (content_ == nullptr || document == nullptr) return;
  MoveNodeToNodeScope(document->EnsureTemplateContentDocument(), content_);
}

void TemplateElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(content_);
  TraceExtraData(tracer);
}

TemplateElement* ToTemplateElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  // The record's address identifies the class. TemplateElement is final, so no subclass with a
  // record of its own can be missed.
  if (element->GetWrapperTypeRecord() != &TemplateElement::kWrapperTypeRecord) return nullptr;
  return static_cast<TemplateElement*>(element);
}

}  // namespace engine
