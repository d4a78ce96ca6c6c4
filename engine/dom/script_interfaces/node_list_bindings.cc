// The script interface of NodeList: length, item, indexed reads and value iteration.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"

namespace engine {
namespace {

using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::ListIndexedGetter;
using node_bindings::ListItemMethod;
using node_bindings::ListLengthGetter;

const MemberEntry kListAccessors[] = {
    {"length", &ListLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kListMethods[] = {
    {"item", &ListItemMethod, 1, kMethod},
};

void InstallNodeList(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "NodeList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&ListIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

v8::Local<v8::FunctionTemplate> NodeListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ChildrenNodeList::kWrapperTypeRecord,
                                       &InstallNodeList);
}

}  // namespace

extern const WrapperTypeRecordBinding kChildrenNodeListRecordBinding;
const WrapperTypeRecordBinding kChildrenNodeListRecordBinding(ChildrenNodeList::kWrapperTypeRecord,
                                                              &NodeListTemplate);

}  // namespace engine
