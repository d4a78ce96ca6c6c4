// document.registerElement for page scripts: the script side of a legacy registration (its
// options, the constructor it answers and the lifecycle callbacks read from the prototype) over
// the document's registration context. Each registered type keeps a record on the window's global
// object: [prototype, created, attached, detached, attributeChanged], read by the callbacks each
// time they run, so nothing here holds a script object from the native side. Main thread.

#include <v8.h>

#include <memory>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/custom/legacy_custom_element_callbacks.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/origin_feature_bits.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ascii_case.h"

namespace engine {

// Declared ahead of the unnamed namespace so that the definition at the end of the file has
// external linkage and can be named from elsewhere.
void RegisterElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info);

namespace {

// Indexes into a type's record. The callback slots line up with kCallbackNames, and the loops in
// CreateCallbacks and CreateConstructor run from kCreatedSlot up to kRecordSize. A new callback
// therefore needs a slot, a name at the same index and a larger kRecordSize.
enum RecordSlot : uint32_t {
  kPrototypeSlot = 0,
  kCreatedSlot = 1,
  kAttachedSlot = 2,
  kDetachedSlot = 3,
  kAttributeChangedSlot = 4,
  kRecordSize = 5,
};
// Entry 0 is null because the prototype is not read by a callback name, so a loop over this table
// has to start at kCreatedSlot.
constexpr const char* kCallbackNames[] = {nullptr, "createdCallback", "attachedCallback",
                                          "detachedCallback", "attributeChangedCallback"};

v8::Local<v8::String> ScriptString(v8::Isolate* isolate, const RefString& text) {
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

// The window's map of registered types to their records (made on first use).
v8::Local<v8::Map> RecordMap(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // ForApi answers the same private symbol for the same name throughout the isolate, which is how
  // each call finds the map an earlier call left on this global. Page script cannot see a private
  // property.
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, MemberName(isolate, "LegacyElement#records"));
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> value;
  // On first use the property reads as undefined, which fails IsMap, and a new map is made.
  if (global->GetPrivate(context, key).ToLocal(&value) && value->IsMap()) {
    return value.As<v8::Map>();
  }
  v8::Local<v8::Map> map = v8::Map::New(isolate);
  if (!global->SetPrivate(context, key, map).FromMaybe(false)) return map;
  return map;
}

// Calls the type's script callbacks in the context the type was registered in. The element's
// wrapper takes the registered prototype when it is created (upgraded).
class ScriptLegacyLifecycleCallbacks final : public LegacyCustomElementLifecycleCallbacks {
 public:
  // CreateCallbacks makes this object during registration, so the current context is the
  // registering one. Every later callback goes back to that context, whichever one is current by
  // then.
  ScriptLegacyLifecycleCallbacks(v8::Isolate* isolate, RefString type, bool attached, bool detached,
                                 bool attribute_changed)
      : state_(ScriptContextState::FromContext(isolate->GetCurrentContext())),
        type_(std::move(type)),
        has_attached_(attached),
        has_detached_(detached),
        has_attribute_changed_(attribute_changed) {}

  // The upgrade is the moment the prototype is set. Run does so even when the created slot holds
  // undefined, so a type without a createdCallback still gives its elements the registered
  // prototype.
  void Created(Element* element) override {
    Run(element, kCreatedSlot, /*set_prototype=*/true, 0, nullptr);
  }
  void Attached(Element* element) override { Run(element, kAttachedSlot, false, 0, nullptr); }
  void Detached(Element* element) override { Run(element, kDetachedSlot, false, 0, nullptr); }
  void AttributeChanged(Element* element, const RefString& name, const RefString& old_value,
                        const RefString& new_value) override {
    // Run makes the same test, but the isolate and the argument strings are needed before Run is
    // reached, so an unusable state has to be caught here as well.
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    // A null string becomes script null, which lets the callback tell an absent value from an
    // empty one: a null old_value and a new_value of "3" arrive as (name, null, "3").
    auto text = [&](const RefString& value) -> v8::Local<v8::Value> {
      if (value.IsNull()) return v8::Null(isolate);
      return ScriptString(isolate, value);
    };
    v8::Local<v8::Value> arguments[] = {text(name), text(old_value), text(new_value)};
    Run(element, kAttributeChangedSlot, false, 3, arguments);
  }
  // This and the next two answer from flags fixed at registration, without entering script.
  bool HasAttached() const override { return has_attached_; }
  bool HasDetached() const override { return has_detached_; }
  bool HasAttributeChanged() const override { return has_attribute_changed_; }

