/*
 * Gives page scripts the custom element registry and runs the constructors and callbacks they
 * register with it. `define` reads the script objects and has a definition built; Create then
 * stores the functions in a script Map held by the registry's wrapper, and the native definition
 * looks each one up by name when it is needed. Element creation, upgrades and the lifecycle
 * callbacks all go through that lookup, and do nothing in script once the context is gone.
 * Exceptions thrown by a constructor or callback are reported and do not reach the native caller,
 * which gets a failed element, false or nothing.
 */
#include "engine/dom/custom/script_custom_element_definition.h"

#include <algorithm>
#include <string>

#include "base/check/check.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Private keys: the map on the registry's wrapper, and the functions of a callbacks object.
constexpr char kConstructorMapKey[] = "CustomElementRegistry#map";  // 25 characters
constexpr char kConstructorKey[] = "CustomElement#constructor";
constexpr int kConnectedSlot = 0;
constexpr int kDisconnectedSlot = 1;
constexpr int kAdoptedSlot = 2;
constexpr int kAttributeChangedSlot = 3;
// Indexed by the slot constants above. Create uses the same order for its functions and flags, and
// DefineMethod for the names it reads, so a new callback has to take the same place in all of
// them.
constexpr const char* kCallbackKeys[] = {
    "CustomElement#connectedCallback",         // 31 characters
    "CustomElement#disconnectedCallback",      // 34
    "CustomElement#adoptedCallback",           // 29
    "CustomElement#attributeChangedCallback",  // 38
};

constexpr char kNotAnElementMessage[] =
    "The result of constructing a custom element must be an HTMLElement.";
constexpr char kUpgradeMismatchMessage[] =
    "custom element constructors must call super() first and must not return a different object";

RefString TextOf(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

// The instance's key of `slot`, made from `name` on first use.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, int slot, const char* name) {
  return EngineInstanceData::From(isolate)->PrivateKey(slot, name);
}

// The promises handed out by whenDefined: a script Map from name to resolver, kept as a private
// property of the registry's wrapper.
v8::Local<v8::Map> WhenDefinedMap(v8::Isolate* isolate, v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> wrapper) {
  // ForApi gives the same private key for the same name each time, so WhenDefinedMethod and
  // ResolveWhenDefined can meet at one Map.
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, MemberName(isolate, "CustomElementRegistry#whenDefined"));
  v8::Local<v8::Value> map = wrapper->GetPrivate(context, key).ToLocalChecked();
  // A private property that was never set reads as undefined, which leads to the Map being made on
  // first use.
  if (map->IsMap()) return map.As<v8::Map>();
  v8::Local<v8::Map> made = v8::Map::New(isolate);
  wrapper->SetPrivate(context, key, made).Check();
  return made;
}

CustomElementRegistry* HolderRegistry(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast has no check of its own; it relies on the holder being a registry wrapper.
  return static_cast<CustomElementRegistry*>(NativeOfWrapper(info.Holder()));
}

// A property of `object` that must be a function when present: empty when absent, false after
// a type error.
bool OptionalFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                      const char* name, BindingErrorState& errors, v8::Local<v8::Function>* out) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> value;
  // A getter may throw. The exception is then already pending in the engine, so `errors` is given
  // nothing.
  if (!object->Get(context, MemberName(isolate, name)).ToLocal(&value)) return false;
  // Only undefined counts as absent. A null property goes on to the type error.
  if (value->IsUndefined()) return true;
  if (!value->IsFunction()) {
    errors.ThrowTypeError(
        (std::string("The constructor's '") + name + "' must be a function.").c_str());
    return false;
  }
  *out = value.As<v8::Function>();
  return true;
}

