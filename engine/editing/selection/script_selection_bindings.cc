// The Selection interface: the anchor, focus, base and extent attributes, isCollapsed,
// rangeCount and type, and the operations that read and change the selection. Errors come from
// the object's own checks through the binding error state.

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"
#include "engine/editing/selection/script_selection.h"

namespace engine {
namespace {

// Both masks put the member on the prototype and install it in the main world as well as the
// others, so page scripts and other worlds see the same interface.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Finds the native object behind the receiver, or gives null. The field count is tested before
// NativeOfWrapper so that an object without the wrapper's internal fields is never read as one.
// Callers answer null by returning early: no exception is raised here, and the script gets
// undefined.
Selection* HolderSelection(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // Type records are compared by address, so one record must stand for one class. This test is
  // what makes the static_cast below valid.
  if (native == nullptr || native->GetWrapperTypeRecord() != &Selection::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Selection*>(native);
}

void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  // A null text and an empty one stay distinct for scripts: Type() or ToString() on an unavailable
  // selection gives null, while a text of length zero gives "".
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void ReturnRange(const v8::FunctionCallbackInfo<v8::Value>& info, Range* range) {
  if (range == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(range, info.Holder(), info.GetIsolate());
  // An empty handle means no wrapper was produced. Nothing is set then, and the return value keeps
  // its default of undefined rather than becoming null.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

bool HasArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int count,
                  BindingErrorState& errors) {
  // Length() counts the arguments actually passed, so an explicit undefined counts. collapse()
  // fails here, while collapse(undefined) gets through and is then read as a null node.
  if (info.Length() >= count) return true;
  errors.ThrowTypeError(BuildArgumentCountMessage(count, info.Length()));
  return false;
}

// A nullable Node argument: null and undefined give none, anything else that is no node is a
// type error.
bool NullableNodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                          BindingErrorState& errors, Node** node) {
  *node = nullptr;
  // True means that the caller may go on, not that there is a node; *node is still null on this
  // path and the caller passes that null to the selection.
  if (index >= info.Length() || info[index]->IsNullOrUndefined()) return true;
  *node = NodeOfValue(info.GetIsolate(), info[index]);
  if (*node != nullptr) return true;
  // `index` counts from 0 but the message counts from 1: the extent node of setBaseAndExtent, at
  // index 2, is reported as argument 3.
  errors.ThrowTypeError(ArgumentTypeMessage(index + 1, "Node").c_str());
  return false;
}

// The strict counterpart of NullableNodeArgument: whatever yields no node is a type error, and
// there is no quiet path for a missing argument. Both callers check the argument count before they
// read index 0.
bool NodeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState& errors, Node** node) {
  *node = NodeOfValue(info.GetIsolate(), info[index]);
  if (*node != nullptr) return true;
  errors.ThrowTypeError(ArgumentTypeMessage(index + 1, "Node").c_str());
  return false;
}

// An optional unsigned long argument (0 when absent).
bool OffsetArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                    BindingErrorState& errors, uint32_t* offset) {
  *offset = 0;
  // Only a missing or undefined offset takes the default. null goes through the numeric conversion
  // like other values, which can run script (an object's valueOf) and can fail.
  if (index >= info.Length() || info[index]->IsUndefined()) return true;
  *offset = ConvertToUnsigned32(info.GetIsolate(), info[index], kWrapConversion, errors);
  // On failure *offset holds no usable value, so callers must test the result before they use it.
  return !errors.HadError();
}

RefString TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                       BindingErrorState& errors) {
  // A missing keyword becomes a default RefString without an error, whereas a passed undefined is
  // converted like other values.
  if (index >= info.Length()) return RefString();
  return ConvertToRefString(info.GetIsolate(), info[index], errors);
}

// Attributes.
void AnchorNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnNode(info, s->AnchorNode());
}
void AnchorOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->AnchorOffset());
}
void FocusNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnNode(info, s->FocusNode());
}
void FocusOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->FocusOffset());
}
void BaseNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnNode(info, s->BaseNode());
}
void BaseOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->BaseOffset());
}
void ExtentNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnNode(info, s->ExtentNode());
}
void ExtentOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->ExtentOffset());
}
void IsCollapsedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->IsCollapsed());
}
void RangeCountGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) info.GetReturnValue().Set(s->RangeCount());
}
void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnText(info, s->Type());
}

