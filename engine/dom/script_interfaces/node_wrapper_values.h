// The node or element a script value wraps, for bindings that take nodes as arguments.
//
//   Element* target = engine::ElementOfValue(isolate, info[0]);   // null: not an element
//
// Main thread only.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_NODE_WRAPPER_VALUES_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_NODE_WRAPPER_VALUES_H_

#include <v8.h>

namespace engine {

class Element;
class Node;

// The node behind a value, or null when the value is no node's wrapper.
Node* NodeOfValue(v8::Isolate* isolate, v8::Local<v8::Value> value);
// The element behind a value, or null when the value wraps no element.
Element* ElementOfValue(v8::Isolate* isolate, v8::Local<v8::Value> value);
// The element the first argument of operation `operation` of `interface_name` wraps; null with a
// TypeError thrown when the argument is missing or no element.
Element* ElementArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                         const char* interface_name, const char* operation);
// Returns `node`'s wrapper from the operation, or null when `node` is null.
void ReturnNode(const v8::FunctionCallbackInfo<v8::Value>& info, Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_NODE_WRAPPER_VALUES_H_
