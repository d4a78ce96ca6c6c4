// The script interface of Node: its tree readers, nodeType and nodeName, the four child-list
// methods, cloneNode, textContent, normalize and the relation and namespace methods, with the
// wrapper tracing every node interface shares. The interfaces of the node classes on top of it
// (CharacterData, Text and Comment; Element; Attr; DocumentType; DocumentFragment; ShadowRoot;
// Document) and NodeList, HTMLCollection and DOMImplementation are in the files named for them
// beside this one, and what they share in node_binding_helpers.h. The operations that change
// the tree run the custom element reactions they queue before returning.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::HolderNode;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::NodeArgument;
using node_bindings::NullableStringArgument;
using node_bindings::ReturnList;
using node_bindings::ReturnString;

// Backs script's use of Node: V8 invokes a callback, which recovers the native node from the
// receiver with HolderNode, converts the arguments, calls the node and puts the answer in the
// return value. The callbacks keep no state between calls; failures travel through a
// BindingErrorState on the stack, and a callback that meets one returns without setting a result.
// lookupPrefix is worked out here, by a walk up the elements. The tables near the end pair script
// names with callbacks, InstallNode puts them on the template, and kNodeRecordBinding ties that
// template and the tracing function to Node's wrapper type record.
void NodeTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast hands V8 a plain integer, the same numbering script compares with through
  // kNodeConstants: a text node reads 3, equal to Node.TEXT_NODE.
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
  // A document has no owner in the DOM, so the document case is answered with a null node before
  // document() is consulted.
  ReturnNode(info, node->IsDocumentNode() ? nullptr : node->document());
}

// The node's child-node list, the same object every time.
void ChildNodesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnList(info, HolderNode(info)->ChildNodes());
}

// lookupNamespaceURI(prefix): the empty prefix stands for no prefix.
void LookupNamespaceUriMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "lookupNamespaceURI");
  // Checked by hand because the conversion below reads info[0] directly and not through one of the
  // argument helpers, which do their own check for a missing argument.
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  // Starts as the null string, which means "no prefix" to LookupNamespaceUri; a null argument
  // skips the conversion and leaves it so.
  RefString prefix;
  if (!info[0]->IsNull()) {
    prefix = ConvertToRefString(info.GetIsolate(), info[0], errors);
    // Converting an object can run its toString, which may throw; the lookup must not go on with
    // the exception pending.
    if (errors.HadError()) return;
    // After this, lookupNamespaceURI("") and lookupNamespaceURI(null) take the same path and both
    // ask for the default namespace.
    if (prefix.Length() == 0) prefix = RefString();
  }
  ReturnString(info, HolderNode(info)->LookupNamespaceUri(prefix));
}

void HasChildNodesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderNode(info)->hasChildren());
}

// Sets the pattern of the child-list methods: open the reactions scope, convert every argument
// before touching the tree, let the node do the change and its validity checks, and return the
// result only when no error was recorded.
void AppendChildMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Declared first so that it is destroyed last: the scope closes on every return path, after the
  // tree change is complete and the return value has been set. A method added here that changes
  // the tree needs the same scope, or its custom element reactions would not run before script
  // continues.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "appendChild");
  Node* child = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  Node* result = HolderNode(info)->AppendChild(child, &errors);
  // With an error recorded, result is not used, and the exception is what script sees.
  if (!errors.HadError()) ReturnNode(info, result);
}

// Inserts before the reference child, or at the end when the reference is null, as the DOM defines
// it.
void InsertBeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "insertBefore");
  Node* child = nullptr;
  Node* reference = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  // Null is accepted here but a missing argument is not: insertBefore(x, null) appends, while
  // insertBefore(x) throws a TypeError. The arguments are checked in order, so a bad first one is
  // reported before the second is looked at.
  if (!NodeArgument(info, 1, true, &errors, &reference)) return;
  Node* result = HolderNode(info)->InsertBefore(child, reference, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

// Takes the new child first and the old one second; the DOM returns the replaced child, not the
// one put in. Neither may be null, unlike the reference of insertBefore.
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

// The DOM hands back the removed child, so script can keep it or insert it elsewhere. An argument
// that is a node but not a child of the receiver passes NodeArgument; rejecting it is left to
// RemoveChild, through errors.
void RemoveChildMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "removeChild");
  Node* child = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &child)) return;
  Node* result = HolderNode(info)->RemoveChild(child, &errors);
  if (!errors.HadError()) ReturnNode(info, result);
}

void TextContentGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderNode(info)->TextContent());
}

void TextContentSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Opened before the conversion below, so it covers both script run by that conversion and the
  // replacement of the children.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "Node", "textContent");
  RefString text;
  if (!NullableStringArgument(info, 0, &errors, &text)) return;
  // Null and undefined arrive as the null string, so they are swapped for an interned text here
  // and never reach SetTextContent as null; textContent = null does not write the word "null".
  HolderNode(info)->SetTextContent(text.IsNull() ? InternedString("").string() : text);
}

void CloneNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "cloneNode");
  // A missing argument means a shallow clone. BooleanValue applies JavaScript truthiness and
  // cannot throw, so no error check follows it.
  bool deep = info.Length() > 0 && info[0]->BooleanValue(info.GetIsolate());
  Node* node = HolderNode(info);
  // Shadow roots take their own route because their CloneNode can refuse through errors, while
  // Clone has no way to report a failure. The static_cast relies on the IsShadowRoot test just
  // before it.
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

// Returns the DOM's bit mask, where several bits can be set at once: for a parent asked about its
// child it is 20, contained by (16) plus following (4). Script should test bits and not compare
// the whole number.
void CompareDocumentPositionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "compareDocumentPosition");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, false, &errors, &other)) return;
  info.GetReturnValue().Set(
      static_cast<uint32_t>(HolderNode(info)->CompareDocumentPosition(other)));
}

// Compares by structure, so two separate clones can be equal; IsSameNodeMethod compares identity
// instead.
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
  // Taken by reference once for the whole walk; the loop compares each attribute's prefix with it.
  const InternedString& xmlns = GetDomNames().xmlns_prefix;
  // A null start, which PrefixLookupElement gives for some nodes, skips the loop and yields the
  // null string. Otherwise the nearest element with a match wins over those further up.
  for (; element != nullptr; element = element->parentElement()) {
    // An element in the namespace but without a prefix is passed over here, since it has no prefix
    // to offer. For <x xmlns="u" xmlns:p="u"> and "u", x itself gives nothing and the attributes
    // below give "p".
    if (!element->prefix().IsNull() && element->namespaceURI().string() == namespace_uri) {
      return element->prefix().string();
    }
    for (const AttributeEntry& entry : element->AttributeEntries()) {
      // A plain xmlns attribute has no prefix of its own, so it does not match; in xmlns:p="u" the
      // prefix is xmlns, the local name p is the answer and the value is the namespace.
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
      // Null for a document without a root element, which then finds no prefix.
      return static_cast<Document*>(node)->documentElement();
    case Node::kAttributeNode:
      return static_cast<Attr*>(node)->owner_element();
    case Node::kDocumentTypeNode:
    case Node::kDocumentFragmentNode:
      // These have no element to ask, so lookupPrefix on them gives null whatever the namespace.
      return nullptr;
    case Node::kTextNode:
    case Node::kCdataSectionNode:
    case Node::kProcessingInstructionNode:
    case Node::kCommentNode:
      // Character data and processing instructions declare nothing themselves; directly under a
      // document or fragment there is no parent element, and the lookup ends with null.
      return node->parentElement();
  }
  // The switch has no default, so this answers for a type it does not list.
  return nullptr;
}