// Operations.
void GetRangeAtMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "getRangeAt");
  Selection* s = HolderSelection(info);
  // The order matters: with no selection the call ends without an error, and info[0] is converted
  // only once it is known to have been passed.
  if (s == nullptr || !HasArguments(info, 1, errors)) return;
  // Wrapping conversion keeps the low 32 bits: getRangeAt(-1) asks for index 4294967295. The index
  // is not compared with the range count here; that is left to GetRangeAt, which can raise through
  // `errors`.
  uint32_t index = ConvertToUnsigned32(info.GetIsolate(), info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  Range* range = s->GetRangeAt(index, &errors);
  // After an error the return value is left alone, so that null is not returned alongside the
  // exception.
  if (!errors.HadError()) ReturnRange(info, range);
}

// Shared body of collapse and setPosition; `member` serves only to name the right operation in
// error messages.
void CollapseOperation(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", member);
  Selection* s = HolderSelection(info);
  if (s == nullptr || !HasArguments(info, 1, errors)) return;
  Node* node = nullptr;
  uint32_t offset = 0;
  // The || stops at the first failure, so a bad node is reported without converting the offset,
  // which could run script or raise a second error. collapse(null) passes both steps and arrives
  // as a null node with offset 0.
  if (!NullableNodeArgument(info, 0, errors, &node) || !OffsetArgument(info, 1, errors, &offset)) {
    return;
  }
  s->Collapse(node, offset, &errors);
}
void CollapseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CollapseOperation(info, "collapse");
}
void SetPositionMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  CollapseOperation(info, "setPosition");
}
void CollapseToStartMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "collapseToStart");
  // There are no arguments to check, but the error state is still needed because the selection
  // itself may refuse to collapse.
  if (Selection* s = HolderSelection(info)) s->CollapseToStart(&errors);
}
void CollapseToEndMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "collapseToEnd");
  if (Selection* s = HolderSelection(info)) s->CollapseToEnd(&errors);
}
void ExtendMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "extend");
  Selection* s = HolderSelection(info);
  if (s == nullptr || !HasArguments(info, 1, errors)) return;
  Node* node = nullptr;
  uint32_t offset = 0;
  // Unlike collapse, null is refused here: extend(null) is a type error, while extend(text)
  // extends to offset 0.
  if (!NodeArgument(info, 0, errors, &node) || !OffsetArgument(info, 1, errors, &offset)) return;
  s->Extend(node, offset, &errors);
}
void SetBaseAndExtentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "setBaseAndExtent");
  Selection* s = HolderSelection(info);
  // All four must be passed, so the "absent" default of OffsetArgument applies here only to an
  // explicit undefined: three arguments raise an error, but (a, 0, b, undefined) is read as offset
  // 0 in b.
  if (s == nullptr || !HasArguments(info, 4, errors)) return;
  Node* base = nullptr;
  Node* extent = nullptr;
  uint32_t base_offset = 0;
  uint32_t extent_offset = 0;
  // Arguments are converted left to right, and all of them before the selection is touched, so a
  // failure in the last one leaves the selection as this call found it.
  if (!NullableNodeArgument(info, 0, errors, &base) ||
      !OffsetArgument(info, 1, errors, &base_offset) ||
      !NullableNodeArgument(info, 2, errors, &extent) ||
      !OffsetArgument(info, 3, errors, &extent_offset)) {
    return;
  }
  s->SetBaseAndExtent(base, base_offset, extent, extent_offset, &errors);
}
// Null means that an error has already been recorded, so addRange and removeRange simply skip
// their work. There is no nullable form: addRange(null) is a type error.
Range* RangeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors) {
  if (!HasArguments(info, 1, errors)) return nullptr;
  // This instance check must come before the casts below, since neither As nor static_cast
  // verifies in a release build that the value really wraps a Range.
  if (!EngineInstanceData::From(info.GetIsolate())
           ->HasInstance(&Range::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Range").c_str());
    return nullptr;
  }
  return static_cast<Range*>(NativeOfWrapper(info[0].As<v8::Object>()));
}
void AddRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "addRange");
  Selection* s = HolderSelection(info);
  if (s == nullptr) return;
  if (Range* range = RangeArgument(info, errors)) s->AddRange(range);
}
void RemoveRangeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "removeRange");
  Selection* s = HolderSelection(info);
  if (s == nullptr) return;
  if (Range* range = RangeArgument(info, errors)) s->RemoveRange(range);
}
void RemoveAllRangesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Also installed under the name "empty". It takes no arguments and RemoveAllRanges reports no
  // errors, hence no error state.
  if (Selection* s = HolderSelection(info)) s->RemoveAllRanges();
}
void ModifyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "modify");
  Selection* s = HolderSelection(info);
  if (s == nullptr) return;
  // No argument count is demanded, so modify() raises nothing for missing keywords. Each
  // conversion may run script and throw, so errors are checked after each one, before the next
  // begins; the selection changes only when all three succeed.
  RefString alter = TextArgument(info, 0, errors);
  if (errors.HadError()) return;
  RefString direction = TextArgument(info, 1, errors);
  if (errors.HadError()) return;
  RefString granularity = TextArgument(info, 2, errors);
  if (errors.HadError()) return;
  s->Modify(alter, direction, granularity);
}
void DeleteFromDocumentMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) s->DeleteFromDocument();
}
void ContainsNodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Selection", "containsNode");
  Selection* s = HolderSelection(info);
  if (s == nullptr || !HasArguments(info, 1, errors)) return;
  Node* node = nullptr;
  if (!NodeArgument(info, 0, errors, &node)) return;
  // containsNode(node) without a second argument asks for the strict answer, in which partial
  // containment does not count.
  bool allow_partial = false;
  if (info.Length() >= 2) {
    allow_partial = ConvertToBoolean(info.GetIsolate(), info[1], errors);
    if (errors.HadError()) return;
  }
  info.GetReturnValue().Set(s->ContainsNode(node, allow_partial));
}
void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (Selection* s = HolderSelection(info)) ReturnText(info, s->ToString());
}

