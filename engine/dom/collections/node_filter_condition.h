// NodeFilterCondition: the filter a script hands to createTreeWalker or createNodeIterator, as the
// walker or iterator calls it: a function called with the node, or an object whose acceptNode
// method is called with the object as `this`. The answer is the script's value as an unsigned
// 32-bit integer, taken as it is (1 accept, 2 reject, 3 skip; other values are the caller's to
// judge).
//
//   v8::Local<v8::Object> wrapper = ...;      // the walker's wrapper, made first
//   auto* condition = MakeGarbageCollected<NodeFilterCondition>(wrapper, info[2], state);
//   walker->set_filter(condition);
//   uint32_t answer = condition->AcceptNode(node, &errors);   // 2 with the error on a failure
//
// The filter value is stored as a private property of the owner's wrapper, so it lives while that
// wrapper does, and through a traced handle of the condition, which the walker or iterator traces.
// Calls run in the context the condition was made in, guarded against deep nesting. Every failure
// answers 2 (reject) and leaves a type error or the script's exception in the caller's error
// state. Main thread only.

#ifndef ENGINE_DOM_COLLECTIONS_NODE_FILTER_CONDITION_H_
#define ENGINE_DOM_COLLECTIONS_NODE_FILTER_CONDITION_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/collections/node_filter.h"

namespace engine {

// Feature counts of the two filter forms.
inline constexpr uint16_t kNodeFilterFunctionFeature = 1059;
inline constexpr uint16_t kNodeFilterObjectFeature = 1060;

// The instance's private key under which an owner wrapper keeps its filter.
v8::Local<v8::Private> NodeFilterPrivateKey(v8::Isolate* isolate);

class NodeFilterCondition final : public NodeFilter {
 public:
  // Without an owner wrapper, or for a filter that is no object, the condition holds no filter
  // and accepts every node.
  NodeFilterCondition(v8::Local<v8::Object> owner_wrapper, v8::Local<v8::Value> filter,
                      ScriptContextState* state);

  uint32_t AcceptNode(Node* node, BindingErrorState* errors) override;
  void Trace(runtime_base::GcTracer* tracer) const override { filter_.Trace(tracer); }

  bool HasFilter() const { return has_filter_; }

 private:
  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle filter_;
  bool has_filter_ = false;
};

}  // namespace engine

#endif  // ENGINE_DOM_COLLECTIONS_NODE_FILTER_CONDITION_H_
