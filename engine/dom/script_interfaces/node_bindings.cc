// The script interfaces of the node tree: Node (its tree readers, nodeType and nodeName, the
// four child-list methods, cloneNode, textContent and the relation methods) with the interfaces of
// the node classes on top of it (CharacterData with its data operations, Text with splitText and
// wholeText, Element with its names, attribute methods, attachShadow and shadowRoot; ShadowRoot
// with its host, mode, focus, markup and style sheets), NodeList for childNodes, and Document's
// domain accessor, element, text, comment and fragment factories, importNode and adoptNode, and
// DOMImplementation. The operations that change the tree or attributes run the custom element
// reactions they queue before returning.

#include <v8.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/collections/dom_token_list.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/documents/dom_implementation.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/names/node_sequence.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/accessible_element_properties.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/dom_string_map.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/named_node_map.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/nodes_or_texts.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/rendering/inline_style_declaration.h"
#include "engine/dom/script_interfaces/client_rect_list.h"
#include "engine/dom/script_interfaces/document_members_hook.h"
#include "engine/dom/script_interfaces/full_screen_bindings.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/dom/script_interfaces/range_bindings.h"
#include "engine/dom/script_interfaces/scroll_arguments.h"
#include "engine/dom/script_interfaces/scroll_state_bindings.h"
#include "engine/dom/script_interfaces/traversal_bindings.h"
#include "engine/dom/shadow/shadow_slot_table.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

// document.registerElement (legacy_custom_element_bindings.cc).
void RegisterElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info);
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

Node* HolderNode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Node*>(NativeOfWrapper(info.Holder()));
}

void ReturnString(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void NodeTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<int32_t>(HolderNode(info)->nodeType()));
}
void NodeNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderNode(info)->nodeName());
}
void NodeValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderNode(info)->nodeValue());
}
void ParentNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->parentNode());
}
void ParentElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->parentElement());
}
void FirstChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->firstChild());
}
void LastChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->lastChild());
}
void PreviousSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->previousSibling());
}
void NextSiblingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderNode(info)->nextSibling());
}
void IsConnectedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderNode(info)->IsConnected());
}
void OwnerDocumentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Node* node = HolderNode(info);
  ReturnNode(info, node->IsDocumentNode() ? nullptr : node->document());
}

void ReturnList(const v8::FunctionCallbackInfo<v8::Value>& info, NodeSequence* list) {
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The node's child-node list, the same object every time.
void ChildNodesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnList(info, HolderNode(info)->ChildNodes());
}

// lookupNamespaceURI(prefix): the empty prefix stands for no prefix.
void LookupNamespaceUriMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "lookupNamespaceURI");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  RefString prefix;
  if (!info[0]->IsNull()) {
    prefix = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
    if (prefix.Length() == 0) prefix = RefString();
  }
  ReturnString(info, HolderNode(info)->LookupNamespaceUri(prefix));
}

void HasChildNodesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderNode(info)->hasChildren());
}

// The node argument at `index`: a type error when it is missing or no node (null allowed when
// `nullable`).
bool NodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool nullable,
                  BindingErrorState* errors, Node** out) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  v8::Local<v8::Value> value = info[index];
  if (nullable && value->IsNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  *out = NodeOfValue(isolate, value);
  if (*out != nullptr) return true;
  RefString message;
  MakeRefString(&message, ArgumentTypeMessage(index == 0 ? 1 : 2, "Node").c_str());
  errors->ThrowTypeError(message);
  return false;
}

void AppendChildMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "appendChild");
  Node* child = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  Node* result = HolderNode(info)->AppendChild(child, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

void InsertBeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "insertBefore");
  Node* child = nullptr;
  Node* reference = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  if (!NodeArgument(info, 1, true, &errors, &reference)) return;
  Node* result = HolderNode(info)->InsertBefore(child, reference, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

void ReplaceChildMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "replaceChild");
  Node* child = nullptr;
  Node* old_child = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  if (!NodeArgument(info, 1, false, &errors, &old_child)) return;
  Node* result = HolderNode(info)->ReplaceChild(child, old_child, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

void RemoveChildMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "removeChild");
  Node* child = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  Node* result = HolderNode(info)->RemoveChild(child, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

// The conveniences that take nodes and texts: a node argument stays itself, any other value is
// taken as its text (a conversion that throws ends the call before anything changes).
using NodesOrTextsOperation = void (Node::*)(const std::vector<NodeOrText>&, BindingErrorState*);
void RunNodesOrTextsOperation(const v8::FunctionCallbackInfo<v8::Value>& info,
                              const char* operation_name, NodesOrTextsOperation operation) {
  ReactionsStackScope reactions;
  Node* node = HolderNode(info);
  BindingErrorState errors(info.GetIsolate(), kOperationContext,
                           node->GetWrapperTypeRecord()->interface_name, operation_name);
  std::vector<NodeOrText> items(info.Length());
  for (int i = 0; i < info.Length(); ++i) {
    items[i].node = NodeOfValue(info.GetIsolate(), info[i]);
    if (items[i].node != nullptr) continue;
    items[i].text = ConvertToRefString(info.GetIsolate(), info[i], errors);
    if (errors.HadError()) return;
  }
  (node->*operation)(items, &errors);
}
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
void RemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  Node* node = HolderNode(info);
  BindingErrorState errors(info.GetIsolate(), kOperationContext,
                           node->GetWrapperTypeRecord()->interface_name, "remove");
  node->Remove(&errors);
}
// The child-node conveniences of elements, character data and document types, and the
// parent-node ones of elements, documents and fragments, as entries of their method tables.
#define KILN_CHILD_NODE_METHODS                                               \
  {"before", &BeforeMethod, 0, kMethod}, {"after", &AfterMethod, 0, kMethod}, \
      {"replaceWith", &ReplaceWithMethod, 0, kMethod}, {                      \
    "remove", &RemoveMethod, 0, kMethod                                       \
  }
#define KILN_PARENT_NODE_METHODS \
  {"prepend", &PrependMethod, 0, kMethod}, { "append", &AppendMethod, 0, kMethod }

// The string argument at `index` (a type error when it is missing; null when conversion threw).
RefString StringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                         BindingErrorState* errors) {
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return RefString();
  }
  return ConvertToRefString(info.GetIsolate(), info[index], *errors);
}

// A nullable string argument: null and undefined give the null string.
bool NullableStringArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                            BindingErrorState* errors, RefString* out) {
  if (info.Length() > index && info[index]->IsNullOrUndefined()) {
    *out = RefString();
    return true;
  }
  *out = StringArgument(info, index, errors);
  return !errors->HadError();
}

void TextContentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderNode(info)->TextContent());
}

void TextContentSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Node", "textContent");
  RefString text;
  if (!NullableStringArgument(info, 0, &errors, &text)) return;
  HolderNode(info)->SetTextContent(text.IsNull() ? InternedString("").string() : text);
}

void CloneNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "cloneNode");
  bool deep = info.Length() > 0 && info[0]->BooleanValue(info.GetIsolate());
  Node* node = HolderNode(info);
  Node* clone = node->IsShadowRoot() ? static_cast<ShadowRoot*>(node)->CloneNode(deep, &errors)
                                     : node->Clone(deep);
  if (!errors.HadError()) ReturnNode(info, clone);
}

void ContainsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "contains");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, true, &errors, &other)) return;
  info.GetReturnValue().Set(HolderNode(info)->Contains(other));
}

void CompareDocumentPositionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "compareDocumentPosition");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &other)) return;
  info.GetReturnValue().Set(
      static_cast<uint32_t>(HolderNode(info)->CompareDocumentPosition(other)));
}

void IsEqualNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "isEqualNode");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, true, &errors, &other)) return;
  info.GetReturnValue().Set(HolderNode(info)->IsEqualNode(other));
}

// The namespace argument of lookupPrefix and isDefaultNamespace: the empty text stands for none.
bool NamespaceArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                       RefString* out) {
  if (!NullableStringArgument(info, 0, errors, out)) return false;
  if (!out->IsNull() && out->IsEmpty()) *out = RefString();
  return true;
}

// The prefix that `element` or its nearest ancestor element binds to `namespace_uri`: its own
// prefix when it is in that namespace, else the first xmlns-prefixed attribute declaring it.
RefString LocateNamespacePrefix(Element* element, const RefString& namespace_uri) {
  const InternedString& xmlns = GetDomNames().xmlns_prefix;
  for (; element != nullptr; element = element->parentElement()) {
    if (!element->prefix().IsNull() && element->namespaceURI().string() == namespace_uri) {
      return element->prefix().string();
    }
    for (const AttributeEntry& entry : element->AttributeEntries()) {
      if (entry.name.get()->prefix() == xmlns && entry.value == namespace_uri) {
        return entry.name.get()->local_name().string();
      }
    }
  }
  return RefString();
}

// The element whose declarations answer for `node`, as the DOM's prefix lookup picks it.
Element* PrefixLookupElement(Node* node) {
  switch (node->nodeType()) {
    case Node::kElementNode:
      return static_cast<Element*>(node);
    case Node::kDocumentNode:
      return static_cast<Document*>(node)->documentElement();
    case Node::kAttributeNode:
      return static_cast<Attr*>(node)->owner_element();
    case Node::kDocumentTypeNode:
    case Node::kDocumentFragmentNode:
      return nullptr;
    case Node::kTextNode:
    case Node::kCdataSectionNode:
    case Node::kProcessingInstructionNode:
    case Node::kCommentNode:
      return node->parentElement();
  }
  return nullptr;
}

void LookupPrefixMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "lookupPrefix");
  RefString namespace_uri;
  if (!NamespaceArgument(info, &errors, &namespace_uri)) return;
  if (namespace_uri.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnString(info, LocateNamespacePrefix(PrefixLookupElement(HolderNode(info)), namespace_uri));
}

void IsDefaultNamespaceMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "isDefaultNamespace");
  RefString namespace_uri;
  if (!NamespaceArgument(info, &errors, &namespace_uri)) return;
  RefString default_namespace = HolderNode(info)->LookupNamespaceUri(RefString());
  info.GetReturnValue().Set(default_namespace.IsNull() ? namespace_uri.IsNull()
                                                       : default_namespace == namespace_uri);
}

void IsSameNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "isSameNode");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, true, &errors, &other)) return;
  info.GetReturnValue().Set(HolderNode(info) == other);
}

void NormalizeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  HolderNode(info)->Normalize();
}

void GetRootNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  bool composed = false;
  if (info.Length() > 0 && info[0]->IsObject()) {
    v8::Local<v8::Value> member;
    if (!info[0]
             .As<v8::Object>()
             ->Get(isolate->GetCurrentContext(), MemberName(isolate, "composed"))
             .ToLocal(&member)) {
      return;
    }
    composed = member->BooleanValue(isolate);
  }
  ReturnNode(info, HolderNode(info)->GetRootNode(composed));
}

const MemberEntry kNodeAccessors[] = {
    {"textContent", &TextContentGetter, &TextContentSetter, nullptr, nullptr, kReader},
    {"nodeType", &NodeTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"nodeName", &NodeNameGetter, nullptr, nullptr, nullptr, kReader},
    {"nodeValue", &NodeValueGetter, nullptr, nullptr, nullptr, kReader},
    {"parentNode", &ParentNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"parentElement", &ParentElementGetter, nullptr, nullptr, nullptr, kReader},
    {"firstChild", &FirstChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastChild", &LastChildGetter, nullptr, nullptr, nullptr, kReader},
    {"previousSibling", &PreviousSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"nextSibling", &NextSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"childNodes", &ChildNodesGetter, nullptr, nullptr, nullptr, kReader},
    {"isConnected", &IsConnectedGetter, nullptr, nullptr, nullptr, kReader},
    {"ownerDocument", &OwnerDocumentGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kNodeMethods[] = {
    {"lookupNamespaceURI", &LookupNamespaceUriMethod, 1, kMethod},
    {"hasChildNodes", &HasChildNodesMethod, 0, kMethod},
    {"appendChild", &AppendChildMethod, 1, kMethod},
    {"insertBefore", &InsertBeforeMethod, 2, kMethod},
    {"replaceChild", &ReplaceChildMethod, 2, kMethod},
    {"removeChild", &RemoveChildMethod, 1, kMethod},
    {"cloneNode", &CloneNodeMethod, 0, kMethod},
    {"contains", &ContainsMethod, 1, kMethod},
    {"compareDocumentPosition", &CompareDocumentPositionMethod, 1, kMethod},
    {"isEqualNode", &IsEqualNodeMethod, 1, kMethod},
    {"isSameNode", &IsSameNodeMethod, 1, kMethod},
    {"lookupPrefix", &LookupPrefixMethod, 1, kMethod},
    {"isDefaultNamespace", &IsDefaultNamespaceMethod, 1, kMethod},
    {"normalize", &NormalizeMethod, 0, kMethod},
    {"getRootNode", &GetRootNodeMethod, 0, kMethod},
};
const ConstantEntry kNodeConstants[] = {
    {"ELEMENT_NODE", 1, 0, kConstantInt16},
    {"ATTRIBUTE_NODE", 2, 0, kConstantInt16},
    {"TEXT_NODE", 3, 0, kConstantInt16},
    {"CDATA_SECTION_NODE", 4, 0, kConstantInt16},
    {"PROCESSING_INSTRUCTION_NODE", 7, 0, kConstantInt16},
    {"COMMENT_NODE", 8, 0, kConstantInt16},
    {"DOCUMENT_NODE", 9, 0, kConstantInt16},
    {"DOCUMENT_TYPE_NODE", 10, 0, kConstantInt16},
    {"DOCUMENT_FRAGMENT_NODE", 11, 0, kConstantInt16},
};

v8::Local<v8::FunctionTemplate> NodeTemplate(v8::Isolate* isolate, const ScriptWorld& world);

void InstallNode(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Node", EventTargetTemplate(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kNodeConstants, std::size(kNodeConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kNodeAccessors, std::size(kNodeAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kNodeMethods, std::size(kNodeMethods));
}

v8::Local<v8::FunctionTemplate> NodeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Node::kWrapperTypeRecord, &InstallNode);
}

// What a wrapper of a node keeps reachable in one step of the tree.
void TraceNodeWrappers(void* visitor, const WrappableObject* object) {
  static_cast<const Node*>(object)->TraceWrappers(static_cast<WrapperEdgeVisitor*>(visitor));
}

// The interfaces of the node classes: a name and a parent interface, no members of their own yet.
template <const WrapperTypeRecord* kRecord, const char* kName,
          v8::Local<v8::FunctionTemplate> (*kParent)(v8::Isolate*, const ScriptWorld&)>
struct SubInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kName, kParent(isolate, world), 2);
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, kRecord, &Install);
  }
};

constexpr char kCharacterDataName[] = "CharacterData";
constexpr char kTextName[] = "Text";
constexpr char kCommentName[] = "Comment";
constexpr char kElementName[] = "Element";
constexpr char kFragmentName[] = "DocumentFragment";
constexpr char kShadowRootName[] = "ShadowRoot";
constexpr char kDocumentTypeName[] = "DocumentType";
constexpr char kAttrName[] = "Attr";

// CharacterData: the data, its length and the DOM Standard's data operations; an offset past
// the end is an IndexSizeError, an over-long count stops at the end.
CharacterData* HolderCharacterData(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<CharacterData*>(HolderNode(info));
}

// The unsigned long argument at `index` (a number taken modulo 2^32).
bool OffsetArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                    BindingErrorState* errors, uint32_t* out) {
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToUnsigned32(info.GetIsolate(), info[index], kWrapConversion, *errors);
  return !errors->HadError();
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderCharacterData(info)->data());
}

void DataSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "CharacterData", "data");
  // Null stands for the empty text here.
  RefString data;
  if (info.Length() == 0 || !info[0]->IsNull()) {
    data = StringArgument(info, 0, &errors);
    if (errors.HadError()) return;
  }
  HolderCharacterData(info)->SetData(data);
}

void DataLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderCharacterData(info)->length());
}

void SubstringDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "substringData");
  uint32_t offset = 0;
  uint32_t count = 0;
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  RefString result = HolderCharacterData(info)->SubstringData(offset, count, &errors);
  if (!errors.HadError())
    ReturnString(info, result.IsNull() ? InternedString("").string() : result);
}

void AppendDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "appendData");
  RefString data = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderCharacterData(info)->AppendData(data);
}

void InsertDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "insertData");
  uint32_t offset = 0;
  if (!OffsetArgument(info, 0, &errors, &offset)) return;
  RefString data = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderCharacterData(info)->InsertData(offset, data, &errors);
}

void DeleteDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "deleteData");
  uint32_t offset = 0;
  uint32_t count = 0;
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  HolderCharacterData(info)->DeleteData(offset, count, &errors);
}

void ReplaceDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "replaceData");
  uint32_t offset = 0;
  uint32_t count = 0;
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  RefString data = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  HolderCharacterData(info)->ReplaceData(offset, count, data, &errors);
}

// The element children and element siblings of any node.
Element* ElementSibling(const Node* node, bool forward) {
  for (Node* at = forward ? node->nextSibling() : node->previousSibling(); at != nullptr;
       at = forward ? at->nextSibling() : at->previousSibling()) {
    if (at->IsElementNode()) return static_cast<Element*>(at);
  }
  return nullptr;
}
Element* ElementChild(const Node* node, bool first) {
  Node* at = first ? node->firstChild() : node->lastChild();
  if (at == nullptr || at->IsElementNode()) return static_cast<Element*>(at);
  return ElementSibling(at, first);
}
void FirstElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementChild(HolderNode(info), true));
}
void LastElementChildGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, ElementChild(HolderNode(info), false));
}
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

