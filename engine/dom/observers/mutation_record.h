// MutationRecord: one change to a node tree as mutation observers receive it: its type, its
// target, the children it added and removed with the siblings around them, the attribute it
// touched and the value from before the change.
//
//   MutationRecord* record = MutationRecord::CreateAttributes(element, name, old_value);
//   MutationRecord* plain = MutationRecord::CreateWithoutOldValue(record);
//
// A record is immutable once made; one record may be shared by several observers. Collected
// heap; main thread only.

#ifndef ENGINE_DOM_OBSERVERS_MUTATION_RECORD_H_
#define ENGINE_DOM_OBSERVERS_MUTATION_RECORD_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Node;
class QualifiedName;
class StaticNodeList;

class MutationRecord final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The type codes: the observe option bit of the kind of change.
  static constexpr uint32_t kChildList = 0x1;
  static constexpr uint32_t kAttributes = 0x2;
  static constexpr uint32_t kCharacterData = 0x4;

  static MutationRecord* CreateChildList(Node* target, std::vector<Node*> added,
                                         std::vector<Node*> removed, Node* previous_sibling,
                                         Node* next_sibling);
  // `old_value` is the null string when the attribute was added.
  static MutationRecord* CreateAttributes(Node* target, const QualifiedName* name,
                                          const RefString& old_value);
  static MutationRecord* CreateCharacterData(Node* target, const RefString& old_value);
  // The same change with a null old value (for observers that did not ask for it).
  static MutationRecord* CreateWithoutOldValue(const MutationRecord* record);

  void Trace(runtime_base::GcTracer* tracer) const override;

  uint32_t type_code() const { return type_; }
  // "childList", "attributes" or "characterData".
  const char* type() const;
  Node* target() const { return target_; }
  const std::vector<Node*>& added_nodes() const { return added_; }
  const std::vector<Node*>& removed_nodes() const { return removed_; }
  // The script's node lists of the added and removed nodes: made on the first request and the
  // same object on every later one.
  StaticNodeList* AddedNodeList() const;
  StaticNodeList* RemovedNodeList() const;
  Node* previous_sibling() const { return previous_sibling_; }
  Node* next_sibling() const { return next_sibling_; }
  // Null strings unless the record is of an attribute (the namespace: of a namespaced one).
  const RefString& attribute_name() const { return attribute_name_; }
  const RefString& attribute_namespace() const { return attribute_namespace_; }
  const RefString& old_value() const { return old_value_; }

  MutationRecord(uint32_t type, Node* target) : type_(type), target_(target) {}

 private:
  uint32_t type_;
  Node* target_;
  std::vector<Node*> added_;
  std::vector<Node*> removed_;
  Node* previous_sibling_ = nullptr;
  Node* next_sibling_ = nullptr;
  RefString attribute_name_;
  RefString attribute_namespace_;
  RefString old_value_;
  mutable StaticNodeList* added_list_ = nullptr;
  mutable StaticNodeList* removed_list_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_MUTATION_RECORD_H_
