#include "engine/dom/document.h"

#include <algorithm>
#include <utility>

#include "engine/bindings/interface_template.h"

namespace engine {
namespace {

void InstallDocument(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Document", {}, 2);
}

v8::Local<v8::FunctionTemplate> DocumentTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Document::kWrapperTypeRecord,
                                       &InstallDocument);
}

void Erase(std::map<std::string, std::vector<Document::NamedItem>>& table, const std::string& name,
           WrappableObject* element) {
  auto found = table.find(name);
  if (found == table.end()) return;
  std::vector<Document::NamedItem>& items = found->second;
  auto item = std::find_if(items.begin(), items.end(), [element](const Document::NamedItem& it) {
    return it.element == element;
  });
  if (item != items.end()) items.erase(item);
  if (items.empty()) table.erase(found);
}

}  // namespace

const WrapperTypeRecord Document::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &DocumentTemplate, nullptr, nullptr, nullptr, "Document",
    kWrapperClassIdNode << 1};

Document::Document(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin)
    : url_(std::move(url)), origin_(std::move(origin)) {}

void Document::Trace(GcTracer* tracer) const {
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    for (const auto& [name, items] : *table) {
      for (const NamedItem& item : items) tracer->TraceMember(item.element);
    }
  }
}

bool Document::CanExecuteScripts(int32_t) const { return scripts_enabled_; }

void Document::AddNamedItem(const std::string& name, WrappableObject* element,
                            LocalFrame* content_frame) {
  named_items_[name].push_back({element, content_frame});
}

void Document::AddExtraNamedItem(const std::string& name, WrappableObject* element) {
  extra_named_items_[name].push_back({element, nullptr});
}

void Document::RemoveNamedItem(const std::string& name, WrappableObject* element) {
  Erase(named_items_, name, element);
  Erase(extra_named_items_, name, element);
}

std::vector<Document::NamedItem> Document::NamedItemsOf(const std::string& name) const {
  std::vector<NamedItem> items;
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    auto found = table->find(name);
    if (found != table->end())
      items.insert(items.end(), found->second.begin(), found->second.end());
  }
  return items;
}

}  // namespace engine