 private:
  // The shared path of all four callbacks: find the type's record, wrap the element, set the
  // prototype if asked, then call the function in `slot` with the wrapper as `this`. A missing
  // piece ends the run quietly, as the callers have no result to look at.
  void Run(Element* element, uint32_t slot, bool set_prototype, int argc,
           v8::Local<v8::Value>* argv) {
    if (state_.get() == nullptr || !state_->IsUsable()) return;
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty()) return;
    v8::Context::Scope in_context(context);
    ExecutionContext* owner = ResolveScriptContextOwner(context);
    // The registering document may have been torn down since. No script runs for a destroyed
    // context, and the report at the end needs a document as its owner.
    if (owner == nullptr || owner->IsContextDestroyed() || !owner->IsDocument()) return;
    v8::Local<v8::Value> record;
    // Map keys that are strings compare by value, so a fresh string for type_ finds the entry
    // CreateConstructor stored. An absent entry reads as undefined and fails IsArray.
    if (!RecordMap(context)->Get(context, ScriptString(isolate, type_)).ToLocal(&record) ||
        !record->IsArray()) {
      return;
    }
    v8::Local<v8::Array> slots = record.As<v8::Array>();
    v8::Local<v8::Value> self = WrapNative(element, context->Global(), isolate);
    if (self.IsEmpty() || !self->IsObject()) return;
    // Catches what the callback throws, so that the exception does not surface in whatever DOM
    // operation led to the callback.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> prototype;
    // This comes before the call so that createdCallback already finds the registered prototype's
    // methods on `this`.
    if (set_prototype && slots->Get(context, kPrototypeSlot).ToLocal(&prototype) &&
        prototype->IsObject()) {
      self.As<v8::Object>()->SetPrototype(context, prototype).FromMaybe(false);
    }
    v8::Local<v8::Value> callback;
    // An exception from the prototype step skips the callback and goes straight to the report. A
    // slot for a callback the type lacks holds undefined and fails IsFunction.
    if (!try_catch.HasCaught() && slots->Get(context, slot).ToLocal(&callback) &&
        callback->IsFunction()) {
      v8::Local<v8::Value> ignored;
      if (!callback.As<v8::Function>()->Call(context, self, argc, argv).ToLocal(&ignored)) {
        // What the callback threw is reported below.
      }
    }
    // Terminated execution is not an error of the callback, and V8 is unwinding the script, so
    // nothing is reported.
    if (!try_catch.HasCaught() || try_catch.HasTerminated()) return;
    ReportDocumentCallbackException(owner, isolate, try_catch);
  }

  PlainRefPointer<ScriptContextState> state_;
  // The key of the record in RecordMap. Keeping the key and not the record is what spares this
  // long-lived object a script handle.
  RefString type_;
  bool has_attached_;
  bool has_detached_;
  bool has_attribute_changed_;
};