// define(name, constructor, options): reads the prototype's callbacks and the constructor's
// observed attributes while the registry refuses nested definitions, then upgrades the waiting
// elements; the reactions run when the call returns.
void DefineMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Declared before the other locals, so it ends last: reactions queued by Define run once
  // everything below has been destroyed.
  ReactionsStackScope reactions;
  BindingErrorState errors(isolate, kOperationContext, "CustomElementRegistry", "define");
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  RefString name_text = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  // An arrow function is a function but not a constructor, so both questions are asked.
  if (!info[1]->IsFunction() || !info[1].As<v8::Function>()->IsConstructor()) {
    errors.ThrowTypeError(ArgumentKindMessage(2, "a constructor").c_str());
    return;
  }
  v8::Local<v8::Function> constructor = info[1].As<v8::Function>();
  InternedString extends;
  if (info.Length() > 2 && !info[2]->IsNullOrUndefined()) {
    if (!info[2]->IsObject()) {
      errors.ThrowTypeError(
          ArgumentKindMessage(3, "an object (an ElementDefinitionOptions)").c_str());
      return;
    }
    v8::Local<v8::Value> value;
    if (!info[2].As<v8::Object>()->Get(context, MemberName(isolate, "extends")).ToLocal(&value)) {
      return;
    }
    // An undefined `extends` is the same as none, while null goes through string conversion like
    // other values.
    if (!value->IsUndefined()) {
      RefString text = ConvertToRefString(isolate, value, errors);
      if (errors.HadError()) return;
      extends = InternedString(text);
    }
  }
  ScriptContextState* state = ScriptContextState::FromContext(context);
  // ConstructorMap checks for the main world and would fail hard, so script from another world has
  // to be refused with an exception before anything reaches it.
  if (state == nullptr || !state->world().IsMainWorld()) {
    errors.ThrowDomException(kNotSupportedErrorCode,
                             "Custom elements are defined only by the page's own scripts.");
    return;
  }
  CustomElementRegistry* registry = HolderRegistry(info);
  // Passed to Define, which supplies the descriptor. It captures this call's locals by reference,
  // so it must not be kept beyond the call. A null result means that an error is pending, either
  // in `errors` or in the engine.
  auto build = [&](const CustomElementDescriptor& descriptor) -> ScriptCustomElementDefinition* {
    // The Map has one name per constructor. Defining the same class as 'x-a' and then as 'x-b'
    // would overwrite the first name, and looking up the class would lead to the wrong definition.
    if (ScriptCustomElementDefinition::ForConstructor(state, registry, constructor) != nullptr) {
      errors.ThrowDomException(kNotSupportedErrorCode,
                               "This constructor has already been used with this registry.");
      return nullptr;
    }
    v8::Local<v8::Value> prototype;
    if (!constructor->Get(context, MemberName(isolate, "prototype")).ToLocal(&prototype)) {
      return nullptr;
    }
    if (!prototype->IsObject()) {
      errors.ThrowTypeError("The prototype is not an object.");
      return nullptr;
    }
    v8::Local<v8::Function> callbacks[4];
    const char* names[] = {"connectedCallback", "disconnectedCallback", "adoptedCallback",
                           "attributeChangedCallback"};
    for (int i = 0; i < 4; ++i) {
      if (!OptionalFunction(context, prototype.As<v8::Object>(), names[i], errors, &callbacks[i])) {
        return nullptr;
      }
    }
    std::vector<InternedString> observed;
    // Without an attributeChangedCallback there is no function to tell of a change, so the list is
    // not even read.
    if (!callbacks[3].IsEmpty()) {
      v8::Local<v8::Value> list;
      if (!constructor->Get(context, MemberName(isolate, "observedAttributes")).ToLocal(&list)) {
        return nullptr;
      }
      if (!list->IsUndefined()) {
        StringElement::Vector names_read =
            ConvertScriptValueToSequence<StringElement>(list, -1, isolate, errors);
        if (errors.HadError()) return nullptr;
        for (uint32_t i = 0; i < names_read.size(); ++i) {
          InternedString attribute(names_read[i]);
          // A repeated name is dropped: a, b, a becomes a, b.
          if (std::find(observed.begin(), observed.end(), attribute) == observed.end()) {
            observed.push_back(attribute);
          }
        }
      }
    }
    return ScriptCustomElementDefinition::Create(state, registry, descriptor, constructor,
                                                 callbacks[0], callbacks[1], callbacks[2],
                                                 callbacks[3], std::move(observed));
  };
  (void)registry->Define(InternedString(name_text), build, &errors, extends);
}

// get(name): the constructor defined under the name, else undefined.
void GetMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "CustomElementRegistry", "get");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  ScriptCustomElementDefinition* definition = HolderRegistry(info)->Find(InternedString(name));
  if (definition == nullptr) return;
  v8::Local<v8::Function> constructor = definition->GetConstructor();
  // The constructor is empty once the script context is gone; script then gets undefined, as for
  // an unknown name.
  if (!constructor.IsEmpty()) info.GetReturnValue().Set(constructor);
}

