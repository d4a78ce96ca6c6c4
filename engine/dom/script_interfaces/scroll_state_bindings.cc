// The script interface of ScrollState (its constructor from a dictionary, its attributes,
// consumeDelta and distributeToScrollChainDescendant) and the element's setDistributeScroll and
// setApplyScroll, whose functions are called with the scroll state.

#include "engine/dom/script_interfaces/scroll_state_bindings.h"

#include <iterator>
#include <string>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/traced_script_handle.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/rendering/scroll_state.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterface[] = "ScrollState";

// Calls the page's function with the scroll state, in the context it was given in; nothing once
// that context is gone. What it throws is reported as the page's uncaught errors are, and the
// scroll goes on.
class ScriptScrollStateCallback final : public ScrollStateCallback {
 public:
  // Captures the context that is current at registration, which Invoke enters again later. The
  // base is built with kDisableNativeScroll whatever the script asked for; the script's behaviour
  // text travels separately, from SetScrollCallbackMethod to the element's setter.
  ScriptScrollStateCallback(v8::Isolate* isolate, v8::Local<v8::Function> callback)
      : ScrollStateCallback(NativeScrollBehavior::kDisableNativeScroll),
        state_(ScriptContextState::FromContext(isolate->GetCurrentContext())),
        callback_(this) {
    callback_.Set(isolate, callback);
  }
  // Visiting callback_ tells the collector that the page's function is still in use. Another
  // traced handle added to this class has to be visited here too.
  void Trace(GcTracer* tracer) const override { callback_.Trace(tracer); }

  // Opens its own handle scope, so the caller need not hold one. The state is tested before its
  // isolate is used, and the context is entered before the owner is looked up and the wrapper is
  // made.
  void Invoke(ScrollState& scroll_state) override {
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = callback_.Get(isolate);
    if (value.IsEmpty() || !value->IsFunction()) return;
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    v8::Context::Scope in_context(context);
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    if (owner == nullptr || owner->IsContextDestroyed()) return;
    // The wrapper stands for the very ScrollState passed in, so a consumeDelta call in the page's
    // function acts on the caller's object.
    v8::Local<v8::Value> argument = WrapNative(&scroll_state, context->Global(), isolate);
    if (argument.IsEmpty()) return;
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> ignored;
    // The function's result is dropped. Three cases end without a report: the call returned, it
    // failed with nothing caught, or execution was terminated, which is a request to stop the
    // script and not an error of the page.
    if (value.As<v8::Function>()
            ->Call(context, v8::Undefined(isolate), 1, &argument)
            .ToLocal(&ignored) ||
        !try_catch.HasCaught() || try_catch.HasTerminated()) {
      return;
    }
    ReportDocumentCallbackException(owner, isolate, try_catch);
  }

 private:
  PlainRefPointer<ScriptContextState> state_;
  TracedScriptHandle callback_;
};

// The cast is unchecked. It relies on the signature that InstallScrollState passes along with the
// accessors and methods, which ties them to objects made from the ScrollState template.
ScrollState* HolderState(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ScrollState*>(NativeOfWrapper(info.Holder()));
}

