/*
 * Carries script's reads and edits of one element's inline style through to the element's property
 * set. The object stores no style itself, only the element, so each call fetches the current set
 * and nothing goes stale when a set is dropped. Edits share one path: check the request, open a
 * mutation scope, get a mutable set, let the style hooks change it, then report the outcome to
 * DidMutate.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/rendering/inline_style_declaration.h"

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/rendering/style_attribute_mutation_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {
namespace {

DomStyleHooks& Style() { return *DomServices::Current().style; }

// Property ids carry an alias bit above the ten id bits.
inline constexpr int32_t kPropertyAliasBit = 0x200;

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

}  // namespace

// Must run after the hook has changed the set, because it judges the set by its remaining size. An
// edit that changed nothing returns before the element is told anything.
void InlineStyleDeclaration::DidMutate(bool changed) {
  if (!changed) return;
  // A script edit that empties the inline style drops it: the next edit starts a fresh set, and
  // the attribute reads as the empty text it serialises to.
  PropertySet* set = element_->InlineStyle();
  if (set != nullptr && Style().PropertySetSize(set) == 0) {
    element_->EnsureUniqueAttributeStore()->set_inline_style(nullptr);
  }
  // Comes after the drop, so whatever reacts to the change finds the final state.
  element_->InlineStyleChanged();
}

// The element is held by a raw pointer, so the collector learns of this reference only from here.
void InlineStyleDeclaration::Trace(GcTracer* tracer) const { tracer->TraceMember(element_); }

// With no inline style the hook is handed a null set, and its null text becomes empty text, so
// callers get the same answer for "not declared" and "no style at all".
RefString InlineStyleDeclaration::GetPropertyValue(const RefString& name) const {
  RefString text = Style().DeclarationValueOf(element_->InlineStyle(), name);
  return text.IsNull() ? EmptyText() : text;
}

RefString InlineStyleDeclaration::GetPropertyPriority(const RefString& name) const {
  RefString text = Style().DeclarationPriorityOf(element_->InlineStyle(), name);
  return text.IsNull() ? EmptyText() : text;
}

RefString InlineStyleDeclaration::Item(uint32_t index) const {
  RefString text = Style().DeclarationItemOf(element_->InlineStyle(), index);
  return text.IsNull() ? EmptyText() : text;
}

RefString InlineStyleDeclaration::GetPropertyTextById(int32_t property) const {
  PropertySet* set = element_->InlineStyle();
  // Zero is the id that IsPropertyName treats as "no such property".
  if (property == 0 || set == nullptr) return EmptyText();
  return Style().PropertyTextOf(set, property);
}

void InlineStyleDeclaration::SetPropertyById(int32_t property, const RefString& value) {
  if (property == 0) return;
  if (!element_->IsStyledElement()) return;
  // Opened only after both checks, so a refused call starts no scope, and still open when
  // DidMutate announces the change.
  StyleAttributeMutationScope scope(element_);
  PropertySet* set = element_->EnsureMutableInlineStyle();
  DidMutate(value.IsEmpty() ? Style().RemovePropertyFromSet(set, property & ~kPropertyAliasBit)
                            : Style().SetPropertyFromText(*element_, set, property, value));
}

void InlineStyleDeclaration::SetProperty(const RefString& name, const RefString& value,
                                         const RefString& priority) {
  if (!element_->IsStyledElement() || !Style().IsDeclarationPropertyName(name)) return;
  StyleAttributeMutationScope scope(element_);
  DidMutate(Style().SetDeclarationProperty(*element_, element_->EnsureMutableInlineStyle(), name,
                                           value, priority));
}

RefString InlineStyleDeclaration::RemoveProperty(const RefString& name) {
  // Testing for a missing set first keeps a removal from asking for a mutable set when there is
  // nothing to remove.
  if (!Style().IsDeclarationPropertyName(name) || element_->InlineStyle() == nullptr) {
    return EmptyText();
  }
  StyleAttributeMutationScope scope(element_);
  RefString old_text;
  DidMutate(
      Style().RemoveDeclarationProperty(element_->EnsureMutableInlineStyle(), name, &old_text));
  // The hook filled this in before DidMutate could drop the emptied set, so the old text outlives
  // it.
  return old_text.IsNull() ? EmptyText() : old_text;
}

RefString InlineStyleDeclaration::CssText() const {
  PropertySet* set = element_->InlineStyle();
  return set != nullptr ? Style().SerializePropertySet(set) : EmptyText();
}

void InlineStyleDeclaration::SetCssText(const RefString& text) {
  if (!element_->IsStyledElement()) return;
  StyleAttributeMutationScope scope(element_);
  Style().ReparseInlineStyle(*element_, element_->EnsureMutableInlineStyle(), text);
  // A whole-text replacement always counts as a change, even when the text is the same. Text that
  // leaves no declarations gives a set of size 0, which DidMutate drops.
  DidMutate(true);
}

bool InlineStyleDeclaration::IsPropertyName(const RefString& name) {
  return Style().PropertyIdFromName(name) != 0;
}

uint32_t InlineStyleDeclaration::Length() const {
  return Style().PropertySetSize(element_->InlineStyle());
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord InlineStyleDeclaration::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "CSSStyleDeclaration", kWrapperClassIdOther << 1};

// Null for an element that cannot be styled. Otherwise the first call stores the object in the
// extra data and later calls return that same object.
InlineStyleDeclaration* Element::InlineStyleDeclarationObject() {
  if (!IsStyledElement()) return nullptr;
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->inline_style_declaration() == nullptr) {
    extra->set_inline_style_declaration(MakeGarbageCollected<InlineStyleDeclaration>(this));
  }
  return extra->inline_style_declaration();
}

}  // namespace engine