// whenDefined(name): rejected for an invalid name, resolved for a defined one, else the one
// pending promise of the name.
void WhenDefinedMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  BindingErrorState errors(isolate, kOperationContext, "CustomElementRegistry", "whenDefined");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  v8::Local<v8::Promise::Resolver> resolver;
  // A bad name rejects the returned promise instead of raising an exception from the call.
  if (!IsValidCustomElementName(name)) {
    if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
    RefString message;
    MakeRefString(&message, "The name is not a valid custom element name.");
    (void)resolver->Reject(context, CreateScriptErrorValue(isolate, kSyntaxErrorCode, message, {}))
        .FromMaybe(false);
    info.GetReturnValue().Set(resolver->GetPromise());
    return;
  }
  InternedString key(name);
  // A defined name gets a new, already resolved promise on each call; only names still waiting
  // share a stored one.
  if (HolderRegistry(info)->Find(key) != nullptr) {
    if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
    (void)resolver->Resolve(context, v8::Undefined(isolate)).FromMaybe(false);
    info.GetReturnValue().Set(resolver->GetPromise());
    return;
  }
  v8::Local<v8::Map> pending = WhenDefinedMap(isolate, context, info.Holder());
  v8::Local<v8::String> name_value =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(key.string()));
  v8::Local<v8::Value> stored;
  // Two calls with the same waiting name return the same promise object, so one resolve settles it
  // for both.
  if (pending->Get(context, name_value).ToLocal(&stored) && stored->IsPromise()) {
    info.GetReturnValue().Set(stored);
    return;
  }
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) return;
  // The promise is its own resolver: define resolves the stored one.
  pending->Set(context, name_value, resolver->GetPromise()).ToLocalChecked();
  info.GetReturnValue().Set(resolver->GetPromise());
}

// `define` is installed in other worlds too, so DefineMethod has to refuse them at run time.
constexpr uint32_t kRegistryMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
const MethodEntry kRegistryMethods[] = {
    {"define", &DefineMethod, 2, kRegistryMethod},
    {"get", &GetMethod, 1, kRegistryMethod},
    {"whenDefined", &WhenDefinedMethod, 1, kRegistryMethod},
};

void InstallRegistryInterface(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> interface_template) {
  SetUpInterfaceTemplate(isolate, interface_template, "CustomElementRegistry", {}, 2);
  // Ties the methods to instances of this template, so that V8 refuses a foreign receiver before
  // HolderRegistry casts it.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, interface_template);
  DefineMethods(isolate, world, interface_template->InstanceTemplate(),
                interface_template->PrototypeTemplate(), interface_template, signature,
                kRegistryMethods, std::size(kRegistryMethods));
}

v8::Local<v8::FunctionTemplate> RegistryTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &CustomElementRegistry::kWrapperTypeRecord,
                                       &InstallRegistryInterface);
}

// The registry's constructor map, made on first use (main world only).
v8::Local<v8::Map> ConstructorMap(ScriptContextState* state, CustomElementRegistry* registry) {
  KILN_CHECK(state->world().IsMainWorld(), "custom element definitions of another world");
  v8::Isolate* isolate = state->isolate();
  v8::Local<v8::Context> context = state->GetContext();
  v8::Local<v8::Value> wrapper = WrapNative(registry, context->Global(), isolate);
  KILN_CHECK(wrapper->IsObject(), "a custom element registry without a wrapper");
  v8::Local<v8::Private> key =
      PrivateKey(isolate, kCustomElementConstructorMapKeySlot, kConstructorMapKey);
  v8::Local<v8::Value> map = wrapper.As<v8::Object>()->GetPrivate(context, key).ToLocalChecked();
  // Undefined means never set. Page script cannot reach a private property, so any other value is
  // the Map made below.
  if (!map->IsUndefined()) return map.As<v8::Map>();
  v8::Local<v8::Map> made = v8::Map::New(isolate);
  wrapper.As<v8::Object>()->SetPrivate(context, key, made).Check();
  return made;
}

Element* HtmlElementOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // A constructor may return any script object, so the type is checked before the cast; a plain
  // object gives null.
  if (!EngineInstanceData::From(isolate)->HasInstance(&Element::kWrapperTypeRecord, value)) {
    return nullptr;
  }
  auto* element = static_cast<Element*>(NativeOfWrapper(value.As<v8::Object>()));
  return element != nullptr && element->IsHtmlElement() ? element : nullptr;
}

