// The Range interface: new Range() (collapsed at the start of the window's document),
// document.createRange(), the boundary attributes, the setters, collapse and select operations,
// the comparisons, cloneRange, detach (which does nothing), the stringifier, getClientRects and
// getBoundingClientRect. Errors come from the range's own checks through the binding error state.

#include "engine/dom/script_interfaces/range_bindings.h"

#include <iterator>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/script_interfaces/client_rect_list.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

// Both sets put the member on the prototype and show it in the main world and in the other worlds
// alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The range behind the receiver, or null when the receiver has fewer than two internal fields, no
// native object or another class's record. Callbacks that get null return at once without an
// error, so script sees undefined.
Range* HolderRange(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  // InstallRange asks for two internal fields, so an object with fewer is not one of its
  // instances. The count is tested before anything is read from the object.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Range::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Range*>(native);
}

// Unlike ReturnNode this has no branch for null: its callers pass a range that was just cloned or
// created. If wrapping fails, the return value stays unset.
void ReturnRange(const v8::FunctionCallbackInfo<v8::Value>& info, Range* range) {
  v8::Local<v8::Value> wrapper = WrapNative(range, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The argument count check every operation starts with.
bool HasArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int count,
                  BindingErrorState& errors) {
  if (info.Length() >= count) return true;
  // Takes the needed count, then the given one: setStart(node) reports 2 needed and 1 given.
  errors.ThrowTypeError(BuildArgumentCountMessage(count, info.Length()));
  return false;
}

// The node argument at `index` (a type error for anything else, null included).
Node* NodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                   BindingErrorState& errors) {
  // V8 gives undefined for an index past the last argument, and NodeOfValue turns that into null.
  // A missing argument would therefore get the type message; callers run HasArguments first so
  // that it gets the count message instead.
  Node* node = NodeOfValue(info.GetIsolate(), info[index]);
  if (node == nullptr) {
    // The message counts arguments from one, so index 0 is named as argument 1.
    errors.ThrowTypeError(ArgumentTypeMessage(index == 0 ? 1 : 2, "Node").c_str());
  }
  return node;
}

// A (node, unsigned offset) pair of arguments; false with the error recorded.
bool PointArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                    Node** node, uint32_t* offset) {
  // The checks run in the order count, node, offset. Converting the offset can run page script (a
  // valueOf, say), so it comes last and does not happen when the node is already refused.
  if (!HasArguments(info, 2, errors)) return false;
  *node = NodeArgument(info, 0, errors);
  if (*node == nullptr) return false;
  *offset = ConvertToUnsigned32(info.GetIsolate(), info[1], kWrapConversion, errors);
  // An offset out of range is no error yet: -1 wraps to 4294967295 and is passed on for the range
  // to judge against the node. What gives false here is a conversion that fails, for example
  // because valueOf throws.
  return !errors.HadError();
}

// new Range(): collapsed at the start of the current window's document.
void RangeConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "Range", nullptr);
  // Nothing is created before this check, so a refused call leaves no range behind.
  if (!BeginScriptConstructor(info, errors)) return;
  // The current window's document (its unforgeable document attribute).
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  Node* node = nullptr;
  // The document is read as a script property of the global object, so the read can fail or give
  // some other value. In those cases no document is found, and the null test below ends the call
  // before a range is made.
  if (context->Global()->Get(context, EngineStringFromText(isolate, "document")).ToLocal(&value)) {
    node = NodeOfValue(isolate, value);
  }
  // NodeOfValue accepts a node of any kind, an element included, so the node type must be tested
  // before the cast.
  Document* document = node != nullptr && node->IsDocumentNode() ? static_cast<Document*>(node)
                                                                  : nullptr;
  if (document == nullptr) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  Range* range = Range::Create(document);
  // The range is tied to info.This(), the object that `new` has already made, instead of getting a
  // second wrapper through WrapNative. This also keeps the prototype of a script subclass.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, range, &Range::kWrapperTypeRecord, info.This()));
}

// Attributes. -------------------------------------------------------------------------------------

void StartContainerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A null container reaches script as null, through ReturnNode; a receiver that is no range gives
  // undefined.
  if (Range* range = HolderRange(info)) ReturnNode(info, range->start().container());
}
void StartOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) {
    // The cast picks V8's unsigned overload, so an offset above 2147483647 would not come out
    // negative.
    info.GetReturnValue().Set(static_cast<uint32_t>(range->start().Offset()));
  }
}
void EndContainerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) ReturnNode(info, range->end().container());
}
void EndOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(range->end().Offset()));
  }
}
void CollapsedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) info.GetReturnValue().Set(range->IsCollapsed());
}
void CommonAncestorContainerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) ReturnNode(info, range->CommonAncestorContainer());
}

// Boundary setting. -------------------------------------------------------------------------------

template <void (Range::*kSet)(Node*, uint32_t, BindingErrorState*)>
void SetPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  // The range method is a template argument, so setStart and setEnd share these steps and differ
  // in that method and in `name`, which serves the error messages.
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", name);
  Node* node = nullptr;
  uint32_t offset = 0;
  // PointArguments has already recorded the error, so returning is enough and the range stays as
  // it was.
  if (!PointArguments(info, errors, &node, &offset)) return;
  (range->*kSet)(node, offset, &errors);
}
void SetStartMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetPointMethod<&Range::SetStart>(info, "setStart");
}
void SetEndMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetPointMethod<&Range::SetEnd>(info, "setEnd");
}

// Shared body of the operations that take one node and return nothing: the boundary setters by
// node, selectNode and selectNodeContents, and further down insertNode and surroundContents. The
// Range method must have exactly this signature. It reports its own failures into `errors`, and
// the return value is left undefined in either case.
template <void (Range::*kSet)(Node*, BindingErrorState*)>
void NodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", name);
  if (!HasArguments(info, 1, errors)) return;
  Node* node = NodeArgument(info, 0, errors);
  if (node == nullptr) return;
  (range->*kSet)(node, &errors);
}
void SetStartBeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SetStartBefore>(info, "setStartBefore");
}
void SetStartAfterMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SetStartAfter>(info, "setStartAfter");
}
void SetEndBeforeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SetEndBefore>(info, "setEndBefore");
}
void SetEndAfterMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SetEndAfter>(info, "setEndAfter");
}
void SelectNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SelectNode>(info, "selectNode");
}
void SelectNodeContentsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SelectNodeContents>(info, "selectNodeContents");
}

// The argument is optional. collapse() converts nothing and leaves to_start false, so it collapses
// to the end just as collapse(false) does; collapse(true) collapses to the start.
void CollapseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", "collapse");
  const bool to_start =
      info.Length() > 0 && ConvertToBoolean(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  range->Collapse(to_start);
}

// Comparisons and queries. ------------------------------------------------------------------------

void CompareBoundaryPointsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Range", "compareBoundaryPoints");
  if (!HasArguments(info, 2, errors)) return;
  // The value wraps to 16 bits, so 65537 becomes 1 and means the same as START_TO_END. A value
  // outside 0 to 3, such as 7, is not refused here but goes on to the range together with the
  // error state.
  const uint32_t how = ConvertToUnsigned16(isolate, info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  // info[1] may be any value, a number included, so this check must pass before it is treated as
  // an object and its native is cast to Range. It comes after the conversion of `how`, so if both
  // arguments are bad the error is the one for the first.
  if (!EngineInstanceData::From(isolate)->HasInstance(&Range::kWrapperTypeRecord, info[1])) {
    errors.ThrowTypeError(ArgumentTypeMessage(2, "Range").c_str());
    return;
  }
  auto* source = static_cast<Range*>(NativeOfWrapper(info[1].As<v8::Object>()));
  const int32_t order = range->CompareBoundaryPoints(how, source, &errors);
  // The range gives back a number even when it fails, so the error state, not the number, tells
  // whether there is a result to return.
  if (!errors.HadError()) info.GetReturnValue().Set(order);
}

void ComparePointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", "comparePoint");
  Node* node = nullptr;
  uint32_t offset = 0;
  if (!PointArguments(info, errors, &node, &offset)) return;
  const int32_t order = range->ComparePoint(node, offset, &errors);
  // Same pattern as in compareBoundaryPoints: the result is passed on only once the error state is
  // known to be clear.
  if (!errors.HadError()) info.GetReturnValue().Set(order);
}

void IsPointInRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", "isPointInRange");
  Node* node = nullptr;
  uint32_t offset = 0;
  if (!PointArguments(info, errors, &node, &offset)) return;
  const bool inside = range->IsPointInRange(node, offset, &errors);
  // Without this test a failure could not be told from a plain false.
  if (!errors.HadError()) info.GetReturnValue().Set(inside);
}

void IntersectsNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", "intersectsNode");
  if (!HasArguments(info, 1, errors)) return;
  Node* node = NodeArgument(info, 0, errors);
  // NodeArgument has recorded the type error by now; IntersectsNode is never called with a null
  // node.
  if (node == nullptr) return;
  const bool intersects = range->IntersectsNode(node, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(intersects);
}

// CloneRange takes no error state, so the one failure handled on this path is that of making the
// wrapper, in ReturnRange.
void CloneRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Range* range = HolderRange(info)) ReturnRange(info, range->CloneRange());
}

// detach() does nothing: ranges stay live.
void DetachMethod(const v8::FunctionCallbackInfo<v8::Value>&) {}

void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  // Keep the conversion in this one expression: the result of ToString() is a temporary that lives
  // only to its end, and the span is made from it.
  info.GetReturnValue().Set(RefStringToEngineString(
      info.GetIsolate(), RefStringSpan::FromRefString(range->ToString())));
}

// Content operations. -----------------------------------------------------------------------------

void DeleteContentsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", "deleteContents");
  // No value is set, so script gets undefined on success; failures go into the error state.
  range->DeleteContents(&errors);
}

// Shared body of extractContents and cloneContents, which differ in the Range method called and in
// the name used for errors. Neither reads an argument, so there is no count check.
template <DocumentFragment* (Range::*kMake)(BindingErrorState*)>
void FragmentMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Range", name);
  DocumentFragment* fragment = (range->*kMake)(&errors);
  // The fragment is looked at only when there is no error. A null one would then reach script as
  // null, through ReturnNode.
  if (!errors.HadError()) ReturnNode(info, fragment);
}
void ExtractContentsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FragmentMethod<&Range::ExtractContents>(info, "extractContents");
}
void CloneContentsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FragmentMethod<&Range::CloneContents>(info, "cloneContents");
}

// Going through NodeMethod means that a missing argument, null or a value that is no node is
// refused before the range touches the tree.
void InsertNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::InsertNode>(info, "insertNode");
}
void SurroundContentsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  NodeMethod<&Range::SurroundContents>(info, "surroundContents");
}

void CreateContextualFragmentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Range", "createContextualFragment");
  if (!HasArguments(info, 1, errors)) return;
  // A value that is not a string is converted, which can run a toString of the page and throw. The
  // error is therefore tested before the range sees the markup.
  RefString markup = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  DocumentFragment* fragment = range->CreateContextualFragment(markup, &errors);
  if (!errors.HadError()) ReturnNode(info, fragment);
}

// Geometry. ---------------------------------------------------------------------------------------

void GetClientRectsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  std::vector<FloatQuad> quads;
  // ClientRectList is built from quads, so each rectangle becomes its four corners, clockwise from
  // the top left. With x 10, y 20, width 30 and height 40 they are (10, 20), (40, 20), (40, 60)
  // and (10, 60).
  for (const FloatRect& r : range->GetClientRects()) {
    quads.push_back(FloatQuad{
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
  }
  // A range without rectangles still gives script a list, made from no quads, and not null. The
  // list is built from this call's quads, so it does not follow later changes of the range.
  v8::Local<v8::Value> list =
      WrapNative(ClientRectList::Construct(quads), info.Holder(), info.GetIsolate());
  if (!list.IsEmpty()) info.GetReturnValue().Set(list);
}

void GetBoundingClientRectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  Range* range = HolderRange(info);
  if (range == nullptr) return;
  const FloatRect rect = range->GetBoundingClientRect();
  // Script gets a new DOMRectReadOnly on each call, whose interface is installed in
  // resize_observer_bindings.cc. Two calls therefore give two different objects even when the
  // numbers are equal.
  SetReturnValueToWrapper(info, DomRectReadOnly::Create(rect.x, rect.y, rect.width, rect.height));
}

// The values script passes as the first argument of compareBoundaryPoints. They go to the range as
// plain numbers, so they must stay in step with what Range::CompareBoundaryPoints expects.
// InstallRange defines them on the interface object and on the prototype, so Range.END_TO_END and
// range.END_TO_END are both 2.
const ConstantEntry kRangeConstants[] = {
    {"START_TO_START", 0, 0, kConstantInt16},
    {"START_TO_END", 1, 0, kConstantInt16},
    {"END_TO_END", 2, 0, kConstantInt16},
    {"END_TO_START", 3, 0, kConstantInt16},
};

