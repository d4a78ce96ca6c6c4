#include "engine/css/cssom/inline_style_declaration.h"

#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"

namespace engine {

InlineStyleDeclaration* InlineStyleDeclaration::For(Element& element) {
  return static_cast<InlineStyleDeclaration*>(element.InlineStyleDeclarationObject());
}

void InlineStyleDeclaration::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

const PropertySet* InlineStyleDeclaration::PropertySetForReading() const {
  return element_->InlineStyle();
}

MutablePropertySet* InlineStyleDeclaration::PropertySetForEditing() {
  if (!element_->IsStyledElement()) return nullptr;
  PropertySet* set = element_->EnsureMutableInlineStyle();
  return set != nullptr && set->is_mutable() ? static_cast<MutablePropertySet*>(set) : nullptr;
}

void InlineStyleDeclaration::DidMutate(bool changed) {
  if (!changed) return;
  // A script edit that empties the inline style drops it: the next edit starts a fresh set, and
  // the attribute reads as the empty text it serialises to.
  const PropertySet* set = element_->InlineStyle();
  if (set != nullptr && set->size() == 0) {
    element_->EnsureUniqueAttributeStore()->set_inline_style(nullptr);
  }
  element_->InlineStyleChanged();
}

}  // namespace engine