const MemberEntry kCharacterDataAccessors[] = {
    {"data", &DataGetter, &DataSetter, nullptr, nullptr, kReader},
    {"length", &DataLengthGetter, nullptr, nullptr, nullptr, kReader},
    {"nextElementSibling", &NextElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"previousElementSibling", &PreviousElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kCharacterDataMethods[] = {
    {"substringData", &SubstringDataMethod, 2, kMethod},
    {"appendData", &AppendDataMethod, 1, kMethod},
    {"insertData", &InsertDataMethod, 2, kMethod},
    {"deleteData", &DeleteDataMethod, 2, kMethod},
    {"replaceData", &ReplaceDataMethod, 3, kMethod},
    KILN_CHILD_NODE_METHODS,
};

struct CharacterDataInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kCharacterDataName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kCharacterDataAccessors, std::size(kCharacterDataAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCharacterDataMethods, std::size(kCharacterDataMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &CharacterData::kWrapperTypeRecord,
                                         &Install);
  }
};

// assignedSlot of elements and text: the slot an open shadow root of the parent assigns the
// node to; a closed root's slots stay hidden from script.
void AssignedSlotGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Node* node = HolderNode(info);
  Node* parent = node->parentNode();
  Element* slot = nullptr;
  if (parent != nullptr && parent->IsElementNode()) {
    ShadowRoot* root = static_cast<Element*>(parent)->OpenOrClosedShadowRoot();
    if (root != nullptr && root->kind() == kShadowRootOpen) slot = FindSlotForNode(node);
  }
  ReturnNode(info, slot);
}

// Text: splitText and the text of the run of adjacent text nodes.
void SplitTextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Text", "splitText");
  uint32_t offset = 0;
  if (!OffsetArgument(info, 0, &errors, &offset)) return;
  Text* made = static_cast<Text*>(HolderNode(info))->SplitText(offset, &errors);
  if (!errors.HadError()) ReturnNode(info, made);
}

void WholeTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString text = static_cast<Text*>(HolderNode(info))->WholeText();
  ReturnString(info, text.IsNull() ? InternedString("").string() : text);
}

const MemberEntry kTextAccessors[] = {
    {"wholeText", &WholeTextGetter, nullptr, nullptr, nullptr, kReader},
    {"assignedSlot", &AssignedSlotGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kTextMethods[] = {
    {"splitText", &SplitTextMethod, 1, kMethod},
};

struct TextInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kTextName, CharacterDataInterface::Template(isolate, world),
                           2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kTextAccessors, std::size(kTextAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTextMethods, std::size(kTextMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Text::kWrapperTypeRecord, &Install);
  }
};
using CommentInterface =
    SubInterface<&Comment::kWrapperTypeRecord, kCommentName, &CharacterDataInterface::Template>;
Element* HolderElement(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Element*>(HolderNode(info));
}

void GetAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnString(info, HolderElement(info)->GetAttributeByName(name));
}

void HasAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "hasAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(HolderElement(info)->HasAttributeByName(name));
}

void HasAttributesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Element* element = HolderElement(info);
  element->SynchronizeAttributeStore();
  info.GetReturnValue().Set(element->AttributeCount() != 0);
}

// The qualified names of the attributes, in their order.
void GetAttributeNamesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Element* element = HolderElement(info);
  element->SynchronizeAttributeStore();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> names = v8::Array::New(isolate, static_cast<int>(element->AttributeCount()));
  for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
    RefString name = element->AttributeAt(i).name.get()->ToString();
    if (!names
             ->Set(context, i, RefStringToEngineString(isolate, RefStringSpan::FromRefString(name)))
             .FromMaybe(false)) {
      return;
    }
  }
  info.GetReturnValue().Set(names);
}

// toggleAttribute(name, force): adds the attribute with the empty value, or removes it, unless
// `force` asks for the state it has; answers whether the attribute is there afterwards.
void ToggleAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "toggleAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  bool has_force = info.Length() > 1 && !info[1]->IsUndefined();
  bool force = has_force && info[1]->BooleanValue(info.GetIsolate());
  Element* element = HolderElement(info);
  if (!Document::IsValidName(name)) {
    // setAttribute reports the invalid name.
    element->SetAttributeByName(name, InternedString("").string(), &errors);
    return;
  }
  bool present = element->HasAttributeByName(name);
  if (!present && (!has_force || force)) {
    element->SetAttributeByName(name, InternedString("").string(), &errors);
    if (!errors.HadError()) info.GetReturnValue().Set(true);
    return;
  }
  if (present && (!has_force || !force)) {
    element->RemoveAttributeByName(name);
    info.GetReturnValue().Set(false);
    return;
  }
  info.GetReturnValue().Set(present);
}

void SetAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString value = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->SetAttributeByName(name, value, &errors);
}

void RemoveAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->RemoveAttributeByName(name);
}

void SetAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString value = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->SetAttributeNS(namespace_uri, name, value, &errors);
}

void GetAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnString(info, HolderElement(info)->GetAttributeNS(namespace_uri, name));
}

// click(): a click that script asked for (its events are not trusted), with no mouse events
// before it. Elements of every namespace take it while wrappers have Element's interface.
void ClickMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderElement(info) == nullptr) return;
  DispatchSimulatedClick(HolderElement(info), nullptr, SimulatedClickEvents::kClickOnly,
                         SimulatedClickCreation::kFromScript);
}

void HasAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "hasAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(HolderElement(info)->HasAttributeNS(namespace_uri, name));
}

void RemoveAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->RemoveAttributeNS(namespace_uri, name);
}

// attachShadow(init): `mode` is required and is "open" or "closed"; `delegatesFocus` optional.
void AttachShadowMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Element", "attachShadow");
  if (info.Length() < 1 || !info[0]->IsObject()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "an object (a ShadowRootInit)").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> init = info[0].As<v8::Object>();
  v8::Local<v8::Value> mode_value;
  if (!init->Get(context, MemberName(isolate, "mode")).ToLocal(&mode_value)) return;
  if (mode_value->IsUndefined()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("ShadowRootInit", "mode", kMemberMustBeGiven).c_str());
    return;
  }
  v8::Local<v8::String> mode_text;
  if (!mode_value->ToString(context).ToLocal(&mode_text)) return;
  v8::String::Utf8Value mode(isolate, mode_text);
  std::string_view mode_view(*mode, mode.length());
  if (mode_view != "open" && mode_view != "closed") {
    errors.ThrowTypeError(
        DictionaryMemberMessage("ShadowRootInit", "mode", kModeMustBeKnown).c_str());
    return;
  }
  v8::Local<v8::Value> delegates_value;
  if (!init->Get(context, MemberName(isolate, "delegatesFocus")).ToLocal(&delegates_value)) {
    return;
  }
  bool has_delegates_focus = !delegates_value->IsUndefined();
  bool delegates_focus = has_delegates_focus && delegates_value->BooleanValue(isolate);
  ShadowRoot* root = HolderElement(info)->AttachShadow(
      InternedString(mode_view == "open" ? "open" : "closed").string(), has_delegates_focus,
      delegates_focus, &errors);
  if (!errors.HadError()) ReturnNode(info, root);
}

void ShadowRootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderElement(info)->ShadowRootForScript());
}

// classList, whose assignment sets the list's value.
void ClassListGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->ClassList(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void ClassListSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "classList");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  HolderElement(info)->ClassList()->SetValue(value);
}

// dataset: the element's data-* attributes as properties, the same map on every read.
void DatasetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->Dataset(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// attributes: the element's attribute map, the same one on every read.
void AttributesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper =
      WrapNative(HolderElement(info)->Attributes(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// accessibleNode: the element's accessibility properties, made on first use.
void AccessibleNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> wrapper = WrapNative(HolderElement(info)->EnsureAccessibleProperties(),
                                            info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void StyleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InlineStyleDeclaration* style = HolderElement(info)->InlineStyleDeclarationObject();
  if (style == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(style, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The collections of an element or a document (both parent nodes), cached per argument.
ParentNode* HolderParent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ParentNode*>(HolderNode(info));
}

void GetElementsByTagNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getElementsByTagName");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnList(info, HolderParent(info)->GetElementsByTagName(InternedString(name)));
}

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
  ReturnList(info, HolderParent(info)->EnsureCachedCollection(kClassNameCollectionType,
                                                              InternedString(names)));
}

void GetElementsByNameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "getElementsByName");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnList(info,
             HolderParent(info)->EnsureCachedCollection(kNameNodeListType, InternedString(name)));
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
  if (!errors.HadError()) ReturnNode(info, found);
}

void QuerySelectorAllMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "querySelectorAll");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  StaticNodeList* list = HolderParent(info)->QuerySelectorAll(selectors, &errors);
  if (!errors.HadError() && list != nullptr) ReturnList(info, list);
}

void MatchesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "matches");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  bool matches = HolderElement(info)->Matches(selectors, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(matches);
}

void ClosestMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "closest");
  RefString selectors = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Element* found = HolderElement(info)->Closest(selectors, &errors);
  if (!errors.HadError()) ReturnNode(info, found);
}

// The HTML Standard's collections of a node, one cached object per node and kind.
template <uint32_t kKind>
void CollectionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnList(info, HolderParent(info)->EnsureCachedCollectionOfType(kKind));
}

// The reflected id and class attributes, outerHTML, the adjacent insertions and attribute nodes.
void ReflectedAttributeGetter(const v8::FunctionCallbackInfo<v8::Value>& info,
                              QualifiedName* name) {
  RefString value = HolderElement(info)->GetAttributeByQualifiedName(name);
  ReturnString(info, value.IsNull() ? InternedString("").string() : value);
}

void ReflectedAttributeSetter(const v8::FunctionCallbackInfo<v8::Value>& info, QualifiedName* name,
                              const char* member) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", member);
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->SetAttribute(name, value);
}

void IdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeGetter(info, GetDomNames().id_attr);
}
void IdSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeSetter(info, GetDomNames().id_attr, "id");
}
// tabIndex: the element's tab index (-1 for an HTML element that cannot take the focus); setting
// writes the tabindex attribute.
void TabIndexGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderElement(info)->TabIndex());
}
void TabIndexSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "tabIndex");
  int32_t value = ToInt32Fast(info.GetIsolate(), info[0], errors, kWrapConversion);
  if (errors.HadError()) return;
  std::string text = std::to_string(value);
  RefString attribute;
  MakeRefStringFromUtf8(&attribute, text.data(), text.size());
  HolderElement(info)->SetAttribute(GetDomNames().tabindex_attr, attribute);
}
void ClassNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeGetter(info, GetDomNames().class_attr);
}
void ClassNameSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReflectedAttributeSetter(info, GetDomNames().class_attr, "className");
}

// Outside HTML documents the markup is XML, which throws where XML cannot spell a node.
void OuterHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Element", "outerHTML");
  RefString markup = HolderElement(info)->OuterHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}

void InnerHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Element", "innerHTML");
  RefString markup = HolderElement(info)->InnerHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}

// innerHTML takes null as the empty markup, as outerHTML does.
void InnerHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "innerHTML");
  RefString markup;
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderElement(info)->SetInnerHtml(markup.IsNull() ? InternedString("").string() : markup,
                                    &errors);
}

void OuterHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", "outerHTML");
  RefString markup;
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderElement(info)->SetOuterHtml(markup.IsNull() ? InternedString("").string() : markup,
                                    &errors);
}

void InsertAdjacentElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element",
                           "insertAdjacentElement");
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Node* node = info.Length() > 1 ? NodeOfValue(info.GetIsolate(), info[1]) : nullptr;
  if (node == nullptr || !node->IsElementNode()) {
    errors.ThrowTypeError(ArgumentTypeMessage(2, "Element").c_str());
    return;
  }
  Element* inserted =
      HolderElement(info)->InsertAdjacentElement(where, static_cast<Element*>(node), &errors);
  if (!errors.HadError()) ReturnNode(info, inserted);
}

void InsertAdjacentTextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "insertAdjacentText");
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString text = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->InsertAdjacentText(where, text, &errors);
}

void InsertAdjacentHtmlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "insertAdjacentHTML");
  RefString where = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString markup = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  HolderElement(info)->InsertAdjacentHtml(where, markup, &errors);
}

void GetAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNode");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, HolderElement(info)->GetAttributeNodeByName(name));
}

void GetAttributeNodeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "getAttributeNodeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, HolderElement(info)->GetAttributeNodeNS(namespace_uri, name));
}

// The Attr argument of setAttributeNode and removeAttributeNode (a type error otherwise).
Attr* AttrArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors) {
  Node* node = info.Length() > 0 ? NodeOfValue(info.GetIsolate(), info[0]) : nullptr;
  if (node == nullptr || !node->IsAttributeNode()) {
    errors->ThrowTypeError(ArgumentTypeMessage(1, "Attr").c_str());
    return nullptr;
  }
  return static_cast<Attr*>(node);
}

void SetAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "setAttributeNode");
  Attr* attr = AttrArgument(info, &errors);
  if (attr == nullptr) return;
  Attr* old_attr = HolderElement(info)->SetAttributeNode(attr, &errors);
  if (!errors.HadError()) ReturnNode(info, old_attr);
}

void RemoveAttributeNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", "removeAttributeNode");
  Attr* attr = AttrArgument(info, &errors);
  if (attr == nullptr) return;
  Attr* removed = HolderElement(info)->RemoveAttributeNode(attr, &errors);
  if (!errors.HadError()) ReturnNode(info, removed);
}

// Geometry and scrolling: offset, client and scroll values, scroll positions (unrestricted
// doubles; non-finite ones scroll to 0), client rectangles and the scroll methods.
template <int32_t (Element::*kRead)()>
void IntGeometryGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderElement(info)->*kRead)());
}
template <double (Element::*kRead)()>
void ScrollPositionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderElement(info)->*kRead)());
}
template <void (Element::*kWrite)(double)>
void ScrollPositionSetter(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Element", member);
  double value = ToNumberFast(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  (HolderElement(info)->*kWrite)(value);
}
void ScrollTopSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollPositionSetter<&Element::SetScrollTop>(info, "scrollTop");
}
void ScrollLeftSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollPositionSetter<&Element::SetScrollLeft>(info, "scrollLeft");
}

void ReturnRect(const v8::FunctionCallbackInfo<v8::Value>& info, const FloatRect& rect) {
  SetReturnValueToWrapper(info, DomRectReadOnly::Create(rect.x, rect.y, rect.width, rect.height));
}

void GetBoundingClientRectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnRect(info, HolderElement(info)->GetBoundingClientRect());
}

// FIXME: the rectangles come back as an array until a rectangle list interface exists.
void GetClientRectsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::vector<FloatRect> rects = HolderElement(info)->GetClientRects();
  std::vector<FloatQuad> quads;
  quads.reserve(rects.size());
  for (const FloatRect& r : rects) {
    quads.push_back(FloatQuad{
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
  }
  v8::Local<v8::Value> list =
      WrapNative(ClientRectList::Construct(quads), info.Holder(), info.GetIsolate());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

template <bool kBy>
void ScrollMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", member);
  ScrollToOptions options;
  std::string behavior;
  if (!ReadScrollArguments(info, errors, &options, &behavior)) return;
  if (kBy) {
    HolderElement(info)->ScrollByWithOptions(options);
  } else {
    HolderElement(info)->ScrollToWithOptions(options);
  }
}
// scrollIntoView(alignToTop = true) and scrollIntoViewIfNeeded(centerIfNeeded = true).
// FIXME: an options dictionary (block and inline placement) counts as aligning to the top.
template <void (Element::*kScroll)(bool)>
void ScrollIntoViewMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", member);
  bool flag = true;
  if (info.Length() > 0 && !info[0]->IsUndefined() && !info[0]->IsObject()) {
    flag = ToBooleanFast(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  (HolderElement(info)->*kScroll)(flag);
}
void ScrollIntoViewBinding(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollIntoViewMethod<&Element::ScrollIntoView>(info, "scrollIntoView");
}
void ScrollIntoViewIfNeededBinding(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollIntoViewMethod<&Element::ScrollIntoViewIfNeeded>(info, "scrollIntoViewIfNeeded");
}

void ScrollToMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollMethod<false>(info, "scrollTo");
}
void ScrollByMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScrollMethod<true>(info, "scrollBy");
}

// The element's names: its qualified name as the tag name (upper-cased for HTML elements in
// HTML documents), its local name, namespace and prefix (null when it has none).
void TagNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->nodeName());
}
void LocalNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->localName().string());
}
void NamespaceUriGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->namespaceURI().string());
}
void PrefixGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderElement(info)->prefix().string());
}

// The element relations of an element: its first and last element children, their count, and
// its element siblings.
const MemberEntry kElementAccessors[] = {
    {"assignedSlot", &AssignedSlotGetter, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
    {"nextElementSibling", &NextElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"previousElementSibling", &PreviousElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"tagName", &TagNameGetter, nullptr, nullptr, nullptr, kReader},
    {"localName", &LocalNameGetter, nullptr, nullptr, nullptr, kReader},
    {"namespaceURI", &NamespaceUriGetter, nullptr, nullptr, nullptr, kReader},
    {"prefix", &PrefixGetter, nullptr, nullptr, nullptr, kReader},
    {"accessibleNode", &AccessibleNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"attributes", &AttributesGetter, nullptr, nullptr, nullptr, kReader},
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"classList", &ClassListGetter, &ClassListSetter, nullptr, nullptr, kReader},
    {"dataset", &DatasetGetter, nullptr, nullptr, nullptr, kReader},
    {"id", &IdGetter, &IdSetter, nullptr, nullptr, kReader},
    {"className", &ClassNameGetter, &ClassNameSetter, nullptr, nullptr, kReader},
    {"tabIndex", &TabIndexGetter, &TabIndexSetter, nullptr, nullptr, kReader},
    {"clientHeight", &IntGeometryGetter<&Element::ClientHeight>, nullptr, nullptr, nullptr,
     kReader},
    {"clientLeft", &IntGeometryGetter<&Element::ClientLeft>, nullptr, nullptr, nullptr, kReader},
    {"clientTop", &IntGeometryGetter<&Element::ClientTop>, nullptr, nullptr, nullptr, kReader},
    {"clientWidth", &IntGeometryGetter<&Element::ClientWidth>, nullptr, nullptr, nullptr, kReader},
    {"scrollHeight", &IntGeometryGetter<&Element::ScrollHeight>, nullptr, nullptr, nullptr,
     kReader},
    {"scrollLeft", &ScrollPositionGetter<&Element::ScrollLeft>, &ScrollLeftSetter, nullptr, nullptr,
     kReader},
    {"scrollTop", &ScrollPositionGetter<&Element::ScrollTop>, &ScrollTopSetter, nullptr, nullptr,
     kReader},
    {"scrollWidth", &IntGeometryGetter<&Element::ScrollWidth>, nullptr, nullptr, nullptr, kReader},
    {"innerHTML", &InnerHtmlGetter, &InnerHtmlSetter, nullptr, nullptr, kReader},
    {"outerHTML", &OuterHtmlGetter, &OuterHtmlSetter, nullptr, nullptr, kReader},
    {"shadowRoot", &ShadowRootGetter, nullptr, nullptr, nullptr, kReader},
    {"style", &StyleGetter, nullptr, nullptr, nullptr, kReader},
};

