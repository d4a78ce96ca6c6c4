/*
 * Finds the node or element that a script value wraps, and hands nodes back to script as wrappers.
 * ElementArgument builds on ElementOfValue and that on NodeOfValue, where the wrapper's record is
 * checked. A value of the wrong kind gives null on the way, and ElementArgument alone turns that
 * into a TypeError.
 */
#include "engine/dom/script_interfaces/node_wrapper_values.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

Node* NodeOfValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!IsWrapperObject(isolate, value)) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  auto* record =
      static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
  // The class id is tested before the cast: a wrapper of another class, a Range say, has a
  // different native type behind it and must not be read as a Node.
  if (record == nullptr || record->WrapperClassId() != kWrapperClassIdNode) return nullptr;
  return static_cast<Node*>(NativeOfWrapper(object));
}

Element* ElementOfValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  Node* node = NodeOfValue(isolate, value);
  return node != nullptr && node->IsElementNode() ? static_cast<Element*>(node) : nullptr;
}

Element* ElementArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                         const char* interface_name, const char* operation) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, interface_name, operation);
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return nullptr;
  }
  Element* target = ElementOfValue(isolate, info[0]);
  if (target == nullptr) errors.ThrowTypeError(ArgumentTypeMessage(1, "Element").c_str());
  return target;
}

void ReturnNode(const v8::FunctionCallbackInfo<v8::Value>& info, Node* node) {
  if (node == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(node, info.Holder(), info.GetIsolate());
  // When wrapping fails the handle is empty and the return value stays unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

}  // namespace engine
