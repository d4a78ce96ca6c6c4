#include "engine/dom/script_custom_element_definition.h"
#include "engine/dom/custom_element.h"

#include "base/check/check.h"
#include "engine/bindings/binding_error_state.h"
#include "engine/bindings/engine_instance_data.h"
#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_call.h"
#include "engine/bindings/script_context_owner.h"
#include "engine/bindings/script_error_value.h"
#include "engine/bindings/script_string_cache.h"
#include "engine/bindings/script_world.h"
#include "engine/dom/custom_element.h"
#include "engine/dom/document.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/element.h"
#include "engine/dom/qualified_name.h"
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

void InstallRegistryInterface(v8::Isolate* isolate, const ScriptWorld&,
                              v8::Local<v8::FunctionTemplate> interface_template) {
  // FIXME: define, get and whenDefined come with the custom element reactions.
  SetUpInterfaceTemplate(isolate, interface_template, "CustomElementRegistry", {}, 2);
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
  if (!map->IsUndefined()) return map.As<v8::Map>();
  v8::Local<v8::Map> made = v8::Map::New(isolate);
  wrapper.As<v8::Object>()->SetPrivate(context, key, made).Check();
  return made;
}

Element* HtmlElementOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!EngineInstanceData::From(isolate)->HasInstance(&Element::kWrapperTypeRecord, value)) {
    return nullptr;
  }
  auto* element = static_cast<Element*>(NativeOfWrapper(value.As<v8::Object>()));
  return element != nullptr && element->IsHtmlElement() ? element : nullptr;
}

v8::Local<v8::Value> NullableString(v8::Isolate* isolate, const RefString& text) {
  if (text.IsNull()) return v8::Null(isolate);
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

}  // namespace

const WrapperTypeRecord CustomElementRegistry::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &RegistryTemplate,        nullptr, nullptr, nullptr,
    "CustomElementRegistry", kWrapperClassIdOther << 1};

void CustomElementDefinition::Trace(GcTracer* tracer) const {
  for (Element* element : construction_stack_) tracer->TraceMember(element);
}

bool CustomElementDefinition::ObservesAttribute(const InternedString& local_name) const {
  for (const InternedString& name : observed_attributes_) {
    if (name == local_name) return true;
  }
  return false;
}

const char* CustomElementDefinition::CheckConstructorResult(Element* result, Document* document,
                                                            const QualifiedName* tag) const {
  if (result->AttributeCount() != 0) return "The result must not have attributes";
  if (result->hasChildren()) return "The result must not have children";
  if (result->parentNode() != nullptr) return "The result must not have a parent";
  if (result->document() != document) return "The result must be in the same document";
  if (!(result->namespaceURI() == GetDomNames().html_namespace)) {
    return "The result must have HTML namespace";
  }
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
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope enter(context);
  v8::Local<v8::Map> map = ConstructorMap(state, registry);
  v8::Local<v8::String> name =
      RefStringToEngineString(isolate, RefStringSpan::FromRefString(descriptor.name.string()));
  map->Set(context, constructor, name).ToLocalChecked();

  v8::Local<v8::Object> callbacks = v8::Object::New(isolate);
  callbacks
      ->SetPrivate(context, PrivateKey(isolate, kCustomElementConstructorKeySlot, kConstructorKey),
                   constructor)
      .Check();
  const v8::Local<v8::Function> given[] = {connected, disconnected, adopted, attribute_changed};
  bool* has[] = {&definition->has_connected_, &definition->has_disconnected_,
                 &definition->has_adopted_, &definition->has_attribute_changed_};
  for (int slot = 0; slot < 4; ++slot) {
    if (given[slot].IsEmpty()) continue;
    callbacks
        ->SetPrivate(context,
                     PrivateKey(isolate, kCustomElementCallbackKeySlot + slot, kCallbackKeys[slot]),
                     given[slot])
        .Check();
    *has[slot] = true;
  }
  map->Set(context, name, callbacks).ToLocalChecked();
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
  if (!ConstructorMap(state, registry)->Get(context, constructor).ToLocal(&name) ||
      !name->IsString()) {
    return nullptr;
  }
  InternedString key = ScriptStringToInternedString(isolate, name.As<v8::String>(), kCopyString);
  ScriptCustomElementDefinition* definition = registry->Find(key);
  KILN_CHECK(definition != nullptr, "a constructor in the map without its definition");
  return definition;
}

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
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> constructor = GetConstructor();
  *threw = false;
  if (constructor.IsEmpty()) return nullptr;
  ExecutionContext* owner = ResolveScriptContextOwner(state_->GetContext());
  v8::Local<v8::Value> result;
  if (!CallAsConstructorGuarded(isolate, constructor, owner).ToLocal(&result)) {
    *threw = try_catch.HasCaught();
    if (*threw) *exception = try_catch.Exception();
    return nullptr;
  }
  return HtmlElementOf(isolate, result);
}

Element* ScriptCustomElementDefinition::CreateElementSync(Document* document, QualifiedName* tag) {
  v8::Local<v8::Context> context = state_->GetContext();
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
    ReportExceptionAtFunctionOrigin(isolate, exception, GetConstructor());
    return CreateFailedCustomElement(document, tag);
  }
  if (result == nullptr) {
    errors.ThrowTypeError(kNotAnElementMessage);
  } else if (const char* problem = CheckConstructorResult(result, document, tag)) {
    errors.ThrowDomException(kNotSupportedErrorCode, problem);
  }
  if (!errors.HadError()) return result;
  // The failure is reported at the constructor's script; nothing reaches the caller.
  v8::Local<v8::Value> thrown = errors.HasException() ? errors.exception() : v8::Local<v8::Value>();
  errors.Clear();
  if (!thrown.IsEmpty()) ReportExceptionAtFunctionOrigin(isolate, thrown, GetConstructor());
  return CreateFailedCustomElement(document, tag);
}

bool ScriptCustomElementDefinition::RunConstructorForUpgrade(Element* element) {
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty() || state_->per_context_data() == nullptr) return false;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope enter(context);
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);  // a throw is reported as uncaught
  construction_stack().push_back(element);
  bool threw = false;
  v8::Local<v8::Value> exception;
  Element* result = CallConstructor(&threw, &exception);
  construction_stack().pop_back();
  if (threw) {
    isolate->ThrowException(exception);  // reported by the verbose try-catch
    return false;
  }
  if (result != element) {
    v8::Local<v8::Value> error = CreateScriptErrorValue(isolate, kInvalidStateErrorCode,
                                                        TextOf(kUpgradeMismatchMessage), {});
    ReportExceptionAtFunctionOrigin(isolate, error, GetConstructor());
    return false;
  }
  return true;
}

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
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state_->GetContext();
  if (context.IsEmpty()) return;
  v8::Local<v8::Value> arguments[] = {WrapNative(old_document, context->Global(), isolate),
                                      WrapNative(new_document, context->Global(), isolate)};
  RunCallback(kAdoptedSlot, element, 2, arguments);
}

void ScriptCustomElementDefinition::RunAttributeChangedCallback(Element* element,
                                                                const QualifiedName* name,
                                                                const RefString& old_value,
                                                                const RefString& new_value) {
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
  v8::TryCatch try_catch(isolate);
  try_catch.SetVerbose(true);
  if (function.IsEmpty()) {
    isolate->ThrowException(exception);
    return;
  }
  ThrowValueWithScriptOrigin(isolate, exception, function->GetScriptOrigin());
}

}  // namespace engine
