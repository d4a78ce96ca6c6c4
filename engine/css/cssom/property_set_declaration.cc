/*
 * Reads and edits a declaration block whose property set comes from the owner through virtual
 * methods. Reads turn a missing set into zero, false or the empty text. Edits follow one order:
 * open the mutation scope, call WillMutate, only then fetch the set to edit, change it, and report
 * through DidMutate. Requests that cannot apply, such as an unknown name, return before that
 * sequence starts, so the owner hears nothing of them.
 */
#include "engine/css/cssom/property_set_declaration.h"

#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/style_attribute_mutation_scope.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Bit 8 of ParseAndSetProperty's result word: the set changed.
inline constexpr uint32_t kParseChangedSet = 0x100;

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

// Lets the callers below hand out text without caring whether a helper left it null.
RefString OrEmpty(const RefString& text) { return text.IsNull() ? EmptyText() : text; }

}  // namespace

// A sheet takes precedence over the element, and one without contents gives null instead of
// falling back to it. Null is also the answer with neither owner, and the edits pass it on to the
// set.
const StyleParserContext* PropertySetDeclaration::ParserContext() const {
  if (StyleSheet* sheet = ContextStyleSheet()) {
    ParsedStyleSheet* contents = sheet->contents();
    return contents != nullptr ? contents->context() : nullptr;
  }
  Element* element = ParentElement();
  Document* document = element != nullptr ? element->document() : nullptr;
  return document != nullptr ? StyleParserContext::ForDocumentStyleText(*document) : nullptr;
}

// Picks the owner in the same order as ParserContext. With no owner the lookup is made with a null
// document.
const PropertyRegistry* PropertySetDeclaration::Registry() const {
  const Document* document = nullptr;
  if (StyleSheet* sheet = ContextStyleSheet()) {
    document = sheet->OwnerDocument();
  } else if (Element* element = ParentElement()) {
    document = element->document();
  }
  return PropertyRegistry::OfDocument(document);
}

uint32_t PropertySetDeclaration::Length() const {
  const PropertySet* set = PropertySetForReading();
  return set != nullptr ? set->size() : 0;
}

RefString PropertySetDeclaration::Item(uint32_t index) const {
  return OrEmpty(DeclarationItem(PropertySetForReading(), index));
}

RefString PropertySetDeclaration::CssText() const {
  const PropertySet* set = PropertySetForReading();
  return set != nullptr ? OrEmpty(set->AsText()) : EmptyText();
}

// Reports a change whenever there was a set to parse into, even if the new text equals the old;
// the parse result is not consulted.
void PropertySetDeclaration::SetCssText(const RefString& text) {
  StyleAttributeMutationScope scope(ParentElement());
  WillMutate();
  MutablePropertySet* set = PropertySetForEditing();
  if (set == nullptr) {
    // WillMutate has already run, so the owner still gets its closing call.
    DidMutate(false);
    return;
  }
  // A rule's text is parsed as the sheet parses its own: its owner is the sheet's one document.
  const StyleParserContext* context = ParserContext();
  // ForStyleSheet takes the context by reference, so a null one is left as it is.
  if (StyleSheet* sheet = ContextStyleSheet(); sheet != nullptr && context != nullptr) {
    context = StyleParserContext::ForStyleSheet(*context, sheet->contents());
  }
  (void)set->ParseDeclarationList(text, context);
  DidMutate(true);
}

RefString PropertySetDeclaration::GetPropertyValue(const RefString& name) const {
  return OrEmpty(DeclarationPropertyValue(PropertySetForReading(), name));
}

RefString PropertySetDeclaration::GetPropertyPriority(const RefString& name) const {
  return OrEmpty(DeclarationPropertyPriority(PropertySetForReading(), name));
}

RefString PropertySetDeclaration::GetPropertyShorthand(const RefString& name) const {
  return OrEmpty(DeclarationPropertyShorthand(PropertySetForReading(), name));
}

bool PropertySetDeclaration::IsPropertyImplicit(const RefString& name) const {
  return DeclarationIsPropertyImplicit(PropertySetForReading(), name);
}

void PropertySetDeclaration::SetProperty(const RefString& name, const RefString& value,
                                         const RefString& priority) {
  const int32_t property = DeclarationPropertyId(name);
  bool important = false;
  // Tested before the mutation scope opens, so a bad name or priority causes no copy and no
  // notice.
  if (property == 0 || !ParseDeclarationPriority(priority, &important)) return;
  SetPropertyInternal(property, name, value, important);
}

void PropertySetDeclaration::SetPropertyInternal(int32_t property, const RefString& name,
                                                 const RefString& value, bool important) {
  // Declared first and so destroyed last, after DidMutate has run.
  StyleAttributeMutationScope scope(ParentElement());
  WillMutate();
  // Asked for after WillMutate: copy-on-write of a shared sheet may have given the owner a copy.
  MutablePropertySet* set = PropertySetForEditing();
  bool changed = false;
  // Custom properties are taken before the test for empty text, so for them an empty value goes to
  // DeclarationSetProperty and is not treated as a removal here. They need `name`, as they all
  // share one id.
  if (set != nullptr && property == kPropertyVariable) {
    changed = DeclarationSetProperty(set, name, value, important, ParserContext(), Registry());
  } else if (set != nullptr && !value.IsEmpty()) {
    // Only bit 8 of the result counts: 0x101 means changed, 0x001 does not.
    changed = (set->ParseAndSetProperty(property, value, important, ParserContext()) &
               kParseChangedSet) != 0;
  } else if (set != nullptr) {
    // Empty text removes the property. The alias bit is cleared here, whereas the parser above
    // gets the id with it.
    changed = set->RemoveProperty(property & ~kPropertyIdAliasBit, nullptr);
  }
  DidMutate(changed);
}

RefString PropertySetDeclaration::RemoveProperty(const RefString& name) {
  // With no set there is nothing to remove, and leaving here avoids having the owner make one for
  // the edit.
  if (DeclarationPropertyId(name) == 0 || PropertySetForReading() == nullptr) return EmptyText();
  StyleAttributeMutationScope scope(ParentElement());
  WillMutate();
  MutablePropertySet* set = PropertySetForEditing();
  RefString old_text;
  const bool changed = set != nullptr && DeclarationRemoveProperty(set, name, &old_text);
  DidMutate(changed);
  // The text stays null if the owner gave no set to edit, and is then answered as empty.
  return OrEmpty(old_text);
}

RefString PropertySetDeclaration::GetPropertyTextById(int32_t property) const {
  const PropertySet* set = PropertySetForReading();
  if (property == 0 || set == nullptr) return EmptyText();
  return OrEmpty(set->GetPropertyText(property & ~kPropertyIdAliasBit));
}

void PropertySetDeclaration::SetPropertyById(int32_t property, const RefString& value) {
  // The shared custom property id does not say which property is meant, and there is no name here
  // to tell.
  if (property == 0 || property == kPropertyVariable) return;
  // The null name is harmless, since only the custom property branch reads it. Properties set this
  // way are not important.
  SetPropertyInternal(property, RefString(), value, false);
}

StandalonePropertySetDeclaration* StandalonePropertySetDeclaration::Create(
    MutablePropertySet* set) {
  return MakeGarbageCollected<StandalonePropertySetDeclaration>(set);
}

const PropertySet* StandalonePropertySetDeclaration::PropertySetForReading() const {
  return set_;
}

// Reports the set to the collector, so that it lives as long as this declaration.
void StandalonePropertySetDeclaration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const PropertySet*>(set_));
}

}  // namespace engine