// The constructor a registration answers: `new` makes an element of the type, upgraded (its
// created callback has run) before it is returned. Its data is [type, local name].
void ConstructLegacyElement(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "HTMLElement", nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner == nullptr || !owner->IsDocument() || !info.Data()->IsArray()) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  auto* document = static_cast<Document*>(owner);
  std::shared_ptr<LegacyCustomElementRegistrationContext> registration =
      document->legacy_registration_context();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> type_value;
  v8::Local<v8::Value> local_value;
  if (!registration || !data->Get(context, 0).ToLocal(&type_value) ||
      !data->Get(context, 1).ToLocal(&local_value)) {
    errors.ThrowTypeError(kNoScriptConstructor);
    return;
  }
  RefString type = ConvertToRefString(isolate, type_value, errors);
  RefString local_name = ConvertToRefString(isolate, local_value, errors);
  // One test covers both conversions above.
  if (errors.HadError()) return;
  QualifiedNameRef tag = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString(local_name), GetDomNames().html_namespace));
  Element* element = nullptr;
  {
    // The element resolves at once and its created callback runs when the scope closes.
    LegacyCallbackDeliveryScope delivery;
    // The two strings are equal only when the type was registered without `extends`. Type "x-card"
    // has the data ["x-card", "x-card"] and makes an x-card element; type "x-button" extending
    // "button" has ["x-button", "button"], so a button element is made first and the type is
    // applied to it.
    if (type == local_name) {
      element = registration->CreateElementForLegacyName(document, tag.get());
    } else {
      element = document->CreateElement(tag.get(), 0);
      // Leaves the element with the attribute that markup would carry, as in a button written with
      // is="x-button".
      element->SetAttribute(GetDomNames().is_attr, type);
      LegacyCustomElementRegistrationContext::ApplyTypeExtension(element, type);
    }
  }
  // An object returned from a construct call replaces the receiver V8 made for `new`, so script
  // gets the element's own wrapper.
  v8::Local<v8::Value> wrapper = WrapNative(element, context->Global(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The script half of one registerElement call. ValidateOptions fills type_, prototype_ and
// local_name_, CreateCallbacks reads the functions from prototype_, and CreateConstructor uses all
// of these, so they have to run in that order. The members are plain local handles, so a builder
// must not outlive the handle scope of the call that made it.
class ScriptLegacyConstructorBuilder final : public LegacyConstructorBuilder {
 public:
  ScriptLegacyConstructorBuilder(v8::Isolate* isolate, v8::Local<v8::Value> options)
      : isolate_(isolate), context_(isolate->GetCurrentContext()), options_(options) {}

  bool IsMainWorld() const override { return CurrentIsolatedWorldFlag(isolate_) == 0; }

  // False means the registration stops, with the error either raised through `errors` or left
  // pending by script that threw. On true, `tag` holds the name of the elements the type applies
  // to.
  bool ValidateOptions(const InternedString& type, QualifiedNameRef* tag,
                       BindingErrorState* errors) override {
    type_ = type.string();
    v8::Local<v8::Value> prototype = v8::Undefined(isolate_);
    v8::Local<v8::Value> extends = v8::Undefined(isolate_);
    if (options_->IsObject()) {
      v8::Local<v8::Object> options = options_.As<v8::Object>();
      // These reads can run page getters. When one throws, its exception is already pending, so
      // false is returned without raising another error over it.
      if (!options->Get(context_, MemberName(isolate_, "prototype")).ToLocal(&prototype) ||
          !options->Get(context_, MemberName(isolate_, "extends")).ToLocal(&extends)) {
        return false;
      }
    } else if (!options_->IsUndefined() && !options_->IsNull()) {
      errors->ThrowTypeError(ArgumentKindMessage(2, "an object").c_str());
      return false;
    }
    if (prototype->IsUndefined()) {
      // The default: a new object inheriting from HTMLElement.prototype.
      v8::Local<v8::Value> html_element;
      v8::Local<v8::Value> base;
      if (!context_->Global()
               ->Get(context_, MemberName(isolate_, "HTMLElement"))
               .ToLocal(&html_element) ||
          !html_element->IsObject() ||
          !html_element.As<v8::Object>()
               ->Get(context_, MemberName(isolate_, "prototype"))
               .ToLocal(&base)) {
        return false;
      }
      v8::Local<v8::Object> made = v8::Object::New(isolate_);
      // Run puts this object in place of the wrapper's usual prototype, so without the link
      // elements of the type would lose the members of HTMLElement.
      if (!made->SetPrototype(context_, base).FromMaybe(false)) return false;
      prototype = made;
    } else if (!prototype->IsObject()) {
      errors->ThrowTypeError("The 'prototype' member is not an object.");
      return false;
    }
    prototype_ = prototype.As<v8::Object>();
    // A prototype serves one type only, and never one of the built-in interfaces.
    v8::Local<v8::Array> records = RecordMap(context_)->AsArray();
    // AsArray lays the map out as key, record, key, record, so the records sit at the odd indexes:
    // 1 and 3 for two registered types.
    for (uint32_t i = 1; i < records->Length(); i += 2) {
      v8::Local<v8::Value> record;
      v8::Local<v8::Value> used;
      // The comparison is by identity, so two separate objects with the same members both pass. A
      // shared prototype would have its `constructor` property overwritten by the second
      // registration.
      if (records->Get(context_, i).ToLocal(&record) && record->IsArray() &&
          record.As<v8::Array>()->Get(context_, kPrototypeSlot).ToLocal(&used) &&
          used->StrictEquals(prototype_)) {
        ReportDefinitionError(1, type, errors);
        return false;
      }
    }
    v8::Local<v8::String> constructor_name = MemberName(isolate_, "constructor");
    v8::Local<v8::Value> constructor;
    // Only an own `constructor` counts. HTMLElement.prototype has one and is refused, while
    // Object.create(HTMLElement.prototype) merely inherits it and is accepted.
    if (prototype_->HasOwnProperty(context_, constructor_name).FromMaybe(false) &&
        prototype_->Get(context_, constructor_name).ToLocal(&constructor) &&
        constructor->IsFunction() && IsWrapperInterfaceFunction(constructor)) {
      ReportDefinitionError(5, type, errors);
      return false;
    }
    // Without `extends` the local name is the type itself, the equality ConstructLegacyElement
    // later tests.
    RefString local_name = type.string();
    if (!extends->IsUndefined() && !extends->IsNull()) {
      RefString text = ConvertToRefString(isolate_, extends, *errors);
      if (errors->HadError()) return false;
      // "BUTTON" becomes "button", so the spelling in the options does not matter to the checks
      // and the tag below.
      local_name = AsciiLowerCase(text);
      // A type extension extends a built-in element, never another custom type.
      if (IsValidLegacyCustomElementName(local_name,
                                         kLegacyEmbedderNames | kLegacyHyphenatedNames) ||
          !Document::IsValidName(local_name)) {
        ReportDefinitionError(8, type, errors);
        return false;
      }
    }
    local_name_ = local_name;
    *tag = QualifiedNameRef::Adopt(QualifiedName::Create(
        InternedString(), InternedString(local_name), GetDomNames().html_namespace));
    return true;
  }

  std::shared_ptr<LegacyCustomElementLifecycleCallbacks> CreateCallbacks() override {
    // The callbacks are read once, when the type is registered.
    for (uint32_t slot = kCreatedSlot; slot < kRecordSize; ++slot) {
      v8::Local<v8::Value> value;
      // A getter may throw here, but this method can only answer a callbacks object. The failure
      // is kept in read_failed_, which makes CreateConstructor refuse the registration.
      if (!prototype_->Get(context_, MemberName(isolate_, kCallbackNames[slot])).ToLocal(&value)) {
        read_failed_ = true;
        value = v8::Undefined(isolate_);
      }
      // Anything but a function counts as no callback. Each slot from kCreatedSlot on ends up with
      // a function or undefined, never an empty handle, and CreateConstructor stores them as they
      // are.
      callbacks_[slot] = value->IsFunction() ? value : v8::Undefined(isolate_).As<v8::Value>();
    }
    return std::make_shared<ScriptLegacyLifecycleCallbacks>(
        isolate_, type_, callbacks_[kAttachedSlot]->IsFunction(),
        callbacks_[kDetachedSlot]->IsFunction(), callbacks_[kAttributeChangedSlot]->IsFunction());
  }

  bool CreateConstructor(Document* document, LegacyCustomElementDefinition* definition,
                         BindingErrorState* errors) override {
    if (read_failed_) return false;
    v8::Local<v8::Array> data = v8::Array::New(isolate_, 2);
    if (!data->Set(context_, 0, ScriptString(isolate_, type_)).FromMaybe(false) ||
        !data->Set(context_, 1, ScriptString(isolate_, local_name_)).FromMaybe(false)) {
      return false;
    }
    v8::Local<v8::Function> constructor;
    if (!v8::Function::New(context_, &ConstructLegacyElement, data, 0).ToLocal(&constructor)) {
      return false;
    }
    // Links constructor and prototype both ways, as for a class. Defining `constructor` fails on a
    // frozen prototype or one whose own `constructor` cannot be configured, and the registration
    // fails with it. DontEnum keeps the property out of for-in loops.
    if (!constructor->Set(context_, MemberName(isolate_, "prototype"), prototype_)
             .FromMaybe(false) ||
        !prototype_
             ->DefineOwnProperty(context_, MemberName(isolate_, "constructor"), constructor,
                                 v8::DontEnum)
             .FromMaybe(false)) {
      return false;
    }
    // The record holds the functions read at registration, so assigning another attachedCallback
    // to the prototype afterwards changes nothing.
    v8::Local<v8::Array> record = v8::Array::New(isolate_, kRecordSize);
    bool stored = record->Set(context_, kPrototypeSlot, prototype_).FromMaybe(false);
    for (uint32_t slot = kCreatedSlot; slot < kRecordSize && stored; ++slot) {
      stored = record->Set(context_, slot, callbacks_[slot]).FromMaybe(false);
    }
    if (!stored) return false;
    // Has to be in place before a created callback of the type is delivered, because Run returns
    // without doing anything when it finds no record. It also makes the prototype count as used in
    // later calls of ValidateOptions.
    if (RecordMap(context_)->Set(context_, ScriptString(isolate_, type_), record).IsEmpty()) {
      return false;
    }
    // Set last, so an empty constructor_ tells RegisterElementMethod that the constructor was not
    // completed.
    constructor_ = constructor;
    return true;
  }

  bool DidRegisterDefinition() override { return true; }

  v8::Local<v8::Function> constructor() const { return constructor_; }

 private:
  // Whether `value` is the interface object of a built-in interface (HTMLElement and the like):
  // a function without script source that the global names by its own name.
  bool IsWrapperInterfaceFunction(v8::Local<v8::Value> value) {
    v8::Local<v8::Function> function = value.As<v8::Function>();
    // Script functions have a script id and are ruled out first. For HTMLElement there is none,
    // its name is "HTMLElement", and the global's property of that name is the same function, so
    // the answer is true.
    if (function->ScriptId() != v8::UnboundScript::kNoScriptId) return false;
    v8::Local<v8::Value> name = function->GetName();
    v8::Local<v8::Value> named;
    if (!name->IsString() || name.As<v8::String>()->Length() == 0) return false;
    return context_->Global()->Get(context_, name).ToLocal(&named) && named->StrictEquals(value);
  }

  v8::Isolate* isolate_;
  v8::Local<v8::Context> context_;
  v8::Local<v8::Value> options_;
  v8::Local<v8::Object> prototype_;
  // Indexed by RecordSlot. The kPrototypeSlot entry stays empty, as the prototype is kept in
  // prototype_.
  v8::Local<v8::Value> callbacks_[kRecordSize];
  v8::Local<v8::Function> constructor_;
  RefString type_;
  RefString local_name_;
  bool read_failed_ = false;
};

}  // namespace

void RegisterElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Document", "registerElement");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString type = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  auto* document = static_cast<Document*>(static_cast<Node*>(NativeOfWrapper(info.Holder())));
  if (document == nullptr || !document->IsHtmlDocument()) {
    errors.ThrowDomException(kNotSupportedErrorCode,
                             "Legacy custom elements need an HTML document.");
    return;
  }
  // Only registrations from the page's own world are counted, not those from isolated worlds.
  if (CurrentIsolatedWorldFlag(isolate) == 0) {
    OriginFeatureBits::Count(document, kOriginFeatureLegacyElementRegistration);
  }
  if (!document->legacy_registration_context()) {
    // The document's first registration: the elements it already holds join as if made now, so
    // that the registration upgrades those of its type.
    document->set_legacy_registration_context(LegacyCustomElementRegistrationContext::Create());
    // Callbacks held by this scope wait until the walk is over, so page script cannot change the
    // tree while the traversal stands on one of its nodes.
    LegacyCallbackDeliveryScope delivery;
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      if (node->IsElementNode()) {
        document->legacy_registration_context()->JoinExistingElement(static_cast<Element*>(node));
      }
    }
  }
  ScriptLegacyConstructorBuilder builder(
      isolate, info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>());
  LegacyCustomElementDefinition* definition;
  {
    // The upgraded candidates' created callbacks run before registerElement returns.
    LegacyCallbackDeliveryScope delivery;
    definition = document->RegisterLegacyElement(&builder, type, kLegacyHyphenatedNames, &errors);
  }
  // A failed registration sets no return value; the error path has already been taken inside the
  // builder or the document.
  if (definition == nullptr || builder.constructor().IsEmpty()) return;
  info.GetReturnValue().Set(builder.constructor());
}

}  // namespace engine
