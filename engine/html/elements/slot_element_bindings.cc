// The script interface of the slot element: HTMLSlotElement with its reflected name and
// assignedNodes({flatten}), which brings distribution up to date first and answers the assigned
// nodes, or with flatten the flattened ones (nested slots looked through, fallback content when
// nothing is assigned). Main thread only.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/html/element_binding_helpers.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
// Arrays with static storage, because both names are passed as template arguments, where a string
// literal is not allowed.
constexpr char kInterface[] = "HTMLSlotElement";
constexpr char kName[] = "name";
using Reflected = element_bindings::ReflectedAttributes<SlotElement, kInterface>;

// The options dictionary's flatten member: false when the argument or the member is absent.
bool FlattenOption(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors) {
  // Null counts as no argument, like undefined, and throws nothing; other non-objects, such as a
  // number, raise a TypeError below.
  if (info.Length() < 1 || info[0]->IsNullOrUndefined()) return false;
  if (!info[0]->IsObject()) {
    errors.ThrowTypeError(ValueTypeMessage("AssignedNodesOptions").c_str());
    return false;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> flatten;
  // Reading the member can run a script getter, which may throw; the handle is then empty.
  if (!info[0].As<v8::Object>()
           ->Get(context, v8::String::NewFromUtf8Literal(isolate, "flatten"))
           .ToLocal(&flatten)) {
    errors.ThrowTypeError("The flatten option could not be read.");
    return false;
  }
  // An explicit undefined is treated as an absent member and gives the default without a
  // conversion.
  if (flatten->IsUndefined()) return false;
  return ConvertToBoolean(isolate, flatten, errors);
}

void AssignedNodesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SlotElement* slot = HolderOf<SlotElement>(info);
  if (slot == nullptr) return;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "assignedNodes");
  bool flatten = FlattenOption(info, errors);
  // FlattenOption also answers false after an error, so only the error state tells a failed read
  // from a plain false.
  if (errors.HadError()) return;
  // Runs after the option is read, since a getter there could change the tree and leave an earlier
  // distribution stale.
  slot->UpdateDistribution();
  // The vector is this call's own, so the loop below does not depend on the slot's list staying
  // unchanged while wrappers are made.
  std::vector<Node*> nodes = flatten ? slot->FlattenedAssignedNodes() : slot->assigned_nodes();
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> result = v8::Array::New(isolate, static_cast<int>(nodes.size()));
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(nodes[i], info.Holder(), isolate);
    // Leaving early sets no return value, so a partly filled array never reaches script.
    if (wrapper.IsEmpty()) return;
    if (!result->Set(context, i, wrapper).FromMaybe(false)) return;
  }
  info.GetReturnValue().Set(result);
}

const MemberEntry kSlotAccessors[] = {
    {"name", &Reflected::Get<kName>, &Reflected::Set<kName>, nullptr, nullptr, kReader},
};
const MethodEntry kSlotMethods[] = {
    {"assignedNodes", &AssignedNodesMethod, 0, kMethod},
};

void InstallSlot(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  element_bindings::SetUpHtmlElementInterface(isolate, world, t, kInterface, kSlotAccessors,
                                              std::size(kSlotAccessors), kSlotMethods,
                                              std::size(kSlotMethods));
}

v8::Local<v8::FunctionTemplate> SlotTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  // InstallSlot is handed over as a callback that fills in the template for the given world.
  return FindOrCreateInterfaceTemplate(isolate, world, &SlotElement::kWrapperTypeRecord,
                                       &InstallSlot);
}

}  // namespace

// A const object at namespace scope has internal linkage by default; this extern declaration makes
// the definition below visible to other translation units.
extern const WrapperTypeRecordBinding kSlotElementRecordBinding;
const WrapperTypeRecordBinding kSlotElementRecordBinding(SlotElement::kWrapperTypeRecord, &SlotTemplate, &TraceNodeWrappersOf);

}  // namespace engine
