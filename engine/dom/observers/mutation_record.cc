#include "engine/dom/observers/mutation_record.h"

#include <utility>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

MutationRecord* MutationRecord::CreateChildList(Node* target, std::vector<Node*> added,
                                                std::vector<Node*> removed, Node* previous_sibling,
                                                Node* next_sibling) {
  auto* record = MakeGarbageCollected<MutationRecord>(kChildList, target);
  record->added_ = std::move(added);
  record->removed_ = std::move(removed);
  record->previous_sibling_ = previous_sibling;
  record->next_sibling_ = next_sibling;
  return record;
}

MutationRecord* MutationRecord::CreateAttributes(Node* target, const QualifiedName* name,
                                                 const RefString& old_value) {
  auto* record = MakeGarbageCollected<MutationRecord>(kAttributes, target);
  record->attribute_name_ = name->local_name().string();
  // An attribute without a namespace reports a null namespace, not an empty one.
  const RefString& namespace_uri = name->namespace_uri().string();
  if (!namespace_uri.IsEmpty()) record->attribute_namespace_ = namespace_uri;
  record->old_value_ = old_value;
  return record;
}

MutationRecord* MutationRecord::CreateCharacterData(Node* target, const RefString& old_value) {
  auto* record = MakeGarbageCollected<MutationRecord>(kCharacterData, target);
  record->old_value_ = old_value;
  return record;
}

MutationRecord* MutationRecord::CreateWithoutOldValue(const MutationRecord* record) {
  auto* copy = MakeGarbageCollected<MutationRecord>(record->type_, record->target_);
  copy->added_ = record->added_;
  copy->removed_ = record->removed_;
  copy->previous_sibling_ = record->previous_sibling_;
  copy->next_sibling_ = record->next_sibling_;
  copy->attribute_name_ = record->attribute_name_;
  copy->attribute_namespace_ = record->attribute_namespace_;
  return copy;
}

StaticNodeList* MutationRecord::AddedNodeList() const {
  if (added_list_ == nullptr) added_list_ = StaticNodeList::Adopt(added_);
  return added_list_;
}

StaticNodeList* MutationRecord::RemovedNodeList() const {
  if (removed_list_ == nullptr) removed_list_ = StaticNodeList::Adopt(removed_);
  return removed_list_;
}

const char* MutationRecord::type() const {
  switch (type_) {
    case kChildList:
      return "childList";
    case kAttributes:
      return "attributes";
    default:
      return "characterData";
  }
}

void MutationRecord::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(target_);
  for (Node* node : added_) tracer->TraceMember(node);
  for (Node* node : removed_) tracer->TraceMember(node);
  tracer->TraceMember(previous_sibling_);
  tracer->TraceMember(next_sibling_);
  tracer->TraceMember(added_list_);
  tracer->TraceMember(removed_list_);
}

}  // namespace engine