v8::Local<v8::Value> NullableString(v8::Isolate* isolate, const RefString& text) {
  // A null string becomes script null and an empty one an empty script string, so a callback can
  // tell a missing attribute from one set to nothing.
  if (text.IsNull()) return v8::Null(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

}  // namespace

const WrapperTypeRecord CustomElementRegistry::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &RegistryTemplate,        nullptr, nullptr, nullptr,
    "CustomElementRegistry", kWrapperClassIdOther << 1};

// Elements being upgraded are reachable from here while their constructor runs, whatever the
// script does with them.
void CustomElementDefinition::Trace(GcTracer* tracer) const {
  for (Element* element : construction_stack_) tracer->TraceMember(element);
}

bool CustomElementDefinition::ObservesAttribute(const InternedString& local_name) const {
  for (const InternedString& name : observed_attributes_) {
    if (name == local_name) return true;
  }
  return false;
}

// The constructor is page code and may have done anything to the element, so each property is
// tested. The first failing test picks the message: an element with both an attribute and a child
// is reported for the attribute only. Null means that the result passed.
const char* CustomElementDefinition::CheckConstructorResult(Element* result, Document* document,
                                                            const QualifiedName* tag) const {
  if (result->AttributeCount() != 0) return "The result must not have attributes";
  if (result->hasChildren()) return "The result must not have children";
  if (result->parentNode() != nullptr) return "The result must not have a parent";
  if (result->document() != document) return "The result must be in the same document";
  if (!(result->namespaceURI() == GetDomNames().html_namespace)) {
    return "The result must have HTML namespace";
  }
  // Catches a constructor that returns an element of another name, such as 'x-b' when 'x-a' was
  // asked for.
  if (!(result->localName() == tag->local_name())) {
    return "The result must have the same localName";
  }
  return nullptr;
}

Element* CreateFailedCustomElement(Document* document, QualifiedName* tag) {
  if (document == nullptr) return Element::Create(tag, nullptr);
  return CreateElementInFailedState(document, tag);
}

Element* CustomElementDefinition::CreateAutonomousSync(Document* document, QualifiedName*) {
  return CreateElementForConstructor(this, document);
}

void CustomElementRegistry::Trace(GcTracer* tracer) const {
  for (const auto& [name, definition] : definitions_) tracer->TraceMember(definition);
  for (const auto& [name, elements] : candidates_) {
    for (Element* element : elements) tracer->TraceMember(element);
  }
}

// The definitions are keyed by the record of the interned name, not by the string, so names_ keeps
// the string itself. A later definition with the same name would take the earlier one's place, so
// a name must be added only once.
void CustomElementRegistry::Add(ScriptCustomElementDefinition* definition) {
  names_.push_back(definition->descriptor().name);
  definitions_[definition->descriptor().name.record()] = definition;
}

ScriptCustomElementDefinition* CustomElementRegistry::Find(const InternedString& name) const {
  auto found = definitions_.find(name.record());
  return found == definitions_.end() ? nullptr : found->second;
}

ScriptCustomElementDefinition::ScriptCustomElementDefinition(
    ScriptContextState* state, CustomElementRegistry* registry,
    const CustomElementDescriptor& descriptor, std::vector<InternedString> observed_attributes)
    : CustomElementDefinition(descriptor, std::move(observed_attributes)),
      state_(state),
      registry_(registry) {}

void ScriptCustomElementDefinition::Trace(GcTracer* tracer) const {
  tracer->TraceMember(registry_);
  CustomElementDefinition::Trace(tracer);
}

