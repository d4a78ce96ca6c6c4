/*
 * Packs an evaluated PathValue into the one result type asked for and guards each reader by that
 * type. Create settles the type and fills only the fields that type needs, so the others keep
 * their defaults. Node results also store the document and its tree version, which iterators
 * compare on each step to notice changes.
 */
#include "engine/dom/path_query/xpath_result.h"

#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

constinit WrapperTypeRecord XPathResult::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "XPathResult", kWrapperClassIdOther << 1};

namespace {

// Only raises the error: each reader still has to return a value of its own afterwards.
void WrongType(BindingErrorState* errors, const char* wanted) {
  std::string message = std::string("The result is not of the ") + wanted + " type.";
  errors->ThrowTypeError(message.c_str());
}

}  // namespace

XPathResult* XPathResult::Create(PathValue value, uint16_t requested_type, Document* document,
                                 BindingErrorState* errors) {
  if (requested_type > kFirstOrderedNode) {
    errors->ThrowDomException(kNotSupportedErrorCode, "The result type is not one of 0 to 9.");
    return nullptr;
  }
  uint16_t type = requested_type;
  // kAny is replaced here, so a finished result reports a concrete type: a node-set asked for as 0
  // reads back as 4.
  if (type == kAny) {
    switch (value.type) {
      case PathValue::Type::kNumber: type = kNumber; break;
      case PathValue::Type::kString: type = kString; break;
      case PathValue::Type::kBoolean: type = kBoolean; break;
      case PathValue::Type::kNodeSet: type = kUnorderedNodeIterator; break;
    }
  }
  auto* result = MakeGarbageCollected<XPathResult>();
  result->type_ = type;
  // The three value types return early, leaving nodes_ empty and document_ null.
  switch (type) {
    case kNumber:
      result->number_ = value.ToNumber();
      return result;
    case kString:
      result->string_ = value.ToString();
      return result;
    case kBoolean:
      result->boolean_ = value.ToBoolean();
      return result;
    default:
      break;
  }
  // Nothing converts to nodes: type 7 for a number value ends here, and the result allocated above
  // is simply left to the collector.
  if (value.type != PathValue::Type::kNodeSet) {
    errors->ThrowTypeError("The expression does not give a node-set, and the result type asks "
                           "for nodes.");
    return nullptr;
  }
  // Every node type is given in document order: unordered results may take it too.
  value.EnsureDocumentOrder();
  result->nodes_ = std::move(value.nodes);
  // Cutting must follow the ordering, so that the node kept is the first in document order. Three
  // nodes become one; the min keeps an empty set empty, where a plain resize to 1 would add a null
  // entry.
  if (type == kAnyUnorderedNode || type == kFirstOrderedNode) result->nodes_.resize(
      std::min<size_t>(result->nodes_.size(), 1));
  result->document_ = document;
  result->tree_version_ = document != nullptr ? document->tree_version() : 0;
  return result;
}

// The nodes are held as raw pointers in a vector, so they stay alive through the result only
// because each is reported here.
void XPathResult::Trace(GcTracer* tracer) const {
  for (Node* node : nodes_) tracer->TraceMember(node);
  tracer->TraceMember(document_);
}

// With another type the error is raised and the default 0 is returned.
double XPathResult::NumberValue(BindingErrorState* errors) const {
  if (type_ != kNumber) WrongType(errors, "number");
  return number_;
}

RefString XPathResult::StringValue(BindingErrorState* errors) const {
  if (type_ != kString) {
    WrongType(errors, "string");
    return RefString();
  }
  return MakeRefString16(string_.data(), static_cast<uint32_t>(string_.size()));
}

bool XPathResult::BooleanValue(BindingErrorState* errors) const {
  if (type_ != kBoolean) WrongType(errors, "boolean");
  return boolean_;
}

Node* XPathResult::SingleNodeValue(BindingErrorState* errors) const {
  if (type_ != kAnyUnorderedNode && type_ != kFirstOrderedNode) {
    WrongType(errors, "single node");
    return nullptr;
  }
  return nodes_.empty() ? nullptr : nodes_.front();
}

// Always false for results that are not iterators, even after the document changes: snapshots stay
// readable.
bool XPathResult::InvalidIteratorState() const {
  if (!IsIterator()) return false;
  return invalid_ || (document_ != nullptr && document_->tree_version() != tree_version_);
}

uint32_t XPathResult::SnapshotLength(BindingErrorState* errors) const {
  if (!IsSnapshot()) {
    WrongType(errors, "snapshot");
    return 0;
  }
  return static_cast<uint32_t>(nodes_.size());
}

Node* XPathResult::SnapshotItem(uint32_t index, BindingErrorState* errors) const {
  if (!IsSnapshot()) {
    WrongType(errors, "snapshot");
    return nullptr;
  }
  return index < nodes_.size() ? nodes_[index] : nullptr;
}

// The change test comes before the end test, so an iterator already at its end raises the error,
// not null, once the document has changed.
Node* XPathResult::IterateNext(BindingErrorState* errors) {
  if (!IsIterator()) {
    WrongType(errors, "iterator");
    return nullptr;
  }
  if (InvalidIteratorState()) {
    invalid_ = true;
    errors->ThrowDomException(kInvalidStateErrorCode,
                              "The document changed since the result was made.");
    return nullptr;
  }
  // next_ stops at the size: with two nodes it goes 0, 1, 2, and every later call gives null
  // again.
  if (next_ >= nodes_.size()) return nullptr;
  return nodes_[next_++];
}

}  // namespace engine