// Reads the dictionary's members in name order; false with the error thrown on a member that
// throws or does not convert.
bool ReadScrollStateInit(v8::Isolate* isolate, v8::Local<v8::Object> dictionary,
                         BindingErrorState& errors, ScrollStateInit* init) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // False means that the lookup threw, for example in a getter of the page. The exception is
  // already pending in V8, so callers just return and do not throw another.
  auto member = [&](const char* name, v8::Local<v8::Value>* value) {
    return dictionary->Get(context, MemberName(isolate, name)).ToLocal(value);
  };
  // Each of the three structs pairs a member name with a pointer into the caller's init, so the
  // loops below write straight to its fields. There is one struct per field type because each type
  // has its own conversion.
  struct Flag {
    const char* name;
    bool* field;
  };
  struct Number {
    const char* name;
    double* field;
  };
  struct Integer {
    const char* name;
    int32_t* field;
  };
  // Table order is the order in which a page's getters run: the numbers from deltaX to velocityY,
  // then the integers, then the flags. Moving a row changes what script can observe.
  const Number numbers[] = {{"deltaX", &init->delta_x},
                            {"deltaY", &init->delta_y},
                            {"velocityX", &init->velocity_x},
                            {"velocityY", &init->velocity_y}};
  const Integer integers[] = {{"deltaGranularity", &init->delta_granularity},
                              {"positionX", &init->position_x},
                              {"positionY", &init->position_y}};
  // The dictionary key is isInInertialPhase, while the attribute in kStateAccessors that reads the
  // value back is inInertialPhase.
  const Flag flags[] = {
      {"deltaConsumedForScrollSequence", &init->delta_consumed_for_scroll_sequence},
      {"fromUserInput", &init->from_user_input},
      {"isBeginning", &init->is_beginning},
      {"isDirectManipulation", &init->is_direct_manipulation},
      {"isEnding", &init->is_ending},
      {"isInInertialPhase", &init->is_in_inertial_phase},
      {"shouldPropagate", &init->should_propagate}};
  v8::Local<v8::Value> value;
  for (const Number& number : numbers) {
    if (!member(number.name, &value)) return false;
    // An undefined or absent member keeps the default from ScrollStateInit: {deltaX: 5} writes
    // delta_x and leaves every other field alone.
    if (value->IsUndefined()) continue;
    *number.field = ConvertToRestrictedDouble(isolate, value, errors);
    // The field has been written by now even if the conversion failed. That does no harm because
    // ConstructScrollState drops the whole init when this function returns false.
    if (errors.HadError()) return false;
  }
  for (const Integer& integer : integers) {
    if (!member(integer.name, &value)) return false;
    if (value->IsUndefined()) continue;
    *integer.field = ToInt32Fast(isolate, value, errors, kWrapConversion);
    if (errors.HadError()) return false;
  }
  for (const Flag& flag : flags) {
    if (!member(flag.name, &value)) return false;
    if (value->IsUndefined()) continue;
    *flag.field = ToBooleanFast(isolate, value, errors);
    if (errors.HadError()) return false;
  }
  return true;
}

// The dictionary is optional: no argument, undefined or null gives a state built from the
// defaults, while another non-object, such as a number, is a TypeError.
void ConstructScrollState(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  ScrollStateInit init;
  if (info.Length() > 0 && !IsUndefinedOrNull(info[0])) {
    if (!info[0]->IsObject()) {
      errors.ThrowTypeError(ArgumentKindMessage(1, "an object").c_str());
      return;
    }
    if (!ReadScrollStateInit(isolate, info[0].As<v8::Object>(), errors, &init)) return;
  }
  // The state is created only after the whole dictionary has been read, since reading can run page
  // code and throw. The new object is then tied to info.This(), the object that the constructor
  // call made.
  ScrollState* state = ScrollState::Create(init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, state, &ScrollState::kWrapperTypeRecord, info.This()));
}

// The getter to call is a template argument, so each instance is a plain function that fits V8's
// callback type and needs no data attached. The three templates differ only in the return type,
// which is part of the member pointer's type.
template <double (ScrollState::*kRead)() const>
void NumberGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderState(info)->*kRead)());
}
template <int32_t (ScrollState::*kRead)() const>
void IntegerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderState(info)->*kRead)());
}
template <bool (ScrollState::*kRead)() const>
void FlagGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set((HolderState(info)->*kRead)());
}

// Both arguments are converted before the state is touched, so a throw from the second leaves the
// deltas as they were. consumeDelta(3) has length 1 and is refused by the count check. A false
// result from ConsumeDelta becomes a DOMException for the script.
void ConsumeDeltaMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kInterface, "consumeDelta");
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  double x = ConvertToRestrictedDouble(isolate, info[0], errors);
  if (errors.HadError()) return;
  double y = ConvertToRestrictedDouble(isolate, info[1], errors);
  if (errors.HadError()) return;
  if (!HolderState(info)->ConsumeDelta(x, y)) {
    errors.ThrowDomException(kSyntaxErrorCode, "A delta cannot grow or change its sign.");
  }
}

void DistributeToScrollChainDescendantMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  HolderState(info)->DistributeToScrollChainDescendant();
}

