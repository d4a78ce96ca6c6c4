/*
 * Implements the script callbacks that several node interfaces share: inserting nodes and texts,
 * element traversal, collection and selector queries, hit testing, and the reads of node lists. A
 * callback typically takes the native object from the receiver, converts its arguments in order
 * while recording failures in a BindingErrorState, calls the DOM and wraps the result. A recorded
 * error has to be checked before the converted value is used, because the value alone does not
 * show the failure. Callbacks that change the tree also open a ReactionsStackScope first, so that
 * it closes after everything else in the call.
 */
#include "engine/dom/script_interfaces/node_binding_helpers.h"

#include <vector>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/nodes_or_texts.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/dom/shadow/shadow_slot_table.h"

namespace engine::node_bindings {
namespace {

// The conveniences that take nodes and texts: a node argument stays itself, any other value is
// taken as its text (a conversion that throws ends the call before anything changes).
using NodesOrTextsOperation = void (Node::*)(const std::vector<NodeOrText>&, BindingErrorState*);
void RunNodesOrTextsOperation(const v8::FunctionCallbackInfo<v8::Value>& info,
                              const char* operation_name, NodesOrTextsOperation operation) {
  // Opened before the arguments are converted and destroyed last, so it spans the whole operation
  // and outlives the error state.
  ReactionsStackScope reactions;
  Node* node = HolderNode(info);
  // The interface name is taken from the node itself, so one runner can give errors that name the
  // receiver's own interface.
  BindingErrorState errors(info.GetIsolate(), kOperationContext,
                           node->GetWrapperTypeRecord()->interface_name, operation_name);
  // All arguments are gathered before the tree is touched. `append("a", node, 3)` yields three
  // items: the text "a", the node and the text "3".
  std::vector<NodeOrText> items(info.Length());
  for (int i = 0; i < info.Length(); ++i) {
    items[i].node = NodeOfValue(info.GetIsolate(), info[i]);
    if (items[i].node != nullptr) continue;
    items[i].text = ConvertToRefString(info.GetIsolate(), info[i], errors);
    // Converting a value may run page code and throw. Returning here drops the items gathered so
    // far, and the operation never starts.
    if (errors.HadError()) return;
  }
  (node->*operation)(items, &errors);
}

// The element children and element siblings of any node.
Element* ElementSibling(const Node* node, bool forward) {
  // Steps over text, comments and other nodes that are not elements, in one direction, until an
  // element or the end is reached. The node itself is never returned.
  for (Node* at = forward ? node->nextSibling() : node->previousSibling(); at != nullptr;
       at = forward ? at->nextSibling() : at->previousSibling()) {
    if (at->IsElementNode()) return static_cast<Element*>(at);
  }
  return nullptr;
}
// `first` also sets the direction of the search: from the first child forwards, or from the last
// child backwards. With children text, <a>, <b>, text, the first gives <a> and the last gives <b>.
Element* ElementChild(const Node* node, bool first) {
  Node* at = first ? node->firstChild() : node->lastChild();
  // Null goes through the cast unchanged, so a node without children gives null.
  if (at == nullptr || at->IsElementNode()) return static_cast<Element*>(at);
  return ElementSibling(at, first);
}

// elementFromPoint and elementsFromPoint of documents and shadow roots: two numbers (a TypeError
// when missing or not finite), the element or elements drawn there as the scope sees them.
bool PointArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                    double* x, double* y) {
  // The count is checked before any conversion, so a call with one argument throws without running
  // that argument's valueOf.
  if (info.Length() < 2) {
    errors->ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return false;
  }
  *x = ConvertToRestrictedDouble(info.GetIsolate(), info[0], *errors);
  // When x fails, y is not converted, so only the first failure is reported and no more page code
  // runs.
  if (errors->HadError()) return false;
  *y = ConvertToRestrictedDouble(info.GetIsolate(), info[1], *errors);
  return !errors->HadError();
}

}  // namespace