ScriptCustomElementDefinition* ScriptCustomElementDefinition::Create(
    ScriptContextState* state, CustomElementRegistry* registry,
    const CustomElementDescriptor& descriptor, v8::Local<v8::Function> constructor,
    v8::Local<v8::Function> connected, v8::Local<v8::Function> disconnected,
    v8::Local<v8::Function> adopted, v8::Local<v8::Function> attribute_changed,
    std::vector<InternedString> observed_attributes) {
  auto* definition = MakeGarbageCollected<ScriptCustomElementDefinition>(
      state, registry, descriptor, std::move(observed_attributes));
  v8::Isolate* isolate = state->isolate();
  // The local handles end with this scope; from then on the Map on the registry's wrapper is what
  // keeps the functions alive.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope enter(context);
  v8::Local<v8::Map> map = ConstructorMap(state, registry);
  v8::Local<v8::String> name =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(descriptor.name.string()));
  // The Map works in both directions. Defining a class as 'x-a' stores the class with 'x-a' as its
  // value here, and 'x-a' with the callbacks object as its value below. A function and a string
  // never collide as keys.
  map->Set(context, constructor, name).ToLocalChecked();

  // The functions are fixed at define time: script that changes its prototype afterwards does not
  // change what gets called.
  v8::Local<v8::Object> callbacks = v8::Object::New(isolate);
  callbacks
      ->SetPrivate(context, PrivateKey(isolate, kCustomElementConstructorKeySlot, kConstructorKey),
                   constructor)
      .Check();
  const v8::Local<v8::Function> given[] = {connected, disconnected, adopted, attribute_changed};
  bool* has[] = {&definition->has_connected_, &definition->has_disconnected_,
                 &definition->has_adopted_, &definition->has_attribute_changed_};
  for (int slot = 0; slot < 4; ++slot) {
    // A missing callback leaves its flag false, and the matching Run method then returns before
    // any script lookup.
    if (given[slot].IsEmpty()) continue;
    callbacks
        ->SetPrivate(context,
                     PrivateKey(isolate, kCustomElementCallbackKeySlot + slot, kCallbackKeys[slot]),
                     given[slot])
        .Check();
    *has[slot] = true;
  }
  map->Set(context, name, callbacks).ToLocalChecked();
  // ForConstructor insists that a name found in the Map has its definition in the registry, so
  // this has to follow the Map entries with no script running in between.
  registry->Add(definition);
  return definition;
}

ScriptCustomElementDefinition* ScriptCustomElementDefinition::ForConstructor(
    ScriptContextState* state, CustomElementRegistry* registry, v8::Local<v8::Value> constructor) {
  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope enter(context);
  v8::Local<v8::Value> name;
  // Any value may be asked about. One that is not a key reads as undefined, and a name passed in
  // place of a constructor reads as the callbacks object. Neither is a string, so both give null.
  if (!ConstructorMap(state, registry)->Get(context, constructor).ToLocal(&name) ||
      !name->IsString()) {
    return nullptr;
  }
  InternedString key = ScriptStringToInternedString(isolate, name.As<v8::String>(), kCopyString);
  ScriptCustomElementDefinition* definition = registry->Find(key);
  KILN_CHECK(definition != nullptr, "a constructor in the map without its definition");
  return definition;
}

// Opens no handle scope, because the object goes back to the caller, who needs a scope of its own.
// The handle is empty when the name has no entry.
v8::Local<v8::Object> ScriptCustomElementDefinition::CallbacksObject(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = state_->isolate();
  v8::Local<v8::String> name =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(descriptor().name.string()));
  v8::Local<v8::Value> callbacks;
  if (!ConstructorMap(state_.get(), registry_)->Get(context, name).ToLocal(&callbacks) ||
      !callbacks->IsObject()) {
    return {};
  }
  return callbacks.As<v8::Object>();
}

v8::Local<v8::Function> ScriptCustomElementDefinition::GetConstructor() {
  v8::Local<v8::Context> context = state_->GetContext();
  // GetMethod calls this without looking at the context, so the check is made here.
  if (context.IsEmpty()) return {};
  v8::Local<v8::Object> callbacks = CallbacksObject(context);
  if (callbacks.IsEmpty()) return {};
  v8::Local<v8::Value> value =
      callbacks
          ->GetPrivate(context, PrivateKey(state_->isolate(), kCustomElementConstructorKeySlot,
                                           kConstructorKey))
          .ToLocalChecked();
  return value->IsFunction() ? value.As<v8::Function>() : v8::Local<v8::Function>();
}

// Does not test for an empty context, as RunCallback does so first. `slot` picks both the key text
// and the instance's key, counted from kCustomElementCallbackKeySlot, so it has to be 0 to 3.
v8::Local<v8::Function> ScriptCustomElementDefinition::CallbackFunction(int slot) {
  v8::Local<v8::Context> context = state_->GetContext();
  v8::Local<v8::Object> callbacks = CallbacksObject(context);
  if (callbacks.IsEmpty()) return {};
  v8::Local<v8::Value> value =
      callbacks
          ->GetPrivate(context, PrivateKey(state_->isolate(), kCustomElementCallbackKeySlot + slot,
                                           kCallbackKeys[slot]))
          .ToLocalChecked();
  return value->IsFunction() ? value.As<v8::Function>() : v8::Local<v8::Function>();
}

