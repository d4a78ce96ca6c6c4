// The script interface of MutationEvent (engine/dom/events/mutation_event.h), kept with the node
// class because its related node crosses into script as a node. Main thread only.

#include "engine/dom/events/mutation_event.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_retained_info.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The cast itself checks nothing. It relies on the signature set up in InstallMutationEvent, with
// which V8 picks a holder made from this interface's template. The callbacks below still test for
// null before they use the result.
MutationEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MutationEvent*>(NativeOfWrapper(info.Holder()));
}

// A null text is answered as the empty string instead of being converted, so a text that
// initMutationEvent was not given reads as "" in script.
void ReturnText(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

void RelatedNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  MutationEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // The holder is passed along with the node for the conversion. If the conversion yields an empty
  // handle, the return value is left unset.
  v8::Local<v8::Value> node =
      EventTargetToScript(event->related_node(), info.Holder(), info.GetIsolate());
  if (!node.IsEmpty()) info.GetReturnValue().Set(node);
}

// The member function is a template argument because a V8 callback is a plain function pointer
// with no room for state. Each instantiation thus has its own address to put in kAccessors.
template <const RefString& (MutationEvent::*kRead)() const>
void TextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MutationEvent* event = HolderEvent(info)) ReturnText(info, (event->*kRead)());
}

void AttrChangeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (MutationEvent* event = HolderEvent(info)) {
    // The widening selects the unsigned integer form of Set, so script receives a number.
    info.GetReturnValue().Set(static_cast<uint32_t>(event->attribute_change()));
  }
}

// initMutationEvent(type, bubbles, cancelable, relatedNode, prevValue, newValue, attrName,
// attrChange): only the type is required; a related node that is no node is a type error.
void InitMutationEventMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Arguments are converted from left to right, and the event is written only by the last
  // statement. A conversion can run script and throw, and then the event keeps its old values as a
  // whole.
  MutationEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "MutationEvent", "initMutationEvent");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, 0).c_str());
    return;
  }
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // V8 answers undefined for an index past the arguments given, so a missing flag reads as false
  // and the later arguments need no length test.
  bool bubbles = info[1]->BooleanValue(isolate);
  bool cancelable = info[2]->BooleanValue(isolate);
  Node* related = nullptr;
  // Undefined and null both mean no related node. Any other value must unwrap to a node; the 4 in
  // the message counts arguments from one, while info[3] counts from zero.
  if (!info[3]->IsUndefined() && !info[3]->IsNull()) {
    related = NodeOfWrapperValue(info[3]);
    if (related == nullptr) {
      errors.ThrowTypeError(ArgumentTypeMessage(4, "Node").c_str());
      return;
    }
  }
  RefString texts[3];
  for (int i = 0; i < 3; ++i) {
    // Only undefined leaves the text as it was made; an explicit null goes through the conversion.
    // The loop maps i = 0 to info[4], prevValue, and i = 2 to info[6], attrName.
    if (info[4 + i]->IsUndefined()) continue;
    texts[i] = ConvertToRefString(isolate, info[4 + i], errors);
    if (errors.HadError()) return;
  }
  // The result is not compared with the values in kConstants, so script can store and read back
  // other 16-bit numbers too.
  uint16_t change = ConvertToUnsigned16(isolate, info[7], kWrapConversion, errors);
  if (errors.HadError()) return;
  event->InitMutationEvent(type, bubbles, cancelable, related, texts[0], texts[1], texts[2],
                           change);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
const MemberEntry kAccessors[] = {
    {"relatedNode", &RelatedNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"prevValue", &TextGetter<&MutationEvent::previous_value>, nullptr, nullptr, nullptr, kReader},
    {"newValue", &TextGetter<&MutationEvent::new_value>, nullptr, nullptr, nullptr, kReader},
    {"attrName", &TextGetter<&MutationEvent::attribute_name>, nullptr, nullptr, nullptr, kReader},
    {"attrChange", &AttrChangeGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"initMutationEvent", &InitMutationEventMethod, 1, kMethod},
};
const ConstantEntry kConstants[] = {
    {"MODIFICATION", kMutationModification, 0, kConstantUnsigned32},
    {"ADDITION", kMutationAddition, 0, kConstantUnsigned32},
    {"REMOVAL", kMutationRemoval, 0, kConstantUnsigned32},
};

void InstallMutationEvent(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  // Scripts make mutation events through createEvent only.
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "MutationEvent", EventTemplate(isolate, world),
                          &IllegalConstructorCallback, 0, kAccessors, std::size(kAccessors));
  // This must follow SetUpEventInterface, which makes the signature that the method is bound to.
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // The constants go on both the interface object and its prototype, so MutationEvent.ADDITION and
  // event.ADDITION both work.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
}

}  // namespace

void MutationEvent::InitMutationEvent(const RefString& type, bool bubbles, bool cancelable,
                                      Node* related_node, const RefString& previous_value,
                                      const RefString& new_value, const RefString& attribute_name,
                                      uint16_t attribute_change) {
  // An event that is being dispatched stays as it is, and the script that asked gets no error.
  if (IsBeingDispatched()) return;
  InitEvent(type, bubbles, cancelable);
  related_node_ = related_node;
  // The barrier follows the store so that a collection already under way does not miss the newly
  // referenced node.
  HeapWriteBarrier(this, related_node_);
  previous_value_ = previous_value;
  new_value_ = new_value;
  attribute_name_ = attribute_name;
  attribute_change_ = attribute_change;
}

// The record names MutationEventTemplate, which in turn looks its template up by this record's
// address.
const WrapperTypeRecord MutationEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MutationEventTemplate,   nullptr, nullptr, nullptr,
    "MutationEvent",        kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> MutationEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MutationEvent::kWrapperTypeRecord,
                                       &InstallMutationEvent);
}

}  // namespace engine
