// XPathResult: the result of evaluating a path expression, as scripts see it: a number, a text, a
// boolean, one node, a snapshot of nodes or an iterator over them, by the result type asked for.
//
//   BindingErrorState errors;
//   XPathResult* result = XPathResult::Create(std::move(value), XPathResult::kOrderedNodeSnapshot,
//                                             document, &errors);
//   for (uint32_t i = 0; i < result->SnapshotLength(&errors); ++i) Use(result->SnapshotItem(i));
//
// A result holds its nodes strongly. An iterator remembers the tree version of the document it
// was made in: once the document changes, the next IterateNext fails with an invalid-state error
// and the iterator stays invalid. Readers of another result type fail with a type error.
// Collected heap; main thread only.

#ifndef ENGINE_DOM_PATH_QUERY_XPATH_RESULT_H_
#define ENGINE_DOM_PATH_QUERY_XPATH_RESULT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/path_query/path_evaluation.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class Node;

class XPathResult final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // The result types (the numbers scripts pass and read).
  enum ResultType : uint16_t {
    kAny = 0,
    kNumber = 1,
    kString = 2,
    kBoolean = 3,
    kUnorderedNodeIterator = 4,
    kOrderedNodeIterator = 5,
    kUnorderedNodeSnapshot = 6,
    kOrderedNodeSnapshot = 7,
    kAnyUnorderedNode = 8,
    kFirstOrderedNode = 9,
  };

  // The result of `value` in the type asked for: kAny picks the value's own type (an unordered
  // iterator for a node-set); the number, text and boolean types convert any value; the node
  // types need a node-set (a type error otherwise). A type above 9 is a not-supported error.
  // Null when it fails. `document` is the one whose changes end an iterator (may be null).
  static XPathResult* Create(PathValue value, uint16_t requested_type, Document* document,
                             BindingErrorState* errors);
  XPathResult() = default;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  uint16_t result_type() const { return type_; }
  double NumberValue(BindingErrorState* errors) const;
  RefString StringValue(BindingErrorState* errors) const;
  bool BooleanValue(BindingErrorState* errors) const;
  // kAnyUnorderedNode and kFirstOrderedNode: the node, or null for an empty set.
  Node* SingleNodeValue(BindingErrorState* errors) const;
  // Whether an iterator's document has changed since the result was made.
  bool InvalidIteratorState() const;
  uint32_t SnapshotLength(BindingErrorState* errors) const;
  // Null past the end (and for results that are not snapshots, with a type error).
  Node* SnapshotItem(uint32_t index, BindingErrorState* errors) const;
  // The next node of an iterator, null at the end.
  Node* IterateNext(BindingErrorState* errors);

  // Every node of a node result, in its order (empty for other types).
  const std::vector<Node*>& nodes() const { return nodes_; }

 private:
  bool IsIterator() const {
    return type_ == kUnorderedNodeIterator || type_ == kOrderedNodeIterator;
  }
  bool IsSnapshot() const {
    return type_ == kUnorderedNodeSnapshot || type_ == kOrderedNodeSnapshot;
  }

  uint16_t type_ = kAny;
  double number_ = 0;
  std::u16string string_;
  bool boolean_ = false;
  std::vector<Node*> nodes_;
  Document* document_ = nullptr;
  uint64_t tree_version_ = 0;
  size_t next_ = 0;
  bool invalid_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_PATH_QUERY_XPATH_RESULT_H_
