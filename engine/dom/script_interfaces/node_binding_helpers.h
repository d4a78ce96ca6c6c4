// What the script interfaces of the node tree share (node_bindings.cc and the interfaces built on
// Node beside it: character data, elements, attributes, document types, fragments, shadow roots,
// documents, DOMImplementation, NodeList and HTMLCollection): the member flags, the receiver as a
// node, the string, node and list results, the string and node arguments, the child-node and
// parent-node conveniences several interfaces list, the element relations, the collection and
// selector queries of elements, documents and fragments, the point queries of documents and
// shadow roots, and the Node and DocumentFragment templates the others derive from.
//
//   const MethodEntry kMethods[] = {{"querySelector", &node_bindings::QuerySelectorMethod, 1,
//                                    node_bindings::kMethod},
//                                   KILN_CHILD_NODE_METHODS};
//
// Main thread only, as every binding is.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_NODE_BINDING_HELPERS_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_NODE_BINDING_HELPERS_H_

#include <v8.h>

#include <stdint.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string.h"

namespace engine {

class NodeScope;
class ScriptWorld;

namespace node_bindings {

// The flags of the node interfaces' attributes and operations: on the prototype, in every world.
inline constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
inline constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The node behind the receiver of a member call.
inline Node* HolderNode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Node*>(NativeOfWrapper(info.Holder()));
}
// The receiver as a parent node (an element, a document or a fragment).
inline ParentNode* HolderParent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ParentNode*>(HolderNode(info));
}

// Returns `text` (null for the null string) and `list`'s wrapper from the call.
void ReturnString(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text);
void ReturnList(const v8::FunctionCallbackInfo<v8::Value>& info, NodeSequence* list);

// The node argument at `index` (null allowed when `nullable`); false with a TypeError thrown when
// it is missing or no node.
bool NodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool nullable,
                  BindingErrorState* errors, Node** out);
// The string argument at `index` (a type error when it is missing; null when conversion threw).
RefString StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                         BindingErrorState* errors);
// A nullable string argument: null and undefined give the null string.
bool NullableStringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                            BindingErrorState* errors, RefString* out);

// The child-node conveniences (before, after, replaceWith, remove) and the parent-node ones
// (prepend, append).
void BeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void AfterMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void ReplaceWithMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void RemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void PrependMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void AppendMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

// The child-node conveniences of elements, character data and document types, and the
// parent-node ones of elements, documents and fragments, as entries of their method tables.
#define KILN_CHILD_NODE_METHODS                                                        \
  {"before", &node_bindings::BeforeMethod, 0, node_bindings::kMethod},                 \
      {"after", &node_bindings::AfterMethod, 0, node_bindings::kMethod},               \
      {"replaceWith", &node_bindings::ReplaceWithMethod, 0, node_bindings::kMethod}, { \
    "remove", &node_bindings::RemoveMethod, 0, node_bindings::kMethod                  \
  }
#define KILN_PARENT_NODE_METHODS                                           \
  {"prepend", &node_bindings::PrependMethod, 0, node_bindings::kMethod}, { \
    "append", &node_bindings::AppendMethod, 0, node_bindings::kMethod      \
  }

// The element children and element siblings of any node.
void FirstElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void LastElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void ChildElementCountGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void NextElementSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void PreviousElementSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
// assignedSlot of elements and text.
void AssignedSlotGetter(const v8::FunctionCallbackInfo<v8::Value>& info);

// The HTML Standard's collections of a node, one cached object per node and kind.
template <uint32_t kKind>
void CollectionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnList(info, HolderParent(info)->EnsureCachedCollectionOfType(kKind));
}

// The collection queries and selector queries of elements, documents and fragments.
void GetElementsByTagNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void GetElementsByTagNameNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void GetElementsByClassNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void GetElementByIdMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void QuerySelectorMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void QuerySelectorAllMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

// elementFromPoint and elementsFromPoint of documents and shadow roots over `scope`.
void ReturnElementFromPoint(const v8::FunctionCallbackInfo<v8::Value>& info, const NodeScope& scope,
                            const char* interface_name);
void ReturnElementsFromPoint(const v8::FunctionCallbackInfo<v8::Value>& info,
                             const NodeScope& scope, const char* interface_name);

// length, item and indexed reads of NodeList and HTMLCollection.
NodeSequence* HolderList(v8::Local<v8::Object> holder);
void ListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info);
void ListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
void ListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info);

// The templates of Node (node_bindings.cc) and DocumentFragment (document_fragment_bindings.cc),
// which the other node interfaces derive from, and the wrapper tracing of every node interface.
v8::Local<v8::FunctionTemplate> NodeTemplate(v8::Isolate* isolate, const ScriptWorld& world);
v8::Local<v8::FunctionTemplate> DocumentFragmentTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world);
void TraceNodeWrappers(void* visitor, const WrappableObject* object);

}  // namespace node_bindings
}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_NODE_BINDING_HELPERS_H_
