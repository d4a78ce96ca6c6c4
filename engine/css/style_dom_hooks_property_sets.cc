// The style hooks' part for inline styles: parsing, editing, copying and serialising the property
// sets that elements keep as their inline style.

#include "base/check/check.h"
#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/cssom/inline_style_declaration.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/script_property_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Bit 8 of ParseAndSetProperty's result word: the set changed.
inline constexpr uint32_t kParseChangedSet = 0x100;

void TracePropertySet(runtime_base::GcTracer* tracer, void* object) {
  static_cast<const PropertySet*>(object)->Trace(tracer);
}

// Element stores trace their property sets through this callback; an inline style may be the
// first set a store holds.
void EnsurePropertySetTracer() {
  static bool registered = (SetPresentationStyleTraceCallback(&TracePropertySet), true);
  (void)registered;
}

MutablePropertySet* AsMutable(PropertySet* set) {
  KILN_CHECK(set != nullptr && set->is_mutable(), "an immutable property set is edited");
  return static_cast<MutablePropertySet*>(set);
}

}  // namespace

PropertySet* StyleDomHooks::ParseInlineStyle(Element& element, const RefString& text) {
  EnsurePropertySetTracer();
  if (element.document() == nullptr) return nullptr;
  return ParseInlineStyleDeclarations(text, element);
}

void StyleDomHooks::ReparseInlineStyle(Element& element, PropertySet* set, const RefString& text) {
  Document* document = element.document();
  const StyleParserContext* context =
      document != nullptr ? StyleParserContext::ForDocumentStyleText(*document) : nullptr;
  (void)AsMutable(set)->ParseDeclarationList(text, context);
}

WrappableObject* StyleDomHooks::CreateInlineStyleDeclaration(Element& element) {
  return MakeGarbageCollected<InlineStyleDeclaration>(&element);
}

PropertySet* StyleDomHooks::CreateMutableInlineStyle(int32_t mode) {
  EnsurePropertySetTracer();
  return MutablePropertySet::Create(mode);
}

bool StyleDomHooks::IsMutablePropertySet(const PropertySet* set) {
  return set != nullptr && set->is_mutable();
}

bool StyleDomHooks::PropertySetMayContainUrl(const PropertySet* set) {
  if (set == nullptr) return false;
  for (uint32_t i = 0; i < set->size(); ++i) {
    const StyleValue* value = set->EntryAt(i).value;
    if (value != nullptr && value->MayContainUrl()) return true;
  }
  return false;
}

void StyleDomHooks::ReResolvePropertySetUrls(Document& document, PropertySet* set) {
  if (set == nullptr) return;
  // The set's own text parsed again against the document gives new values: the values in the set
  // may be shared with the sets of other elements (a mutable set starts as a copy of a shared
  // one), which must keep the URLs of their own document. Serialised values keep the URL text
  // as written, so the new values complete it against the new base.
  const StyleParserContext* context = StyleParserContext::ForDocumentStyleText(document);
  (void)AsMutable(set)->ParseDeclarationList(set->AsText(), context);
}

PropertySet* StyleDomHooks::MutableCopyOfPropertySet(const PropertySet* set) {
  EnsurePropertySetTracer();
  return MutablePropertySet::CreateCopy(*set);
}

PropertySet* StyleDomHooks::ShareablePropertySet(PropertySet* set) {
  if (set == nullptr || !set->is_mutable()) return set;
  auto* mutable_set = static_cast<MutablePropertySet*>(set);
  PropertySetEntryVector entries;
  for (uint32_t i = 0; i < mutable_set->count(); ++i) entries.Append(mutable_set->entry(i));
  return ImmutablePropertySet::Create(entries.data(), entries.size(), set->parser_mode());
}

bool StyleDomHooks::SetPropertyFromText(Element& element, PropertySet* set, int32_t property,
                                        const RefString& text) {
  Document* document = element.document();
  const StyleParserContext* context =
      document != nullptr ? StyleParserContext::ForDocumentStyleText(*document) : nullptr;
  uint32_t result = AsMutable(set)->ParseAndSetProperty(property, text, false, context);
  return (result & kParseChangedSet) != 0;
}

bool StyleDomHooks::RemovePropertyFromSet(PropertySet* set, int32_t property) {
  return AsMutable(set)->RemoveProperty(property, nullptr);
}

bool StyleDomHooks::ClearPropertySet(PropertySet* set) {
  MutablePropertySet* mutable_set = AsMutable(set);
  if (mutable_set->count() == 0) return false;
  mutable_set->ClearEntries();
  return true;
}

RefString StyleDomHooks::SerializePropertySet(const PropertySet* set) {
  // The declaration block's own text: longhands that together make up a shorthand are written
  // as that shorthand, custom properties and importance as declared.
  RefString result = set != nullptr ? set->AsText() : RefString();
  if (result.IsNull()) MakeRefString(&result, "");
  return result;
}

int32_t StyleDomHooks::PropertyIdFromName(const RefString& name) {
  RefStringRecord* record = name.record();
  if (record == nullptr) return 0;
  int32_t id = record->Is8Bit()
                   ? StylePropertyIdFromName(reinterpret_cast<const char*>(record->Characters8()),
                                             record->length)
                   : StylePropertyIdFromName(record->Characters16(), record->length);
  // Custom properties are named by their values, not by an id.
  return id == kPropertyVariable ? 0 : id;
}

RefString StyleDomHooks::PropertyTextOf(const PropertySet* set, int32_t property) {
  RefString text =
      set != nullptr ? set->GetPropertyText(property & ~kPropertyIdAliasBit) : RefString();
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

int32_t StyleDomHooks::PropertyIdFromScriptName(const RefString& name) {
  return CachedScriptNameToPropertyId(name);
}

std::vector<RefString> StyleDomHooks::PropertyScriptNames() {
  return DeclarationPropertyScriptNames();
}

RefString StyleDomHooks::DeclarationPriorityOf(const PropertySet* set, const RefString& name) {
  return DeclarationPropertyPriority(set, name);
}

bool StyleDomHooks::SetDeclarationProperty(Element& element, PropertySet* set,
                                           const RefString& name, const RefString& value,
                                           const RefString& priority) {
  bool important = false;
  if (!ParseDeclarationPriority(priority, &important)) return false;
  Document* document = element.document();
  const StyleParserContext* context =
      document != nullptr ? StyleParserContext::ForDocumentStyleText(*document) : nullptr;
  return engine::DeclarationSetProperty(AsMutable(set), name, value, important, context,
                                        PropertyRegistry::OfDocument(document));
}

}  // namespace engine
