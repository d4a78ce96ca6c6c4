#include "engine/inspector/cascade_agent.h"

#include <string>
#include <utility>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/property_predicates.h"
#include "engine/css/style_tables.h"
#include "engine/dom/element.h"
#include "engine/dom/node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The property ids the listing runs over.
constexpr int32_t kFirstListedProperty = 3;
constexpr int32_t kLastListedProperty = 421;

RefString Utf8Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

}  // namespace

ResponseStatus CascadeAgent::ListNodeComputedValues(
    int32_t node_id, std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>>* out_values) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError("Node with given id not found");
  ComputedStyleDeclaration* computed = ComputedStyleDeclaration::Construct(node, true, RefString());
  auto values = std::make_unique<std::vector<std::unique_ptr<CascadeNameValue>>>();
  for (int32_t id = kFirstListedProperty; id <= kLastListedProperty; ++id) {
    if (!IsPropertyEnabled(id) || ShorthandLonghands(id).count != 0 || !IsAssignableLonghand(id)) {
      continue;
    }
    auto entry = std::make_unique<CascadeNameValue>();
    entry->name = PropertyNameString(id);
    entry->value = computed->GetPropertyTextById(id);
    if (entry->value.IsNull()) MakeRefString(&entry->value, "");
    values->push_back(std::move(entry));
  }
  if (node->IsElementNode()) {
    ComputedStyle* style = static_cast<Element*>(node)->ComputedStyleForQuery(0);
    if (style != nullptr) {
      const auto& table = style->inherited_extra().custom_properties;
      if (table) {
        for (const auto& [name, text] : table->entries) {
          auto entry = std::make_unique<CascadeNameValue>();
          entry->name = Utf8Text(name);
          entry->value = Utf8Text(text);
          values->push_back(std::move(entry));
        }
      }
    }
  }
  *out_values = std::move(values);
  return ResponseStatus::Success();
}

}  // namespace engine