// Chains the three helpers above: normalize the namespace, pick the starting element, walk up. The
// null string from a failed walk becomes null in script.
void LookupPrefixMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "lookupPrefix");
  RefString namespace_uri;
  if (!NamespaceArgument(info, &errors, &namespace_uri)) return;
  // Null, undefined and the empty text all end here, before any element is visited.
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
  // The null prefix asks for the default namespace, the same question as lookupNamespaceURI(null).
  RefString default_namespace = HolderNode(info)->LookupNamespaceUri(RefString());
  // Null is handled apart so that "no default namespace" matches only "no namespace". With default
  // "u", "u" gives true and null gives false; without a default, null and "" give true and "u"
  // gives false.
  info.GetReturnValue().Set(default_namespace.IsNull() ? namespace_uri.IsNull()
                                                       : default_namespace == namespace_uri);
}

void IsSameNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Node", "isSameNode");
  Node* other = nullptr;
  if (!NodeArgument(info, 0, true, &errors, &other)) return;
  // Pointer identity is enough, as both sides are the native nodes and not their wrappers; a null
  // argument gives false.
  info.GetReturnValue().Set(HolderNode(info) == other);
}

// Needs the reactions scope because merging and dropping text nodes changes the tree, but no error
// state, as it takes no arguments and Normalize reports nothing.
void NormalizeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  HolderNode(info)->Normalize();
}

void GetRootNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  bool composed = false;
  // Anything but an object, including a missing argument, leaves composed false, so the search
  // stops at a shadow root as the DOM defines.
  if (info.Length() > 0 && info[0]->IsObject()) {
    v8::Local<v8::Value> member;
    if (!info[0]
             .As<v8::Object>()
             ->Get(isolate->GetCurrentContext(), MemberName(isolate, "composed"))
             .ToLocal(&member)) {
      // Reading the member can run a getter that throws; V8 then holds the exception, and
      // returning at once lets it reach script.
      return;
    }
    composed = member->BooleanValue(isolate);
  }
  ReturnNode(info, HolderNode(info)->GetRootNode(composed));
}

// The second slot is the getter and the third the setter; a null setter slot leaves script with a
// reader only. kReader places every entry on the prototype, for the main world and the others.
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
// The number is the count of arguments a caller must pass: 2 for insertBefore, but 0 for cloneNode
// and getRootNode, whose argument is optional. Keep it in step with the checks in the callback.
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
// Script compares these with nodeType, so each value has to equal the number that Node's own type
// enumeration gives that kind.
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

// Runs when the template is first built for an isolate and world. The EventTarget template is made
// the parent, so nodes inherit its members.
void InstallNode(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Node", EventTargetTemplate(isolate, world), 2);
  // V8 checks the receiver against this signature before a callback runs, accepting only objects
  // made from t or from a template derived from it. HolderNode's unchecked cast depends on that,
  // so members must be defined with the signature.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  // Passing both templates puts the constants on the interface object and on the prototype, so
  // Node.TEXT_NODE and node.TEXT_NODE both read 3.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kNodeConstants, std::size(kNodeConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kNodeAccessors, std::size(kNodeAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kNodeMethods, std::size(kNodeMethods));
}

}  // namespace

namespace node_bindings {

// Node's type record serves as the key; InstallNode is the builder for the case where no template
// exists yet for this isolate and world.
v8::Local<v8::FunctionTemplate> NodeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Node::kWrapperTypeRecord, &InstallNode);
}

// What a wrapper of a node keeps reachable in one step of the tree.
void TraceNodeWrappers(void* visitor, const WrappableObject* object) {
  // Both casts are unchecked: the caller must pass a WrapperEdgeVisitor behind the void pointer
  // and an object that is a Node. The node itself decides which edges to report.
  static_cast<const Node*>(object)->TraceWrappers(static_cast<WrapperEdgeVisitor*>(visitor));
}

}  // namespace node_bindings

// A const at namespace scope has internal linkage by default; this declaration gives the
// definition below external linkage.
extern const WrapperTypeRecordBinding kNodeRecordBinding;
const WrapperTypeRecordBinding kNodeRecordBinding(Node::kWrapperTypeRecord,
                                                  &node_bindings::NodeTemplate,
                                                  &node_bindings::TraceNodeWrappers);

}  // namespace engine