// computedStyleMap(): the style layer's typed map of the element's computed style; undefined
// without a style layer.
void ComputedStyleMapMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* map =
      DomServices::Current().style->ComputedStyleMapOf(*static_cast<Element*>(HolderNode(info)));
  if (map == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(map, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Focus and blur, of every element until the HTML element's own interface holds them.
void FocusMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A script's focus keeps what a text field had selected (selection behaviour 1, restore).
  if (Element* element = HolderElement(info)) element->Focus(FocusRequest{1, 0});
}

void BlurMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Element* element = HolderElement(info)) element->Blur();
}

// Pointer capture: setPointerCapture(pointerId) asks that the pointer's events come to the
// element (NotFoundError for an id no active pointer has, InvalidStateError for an element
// outside its document), releasePointerCapture(pointerId) takes the request back (NotFoundError
// as above), hasPointerCapture(pointerId) says whether the element holds the capture. The frame's
// pointer handling keeps the capture.
enum class PointerCaptureCall { kSet, kRelease, kHas };

void PointerCaptureOperation(const v8::FunctionCallbackInfo<v8::Value>& info,
                             PointerCaptureCall call, const char* name) {
  Element* element = HolderElement(info);
  if (element == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Element", name);
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  int32_t pointer_id = ConvertToInt32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  Document* document = element->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (call == PointerCaptureCall::kHas) {
    info.GetReturnValue().Set(frame != nullptr &&
                              frames.HasPointerCapture(frame, pointer_id, element));
    return;
  }
  if (frame == nullptr || !frames.IsActivePointerId(frame, pointer_id)) {
    errors.ThrowDomException(kNotFoundErrorCode, "No pointer of this id is active.");
    return;
  }
  if (call == PointerCaptureCall::kRelease) {
    frames.ReleasePointerCapture(frame, pointer_id, element);
    return;
  }
  if (!element->IsConnected()) {
    errors.ThrowDomException(kInvalidStateErrorCode, "The element is not in its document.");
    return;
  }
  frames.SetPointerCapture(frame, pointer_id, element);
}

void SetPointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kSet, "setPointerCapture");
}
void ReleasePointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kRelease, "releasePointerCapture");
}
void HasPointerCaptureMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PointerCaptureOperation(info, PointerCaptureCall::kHas, "hasPointerCapture");
}

const MethodEntry kElementMethods[] = {
    {"attachShadow", &AttachShadowMethod, 1, kMethod},
    {"setPointerCapture", &SetPointerCaptureMethod, 1, kMethod},
    {"releasePointerCapture", &ReleasePointerCaptureMethod, 1, kMethod},
    {"hasPointerCapture", &HasPointerCaptureMethod, 1, kMethod},
    {"focus", &FocusMethod, 0, kMethod},
    {"blur", &BlurMethod, 0, kMethod},
    {"click", &ClickMethod, 0, kMethod},
    {"computedStyleMap", &ComputedStyleMapMethod, 0, kMethod},
    {"insertAdjacentElement", &InsertAdjacentElementMethod, 2, kMethod},
    {"insertAdjacentText", &InsertAdjacentTextMethod, 2, kMethod},
    {"insertAdjacentHTML", &InsertAdjacentHtmlMethod, 2, kMethod},
    {"getAttributeNode", &GetAttributeNodeMethod, 1, kMethod},
    {"getAttributeNodeNS", &GetAttributeNodeNSMethod, 2, kMethod},
    {"setAttributeNode", &SetAttributeNodeMethod, 1, kMethod},
    {"setAttributeNodeNS", &SetAttributeNodeMethod, 1, kMethod},
    {"removeAttributeNode", &RemoveAttributeNodeMethod, 1, kMethod},
    {"getAttribute", &GetAttributeMethod, 1, kMethod},
    {"hasAttribute", &HasAttributeMethod, 1, kMethod},
    {"hasAttributes", &HasAttributesMethod, 0, kMethod},
    {"getAttributeNames", &GetAttributeNamesMethod, 0, kMethod},
    {"toggleAttribute", &ToggleAttributeMethod, 1, kMethod},
    {"setAttribute", &SetAttributeMethod, 2, kMethod},
    {"removeAttribute", &RemoveAttributeMethod, 1, kMethod},
    {"hasAttributeNS", &HasAttributeNSMethod, 2, kMethod},
    {"removeAttributeNS", &RemoveAttributeNSMethod, 2, kMethod},
    {"getAttributeNS", &GetAttributeNSMethod, 2, kMethod},
    {"setAttributeNS", &SetAttributeNSMethod, 3, kMethod},
    {"getElementsByTagName", &GetElementsByTagNameMethod, 1, kMethod},
    {"getElementsByTagNameNS", &GetElementsByTagNameNSMethod, 2, kMethod},
    {"getElementsByClassName", &GetElementsByClassNameMethod, 1, kMethod},
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"matches", &MatchesMethod, 1, kMethod},
    {"closest", &ClosestMethod, 1, kMethod},
    {"getBoundingClientRect", &GetBoundingClientRectMethod, 0, kMethod},
    {"getClientRects", &GetClientRectsMethod, 0, kMethod},
    {"scroll", &ScrollToMethod, 0, kMethod},
    {"scrollTo", &ScrollToMethod, 0, kMethod},
    {"scrollBy", &ScrollByMethod, 0, kMethod},
    {"scrollIntoView", &ScrollIntoViewBinding, 0, kMethod},
    {"scrollIntoViewIfNeeded", &ScrollIntoViewIfNeededBinding, 0, kMethod},
    KILN_CHILD_NODE_METHODS,
    KILN_PARENT_NODE_METHODS,
};

struct ElementInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kElementName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kElementAccessors, std::size(kElementAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kElementMethods, std::size(kElementMethods));
    InstallElementFullScreenMembers(isolate, world, t, signature);
    InstallElementScrollCustomizationMembers(isolate, world, t, signature);
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Element::kWrapperTypeRecord, &Install);
  }
};
// DocumentFragment: a Node with its element children and the selector queries.
const MemberEntry kFragmentAccessors[] = {
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kFragmentMethods[] = {
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"getElementById", &GetElementByIdMethod, 1, kMethod},
    KILN_PARENT_NODE_METHODS,
};

struct FragmentInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kFragmentName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kFragmentAccessors, std::size(kFragmentAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kFragmentMethods, std::size(kFragmentMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &DocumentFragment::kWrapperTypeRecord,
                                         &Install);
  }
};
// elementFromPoint and elementsFromPoint of documents and shadow roots: two numbers (a TypeError
// when missing or not finite), the element or elements drawn there as the scope sees them.
bool PointArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                    double* x, double* y) {
  if (info.Length() < 2) {
    errors->ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return false;
  }
  *x = ConvertToRestrictedDouble(info.GetIsolate(), info[0], *errors);
  if (errors->HadError()) return false;
  *y = ConvertToRestrictedDouble(info.GetIsolate(), info[1], *errors);
  return !errors->HadError();
}

void ReturnElementFromPoint(const v8::FunctionCallbackInfo<v8::Value>& info, const NodeScope& scope,
                            const char* interface_name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, interface_name,
                           "elementFromPoint");
  double x = 0;
  double y = 0;
  if (!PointArguments(info, &errors, &x, &y)) return;
  ReturnNode(info, scope.ElementFromPoint(x, y));
}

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
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(elements.size()));
  for (uint32_t i = 0; i < elements.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(elements[i], info.Holder(), isolate);
    if (wrapper.IsEmpty() || !array->Set(context, i, wrapper).FromMaybe(false)) return;
  }
  info.GetReturnValue().Set(array);
}

// ShadowRoot: a DocumentFragment with its host, its mode and the markup of its children.
ShadowRoot* HolderShadowRoot(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ShadowRoot*>(HolderNode(info));
}
void ShadowRootHostGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderShadowRoot(info)->host());
}
// A closed root reads "closed"; the roots script may reach from their host read "open".
void ShadowRootModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool closed = HolderShadowRoot(info)->kind() == kShadowRootClosed;
  ReturnString(info, InternedString(closed ? "closed" : "open").string());
}
// The focused element as the shadow tree sees it (the host of a focused element inside a nested
// tree); null while the focus is outside the tree.
void ShadowRootActiveElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderShadowRoot(info)->AdjustedFocusedElement());
}
void ShadowRootDelegatesFocusGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderShadowRoot(info)->delegates_focus());
}
void ShadowRootInnerHtmlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "ShadowRoot", "innerHTML");
  RefString markup = HolderShadowRoot(info)->InnerHtml(&errors);
  if (errors.HadError()) return;
  ReturnString(info, markup);
}
// Null is the empty markup, as for an element.
void ShadowRootInnerHtmlSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "ShadowRoot", "innerHTML");
  RefString markup;
  if (!NullableStringArgument(info, 0, &errors, &markup)) return;
  HolderShadowRoot(info)->SetInnerHtml(markup.IsNull() ? InternedString("").string() : markup,
                                       &errors);
}
// The tree's own style sheets, one list object per root.
void ShadowRootStyleSheetsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* list = DomServices::Current().style->StyleSheetsOf(*HolderShadowRoot(info));
  if (list == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kShadowRootAccessors[] = {
    {"host", &ShadowRootHostGetter, nullptr, nullptr, nullptr, kReader},
    {"mode", &ShadowRootModeGetter, nullptr, nullptr, nullptr, kReader},
    {"delegatesFocus", &ShadowRootDelegatesFocusGetter, nullptr, nullptr, nullptr, kReader},
    {"activeElement", &ShadowRootActiveElementGetter, nullptr, nullptr, nullptr, kReader},
    {"innerHTML", &ShadowRootInnerHtmlGetter, &ShadowRootInnerHtmlSetter, nullptr, nullptr,
     kReader},
    {"styleSheets", &ShadowRootStyleSheetsGetter, nullptr, nullptr, nullptr, kReader},
};

void ShadowRootElementFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementFromPoint(info, *HolderShadowRoot(info), kShadowRootName);
}
void ShadowRootElementsFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementsFromPoint(info, *HolderShadowRoot(info), kShadowRootName);
}

