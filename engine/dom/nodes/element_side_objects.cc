// The records an element keeps in its extra data on behalf of other parts of the engine: the
// counts of properties that script off the main thread drives through property proxies, and the
// class list, whose steps are the collections folder's (live_collection_hooks.h).

#include "engine/dom/names/style_change_reason.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/live_collection_hooks.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {
namespace {

constexpr char kProxiedPropertyReason[] = "proxied property";

}  // namespace

void ProxiedPropertyCounts::Increment(uint32_t mask) {
  for (int i = 0; i < 4; ++i) {
    if ((mask & (1u << i)) != 0 && counts[i] != UINT16_MAX) ++counts[i];
  }
}

void ProxiedPropertyCounts::Decrement(uint32_t mask) {
  for (int i = 0; i < 4; ++i) {
    if ((mask & (1u << i)) != 0 && counts[i] != 0) --counts[i];
  }
}

uint32_t ProxiedPropertyCounts::Mask() const {
  uint32_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    if (counts[i] != 0) mask |= 1u << i;
  }
  return mask;
}

ProxiedPropertyCounts* ElementExtraData::EnsureProxiedPropertyCounts() {
  if (proxied_property_counts_ == nullptr) {
    proxied_property_counts_ = std::make_unique<ProxiedPropertyCounts>();
  }
  return proxied_property_counts_.get();
}

void Element::CountProxiedPropertyUse(uint32_t mask) {
  auto* extra = static_cast<ElementExtraData*>(EnsureExtraData());
  // The style resolves differently once a property is driven from elsewhere.
  if (extra->proxied_property_counts() == nullptr) {
    MarkForStyleRecalc(kNodeLocalStyleChange, StyleChangeReason(kProxiedPropertyReason));
  }
  extra->EnsureProxiedPropertyCounts()->Increment(mask);
}

void Element::ReleaseProxiedPropertyUse(uint32_t mask) {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->proxied_property_counts() == nullptr) return;
  extra->proxied_property_counts()->Decrement(mask);
  if (extra->proxied_property_counts()->IsEmpty()) extra->ClearProxiedPropertyCounts();
}

uint32_t Element::ProxiedPropertyMask() const {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->proxied_property_counts() == nullptr) return 0;
  return extra->proxied_property_counts()->Mask();
}

uint16_t Element::ProxiedPropertyCountFor(uint32_t bit) const {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->proxied_property_counts() == nullptr) return 0;
  for (int i = 0; i < 4; ++i) {
    if (bit == (1u << i)) return extra->proxied_property_counts()->counts[i];
  }
  return 0;
}

void Element::DropClassListTokens() {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->class_list() == nullptr) return;
  GetLiveCollectionHooks().drop_class_list_tokens(extra->class_list());
}

void Element::UpdateClassListValue(const RefString& value) {
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr) return;
  if (DomTokenList* list = extra->class_list()) {
    GetLiveCollectionHooks().class_list_value_updated(list, value);
  }
}

}  // namespace engine
