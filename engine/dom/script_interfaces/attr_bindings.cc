// The script interface of Attr: a Node with its name and name parts, its value, specified and
// its owner element. Setting the value runs the custom element reactions it queues.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::HolderNode;
using node_bindings::kReader;
using node_bindings::NodeTemplate;
using node_bindings::ReturnString;
using node_bindings::StringArgument;
using node_bindings::TraceNodeWrappers;

// The template's class name. The value setter spells the same text out for its error messages, so
// a rename has to touch both.
constexpr char kAttrName[] = "Attr";

// Attr: a Node with its name, value and owner element.
Attr* HolderAttr(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The downcast makes no check of its own. It rests on the Signature that Install gives to
  // DefineAccessors: V8 refuses a receiver that was not made from Attr's template before a
  // callback runs.
  return static_cast<Attr*>(HolderNode(info));
}

void AttrNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->nodeName());
}

void AttrValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->Value());
}

void AttrValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Declared first so that it is destroyed last, after the value and the error state, on the early
  // return as well as the normal one. SetNodeValue has to run while this scope is open, since the
  // reactions it queues belong to it.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Attr", "value");
  RefString value = StringArgument(info, 0, &errors);
  // The conversion can run script, such as an object's toString, and fail. Leaving here keeps the
  // attribute's old value.
  if (errors.HadError()) return;
  HolderAttr(info)->SetNodeValue(value);
}

void AttrOwnerElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderAttr(info)->owner_element());
}

// The attribute's own name parts (null namespace and prefix when it has none); an attribute
// node is always specified.
void AttrLocalNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The three name parts come from one qualified name object. For an attribute xlink:href created
  // with its namespace, this getter gives "href" and the prefix getter gives "xlink".
  ReturnString(info, HolderAttr(info)->name()->local_name().string());
}
void AttrPrefixGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->name()->prefix().string());
}
void AttrNamespaceGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->name()->namespace_uri().string());
}
void AttrSpecifiedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(true);
}

// The second column is the getter and the third the setter. Value is the one row with a setter;
// the others pass null there and are read-only to script.
const MemberEntry kAttrAccessors[] = {
    {"name", &AttrNameGetter, nullptr, nullptr, nullptr, kReader},
    {"localName", &AttrLocalNameGetter, nullptr, nullptr, nullptr, kReader},
    {"prefix", &AttrPrefixGetter, nullptr, nullptr, nullptr, kReader},
    {"namespaceURI", &AttrNamespaceGetter, nullptr, nullptr, nullptr, kReader},
    {"specified", &AttrSpecifiedGetter, nullptr, nullptr, nullptr, kReader},
    {"value", &AttrValueGetter, &AttrValueSetter, nullptr, nullptr, kReader},
    {"ownerElement", &AttrOwnerElementGetter, nullptr, nullptr, nullptr, kReader},
};

struct AttrInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    // Passing Node's template as the parent is what lets attributes inherit the Node members, so
    // the table above holds just what Attr adds.
    SetUpInterfaceTemplate(isolate, t, kAttrName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kAttrAccessors, std::size(kAttrAccessors));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Attr::kWrapperTypeRecord, &Install);
  }
};

}  // namespace

// A const object at namespace scope has internal linkage unless it was first declared extern. This
// declaration gives the binding a name that the linker can see from elsewhere.
extern const WrapperTypeRecordBinding kAttrRecordBinding;
const WrapperTypeRecordBinding kAttrRecordBinding(Attr::kWrapperTypeRecord,
                                                  &AttrInterface::Template, &TraceNodeWrappers);

}  // namespace engine