const MethodEntry kShadowRootMethods[] = {
    {"elementFromPoint", &ShadowRootElementFromPointMethod, 2, kMethod},
    {"elementsFromPoint", &ShadowRootElementsFromPointMethod, 2, kMethod},
};

struct ShadowRootInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kShadowRootName, FragmentInterface::Template(isolate, world),
                           2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kShadowRootAccessors, std::size(kShadowRootAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kShadowRootMethods, std::size(kShadowRootMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &ShadowRoot::kWrapperTypeRecord, &Install);
  }
};
// DocumentType: its name and its public and system identifiers.
DocumentType* HolderDoctype(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DocumentType*>(HolderNode(info));
}
// An absent identifier reads as the empty text.
void ReturnTextOrEmpty(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  ReturnString(info, text.IsNull() ? InternedString("").string() : text);
}
void DoctypeNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->name());
}
void DoctypePublicIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->public_id());
}
void DoctypeSystemIdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnTextOrEmpty(info, HolderDoctype(info)->system_id());
}

const MemberEntry kDocumentTypeAccessors[] = {
    {"name", &DoctypeNameGetter, nullptr, nullptr, nullptr, kReader},
    {"publicId", &DoctypePublicIdGetter, nullptr, nullptr, nullptr, kReader},
    {"systemId", &DoctypeSystemIdGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kDocumentTypeMethods[] = {KILN_CHILD_NODE_METHODS};

struct DocumentTypeInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kDocumentTypeName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kDocumentTypeAccessors, std::size(kDocumentTypeAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDocumentTypeMethods, std::size(kDocumentTypeMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &DocumentType::kWrapperTypeRecord,
                                         &Install);
  }
};
// Attr: a Node with its name, value and owner element.
Attr* HolderAttr(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Attr*>(HolderNode(info));
}

void AttrNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->nodeName());
}

void AttrValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderAttr(info)->Value());
}

void AttrValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Attr", "value");
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderAttr(info)->SetNodeValue(value);
}

void AttrOwnerElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderAttr(info)->owner_element());
}

// The attribute's own name parts (null namespace and prefix when it has none); an attribute
// node is always specified.
void AttrLocalNameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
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
    SetUpInterfaceTemplate(isolate, t, kAttrName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kAttrAccessors, std::size(kAttrAccessors));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Attr::kWrapperTypeRecord, &Install);
  }
};

constexpr uint32_t kNodeRecordFlags = kWrapperClassIdNode << 1;

// Document: a Node with the domain accessor.
Document* DocumentOfHolder(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Document::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Document*>(static_cast<Node*>(native));
}

void DomainGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Document* document = DocumentOfHolder(info.Holder());
  if (document == nullptr) return;
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), document->domain().c_str()));
}

void DomainSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Document* document = DocumentOfHolder(info.Holder());
  if (document == nullptr) return;
  BindingErrorState errors(isolate, kSetterContext, "Document", "domain");
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return;
  v8::String::Utf8Value domain(isolate, text);
  document->SetDomain(std::string(*domain, domain.length()), &errors);
}

// document.cookie, referrer and lastModified.
void CookieGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kGetterContext, "Document", "cookie");
  RefString cookie = static_cast<Document*>(HolderNode(info))->Cookie(&errors);
  // A document that may not use cookies reads the empty text.
  if (!errors.HadError())
    ReturnString(info, cookie.IsNull() ? InternedString("").string() : cookie);
}

void CookieSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "cookie");
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  static_cast<Document*>(HolderNode(info))->SetCookie(value, &errors);
}

void ReferrerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString referrer = static_cast<Document*>(HolderNode(info))->Referrer();
  ReturnString(info, referrer.IsNull() ? InternedString("").string() : referrer);
}

void LastModifiedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, static_cast<Document*>(HolderNode(info))->LastModified());
}

void DocumentElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->documentElement());
}

void DesignModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool on = static_cast<Document*>(HolderNode(info))->InDesignMode();
  ReturnString(info, InternedString(on ? "on" : "off").string());
}

void DesignModeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "designMode");
  RefString value = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  static_cast<Document*>(HolderNode(info))->SetDesignMode(value);
}

void ImplementationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DomImplementationObject* implementation =
      static_cast<Document*>(HolderNode(info))->implementation();
  v8::Local<v8::Value> wrapper = WrapNative(implementation, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The list comes from the style layer; without one the attribute reads as undefined.
void StyleSheetsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* list =
      DomServices::Current().style->StyleSheetsOf(*static_cast<Document*>(HolderNode(info)));
  if (list == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(list, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void FontsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* fonts =
      DomServices::Current().style->FontsOf(*static_cast<Document*>(HolderNode(info)));
  if (fonts == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(fonts, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The derived elements and texts: body, head, title, the scrolling element, the ready state and
// the content type.
Document* HolderDocument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Document*>(HolderNode(info));
}

void BodyGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->Body());
}

void BodySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "body");
  Node* node = nullptr;
  if (!NodeArgument(info, 0, true, &errors, &node)) return;
  if (node != nullptr && !node->IsHtmlElement()) {
    errors.ThrowTypeError(ValueTypeMessage("HTMLElement").c_str());
    return;
  }
  HolderDocument(info)->SetBody(static_cast<Element*>(node), &errors);
}

void HeadGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->HeadElement());
}

void TitleGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->title());
}

void TitleSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Document", "title");
  RefString text = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  HolderDocument(info)->SetTitle(text);
}

void ScrollingElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->ScrollingElementForBinding());
}

void ReadyStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->ReadyStateText());
}

void ContentTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderDocument(info)->ContentType());
}

// The document's address (URL and documentURI), its doctype, its compatibility mode
// ("BackCompat" in quirks mode, else "CSS1Compat") and the name of the encoding its text was
// decoded with (characterSet, with charset and inputEncoding as its older names).
void DocumentUrlGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A document made without an address (by script, say) is about:blank.
  const std::string& url = HolderDocument(info)->url();
  info.GetReturnValue().Set(
      EngineStringFromText(info.GetIsolate(), url.empty() ? "about:blank" : url.c_str()));
}
void DoctypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderDocument(info)->doctype());
}
void CompatModeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(EngineStringFromText(
      info.GetIsolate(), HolderDocument(info)->InQuirksMode() ? "BackCompat" : "CSS1Compat"));
}
void CharacterSetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const char* name = HolderDocument(info)->encoding_data().encoding.name();
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), name != nullptr ? name : ""));
}

// The page's visibility as the document sees it: "visible" or "hidden", and whether hidden.
void VisibilityStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  bool hidden = HolderDocument(info)->PageVisibilityState() == kPageVisibilityHidden;
  RefString text;
  MakeRefString(&text, hidden ? "hidden" : "visible");
  ReturnString(info, text);
}

void HiddenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderDocument(info)->PageVisibilityState() == kPageVisibilityHidden);
}

// The focused element as the document sees it (the host of a focused element in a shadow tree);
// without one, the body of an HTML document, else the document element.
void ActiveElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Document* document = HolderDocument(info);
  if (Element* focused = document->AdjustedFocusedElement()) {
    ReturnNode(info, focused);
    return;
  }
  ReturnNode(info, document->KeyboardEventTarget());
}

