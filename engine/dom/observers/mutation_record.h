// MutationRecord: one change to a node tree as mutation observers receive it: its type, its
// target, the children it added and removed with the siblings around them, the attribute it
// touched and the value from before the change.
//
//   MutationRecord* record = MutationRecord::MakeAttributesRecord(element, name, old_value);
//   MutationRecord* plain = MutationRecord::WrapWithNullOldValue(record);
//
// There is one record class per kind of change (made by the Make* functions), and a wrapper
// that answers everything from the record it wraps except the old value, which it answers null
// (for observers that did not ask for old values). The node lists a record hands out are made
// once, so every read of addedNodes or removedNodes gives the same list object; the wrapper hands
// out the wrapped record's lists. A record is immutable once made; one record may be shared by
// several observers. Collected heap; main thread only.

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

class MutationRecord : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The type codes: the observe option bit of the kind of change.
  static constexpr uint32_t kChildList = 0x1;
  static constexpr uint32_t kAttributes = 0x2;
  static constexpr uint32_t kCharacterData = 0x4;

  static MutationRecord* MakeChildListRecord(Node* target, std::vector<Node*> added,
                                             std::vector<Node*> removed, Node* previous_sibling,
                                             Node* next_sibling);
  // Keeps the name's local name and namespace. `old_value` is the null string when the
  // attribute was added.
  static MutationRecord* MakeAttributesRecord(Node* target, const QualifiedName* name,
                                              const RefString& old_value);
  static MutationRecord* MakeCharacterDataRecord(Node* target, const RefString& old_value);
  // The same change with a null old value; everything else is read from `record`.
  static MutationRecord* WrapWithNullOldValue(MutationRecord* record);

  virtual uint32_t type_code() const = 0;
  // "childList", "attributes" or "characterData".
  const char* type() const;
  virtual Node* target() const = 0;
  // The script's node lists of the added and removed nodes (empty for attribute and
  // character-data records): the same object on every request.
  virtual StaticNodeList* AddedNodeList() const = 0;
  virtual StaticNodeList* RemovedNodeList() const = 0;
  // Null unless the record is of a child list.
  virtual Node* previous_sibling() const { return nullptr; }
  virtual Node* next_sibling() const { return nullptr; }
  // Null strings unless the record is of an attribute (the namespace: of a namespaced one).
  virtual const RefString& attribute_name() const;
  virtual const RefString& attribute_namespace() const;
  // Null for a child-list record and for a record wrapped with a null old value.
  virtual const RefString& old_value() const;
};

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_MUTATION_RECORD_H_
