/*
 * Builds the live list of sheets of a document or shadow root. Nothing is cached: each length or
 * index read walks the scope's owner nodes and asks the installed query for their sheet objects,
 * while a lookup by name goes through the element id instead. Until a query is installed, the list
 * is empty and names find nothing.
 */
#include "engine/css/cssom/style_sheet_list.h"

#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

StyleSheetObjectQuery g_sheet_object_query = nullptr;

// Counted when a script looks a sheet up by name.
constexpr uint16_t kNamedStyleSheetLookupFeature = 763;

}  // namespace

void SetStyleSheetObjectQuery(StyleSheetObjectQuery query) { g_sheet_object_query = query; }

StyleSheet* StyleSheetObjectOf(Node* node) {
  return g_sheet_object_query != nullptr ? g_sheet_object_query(node) : nullptr;
}

StyleSheetList* StyleSheetList::Create(Document* document) {
  return MakeGarbageCollected<StyleSheetList>(document);
}

StyleSheetList* StyleSheetList::Create(ShadowRoot* root) {
  return MakeGarbageCollected<StyleSheetList>(root->NodeScope::document(), root);
}

// The root is asked each time rather than document_, so the answer follows the root's current
// document.
Document* StyleSheetList::OwnerDocument() const {
  return root_ != nullptr ? root_->NodeScope::document() : document_;
}

NodeScope* StyleSheetList::Scope() const {
  return root_ != nullptr ? static_cast<NodeScope*>(root_) : document_->scope();
}

std::vector<StyleSheet*> StyleSheetList::Sheets() const {
  std::vector<StyleSheet*> sheets;
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*OwnerDocument());
  if (state == nullptr || g_sheet_object_query == nullptr) return sheets;
  const std::vector<Node*>* owners = state->StyleSheetOwnersOf(Scope());
  if (owners == nullptr) return sheets;
  // The owners are kept in tree order; those without a sheet are left out.
  for (Node* node : *owners) {
    // Skipped owners take no index: if the first and third of three owners have sheets, Item(1) is
    // the third owner's sheet.
    if (StyleSheet* sheet = g_sheet_object_query(node)) sheets.push_back(sheet);
  }
  return sheets;
}

uint32_t StyleSheetList::Length() const { return static_cast<uint32_t>(Sheets().size()); }

StyleSheet* StyleSheetList::Item(uint32_t index) const {
  std::vector<StyleSheet*> sheets = Sheets();
  return index < sheets.size() ? sheets[index] : nullptr;
}

StyleSheet* StyleSheetList::NamedItem(const RefString& name) const {
  // Counted before the name is checked, so failed lookups count too, but only in a document with a
  // frame.
  if (OwnerDocument()->frame() != nullptr)
    OwnerDocument()->CountFeatureUse(kNamedStyleSheetLookupFeature);
  if (name.IsNull() || name.IsEmpty() || g_sheet_object_query == nullptr) return nullptr;
  Element* element = Scope()->GetElementById(InternedString(name));
  if (element == nullptr) return nullptr;
  // The id may belong to any element; the query's null answer covers those that own no sheet.
  return g_sheet_object_query(element);
}

void StyleSheetList::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(root_);
}

}  // namespace engine