const MemberEntry kDocumentAccessors[] = {
    {"hidden", &HiddenGetter, nullptr, nullptr, nullptr, kReader},
    {"visibilityState", &VisibilityStateGetter, nullptr, nullptr, nullptr, kReader},
    {"documentElement", &DocumentElementGetter, nullptr, nullptr, nullptr, kReader},
    {"URL", &DocumentUrlGetter, nullptr, nullptr, nullptr, kReader},
    {"documentURI", &DocumentUrlGetter, nullptr, nullptr, nullptr, kReader},
    {"doctype", &DoctypeGetter, nullptr, nullptr, nullptr, kReader},
    {"compatMode", &CompatModeGetter, nullptr, nullptr, nullptr, kReader},
    {"characterSet", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"charset", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"inputEncoding", &CharacterSetGetter, nullptr, nullptr, nullptr, kReader},
    {"cookie", &CookieGetter, &CookieSetter, nullptr, nullptr, kReader},
    {"referrer", &ReferrerGetter, nullptr, nullptr, nullptr, kReader},
    {"lastModified", &LastModifiedGetter, nullptr, nullptr, nullptr, kReader},
    {"body", &BodyGetter, &BodySetter, nullptr, nullptr, kReader},
    {"head", &HeadGetter, nullptr, nullptr, nullptr, kReader},
    {"title", &TitleGetter, &TitleSetter, nullptr, nullptr, kReader},
    {"scrollingElement", &ScrollingElementGetter, nullptr, nullptr, nullptr, kReader},
    {"readyState", &ReadyStateGetter, nullptr, nullptr, nullptr, kReader},
    {"contentType", &ContentTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"designMode", &DesignModeGetter, &DesignModeSetter, nullptr, nullptr, kReader},
    {"implementation", &ImplementationGetter, nullptr, nullptr, nullptr, kReader},
    {"styleSheets", &StyleSheetsGetter, nullptr, nullptr, nullptr, kReader},
    {"fonts", &FontsGetter, nullptr, nullptr, nullptr, kReader},
    {"children", &CollectionGetter<kChildrenCollection>, nullptr, nullptr, nullptr, kReader},
    {"firstElementChild", &FirstElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"lastElementChild", &LastElementChildGetter, nullptr, nullptr, nullptr, kReader},
    {"childElementCount", &ChildElementCountGetter, nullptr, nullptr, nullptr, kReader},
    {"activeElement", &ActiveElementGetter, nullptr, nullptr, nullptr, kReader},
    {"images", &CollectionGetter<kDocumentImagesCollection>, nullptr, nullptr, nullptr, kReader},
    {"embeds", &CollectionGetter<kDocumentEmbedsCollection>, nullptr, nullptr, nullptr, kReader},
    {"plugins", &CollectionGetter<kDocumentEmbedsCollection>, nullptr, nullptr, nullptr, kReader},
    {"forms", &CollectionGetter<kDocumentFormsCollection>, nullptr, nullptr, nullptr, kReader},
    {"links", &CollectionGetter<kDocumentLinksCollection>, nullptr, nullptr, nullptr, kReader},
    {"anchors", &CollectionGetter<kDocumentAnchorsCollection>, nullptr, nullptr, nullptr, kReader},
    {"scripts", &CollectionGetter<kDocumentScriptsCollection>, nullptr, nullptr, nullptr, kReader},
};

// The is member of an element creation options dictionary at `index`; null when there is none
// (a string in its place is an old form that names nothing). False when reading it threw.
bool IsValueArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                     BindingErrorState* errors, RefString* out) {
  *out = RefString();
  if (info.Length() <= index || !info[index]->IsObject()) return true;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> is;
  if (!info[index].As<v8::Object>()->Get(context, MemberName(isolate, "is")).ToLocal(&is)) {
    return false;
  }
  if (is->IsUndefined()) return true;
  *out = ConvertToRefString(isolate, is, *errors);
  return !errors->HadError();
}

void CreateElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createElement");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString is_value;
  if (!IsValueArgument(info, 1, &errors, &is_value)) return;
  Element* element =
      static_cast<Document*>(HolderNode(info))->CreateElement(name, is_value, &errors);
  if (!errors.HadError()) ReturnNode(info, element);
}

void CreateElementNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createElementNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString is_value;
  if (!IsValueArgument(info, 2, &errors, &is_value)) return;
  Element* element = static_cast<Document*>(HolderNode(info))
                         ->CreateElementNS(namespace_uri, name, is_value, &errors);
  if (!errors.HadError()) ReturnNode(info, element);
}

void CreateTextNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createTextNode");
  RefString data = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateTextNode(data));
}

void CreateCommentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createComment");
  RefString data = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateComment(data));
}

void CreateProcessingInstructionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document",
                           "createProcessingInstruction");
  RefString target = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString data = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  ProcessingInstruction* made =
      static_cast<Document*>(HolderNode(info))->CreateProcessingInstruction(target, data, &errors);
  if (!errors.HadError()) ReturnNode(info, made);
}

void CreateDocumentFragmentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, static_cast<Document*>(HolderNode(info))->CreateDocumentFragment());
}

void ImportNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "importNode");
  Node* node = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &node)) return;
  bool deep = info.Length() > 1 && info[1]->BooleanValue(info.GetIsolate());
  Node* copy = static_cast<Document*>(HolderNode(info))->ImportNode(node, deep, &errors);
  if (!errors.HadError()) ReturnNode(info, copy);
}

void AdoptNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "adoptNode");
  Node* node = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &node)) return;
  Node* adopted = static_cast<Document*>(HolderNode(info))->AdoptNode(node, &errors);
  if (!errors.HadError()) ReturnNode(info, adopted);
}

void CreateAttributeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createAttribute");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Attr* attr = static_cast<Document*>(HolderNode(info))->CreateAttribute(name, &errors);
  if (!errors.HadError()) ReturnNode(info, attr);
}

void CreateAttributeNSMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createAttributeNS");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  RefString name = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  Attr* attr =
      static_cast<Document*>(HolderNode(info))->CreateAttributeNS(namespace_uri, name, &errors);
  if (!errors.HadError()) ReturnNode(info, attr);
}

void CreateEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createEvent");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  Event* event = static_cast<Document*>(HolderNode(info))->CreateEventForScript(name, &errors);
  if (errors.HadError() || event == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(event, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// document.open, write, writeln and close. The writes join their arguments' texts.
void WriteArguments(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name, bool line) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", name);
  std::vector<RefString> texts;
  for (int i = 0; i < info.Length(); ++i) {
    texts.push_back(ConvertToRefString(info.GetIsolate(), info[i], errors));
    if (errors.HadError()) return;
  }
  if (texts.empty()) texts.push_back(InternedString("").string());
  Document* document = HolderDocument(info);
  if (line) {
    document->WriteLineStrings(texts, nullptr, &errors);
  } else {
    document->WriteStrings(texts, nullptr, &errors);
  }
}

void WriteMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WriteArguments(info, "write", false);
}

void WritelnMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WriteArguments(info, "writeln", true);
}

// The document of the window whose script is running (the entered context's), or null.
Document* EnteredDocument(v8::Isolate* isolate) {
  if (!isolate->InContext()) return nullptr;
  ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetEnteredOrMicrotaskContext());
  return owner != nullptr && owner->IsDocument() ? static_cast<Document*>(owner) : nullptr;
}

// document.open(url, name, features): the window's open as the global of the document's frame
// in the calling world answers it, with all the arguments. Nothing without a frame or a global.
void OpenWindowThroughDocument(const v8::FunctionCallbackInfo<v8::Value>& info,
                               Document* document) {
  v8::Isolate* isolate = info.GetIsolate();
  if (document->frame() == nullptr) return;
  v8::Local<v8::Value> proxy = GlobalProxyForWorld(document->frame(), isolate);
  if (proxy.IsEmpty() || !proxy->IsObject()) return;
  v8::Local<v8::Object> global = proxy.As<v8::Object>();
  v8::Local<v8::Value> open;
  if (!global->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "open"))
           .ToLocal(&open)) {
    return;  // the getter threw: the exception goes on to the caller
  }
  if (!open->IsFunction()) {
    BindingErrorState errors(isolate, kOperationContext, "Document", "open");
    errors.ThrowTypeError("The window's open member is not a function.");
    return;
  }
  std::vector<v8::Local<v8::Value>> arguments;
  for (int i = 0; i < info.Length(); ++i) arguments.push_back(info[i]);
  v8::Local<v8::Value> result;
  if (CallScriptFunctionGuarded(&result, open.As<v8::Function>(), document, global,
                                static_cast<int>(arguments.size()), arguments.data(), isolate) &&
      !result.IsEmpty()) {
    info.GetReturnValue().Set(result);
  }
}

// document.open(): reopens the document for new content and answers it; with three arguments
// or more it opens a window instead.
void OpenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Document* document = HolderDocument(info);
  if (info.Length() >= 3) {
    OpenWindowThroughDocument(info, document);
    return;
  }
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "open");
  document->Open(EnteredDocument(info.GetIsolate()), &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(info.Holder());
}

void CloseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "close");
  HolderDocument(info)->CloseForBinding(&errors);
}

void ElementFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementFromPoint(info, *HolderDocument(info), "Document");
}
void ElementsFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElementsFromPoint(info, *HolderDocument(info), "Document");
}

const MethodEntry kDocumentMethods[] = {
    {"elementFromPoint", &ElementFromPointMethod, 2, kMethod},
    {"elementsFromPoint", &ElementsFromPointMethod, 2, kMethod},
    {"write", &WriteMethod, 1, kMethod},
    {"writeln", &WritelnMethod, 1, kMethod},
    {"open", &OpenMethod, 0, kMethod},
    {"close", &CloseMethod, 0, kMethod},
    {"createAttribute", &CreateAttributeMethod, 1, kMethod},
    {"createAttributeNS", &CreateAttributeNSMethod, 2, kMethod},
    {"createEvent", &CreateEventMethod, 1, kMethod},
    {"importNode", &ImportNodeMethod, 1, kMethod},
    {"adoptNode", &AdoptNodeMethod, 1, kMethod},
    {"createElement", &CreateElementMethod, 1, kMethod},
    {"createElementNS", &CreateElementNSMethod, 2, kMethod},
    {"createTreeWalker", &CreateTreeWalkerMethod, 1, kMethod},
    {"createNodeIterator", &CreateNodeIteratorMethod, 1, kMethod},
    {"createRange", &CreateRangeMethod, 0, kMethod},
    {"createTextNode", &CreateTextNodeMethod, 1, kMethod},
    {"createComment", &CreateCommentMethod, 1, kMethod},
    {"createDocumentFragment", &CreateDocumentFragmentMethod, 0, kMethod},
    {"createProcessingInstruction", &CreateProcessingInstructionMethod, 2, kMethod},
    KILN_PARENT_NODE_METHODS,
    {"querySelector", &QuerySelectorMethod, 1, kMethod},
    {"querySelectorAll", &QuerySelectorAllMethod, 1, kMethod},
    {"getElementsByTagName", &GetElementsByTagNameMethod, 1, kMethod},
    {"getElementsByTagNameNS", &GetElementsByTagNameNSMethod, 2, kMethod},
    {"getElementsByClassName", &GetElementsByClassNameMethod, 1, kMethod},
    {"getElementsByName", &GetElementsByNameMethod, 1, kMethod},
    {"getElementById", &GetElementByIdMethod, 1, kMethod},
    {"registerElement", &RegisterElementMethod, 1, kMethod},
};

