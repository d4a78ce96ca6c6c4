/*
 * Gives scripts the TreeWalker and NodeIterator interfaces, the NodeFilter constants, and the two
 * Document methods that create traversers. A create method checks its arguments with
 * TraversalArguments, makes the native traverser without a filter, and leaves ReturnTraverser to
 * wrap it and attach the script's filter. That order is fixed, because the filter object needs the
 * wrapper and the wrapper needs the traverser. Later calls from script reach the native object
 * through its holder, and the moves carry an error state so that a failed walk returns no node.
 */
#include "engine/dom/script_interfaces/traversal_bindings.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/collections/node_filter_condition.h"
#include "engine/dom/collections/node_iterator.h"
#include "engine/dom/collections/tree_walker.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// currentNode uses these flags as well although it can be written: they say where a member is
// installed, while a setter is given in the table row.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The three arguments of both create methods: root, whatToShow (every type by default), filter
// (empty when none was given).
bool TraversalArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                        Node** root, uint32_t* what_to_show, v8::Local<v8::Value>* filter) {
  v8::Isolate* isolate = info.GetIsolate();
  *root = info.Length() > 0 ? NodeOfValue(isolate, info[0]) : nullptr;
  // A missing argument, null and a value that is not a node all end in the same TypeError for
  // argument 1.
  if (*root == nullptr) {
    errors->ThrowTypeError(ArgumentTypeMessage(1, "Node").c_str());
    return false;
  }
  *what_to_show = kShowAll;
  // Only undefined keeps the default. Null is converted like any other value and becomes 0, a mask
  // with no bit set.
  if (info.Length() > 1 && !info[1]->IsUndefined()) {
    // The conversion wraps modulo 2^32, so -1 becomes 4294967295, every bit set. It can run
    // script, such as a valueOf; when that throws, the exception is already pending in V8, so
    // nothing is added to the error state.
    if (!info[1]->Uint32Value(isolate->GetCurrentContext()).To(what_to_show)) return false;
  }
  // Null and undefined leave the handle empty, which is how ReturnTraverser knows that there is no
  // filter.
  if (info.Length() > 2 && !info[2]->IsNullOrUndefined()) {
    // Functions are objects too, so both a function and an object with an acceptNode method pass.
    // Whether the filter can be called is not tested at this point.
    if (!info[2]->IsObject()) {
      errors->ThrowTypeError(ArgumentTypeMessage(3, "NodeFilter").c_str());
      return false;
    }
    *filter = info[2];
  }
  return true;
}

// Returns the traverser's wrapper, its script filter (when one was given) kept by that wrapper.
template <typename T>
void ReturnTraverser(const v8::FunctionCallbackInfo<v8::Value>& info, T* traverser,
                     v8::Local<v8::Value> filter) {
  v8::Isolate* isolate = info.GetIsolate();
  // The wrapper has to exist before the filter is attached, because the filter condition is built
  // on it.
  v8::Local<v8::Value> wrapper = WrapNative(traverser, info.Holder(), isolate);
  // If wrapping failed, the method returns with the return value unset and the filter is never
  // attached.
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
  if (!filter.IsEmpty()) {
    // The condition also takes the state of the current context, the one in which the create
    // method was called.
    traverser->set_filter(MakeGarbageCollected<NodeFilterCondition>(
        wrapper.As<v8::Object>(), filter,
        ScriptContextState::FromContext(isolate->GetCurrentContext())));
    // The traverser is already on the collected heap when it gains this reference, so the
    // collector has to be told; otherwise a marking pass under way could miss the new condition.
    // Keep this directly after set_filter.
    HeapWriteBarrier(traverser, traverser->filter());
  }
  info.GetReturnValue().Set(wrapper);
}

// The callbacks below use the result directly, so the holder must be the wrapper of a live
// TreeWalker. The signature given in InstallTreeWalker restricts the receivers to that template.
TreeWalker* HolderWalker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<TreeWalker*>(NativeOfWrapper(info.Holder()));
}

void WalkerRootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderWalker(info)->root());
}
void WalkerWhatToShowGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderWalker(info)->what_to_show());
}
void WalkerCurrentNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderWalker(info)->current_node());
}
void WalkerCurrentNodeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "TreeWalker", "currentNode");
  // Null is no node here, so a script cannot clear currentNode; it gets a TypeError and the walker
  // keeps its position.
  Node* node = info.Length() > 0 ? NodeOfValue(info.GetIsolate(), info[0]) : nullptr;
  if (node == nullptr) {
    errors.ThrowTypeError(ValueTypeMessage("Node").c_str());
    return;
  }
  // No test is made that the node lies under the walker's root; a node from elsewhere is handed on
  // as it is.
  HolderWalker(info)->set_current_node(node);
}

