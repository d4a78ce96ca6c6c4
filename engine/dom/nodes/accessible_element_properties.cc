/*
 * Stores accessibility strings set by script and answers lookups by property code. A lookup first
 * asks the element's holder, if the process-wide switch is on, and then falls back to the real
 * attribute, whose name comes from a table indexed by code. The holder is made on first demand and
 * hangs off the element's extra data.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/accessible_element_properties.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// One byte, written at start-up before any lookup.
uint8_t g_accessible_properties_enabled = 0;

// The attribute of each code, in code order.
constexpr const char* kAttributeNames[kAccessiblePropertyCount] = {
    "aria-autocomplete",
    "aria-checked",
    "aria-current",
    "aria-haspopup",
    "aria-invalid",
    "aria-keyshortcuts",
    "aria-label",
    "aria-live",
    "aria-orientation",
    "aria-placeholder",
    "aria-pressed",
    "aria-relevant",
    "role",
    "aria-roledescription",
};

}  // namespace

// The table is filled on the first valid call by the initializer of a local static, so entry i
// matches kAttributeNames[i]: code 6 gives aria-label. Reordering the names without the codes
// would silently answer with the wrong attribute.
const QualifiedName* AccessiblePropertyAttribute(int32_t code) {
  if (code < 0 || code >= kAccessiblePropertyCount) return nullptr;
  // Made once and kept for the process (the names are counted and never released).
  static QualifiedName* const* names = [] {
    static QualifiedName* table[kAccessiblePropertyCount];
    for (int32_t i = 0; i < kAccessiblePropertyCount; ++i)
      table[i] = AttributeName(kAttributeNames[i]);
    return table;
  }();
  return names[code];
}

void SetAccessiblePropertiesEnabled(bool enabled) {
  g_accessible_properties_enabled = enabled ? 1 : 0;
}

bool AccessiblePropertiesEnabled() { return g_accessible_properties_enabled != 0; }

void AccessibleElementProperties::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

// Replacing in place keeps at most one entry per code, which lets Find stop at its first match.
void AccessibleElementProperties::SetString(int32_t code, const RefString& value) {
  for (Entry& entry : entries_) {
    if (entry.code != code) continue;
    entry.value = value;
    return;
  }
  entries_.Append(Entry{code, value});
}

// Leaves `value` untouched when there is no entry, so callers must go by the result.
bool AccessibleElementProperties::Find(int32_t code, RefString* value) const {
  for (const Entry& entry : entries_) {
    if (entry.code != code) continue;
    *value = entry.value;
    return true;
  }
  return false;
}

// Does not look at the switch: values can be stored while it is off and start to answer once it is
// on.
AccessibleElementProperties* Element::EnsureAccessibleProperties() {
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  if (extra->accessible_properties() == nullptr) {
    extra->set_accessible_properties(MakeGarbageCollected<AccessibleElementProperties>(this));
  }
  return extra->accessible_properties();
}

// Never creates anything, and hides an existing holder while the switch is off.
AccessibleElementProperties* Element::ExistingAccessibleProperties() const {
  if (!AccessiblePropertiesEnabled()) return nullptr;
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->accessible_properties() : nullptr;
}

RefString Element::GetAttributeByKindCode(Element* element, int32_t code) {
  if (element == nullptr) return RefString();
  // A script-set value wins while the switch is on, even a null one.
  if (AccessiblePropertiesEnabled() && element->HasFlag(kNodeHasExtraData)) {
    auto* extra = static_cast<ElementExtraData*>(element->ExtraData());
    RefString value;
    // The result of Find tells "set to null" from "never set". A null stored for code 6 is
    // returned as the null string and hides an aria-label attribute; without an entry the
    // attribute is read.
    if (extra->accessible_properties() != nullptr &&
        extra->accessible_properties()->Find(code, &value)) {
      return value;
    }
  }
  const QualifiedName* attribute = AccessiblePropertyAttribute(code);
  // Reached for a code outside the table that has no stored entry either.
  if (attribute == nullptr) return RefString();
  return element->GetAttributeByQualifiedName(attribute);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord AccessibleElementProperties::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "AccessibleNode", kWrapperClassIdOther << 1};

}  // namespace engine