DocumentMembersInstaller g_document_members_installer = nullptr;

void InstallDocument(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Document", NodeTemplate(isolate, world), 2);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "domain"), &DomainGetter, &DomainSetter);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDocumentAccessors, std::size(kDocumentAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kDocumentMethods, std::size(kDocumentMethods));
  InstallDocumentFullScreenMembers(isolate, world, t, signature);
  if (g_document_members_installer != nullptr) g_document_members_installer(isolate, t);
}

v8::Local<v8::FunctionTemplate> DocumentTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Document::kWrapperTypeRecord,
                                       &InstallDocument);
}

// DOMImplementation: the factories of new documents.
DomImplementation& HolderImplementation(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DomImplementationObject*>(NativeOfWrapper(info.Holder()))->implementation();
}

void CreateDocumentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createDocument");
  RefString namespace_uri;
  if (!NullableStringArgument(info, 0, &errors, &namespace_uri)) return;
  // The qualified name treats null as the empty string (no document element).
  RefString qualified_name;
  if (info.Length() > 1 && info[1]->IsNull()) {
    MakeRefString(&qualified_name, "");
  } else {
    qualified_name = StringArgument(info, 1, &errors);
    if (errors.HadError()) return;
  }
  Node* doctype = nullptr;
  if (info.Length() > 2 && !NodeArgument(info, 2, true, &errors, &doctype)) return;
  if (doctype != nullptr && doctype->nodeType() != Node::kDocumentTypeNode) {
    errors.ThrowTypeError(ArgumentTypeMessage(3, "DocumentType").c_str());
    return;
  }
  Document* made = HolderImplementation(info).CreateDocument(
      namespace_uri, qualified_name, static_cast<DocumentType*>(doctype), &errors);
  if (!errors.HadError()) ReturnNode(info, made);
}

void CreateHtmlDocumentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createHTMLDocument");
  // An absent title gives no title element; null is the text "null".
  RefString title;
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    title = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  ReturnNode(info, HolderImplementation(info).CreateHtmlDocument(title));
}

void CreateDocumentTypeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DOMImplementation",
                           "createDocumentType");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  RefString public_id = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  RefString system_id = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  DocumentType* doctype =
      HolderImplementation(info).CreateDocumentType(name, public_id, system_id, &errors);
  if (!errors.HadError()) ReturnNode(info, doctype);
}

const MethodEntry kImplementationMethods[] = {
    {"createDocument", &CreateDocumentMethod, 2, kMethod},
    {"createHTMLDocument", &CreateHtmlDocumentMethod, 0, kMethod},
    {"createDocumentType", &CreateDocumentTypeMethod, 3, kMethod},
};

void InstallImplementation(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DOMImplementation", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kImplementationMethods, std::size(kImplementationMethods));
}

v8::Local<v8::FunctionTemplate> ImplementationTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DomImplementationObject::kWrapperTypeRecord,
                                       &InstallImplementation);
}

// NodeList and HTMLCollection: length, item and indexed reads.
NodeSequence* HolderList(v8::Local<v8::Object> holder) {
  return static_cast<NodeSequence*>(NativeOfWrapper(holder));
}

void ListLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderList(info.Holder())->Length());
}

void ListItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  uint32_t index = 0;
  if (info.Length() > 0 &&
      !info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) {
    return;
  }
  ReturnNode(info, HolderList(info.Holder())->Item(index));
}

void ListIndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Node* node = HolderList(info.Holder())->Item(index);
  if (node == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(node, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kListAccessors[] = {
    {"length", &ListLengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kListMethods[] = {
    {"item", &ListItemMethod, 1, kMethod},
};

// namedItem of an HTML collection: the first item with that id, else with that name.
void CollectionNamedItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "HTMLCollection", "namedItem");
  RefString name = StringArgument(info, 0, &errors);
  if (errors.HadError()) return;
  auto* collection = static_cast<ElementCollection*>(HolderList(info.Holder()));
  ReturnNode(info, collection->NamedItem(InternedString(name)));
}

// Named reads (`collection.name`): the item namedItem gives; names the interface itself has
// (length, item) and array indexes are not intercepted.
void CollectionNamedGetter(v8::Local<v8::Name> name,
                           const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "HTMLCollection", "namedItem");
  RefString key = ConvertToRefString(isolate, name, errors);
  if (errors.HadError() || key.IsEmpty()) return;
  auto* collection = static_cast<ElementCollection*>(HolderList(info.Holder()));
  Element* found = collection->NamedItem(InternedString(key));
  if (found == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(found, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MethodEntry kCollectionMethods[] = {
    {"item", &ListItemMethod, 1, kMethod},
    {"namedItem", &CollectionNamedItemMethod, 1, kMethod},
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

void InstallHtmlCollection(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLCollection", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCollectionMethods, std::size(kCollectionMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&ListIndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &CollectionNamedGetter, nullptr, nullptr, nullptr, nullptr, {},
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
}

v8::Local<v8::FunctionTemplate> HtmlCollectionTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &HtmlCollectionWrapperRecord(),
                                       &InstallHtmlCollection);
}

}  // namespace

const WrapperTypeRecord Node::kWrapperTypeRecord = {kEngineOwnedWrapperTag, &NodeTemplate, nullptr,
                                                    &TraceNodeWrappers,     nullptr,       "Node",
                                                    kNodeRecordFlags};
const WrapperTypeRecord CharacterData::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &CharacterDataInterface::Template,
                                                             nullptr,
                                                             &TraceNodeWrappers,
                                                             nullptr,
                                                             "CharacterData",
                                                             kNodeRecordFlags};
const WrapperTypeRecord Text::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TextInterface::Template, nullptr, &TraceNodeWrappers, nullptr, "Text",
    kNodeRecordFlags};
const WrapperTypeRecord Comment::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                       &CommentInterface::Template,
                                                       nullptr,
                                                       &TraceNodeWrappers,
                                                       nullptr,
                                                       "Comment",
                                                       kNodeRecordFlags};
const WrapperTypeRecord Element::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                       &ElementInterface::Template,
                                                       nullptr,
                                                       &TraceNodeWrappers,
                                                       nullptr,
                                                       "Element",
                                                       kNodeRecordFlags};
const WrapperTypeRecord DocumentFragment::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                                &FragmentInterface::Template,
                                                                nullptr,
                                                                &TraceNodeWrappers,
                                                                nullptr,
                                                                "DocumentFragment",
                                                                kNodeRecordFlags};
const WrapperTypeRecord ShadowRoot::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                          &ShadowRootInterface::Template,
                                                          nullptr,
                                                          &TraceNodeWrappers,
                                                          nullptr,
                                                          "ShadowRoot",
                                                          kNodeRecordFlags};
const WrapperTypeRecord DocumentType::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &DocumentTypeInterface::Template,
                                                            nullptr,
                                                            &TraceNodeWrappers,
                                                            nullptr,
                                                            "DocumentType",
                                                            kNodeRecordFlags};
const WrapperTypeRecord Attr::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &AttrInterface::Template, nullptr, &TraceNodeWrappers, nullptr, "Attr",
    kNodeRecordFlags};
const WrapperTypeRecord Document::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DocumentTemplate, nullptr, &TraceNodeWrappers, nullptr, "Document",
    kNodeRecordFlags};
const WrapperTypeRecord DomImplementationObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ImplementationTemplate,  nullptr, nullptr, nullptr,
    "DOMImplementation",    kWrapperClassIdOther << 1};
const WrapperTypeRecord ChildrenNodeList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &NodeListTemplate, nullptr, nullptr, nullptr, "NodeList",
    kWrapperClassIdOther << 1};

const WrapperTypeRecord& NodeListWrapperRecord() { return ChildrenNodeList::kWrapperTypeRecord; }

const WrapperTypeRecord kHtmlCollectionRecord = {
    kEngineOwnedWrapperTag, &HtmlCollectionTemplate,  nullptr, nullptr, nullptr,
    "HTMLCollection",       kWrapperClassIdOther << 1};

const WrapperTypeRecord& HtmlCollectionWrapperRecord() { return kHtmlCollectionRecord; }

void SetDocumentMembersInstaller(DocumentMembersInstaller installer) {
  g_document_members_installer = installer;
}

}  // namespace engine