// One body serves all seven moves, with the native method fixed as a template argument. The error
// state is passed in because a move can fail partway, for instance when the script's filter
// throws.
template <Node* (TreeWalker::*kMove)(BindingErrorState*)>
void WalkerMove(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "TreeWalker", "move");
  Node* node = (HolderWalker(info)->*kMove)(&errors);
  // After an error the node is ignored and the exception is the outcome; without one, ReturnNode
  // turns the result into the return value.
  if (!errors.HadError()) ReturnNode(info, node);
}

// currentNode is the one row with a second callback, the setter; root and whatToShow are fixed
// once the walker has been created.
const MemberEntry kWalkerAccessors[] = {
    {"root", &WalkerRootGetter, nullptr, nullptr, nullptr, kReader},
    {"whatToShow", &WalkerWhatToShowGetter, nullptr, nullptr, nullptr, kReader},
    {"currentNode", &WalkerCurrentNodeGetter, &WalkerCurrentNodeSetter, nullptr, nullptr, kReader},
};
const MethodEntry kWalkerMethods[] = {
    {"parentNode", &WalkerMove<&TreeWalker::ParentNode>, 0, kMethod},
    {"firstChild", &WalkerMove<&TreeWalker::FirstChild>, 0, kMethod},
    {"lastChild", &WalkerMove<&TreeWalker::LastChild>, 0, kMethod},
    {"previousSibling", &WalkerMove<&TreeWalker::PreviousSibling>, 0, kMethod},
    {"nextSibling", &WalkerMove<&TreeWalker::NextSibling>, 0, kMethod},
    {"previousNode", &WalkerMove<&TreeWalker::PreviousNode>, 0, kMethod},
    {"nextNode", &WalkerMove<&TreeWalker::NextNode>, 0, kMethod},
};

// Sets no call handler, unlike an interface with a script constructor: walkers are obtained from
// createTreeWalker.
void InstallTreeWalker(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TreeWalker", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kWalkerAccessors, std::size(kWalkerAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kWalkerMethods, std::size(kWalkerMethods));
}

v8::Local<v8::FunctionTemplate> TreeWalkerTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TreeWalker::kWrapperTypeRecord,
                                       &InstallTreeWalker);
}

// Like HolderWalker, this relies on the signature set at installation, and its callers do not test
// the result.
NodeIterator* HolderIterator(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<NodeIterator*>(NativeOfWrapper(info.Holder()));
}

void IteratorRootGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderIterator(info)->root());
}
void IteratorWhatToShowGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderIterator(info)->what_to_show());
}
void IteratorReferenceGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnNode(info, HolderIterator(info)->reference().node);
}
// This flag completes the position given by referenceNode. When it is true, nextNode first
// considers the reference node itself; when it is false, it starts with the node after it.
void IteratorPointerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderIterator(info)->pointer_before_reference_node());
}

// Works as WalkerMove does, for the iterator's two directions: an error suppresses the result.
template <Node* (NodeIterator::*kMove)(BindingErrorState*)>
void IteratorMove(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "NodeIterator", "move");
  Node* node = (HolderIterator(info)->*kMove)(&errors);
  if (!errors.HadError()) ReturnNode(info, node);
}

void IteratorDetach(const v8::FunctionCallbackInfo<v8::Value>&) {}

const MemberEntry kIteratorAccessors[] = {
    {"root", &IteratorRootGetter, nullptr, nullptr, nullptr, kReader},
    {"whatToShow", &IteratorWhatToShowGetter, nullptr, nullptr, nullptr, kReader},
    {"referenceNode", &IteratorReferenceGetter, nullptr, nullptr, nullptr, kReader},
    {"pointerBeforeReferenceNode", &IteratorPointerGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kIteratorMethods[] = {
    {"nextNode", &IteratorMove<&NodeIterator::NextNode>, 0, kMethod},
    {"previousNode", &IteratorMove<&NodeIterator::PreviousNode>, 0, kMethod},
    // detach() does nothing, as the DOM Standard now says.
    {"detach", &IteratorDetach, 0, kMethod},
};

// The setup matches that of TreeWalker, but no member here has a setter: a script changes an
// iterator's position only by calling its moves.
void InstallNodeIterator(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "NodeIterator", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kIteratorAccessors, std::size(kIteratorAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kIteratorMethods, std::size(kIteratorMethods));
}

v8::Local<v8::FunctionTemplate> NodeIteratorTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &NodeIterator::kWrapperTypeRecord,
                                       &InstallNodeIterator);
}

// NodeFilter: the filter results and the whatToShow bits, as constants of an interface object
// that scripts cannot call or construct.
void NodeFilterCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // V8 runs the same call handler for NodeFilter() and new NodeFilter(), so this one unconditional
  // throw covers both.
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, "NodeFilter", nullptr);
  errors.ThrowTypeError(kNoScriptConstructor);
}

