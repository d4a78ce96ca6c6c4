/*
 * Keeps an output element's text, default value and mode flag in step. The text lives in the child
 * nodes, and ChildrenChanged copies it into the default while the flag is set, so the order of
 * flag changes and child replacement matters. The for attribute and its token list mirror each
 * other: an attribute change updates the list silently, while a list change notifies the element,
 * which writes the attribute.
 */
#include "engine/html/forms/output_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

QualifiedName* ForAttribute() {
  static QualifiedName* const name = AttributeName("for");
  return name;
}

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

bool SameText(const RefString& a, const RefString& b) {
  // A null text reads as the empty one.
  if (a.IsNull() || b.IsNull()) return a.Length() == 0 && b.Length() == 0;
  return a == b;
}

}  // namespace

ObservedTokenList::ObservedTokenList(Element* owner, DomTokenListObserver* observer)
    : owner_(owner) {
  set_observer(observer);
}

void ObservedTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

void ObservedTokenList::SetValue(const RefString& value) {
  DidUpdateValue(value);
  NotifyObserver();
}

OutputElement* OutputElement::Create(Document& document) {
  return MakeNode<OutputElement>(&document);
}

OutputElement::OutputElement(Document* document)
    : FormControlElement(HtmlTagName("output"), document), default_value_(EmptyText()) {
  html_for_ = MakeGarbageCollected<ObservedTokenList>(this, this);
}

void OutputElement::Trace(GcTracer* tracer) const {
  tracer->TraceMember(html_for_);
  FormControlElement::Trace(tracer);
}

// The clone starts with no text, an empty default and default-value mode on; nothing is carried
// over here.
Element* OutputElement::CreateBareClone() { return MakeNode<OutputElement>(document()); }

const RefString& OutputElement::Type() {
  static const RefString* const type = [] {
    auto* text = new RefString();
    MakeRefString(text, "output");
    return text;
  }();
  return *type;
}

bool OutputElement::SupportsFocus() const { return Element::IsFocusable(); }

void OutputElement::OnAttributeChanged(const AttributeChange& change) {
  // DidUpdateValue stores without notifying. The list's SetValue would call back into
  // TokenListChanged and write the attribute again.
  if (change.name == ForAttribute()) html_for_->DidUpdateValue(change.new_value);
  FormControlElement::OnAttributeChanged(change);
}

void OutputElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  FormControlElement::ChildrenChanged(change);
  if (is_default_value_mode_) default_value_ = TextContent();
}

void OutputElement::ResetImpl() {
  // Equal text returns before the flag is touched, so a value set to the same text as the default
  // stays out of default-value mode.
  if (SameText(TextContent(), default_value_)) return;
  // A copy: replacing the children updates the default while it is in default-value mode.
  const RefString text = default_value_;
  SetTextContent(text);
  is_default_value_mode_ = true;
}

RefString OutputElement::Value() const { return TextContent(); }

void OutputElement::SetValue(const RefString& value) {
  // Must come before SetTextContent: with the flag still set, ChildrenChanged would overwrite the
  // default with the new value.
  is_default_value_mode_ = false;
  if (SameText(value, TextContent())) return;
  SetTextContent(value);
}

void OutputElement::SetDefaultValue(const RefString& value) {
  if (SameText(default_value_, value)) return;
  default_value_ = value.IsNull() ? EmptyText() : value;
  // A copy: replacing the children sets the default from the text as it goes.
  const RefString text = default_value_;
  if (is_default_value_mode_) SetTextContent(text);
}

void OutputElement::TokenListChanged() { SetAttributeInternal(ForAttribute(), html_for_->Value()); }

}  // namespace engine
