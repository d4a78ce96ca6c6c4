/*
 * Reads and writes an element's inline style; the code keeps no copy of the properties but goes to
 * the element and the thread's style hooks on each call. Names are first turned into numeric ids,
 * where 0 stands for a name that is no property: reads then give the empty text and writes do
 * nothing. Reads also have to allow for an element that has no property set yet.
 */
#include "engine/dom/inline_style_declaration.h"

#include "engine/dom/dom_services.h"
#include "engine/dom/dom_style_hooks.h"
#include "engine/dom/element.h"

namespace engine {
namespace {

DomStyleHooks& Style() { return *DomServices::Current().style; }

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

}  // namespace

void InlineStyleDeclaration::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

RefString InlineStyleDeclaration::GetPropertyValue(const RefString& name) const {
  int32_t property = Style().PropertyIdFromName(name);
  PropertySet* set = element_->InlineStyle();
  if (property == 0 || set == nullptr) return EmptyText();
  return Style().PropertyTextOf(set, property);
}

RefString InlineStyleDeclaration::GetPropertyTextById(int32_t property) const {
  PropertySet* set = element_->InlineStyle();
  if (property == 0 || set == nullptr) return EmptyText();
  return Style().PropertyTextOf(set, property);
}

void InlineStyleDeclaration::SetPropertyById(int32_t property, const RefString& value) {
  if (property == 0) return;
  element_->SetInlineStyleProperty(property, value);
}

void InlineStyleDeclaration::SetProperty(const RefString& name, const RefString& value) {
  int32_t property = Style().PropertyIdFromName(name);
  if (property == 0) return;
  element_->SetInlineStyleProperty(property, value);
}

RefString InlineStyleDeclaration::RemoveProperty(const RefString& name) {
  int32_t property = Style().PropertyIdFromName(name);
  if (property == 0) return EmptyText();
  // The old text must be read before the write below, which replaces it with the empty text.
  RefString old_text = GetPropertyValue(name);
  element_->SetInlineStyleProperty(property, EmptyText());
  return old_text;
}

RefString InlineStyleDeclaration::CssText() const {
  PropertySet* set = element_->InlineStyle();
  return set != nullptr ? Style().SerializePropertySet(set) : EmptyText();
}

void InlineStyleDeclaration::SetCssText(const RefString& text) {
  if (!element_->IsStyledElement()) return;
  // The hook reparses into the element's own property set without passing through
  // SetInlineStyleProperty, so the element has to be told of the change afterwards.
  Style().ReparseInlineStyle(*element_, element_->EnsureMutableInlineStyle(), text);
  element_->InlineStyleChanged();
}

bool InlineStyleDeclaration::IsPropertyName(const RefString& name) {
  return Style().PropertyIdFromName(name) != 0;
}

uint32_t InlineStyleDeclaration::Length() const {
  return Style().PropertySetSize(element_->InlineStyle());
}

}  // namespace engine