Element* ScriptCustomElementDefinition::CallConstructor(bool* threw,
                                                        v8::Local<v8::Value>* exception) {
  v8::Isolate* isolate = state_->isolate();
  // Not verbose: it catches without reporting, so that each caller decides how the exception is
  // shown.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> constructor = GetConstructor();
  *threw = false;
  // Null with `threw` false: the callers then report a wrong result instead of a script exception.
  if (constructor.IsEmpty()) return nullptr;
  ExecutionContext* owner = ResolveScriptContextOwner(state_->GetContext());
  v8::Local<v8::Value> result;
  // The call may fail with nothing caught, so HasCaught decides `threw`; without an exception the
  // out parameter stays unset.
  if (!CallAsConstructorGuarded(isolate, constructor, owner).ToLocal(&result)) {
    *threw = try_catch.HasCaught();
    // Read before try_catch is destroyed; the handle itself belongs to the caller's handle scope.
    if (*threw) *exception = try_catch.Exception();
    return nullptr;
  }
  return HtmlElementOf(isolate, result);
}

Element* ScriptCustomElementDefinition::CreateElementSync(Document* document, QualifiedName* tag) {
  v8::Local<v8::Context> context = state_->GetContext();
  // A definition can outlive its script context. Creation still has to produce an element, so a
  // failed one is returned.
  if (context.IsEmpty() || state_->per_context_data() == nullptr) {
    return CreateFailedCustomElement(document, tag);
  }
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  BindingErrorState errors(isolate, kConstructorContext, "CustomElement", nullptr);
  bool threw = false;
  v8::Local<v8::Value> exception;
  // FIXME: a document whose controller has another principal document constructs through the
  // construction stack; there are no such controllers yet.
  Element* result = CallConstructor(&threw, &exception);
  if (threw) {
    // The constructor is looked up again for its script origin, so that the report points at the
    // page's script.
    ReportExceptionAtFunctionOrigin(isolate, exception, GetConstructor());
    return CreateFailedCustomElement(document, tag);
  }
  // Null covers a result that is not an HTML element, a missing constructor and a call that failed
  // without an exception.
  if (result == nullptr) {
    errors.ThrowTypeError(kNotAnElementMessage);
  } else if (const char* problem = CheckConstructorResult(result, document, tag)) {
    // For example, a constructor that sets one attribute on its element makes AttributeCount 1,
    // and the message says that the result must not have attributes.
    errors.ThrowDomException(kNotSupportedErrorCode, problem);
  }
  if (!errors.HadError()) return result;
  // The failure is reported at the constructor's script; nothing reaches the caller.
  v8::Local<v8::Value> thrown = errors.HasException() ? errors.exception() : v8::Local<v8::Value>();
  errors.Clear();
  if (!thrown.IsEmpty()) ReportExceptionAtFunctionOrigin(isolate, thrown, GetConstructor());
  return CreateFailedCustomElement(document, tag);
}

// True only when the constructor returned `element` itself. A false result has already been
// reported, except when the context is gone.
bool ScriptCustomElementDefinition::RunConstructorForUpgrade(Element* element) {
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty() || state_->per_context_data() == nullptr) return false;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);  // a throw is reported as uncaught
  // Last in, first out: if the constructor upgrades another element of the same definition, that
  // one is pushed and popped before this one is popped.
  construction_stack().push_back(element);
  bool threw = false;
  v8::Local<v8::Value> exception;
  Element* result = CallConstructor(&threw, &exception);
  // Reached after a throw as well, because CallConstructor hands exceptions back through its
  // arguments.
  construction_stack().pop_back();
  if (threw) {
    isolate->ThrowException(exception);  // reported by the verbose try-catch
    return false;
  }
  // A null result ends here too, so a constructor that returns a plain object gives the same error
  // as one that returns another element.
  if (result != element) {
    v8::Local<v8::Value> error = CreateScriptErrorValue(isolate, kInvalidStateErrorCode,
                                                        TextOf(kUpgradeMismatchMessage), {});
    ReportExceptionAtFunctionOrigin(isolate, error, GetConstructor());
    return false;
  }
  return true;
}