// Each entry supplies a getter and leaves the other callbacks null. The quoted names are what
// scripts see, so changing one changes the interface.
const MemberEntry kSelectionAccessors[] = {
    {"anchorNode", &AnchorNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"anchorOffset", &AnchorOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"focusNode", &FocusNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"focusOffset", &FocusOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"baseNode", &BaseNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"baseOffset", &BaseOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"extentNode", &ExtentNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"extentOffset", &ExtentOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"isCollapsed", &IsCollapsedGetter, nullptr, nullptr, nullptr, kReader},
    {"rangeCount", &RangeCountGetter, nullptr, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
};

// The number in each entry matches what its callback demands through HasArguments, such as 4 for
// setBaseAndExtent, and is 0 where the callback demands none, as for modify. Change the two
// together.
const MethodEntry kSelectionMethods[] = {
    {"getRangeAt", &GetRangeAtMethod, 1, kMethod},
    {"addRange", &AddRangeMethod, 1, kMethod},
    {"removeRange", &RemoveRangeMethod, 1, kMethod},
    {"removeAllRanges", &RemoveAllRangesMethod, 0, kMethod},
    {"empty", &RemoveAllRangesMethod, 0, kMethod},
    {"collapse", &CollapseMethod, 1, kMethod},
    {"setPosition", &SetPositionMethod, 1, kMethod},
    {"collapseToStart", &CollapseToStartMethod, 0, kMethod},
    {"collapseToEnd", &CollapseToEndMethod, 0, kMethod},
    {"extend", &ExtendMethod, 1, kMethod},
    {"setBaseAndExtent", &SetBaseAndExtentMethod, 4, kMethod},
    {"modify", &ModifyMethod, 0, kMethod},
    {"deleteFromDocument", &DeleteFromDocumentMethod, 0, kMethod},
    {"containsNode", &ContainsNodeMethod, 1, kMethod},
    {"toString", &ToStringMethod, 0, kMethod},
};

void InstallSelection(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Selection", {}, 2);
  // The signature ties the accessors and methods to objects made from `t`: V8 rejects a call on an
  // unrelated receiver before the callback runs, and HolderSelection checks again on the native
  // side.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kSelectionAccessors, std::size(kSelectionAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kSelectionMethods, std::size(kSelectionMethods));
}

// Looks the template up by world and type record; InstallSelection is handed over to fill in a new
// one when none is found.
v8::Local<v8::FunctionTemplate> SelectionTemplate(v8::Isolate* isolate,
                                                  const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Selection::kWrapperTypeRecord,
                                       &InstallSelection);
}

}  // namespace

// The address of this record is the class's identity: GetWrapperTypeRecord returns it and
// HolderSelection compares against it. The record also leads from the native class to its template
// through SelectionTemplate.
const WrapperTypeRecord Selection::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &SelectionTemplate, nullptr, nullptr, nullptr,
    "Selection",            kWrapperClassIdOther << 1};

}  // namespace engine