// The setter slot is null in every row, so script can only read these attributes; the one method
// here that takes new delta values is consumeDelta.
const MemberEntry kStateAccessors[] = {
    {"deltaX", &NumberGetter<&ScrollState::delta_x>, nullptr, nullptr, nullptr, kReader},
    {"deltaY", &NumberGetter<&ScrollState::delta_y>, nullptr, nullptr, nullptr, kReader},
    {"positionX", &IntegerGetter<&ScrollState::position_x>, nullptr, nullptr, nullptr, kReader},
    {"positionY", &IntegerGetter<&ScrollState::position_y>, nullptr, nullptr, nullptr, kReader},
    {"velocityX", &NumberGetter<&ScrollState::velocity_x>, nullptr, nullptr, nullptr, kReader},
    {"velocityY", &NumberGetter<&ScrollState::velocity_y>, nullptr, nullptr, nullptr, kReader},
    {"isBeginning", &FlagGetter<&ScrollState::is_beginning>, nullptr, nullptr, nullptr, kReader},
    {"inInertialPhase", &FlagGetter<&ScrollState::is_in_inertial_phase>, nullptr, nullptr, nullptr,
     kReader},
    {"isEnding", &FlagGetter<&ScrollState::is_ending>, nullptr, nullptr, nullptr, kReader},
    {"shouldPropagate", &FlagGetter<&ScrollState::should_propagate>, nullptr, nullptr, nullptr,
     kReader},
    {"fromUserInput", &FlagGetter<&ScrollState::from_user_input>, nullptr, nullptr, nullptr,
     kReader},
    {"isDirectManipulation", &FlagGetter<&ScrollState::is_direct_manipulation>, nullptr, nullptr,
     nullptr, kReader},
    {"deltaGranularity", &IntegerGetter<&ScrollState::delta_granularity>, nullptr, nullptr, nullptr,
     kReader},
    {"deltaConsumedForScrollSequence",
     &FlagGetter<&ScrollState::delta_consumed_for_scroll_sequence>, nullptr, nullptr, nullptr,
     kReader},
};

// The 2 agrees with the argument count that ConsumeDeltaMethod checks for itself; change both
// together.
const MethodEntry kStateMethods[] = {
    {"consumeDelta", &ConsumeDeltaMethod, 2, kMethod},
    {"distributeToScrollChainDescendant", &DistributeToScrollChainDescendantMethod, 0, kMethod},
};

void InstallScrollState(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  // The empty argument means that ScrollState has no parent interface, whereas ShadowRoot passes
  // the DocumentFragment template in that place.
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  t->SetCallHandler(&ConstructScrollState);
  // The only constructor argument is optional, so ScrollState.length reads 0 in script.
  t->SetLength(0);
  // The signature is made from this same template and must exist before the members are defined,
  // as both calls below take it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kStateAccessors, std::size(kStateAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kStateMethods, std::size(kStateMethods));
}

v8::Local<v8::FunctionTemplate> ScrollStateTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ScrollState::kWrapperTypeRecord,
                                       &InstallScrollState);
}

// setDistributeScroll(callback, nativeScrollBehavior) and setApplyScroll(...). An unknown
// behaviour text leaves the element's callbacks as they were.
template <void (Element::*kSet)(ScrollStateCallback*, std::string_view)>
void SetScrollCallbackMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member) {
  // Checks run in argument order, and the callback object is made only once both arguments have
  // passed. The behaviour is not validated here, only turned into text, so null arrives at the
  // element's setter as "null".
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Element", member);
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  if (!info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  v8::Local<v8::String> text;
  if (!info[1]->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return;
  // The view passed to the element's setter points into utf8, which lives until this function
  // returns; the text must be copied if it is needed after that.
  v8::String::Utf8Value utf8(isolate, text);
  auto* callback =
      MakeGarbageCollected<ScriptScrollStateCallback>(isolate, info[0].As<v8::Function>());
  // This cast is unchecked too, and depends on the signature given to
  // InstallElementScrollCustomizationMembers being that of the Element template.
  auto* element = static_cast<Element*>(NativeOfWrapper(info.Holder()));
  (element->*kSet)(callback, std::string_view(*utf8, utf8.length()));
}

// V8 passes a callback nothing but info, so this wrapper and the next supply the setter to use and
// the member name that error messages carry.
void SetDistributeScrollMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetScrollCallbackMethod<&Element::SetDistributeScrollCallback>(info, "setDistributeScroll");
}
void SetApplyScrollMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetScrollCallbackMethod<&Element::SetApplyScrollCallback>(info, "setApplyScroll");
}

const MethodEntry kElementMethods[] = {
    {"setDistributeScroll", &SetDistributeScrollMethod, 2, kMethod},
    {"setApplyScroll", &SetApplyScrollMethod, 2, kMethod},
};

}  // namespace

// Adds to a template that the caller is still setting up and creates none of its own. Both t and
// signature have to belong to Element, because the methods cast their holder to it.
void InstallElementScrollCustomizationMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                              v8::Local<v8::FunctionTemplate> t,
                                              v8::Local<v8::Signature> signature) {
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kElementMethods, std::size(kElementMethods));
}

// A const object at namespace scope has internal linkage by default. This declaration gives the
// definition below external linkage, so other translation units can refer to it.
extern const WrapperTypeRecordBinding kScrollStateRecordBinding;
const WrapperTypeRecordBinding kScrollStateRecordBinding(ScrollState::kWrapperTypeRecord, &ScrollStateTemplate);

}  // namespace engine
