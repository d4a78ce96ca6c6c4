// WrapperEdgeVisitor: what a type record's `trace_wrappers` function is handed to name the engine
// objects a native object keeps reachable from script in one step (a node's parent, siblings
// and children, say). Heap snapshots turn what it hears into edges between wrappers.
//
//   void TraceNodeWrappers(void* visitor, const engine::WrappableObject* object) {
//     auto* node = static_cast<const Node*>(object);
//     static_cast<engine::WrapperEdgeVisitor*>(visitor)->TraceWrappers(node->parent());
//   }
//   engine::TraceWrappersOfRecord(node, &visitor);   // nothing for a record without the function
//
// WrapperOfNativeInWorld finds an object's wrapper in one world (the main world's is the handle
// inside the object, another world's is in that world's map). Runs on the objects' thread; the
// visitor lives for one walk.

#ifndef ENGINE_BINDINGS_CORE_WRAPPER_EDGE_VISITOR_H_
#define ENGINE_BINDINGS_CORE_WRAPPER_EDGE_VISITOR_H_

#include <v8.h>

namespace engine {

class ScriptWorld;
class WrappableObject;

class WrapperEdgeVisitor {
 public:
  virtual ~WrapperEdgeVisitor() = default;
  // `object` (null is ignored) is reachable in one step from the object being traced.
  virtual void TraceWrappers(const WrappableObject* object) = 0;
};

// Runs the `trace_wrappers` function of `object`'s record with `visitor`; false when the record
// has none.
bool TraceWrappersOfRecord(const WrappableObject* object, WrapperEdgeVisitor* visitor);

// The handle that keeps `object`'s wrapper in `world` (the object's main-world field, or the
// world map's entry), or null when it has none there. Valid until the wrapper is set or dropped.
const v8::TracedReference<v8::Object>* WrapperHandleOfNativeInWorld(ScriptWorld& world,
                                                                    const WrappableObject* object);

// The wrapper of `object` in `world`, or empty when it has none there.
v8::Local<v8::Object> WrapperOfNativeInWorld(v8::Isolate* isolate, ScriptWorld& world,
                                             const WrappableObject* object);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_WRAPPER_EDGE_VISITOR_H_
