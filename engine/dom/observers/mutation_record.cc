/*
 * Implements the record classes behind the Make functions and the wrapper that hides an old value.
 * Each Make function allocates a private class on the collected heap, and callers see it through
 * the abstract base. A class overrides the getters its kind of change can answer; the base
 * supplies null strings and null siblings for the rest. Child-list records get their node lists at
 * creation, while attribute and character-data records make empty ones when asked. Tracing from a
 * record keeps its nodes and lists alive.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/observers/mutation_record.h"

#include <utility>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

namespace {

// One null string for the getters that have nothing to report. They return a reference, so it must
// outlive every caller: it is created on the first call and not freed, even at exit.
const RefString& NullText() {
  static const RefString* const null_text = new RefString();
  return *null_text;
}

// A child-list change: the lists are given when the record is made.
class ChildListMutationRecord final : public MutationRecord {
 public:
  ChildListMutationRecord(Node* target, StaticNodeList* added, StaticNodeList* removed,
                          Node* previous_sibling, Node* next_sibling)
      : target_(target),
        added_(added),
        removed_(removed),
        previous_sibling_(previous_sibling),
        next_sibling_(next_sibling) {}

  uint32_t type_code() const override { return kChildList; }
  Node* target() const override { return target_; }
  StaticNodeList* AddedNodeList() const override { return added_; }
  StaticNodeList* RemovedNodeList() const override { return removed_; }
  Node* previous_sibling() const override { return previous_sibling_; }
  Node* next_sibling() const override { return next_sibling_; }

  // The members are raw pointers, so this is where the collector learns of them; a collected
  // pointer added to the class must be added here too.
  void Trace(runtime_base::GcTracer* tracer) const override {
    tracer->TraceMember(target_);
    tracer->TraceMember(added_);
    tracer->TraceMember(removed_);
    tracer->TraceMember(previous_sibling_);
    tracer->TraceMember(next_sibling_);
  }

 private:
  Node* target_;
  StaticNodeList* added_;
  StaticNodeList* removed_;
  Node* previous_sibling_;
  Node* next_sibling_;
};

// The base of the attribute and character-data records: an old value, and node lists that stay
// empty and are made on the first request.
class MutationRecordWithLazyLists : public MutationRecord {
 public:
  MutationRecordWithLazyLists(Node* target, const RefString& old_value)
      : target_(target), old_value_(old_value) {}

  Node* target() const override { return target_; }
  StaticNodeList* AddedNodeList() const override { return EnsureEmpty(&added_); }
  StaticNodeList* RemovedNodeList() const override { return EnsureEmpty(&removed_); }
  const RefString& old_value() const override { return old_value_; }

  void Trace(runtime_base::GcTracer* tracer) const override {
    tracer->TraceMember(target_);
    tracer->TraceMember(added_);
    tracer->TraceMember(removed_);
  }

 private:
  // Each caller passes its own slot, so added and removed are two different lists although both
  // are empty, and a repeated call finds the slot filled and returns the same object.
  static StaticNodeList* EnsureEmpty(StaticNodeList** list) {
    if (*list == nullptr) *list = StaticNodeList::Adopt({});
    return *list;
  }

  Node* target_;
  RefString old_value_;
  mutable StaticNodeList* added_ = nullptr;
  mutable StaticNodeList* removed_ = nullptr;
};

class AttributesMutationRecord final : public MutationRecordWithLazyLists {
 public:
  // Copies what it needs out of name and keeps no pointer to it; name must not be null. A name
  // with prefix p, local name q and namespace urn:x is reported as q and urn:x, the prefix being
  // left out.
  AttributesMutationRecord(Node* target, const QualifiedName* name, const RefString& old_value)
      : MutationRecordWithLazyLists(target, old_value),
        attribute_name_(name->local_name().string()) {
    // An attribute without a namespace reports a null namespace, not an empty one.
    const RefString& namespace_uri = name->namespace_uri().string();
    if (!namespace_uri.IsEmpty()) attribute_namespace_ = namespace_uri;
  }

  uint32_t type_code() const override { return kAttributes; }
  const RefString& attribute_name() const override { return attribute_name_; }
  const RefString& attribute_namespace() const override { return attribute_namespace_; }

 private:
  RefString attribute_name_;
  RefString attribute_namespace_;
};

class CharacterDataMutationRecord final : public MutationRecordWithLazyLists {
 public:
  using MutationRecordWithLazyLists::MutationRecordWithLazyLists;
  uint32_t type_code() const override { return kCharacterData; }
};

// A record seen without its old value: every answer but the old value is the wrapped record's,
// its node lists included.
class NullOldValueMutationRecord final : public MutationRecord {
 public:
  // record must not be null, since the getters forward to it without a check. old_value is not
  // overridden, so the base answers null for it.
  explicit NullOldValueMutationRecord(MutationRecord* record) : record_(record) {}

  uint32_t type_code() const override { return record_->type_code(); }
  Node* target() const override { return record_->target(); }
  // A first request through the wrapper makes the list inside the wrapped record, so both hand out
  // one object.
  StaticNodeList* AddedNodeList() const override { return record_->AddedNodeList(); }
  StaticNodeList* RemovedNodeList() const override { return record_->RemovedNodeList(); }
  Node* previous_sibling() const override { return record_->previous_sibling(); }
  Node* next_sibling() const override { return record_->next_sibling(); }
  const RefString& attribute_name() const override { return record_->attribute_name(); }
  const RefString& attribute_namespace() const override { return record_->attribute_namespace(); }

  // One edge is enough: the wrapped record traces its own target, lists and siblings.
  void Trace(runtime_base::GcTracer* tracer) const override { tracer->TraceMember(record_); }

 private:
  MutationRecord* record_;
};

}  // namespace

MutationRecord* MutationRecord::MakeChildListRecord(Node* target, std::vector<Node*> added,
                                                    std::vector<Node*> removed,
                                                    Node* previous_sibling, Node* next_sibling) {
  return MakeGarbageCollected<ChildListMutationRecord>(
      target, StaticNodeList::Adopt(std::move(added)), StaticNodeList::Adopt(std::move(removed)),
      previous_sibling, next_sibling);
}

MutationRecord* MutationRecord::MakeAttributesRecord(Node* target, const QualifiedName* name,
                                                     const RefString& old_value) {
  return MakeGarbageCollected<AttributesMutationRecord>(target, name, old_value);
}

MutationRecord* MutationRecord::MakeCharacterDataRecord(Node* target, const RefString& old_value) {
  return MakeGarbageCollected<CharacterDataMutationRecord>(target, old_value);
}

// Allocates a new wrapper on each call, even when the old value is null already, so observers that
// are to share one must be given the same result.
MutationRecord* MutationRecord::WrapWithNullOldValue(MutationRecord* record) {
  return MakeGarbageCollected<NullOldValueMutationRecord>(record);
}

const char* MutationRecord::type() const {
  switch (type_code()) {
    case kChildList:
      return "childList";
    case kAttributes:
      return "attributes";
    // Stands for kCharacterData; a new kind of record needs its own case or it would be named
    // characterData.
    default:
      return "characterData";
  }
}

// Answers for the kinds without an override: no attribute for child-list and character-data
// records, no old value for child-list records and the wrapper.
const RefString& MutationRecord::attribute_name() const { return NullText(); }
const RefString& MutationRecord::attribute_namespace() const { return NullText(); }
const RefString& MutationRecord::old_value() const { return NullText(); }

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord MutationRecord::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "MutationRecord", kWrapperClassIdOther << 1};

}  // namespace engine