// The shared path of all four callbacks. What the script function returns is ignored and an
// exception is reported, so callers learn nothing of either.
void ScriptCustomElementDefinition::RunCallback(int slot, Element* element, int argc,
                                                v8::Local<v8::Value>* argv) {
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty() || state_->per_context_data() == nullptr) return;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);
  v8::Local<v8::Function> callback = CallbackFunction(slot);
  if (callback.IsEmpty()) return;
  v8::Local<v8::Value> receiver = WrapNative(element, context->Global(), isolate);
  if (receiver.IsEmpty()) return;
  v8::Local<v8::Value> result;
  (void)CallScriptFunctionGuarded(&result, callback, ResolveScriptContextOwner(context), receiver,
                                  argc, argv, isolate);
}

void ScriptCustomElementDefinition::ResolveWhenDefined() {
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty() || state_->per_context_data() == nullptr) return;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  v8::Local<v8::Value> wrapper = WrapNative(registry_, context->Global(), isolate);
  if (wrapper.IsEmpty() || !wrapper->IsObject()) return;
  v8::Local<v8::Map> pending = WhenDefinedMap(isolate, context, wrapper.As<v8::Object>());
  v8::Local<v8::String> name =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(descriptor().name.string()));
  v8::Local<v8::Value> stored;
  // No stored promise means that no script is waiting for this name. Otherwise the entry is
  // deleted before the resolve, so a settled promise is not left behind in the Map.
  if (!pending->Get(context, name).ToLocal(&stored) || !stored->IsPromise()) return;
  (void)pending->Delete(context, name).FromMaybe(false);
  (void)stored.As<v8::Promise::Resolver>()
      ->Resolve(context, v8::Undefined(isolate))
      .FromMaybe(false);
}

void ScriptCustomElementDefinition::RunConnectedCallback(Element* element) {
  if (has_connected_) RunCallback(kConnectedSlot, element, 0, nullptr);
}

void ScriptCustomElementDefinition::RunDisconnectedCallback(Element* element) {
  if (has_disconnected_) RunCallback(kDisconnectedSlot, element, 0, nullptr);
}

void ScriptCustomElementDefinition::RunAdoptedCallback(Element* element, Document* old_document,
                                                       Document* new_document) {
  if (!has_adopted_) return;
  v8::Isolate* isolate = state_->isolate();
  // Opened before the wrappers are made, as they have to live until RunCallback, with its own
  // inner scope, returns.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state_->GetContext();
  // RunCallback checks this too, but the arguments need the context's global object first.
  if (context.IsEmpty()) return;
  v8::Local<v8::Value> arguments[] = {WrapNative(old_document, context->Global(), isolate),
                                      WrapNative(new_document, context->Global(), isolate)};
  RunCallback(kAdoptedSlot, element, 2, arguments);
}

void ScriptCustomElementDefinition::RunAttributeChangedCallback(Element* element,
                                                                const QualifiedName* name,
                                                                const RefString& old_value,
                                                                const RefString& new_value) {
  // Only the local name decides; the namespace is handed to script as the fourth argument. With
  // 'title' observed, changing it from 'a' to 'b' calls back with 'title', 'a', 'b' and the
  // namespace, or null when that is a null string.
  if (!has_attribute_changed_ || !ObservesAttribute(name->local_name())) return;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  if (state_->GetContext().IsEmpty()) return;
  v8::Local<v8::Value> arguments[] = {
      NullableString(isolate, name->local_name().string()), NullableString(isolate, old_value),
      NullableString(isolate, new_value), NullableString(isolate, name->namespace_uri().string())};
  RunCallback(kAttributeChangedSlot, element, 4, arguments);
}

void ReportExceptionAtFunctionOrigin(v8::Isolate* isolate, v8::Local<v8::Value> exception,
                                     v8::Local<v8::Function> function) {
  // The exception is caught here at once, so the caller carries on with none pending.
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);
  // Without a function there is no script to point at, so the exception is raised plainly; the
  // verbose try-catch reports it in both cases.
  if (function.IsEmpty()) {
    isolate->ThrowException(exception);
    return;
  }
  ThrowValueWithScriptOrigin(isolate, exception, function->GetScriptOrigin());
}

}  // namespace engine