// Keeps the null string apart from the empty one: the first becomes script null, the second "".
void ReturnString(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// Takes the common base of live collections and static lists, so both kinds of query result come
// through here. When wrapping fails the return value stays unset.
void ReturnList(const v8::FunctionCallbackInfo<v8::Value>& info, NodeSequence* list) {
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The node argument at `index`: a type error when it is missing or no node (null allowed when
// `nullable`).
bool NodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool nullable,
                  BindingErrorState* errors, Node** out) {
  v8::Isolate* isolate = info.GetIsolate();
  // A missing argument is an error even when `nullable` is set; only a null or undefined that was
  // actually passed is accepted as no node.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  v8::Local<v8::Value> value = info[index];
  // The true result with a null `out` means "no node given", so callers that pass `nullable` must
  // be ready for a null node.
  if (nullable && value->IsNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  *out = NodeOfValue(isolate, value);
  // NodeOfValue answers null for a value that is no node; the rest of the function only builds the
  // message for that case.
  if (*out != nullptr) return true;
  RefString message;
  MakeRefString(&message, ArgumentTypeMessage(index == 0 ? 1 : 2, "Node").c_str());
  errors->ThrowTypeError(message);
  return false;
}

// This method and the four after it differ only in the name used in errors and in the Node member
// they pass; conversion and error handling are in RunNodesOrTextsOperation.
void BeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RunNodesOrTextsOperation(info, "before", &Node::Before);
}
void AfterMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RunNodesOrTextsOperation(info, "after", &Node::After);
}
void ReplaceWithMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RunNodesOrTextsOperation(info, "replaceWith", &Node::ReplaceWith);
}
void PrependMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RunNodesOrTextsOperation(info, "prepend", &Node::Prepend);
}
void AppendMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RunNodesOrTextsOperation(info, "append", &Node::Append);
}
// Takes no arguments, so it does not use the shared runner and has to open the reactions scope and
// build the error state itself.
void RemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  Node* node = HolderNode(info);
  BindingErrorState errors(info.GetIsolate(), kOperationContext,
                           node->GetWrapperTypeRecord()->interface_name, "remove");
  node->Remove(&errors);
}

// The string argument at `index` (a type error when it is missing; null when conversion threw).
RefString StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                         BindingErrorState* errors) {
  // An explicit undefined counts as passed and goes on to the conversion; only an argument that is
  // really absent gives the count error.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return RefString();
  }
  return ConvertToRefString(info.GetIsolate(), info[index], *errors);
}

// A nullable string argument: null and undefined give the null string.
bool NullableStringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                            BindingErrorState* errors, RefString* out) {
  // The length test keeps a missing argument from passing as null, since reading past the end also
  // gives undefined. A missing one goes on to StringArgument, which records the count error.
  if (info.Length() > index && info[index]->IsNullOrUndefined()) {
    *out = RefString();
    return true;
  }
  *out = StringArgument(info, index, errors);
  return !errors->HadError();
}

// The search runs anew on each read, and its cost grows with the number of other nodes that come
// before the first element.
void FirstElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementChild(HolderNode(info), true));
}
void LastElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementChild(HolderNode(info), false));
}
// Nothing is cached: each read walks the whole child list. Children text, <a>, text, <b> give 2,
// and a node without element children gives 0.
void ChildElementCountGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  uint32_t count = 0;
  for (Element* at = ElementChild(HolderNode(info), true); at != nullptr;
       at = ElementSibling(at, true)) {
    ++count;
  }
  info.GetReturnValue().Set(count);
}
void NextElementSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementSibling(HolderNode(info), true));
}
void PreviousElementSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementSibling(HolderNode(info), false));
}

// assignedSlot of elements and text: the slot an open shadow root of the parent assigns the
// node to; a closed root's slots stay hidden from script.
void AssignedSlotGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The answer stays null unless the parent is an element with an open shadow root, so a node
  // without a parent, or one directly under a document, has no slot here.
  Node* node = HolderNode(info);
  Node* parent = node->parentNode();
  Element* slot = nullptr;
  if (parent != nullptr && parent->IsElementNode()) {
    ShadowRoot* root = static_cast<Element*>(parent)->OpenOrClosedShadowRoot();
    // The lookup above returns closed roots as well, so this test of the kind is what keeps their
    // slots from script. It must stay ahead of FindSlotForNode.
    if (root != nullptr && root->kind() == kShadowRootOpen) slot = FindSlotForNode(node);
  }
  ReturnNode(info, slot);
}

void GetElementsByTagNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getElementsByTagName");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The name is interned before the lookup, as are the other names and ids handed to the parent's
  // lookups below.
  ReturnList(info, HolderParent(info)->GetElementsByTagName(InternedString(name)));
}

// Arguments are converted left to right, and a failed namespace returns before the local name is
// looked at. A null namespace is allowed, a null local name is converted like any other value.
void GetElementsByTagNameNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element",
                           "getElementsByTagNameNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString local_name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnList(info, HolderParent(info)->GetElementsByTagNameNs(InternedString(namespace_uri),
                                                              InternedString(local_name)));
}

void GetElementsByClassNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element",
                           "getElementsByClassName");
  RefString names = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  // The class names are passed as one string: "a b" is not split here, and it goes to the
  // collection lookup as a single key.
  ReturnList(info, HolderParent(info)->EnsureCachedCollection(kClassNameCollectionType,
                                                              InternedString(names)));
}

void GetElementByIdMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "getElementById");
  RefString id = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, HolderParent(info)->GetElementById(InternedString(id)));
}

// Selector queries of elements and documents; a bad selector text throws a SyntaxError.
void QuerySelectorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "querySelector");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Element* found = HolderParent(info)->QuerySelector(selectors, &errors);
  // A selector that fails to parse and one that matches nothing can both leave no element, so the
  // error state decides: only the second returns a value to script.
  if (!errors.HadError()) ReturnNode(info, found);
}

void QuerySelectorAllMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "querySelectorAll");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  StaticNodeList* list = HolderParent(info)->QuerySelectorAll(selectors, &errors);
  // The list is also tested for null because ReturnList wraps its pointer without a check of its
  // own.
  if (!errors.HadError() && list != nullptr) ReturnList(info, list);
}

// The caller supplies the scope and the interface name, so documents and shadow roots share this
// code, and each sees the elements as its own scope does.
void ReturnElementFromPoint(const v8::FunctionCallbackInfo<v8::Value>& info, const NodeScope& scope,
                            const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name,
                           "elementFromPoint");
  double x = 0;
  double y = 0;
  if (!PointArguments(info, &errors, &x, &y)) return;
  ReturnNode(info, scope.ElementFromPoint(x, y));
}

// Uses the same argument rules as the single-element version, but answers with a fresh script
// array, not a node list; later changes to the page do not alter it.
void ReturnElementsFromPoint(const v8::FunctionCallbackInfo<v8::Value>& info,
                             const NodeScope& scope, const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name,
                           "elementsFromPoint");
  double x = 0;
  double y = 0;
  if (!PointArguments(info, &errors, &x, &y)) return;
  std::vector<Element*> elements;
  scope.ElementsFromPoint(x, y, &elements);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The array gets its final length at once, and the loop then fills each index in the order in
  // which the scope gave the elements.
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(elements.size()));
  for (uint32_t i = 0; i < elements.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(elements[i], info.Holder(), isolate);
    // When wrapping or storing fails, the method returns before the array is set as the result, so
    // script never receives a partly filled one.
    if (wrapper.IsEmpty() || !array->Set(context, i, wrapper).FromMaybe(false)) return;
  }
  info.GetReturnValue().Set(array);
}

// NodeList and HTMLCollection: length, item and indexed reads.
NodeSequence* HolderList(v8::Local<v8::Object> holder) {
  // Unchecked, so this may be called only with a holder whose native object is a NodeSequence, as
  // the list callbacks below do.
  return static_cast<NodeSequence*>(NativeOfWrapper(holder));
}

void ListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderList(info.Holder())->Length());
}

void ListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // With no argument the index stays 0, so `item()` gives the first node. A value that is passed
  // is converted as ToUint32 does, and a conversion that throws returns with that exception
  // pending.
  uint32_t index = 0;
  if (info.Length() > 0 &&
      !info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) {
    return;
  }
  ReturnNode(info, HolderList(info.Holder())->Item(index));
}

void ListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Node* node = HolderList(info.Holder())->Item(index);
  // Past the end nothing is set, so `list[99]` falls through to the ordinary property lookup and
  // normally gives undefined.
  if (node == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(node, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

}  // namespace engine::node_bindings