// Each SHOW_ value is 1 shifted left by the node type less one: a comment has type 8, so its bit
// is 1 << 7 = 0x80, and a document has type 9, giving 0x100. The entries hold signed numbers,
// hence the casts, and the flag marks them as unsigned.
const ConstantEntry kNodeFilterConstants[] = {
    {"FILTER_ACCEPT", static_cast<int32_t>(kFilterAccept), 0, kConstantUnsigned32},
    {"FILTER_REJECT", static_cast<int32_t>(kFilterReject), 0, kConstantUnsigned32},
    {"FILTER_SKIP", static_cast<int32_t>(kFilterSkip), 0, kConstantUnsigned32},
    {"SHOW_ALL", static_cast<int32_t>(kShowAll), 0, kConstantUnsigned32},
    {"SHOW_ELEMENT", 0x1, 0, kConstantUnsigned32},
    {"SHOW_ATTRIBUTE", 0x2, 0, kConstantUnsigned32},
    {"SHOW_TEXT", 0x4, 0, kConstantUnsigned32},
    {"SHOW_CDATA_SECTION", 0x8, 0, kConstantUnsigned32},
    {"SHOW_ENTITY_REFERENCE", 0x10, 0, kConstantUnsigned32},
    {"SHOW_ENTITY", 0x20, 0, kConstantUnsigned32},
    {"SHOW_PROCESSING_INSTRUCTION", 0x40, 0, kConstantUnsigned32},
    {"SHOW_COMMENT", 0x80, 0, kConstantUnsigned32},
    {"SHOW_DOCUMENT", 0x100, 0, kConstantUnsigned32},
    {"SHOW_DOCUMENT_TYPE", 0x200, 0, kConstantUnsigned32},
    {"SHOW_DOCUMENT_FRAGMENT", 0x400, 0, kConstantUnsigned32},
    {"SHOW_NOTATION", 0x800, 0, kConstantUnsigned32},
};

void InstallNodeFilter(v8::Isolate* isolate, const ScriptWorld&,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "NodeFilter", {}, 0);
  t->SetCallHandler(&NodeFilterCall);
  t->SetLength(0);
  // Both the interface template and its prototype template are passed, so the constants belong to
  // the interface object and to its prototype.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kNodeFilterConstants,
                  std::size(kNodeFilterConstants));
}

// The key is a free-standing record because NodeFilter has constants only and no native object
// behind it.
v8::Local<v8::FunctionTemplate> NodeFilterTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &kNodeFilterInterfaceRecord,
                                       &InstallNodeFilter);
}

}  // namespace

// The zero in what_to_show is a placeholder: TraversalArguments overwrites it with kShowAll or the
// script's mask before it returns true.
void CreateTreeWalkerMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createTreeWalker");
  Node* root = nullptr;
  uint32_t what_to_show = 0;
  v8::Local<v8::Value> filter;
  if (!TraversalArguments(info, &errors, &root, &what_to_show, &filter)) return;
  // The filter is null at creation on purpose, since the condition cannot be built until the
  // walker has a wrapper; ReturnTraverser sets it before the script sees the walker.
  ReturnTraverser(info, CreateTreeWalker(root, what_to_show, nullptr), filter);
}

// Same steps as createTreeWalker, so both methods accept and refuse the same arguments; only the
// native object created differs.
void CreateNodeIteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document", "createNodeIterator");
  Node* root = nullptr;
  uint32_t what_to_show = 0;
  v8::Local<v8::Value> filter;
  if (!TraversalArguments(info, &errors, &root, &what_to_show, &filter)) return;
  ReturnTraverser(info, CreateNodeIterator(root, what_to_show, nullptr), filter);
}

// A const object at namespace scope has internal linkage by default; declaring it extern first
// makes the name visible to other translation units.
extern const WrapperTypeRecordBinding kTreeWalkerRecordBinding;
// Connects the walker's type record with its template function, which has internal linkage and can
// be reached from elsewhere only through a pointer such as this one.
const WrapperTypeRecordBinding kTreeWalkerRecordBinding(TreeWalker::kWrapperTypeRecord, &TreeWalkerTemplate);
extern const WrapperTypeRecordBinding kNodeIteratorRecordBinding;
const WrapperTypeRecordBinding kNodeIteratorRecordBinding(NodeIterator::kWrapperTypeRecord, &NodeIteratorTemplate);

// This record names its template function directly, so it needs no separate binding object like
// the two above.
const WrapperTypeRecord kNodeFilterInterfaceRecord = {
    kEngineOwnedWrapperTag, &NodeFilterTemplate,      nullptr, nullptr, nullptr,
    "NodeFilter",           kWrapperClassIdOther << 1};

}  // namespace engine