// Each entry fills only the getter, so none of these attributes can be set from script; boundaries
// change through the methods.
const MemberEntry kRangeAccessors[] = {
    {"startContainer", &StartContainerGetter, nullptr, nullptr, nullptr, kReader},
    {"startOffset", &StartOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"endContainer", &EndContainerGetter, nullptr, nullptr, nullptr, kReader},
    {"endOffset", &EndOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"collapsed", &CollapsedGetter, nullptr, nullptr, nullptr, kReader},
    {"commonAncestorContainer", &CommonAncestorContainerGetter, nullptr, nullptr, nullptr,
     kReader},
};

// The number in each entry is the function's length in script, and it equals the count that the
// callback's own argument check requires: 2 for setStart, 1 for selectNode. It is 0 where there is
// no such check, collapse included, because its argument is optional. Change both places together.
const MethodEntry kRangeMethods[] = {
    {"setStart", &SetStartMethod, 2, kMethod},
    {"setEnd", &SetEndMethod, 2, kMethod},
    {"setStartBefore", &SetStartBeforeMethod, 1, kMethod},
    {"setStartAfter", &SetStartAfterMethod, 1, kMethod},
    {"setEndBefore", &SetEndBeforeMethod, 1, kMethod},
    {"setEndAfter", &SetEndAfterMethod, 1, kMethod},
    {"collapse", &CollapseMethod, 0, kMethod},
    {"selectNode", &SelectNodeMethod, 1, kMethod},
    {"selectNodeContents", &SelectNodeContentsMethod, 1, kMethod},
    {"compareBoundaryPoints", &CompareBoundaryPointsMethod, 2, kMethod},
    {"comparePoint", &ComparePointMethod, 2, kMethod},
    {"isPointInRange", &IsPointInRangeMethod, 2, kMethod},
    {"intersectsNode", &IntersectsNodeMethod, 1, kMethod},
    {"deleteContents", &DeleteContentsMethod, 0, kMethod},
    {"extractContents", &ExtractContentsMethod, 0, kMethod},
    {"cloneContents", &CloneContentsMethod, 0, kMethod},
    {"insertNode", &InsertNodeMethod, 1, kMethod},
    {"surroundContents", &SurroundContentsMethod, 1, kMethod},
    {"createContextualFragment", &CreateContextualFragmentMethod, 1, kMethod},
    {"cloneRange", &CloneRangeMethod, 0, kMethod},
    {"detach", &DetachMethod, 0, kMethod},
    {"toString", &ToStringMethod, 0, kMethod},
    {"getClientRects", &GetClientRectsMethod, 0, kMethod},
    {"getBoundingClientRect", &GetBoundingClientRectMethod, 0, kMethod},
};

// Fills in the function template from which Range wrappers are made. The empty braces name no
// parent interface, and the 2 is the number of internal fields that HolderRange tests for.
void InstallRange(v8::Isolate* isolate, const ScriptWorld& world,
                  v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Range", {}, 2);
  t->SetCallHandler(&RangeConstructor);
  t->SetLength(0);
  // Made from this same template and handed to the accessors and methods, so that V8 refuses a
  // receiver that is not an instance of it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kRangeConstants, std::size(kRangeConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kRangeAccessors, std::size(kRangeAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kRangeMethods, std::size(kRangeMethods));
}

// The record is the key of the lookup and InstallRange the function that fills a new template, for
// the given isolate and world.
v8::Local<v8::FunctionTemplate> RangeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Range::kWrapperTypeRecord, &InstallRange);
}

}  // namespace

// The address of this record is what identifies a Range: HolderRange and compareBoundaryPoints
// both check against it, so there must be just one. The class id is stored shifted up by one bit
// and is not the node id, so NodeOfValue answers null for a Range wrapper.
const WrapperTypeRecord Range::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &RangeTemplate,           nullptr, nullptr, nullptr,
    "Range",                kWrapperClassIdOther << 1};

// The holder is cast without a test, so this callback may only be installed on Document. Unlike
// the constructor, it takes the document from the receiver and not from the current window:
// otherDocument.createRange() gives a range in otherDocument.
void CreateRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* document = static_cast<Document*>(NativeOfWrapper(info.Holder()));
  ReturnRange(info, Range::Create(document));
}

}  // namespace engine
