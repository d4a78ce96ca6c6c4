/*
 * Turns static member tables into V8 templates, and can also put single members on live objects.
 * FindOrCreateInterfaceTemplate looks in the engine instance's cache by world and record, and on a
 * miss runs the interface's installer, which calls the Define functions here on the new template.
 * Those share one scheme: drop entries whose world bit is clear, take the attributes from the low
 * flag bits, then place the member on the instance, the prototype or the interface object. Members
 * on the interface object carry no signature, because their receiver is the interface function and
 * not a wrapper. The variants for live objects follow the same scheme with functions of the
 * current context.
 */
#include "engine/bindings/core/interface_template.h"

#include "base/check/check.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"

namespace engine {
namespace {

// The low flag bits have the same values as V8's attributes, so masking is the whole conversion:
// flags 0x3102 (instance, both worlds, 2) give 2, which is v8::DontEnum.
v8::PropertyAttribute Attributes(uint32_t flags) {
  return static_cast<v8::PropertyAttribute>(flags & kMemberAttributeMask);
}

// The caller names the two bits because members and methods number them differently. Bit 13 alone
// means "other worlds" in a MemberEntry but "main world" in a MethodEntry, so passing the wrong
// pair would publish the member in the wrong world.
bool InWorld(const ScriptWorld& world, uint32_t flags, uint32_t main_bit, uint32_t other_bit) {
  return (flags & (world.IsMainWorld() ? main_bit : other_bit)) != 0;
}

// Wraps the table's pointer without copying what it points at, so the data must live as long as
// the functions that receive it. The const_cast is there because External takes a mutable pointer;
// callbacks should still treat the data as const.
v8::Local<v8::Value> DataValue(v8::Isolate* isolate, const void* data) {
  return v8::External::New(isolate, const_cast<void*>(data));
}

// The given signature, or none when the member skips the receiver check.
v8::Local<v8::Signature> SignatureFor(uint32_t flags, v8::Local<v8::Signature> signature) {
  // Bit 11 means the same in member and method flags, so one helper serves both. With an empty
  // signature V8 calls the callback for whatever receiver script supplies, and the callback must
  // then check it by itself.
  return (flags & kMemberNoReceiverCheck) != 0 ? v8::Local<v8::Signature>() : signature;
}

// One method's function template, without a prototype; `restricted` limits it to receivers that
// pass the access check.
v8::Local<v8::FunctionTemplate> MethodTemplate(v8::Isolate* isolate, v8::FunctionCallback callback,
                                               v8::Local<v8::Signature> signature, int length,
                                               bool restricted) {
  // The signature makes V8 reject a call whose receiver was not made from the signature's
  // template, before the callback runs. A callback may therefore unwrap its receiver only when a
  // signature was given.
  v8::Local<v8::FunctionTemplate> function =
      v8::FunctionTemplate::New(isolate, callback, v8::Local<v8::Value>(), signature, length);
  // Like built-in methods, the function has no `prototype` property and cannot be used with `new`.
  function->RemovePrototype();
  if (restricted) function->SetAcceptAnyReceiver(false);
  return function;
}

// The instance and prototype copy of a method, and the interface object's copy.
v8::Local<v8::FunctionTemplate> PlacedMethodTemplate(v8::Isolate* isolate,
                                                     v8::FunctionCallback callback, int length,
                                                     uint32_t flags,
                                                     v8::Local<v8::Signature> signature) {
  // The flag is a permission while the parameter is a restriction, hence the inversion: a set
  // kMethodNoAccessCheck bit gives `restricted` false.
  return MethodTemplate(isolate, callback, SignatureFor(flags, signature), length,
                        (flags & kMethodNoAccessCheck) == 0);
}
v8::Local<v8::FunctionTemplate> InterfaceMethodTemplate(v8::Isolate* isolate,
                                                        v8::FunctionCallback callback, int length) {
  // Called as `Widget.make()`, such a method has the interface function as its receiver. An
  // interface signature would refuse that, so none is given, and the entry's two check flags have
  // no say here.
  return MethodTemplate(isolate, callback, v8::Local<v8::Signature>(), length, false);
}

}  // namespace

v8::Local<v8::String> MemberName(v8::Isolate* isolate, const char* name) {
  return EngineStringFromText(isolate, name);
}

v8::Local<v8::FunctionTemplate> FindOrCreateInterfaceTemplate(v8::Isolate* isolate,
                                                              const ScriptWorld& world,
                                                              const WrapperTypeRecord* record,
                                                              InterfaceInstaller installer) {
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  v8::Local<v8::FunctionTemplate> found = data->FindInterfaceTemplate(world, record);
  // On a hit the installer is not run, so an installer's effects on the template happen once per
  // cache entry and must not depend on the particular caller.
  if (!found.IsEmpty()) return found;
  // Until the installer sets another call handler, calling the interface object reaches
  // IllegalConstructorCallback.
  v8::Local<v8::FunctionTemplate> made = v8::FunctionTemplate::New(
      isolate, &IllegalConstructorCallback, v8::Local<v8::Value>(), v8::Local<v8::Signature>(), 0);
  installer(isolate, world, made);
  // Stored only after the installer has finished, so the cache holds no half-described template.
  // While it runs, a request for the same record would miss again and start a second build; an
  // installer may ask for its parent's template but not for its own.
  data->StoreInterfaceTemplate(world, record, made);
  return made;
}

void SetUpInterfaceTemplate(v8::Isolate* isolate,
                            v8::Local<v8::FunctionTemplate> interface_template,
                            const char* class_name, v8::Local<v8::FunctionTemplate> parent,
                            int internal_field_count) {
  v8::Local<v8::String> name = MemberName(isolate, class_name);
  interface_template->SetClassName(name);
  // Script cannot point the interface object's `prototype` at another object, so new wrappers and
  // instance tests keep agreeing on it.
  interface_template->ReadOnlyPrototype();
  v8::Local<v8::ObjectTemplate> instance_template = interface_template->InstanceTemplate();
  v8::Local<v8::ObjectTemplate> prototype_template = interface_template->PrototypeTemplate();
  instance_template->SetInternalFieldCount(internal_field_count);
  // Makes `Object.prototype.toString.call(o)` give "[object Widget]" for a class name of "Widget".
  // Instances find the tag through their prototype.
  prototype_template->Set(v8::Symbol::GetToStringTag(isolate), name,
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum));
  if (!parent.IsEmpty()) {
    // Inheritance has to be set before the template makes its first function, since V8 fixes the
    // prototype chain at that point. The parent's members then need no second definition on the
    // child.
    interface_template->Inherit(parent);
    // Applies to the child's prototype object only; for an interface without a parent this
    // function leaves the prototype's field count untouched.
    prototype_template->SetInternalFieldCount(1);
  }
}

void DefineConstants(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> interface_template,
                     v8::Local<v8::ObjectTemplate> prototype_template, const ConstantEntry* entries,
                     size_t count) {
  // Fixed for all constants, not read from the table. DontEnum is absent, so constants show up in
  // enumeration.
  const auto attributes = static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete);
  for (size_t i = 0; i < count; ++i) {
    const ConstantEntry& entry = entries[i];
    v8::Local<v8::String> name = MemberName(isolate, entry.name);
    v8::Local<v8::Primitive> value;
    switch (entry.kind) {
      case kConstantInt8:
      case kConstantInt16:
      case kConstantInt32:
        // The narrower signed kinds need no conversion of their own: integer_value is already a
        // sign-extended int32_t, so an Int8 entry of -1 reads as -1.
        value = v8::Integer::New(isolate, entry.integer_value);
        break;
      case kConstantUnsigned32:
        // The table field is signed, so values above 2147483647 are stored as negative numbers.
        // The cast brings them back: an entry of -1 becomes 4294967295 in script.
        value = v8::Integer::NewFromUnsigned(isolate, static_cast<uint32_t>(entry.integer_value));
        break;
      case kConstantFloat:
      case kConstantDouble:
        // Both floating kinds use number_value and ignore integer_value.
        value = v8::Number::New(isolate, entry.number_value);
        break;
      default:
        // The entry's kind is a plain int32_t and not the enum, so a table can carry a value
        // outside the list; without this branch the constant would go on with an empty value.
        KILN_NOTREACHED("a constant of an unknown kind");
    }
    // Defined twice so that both `Widget.KIND` and `widget.KIND` work, the latter through the
    // prototype.
    interface_template->Set(name, value, attributes);
    prototype_template->Set(name, value, attributes);
  }
}

v8::Local<v8::FunctionTemplate> CreateAccessorFunctionTemplate(
    v8::Isolate* isolate, v8::FunctionCallback callback, CacheKeyProvider cache_key,
    v8::Local<v8::Value> data, v8::Local<v8::Signature> signature, int length) {
  // A missing half stays an empty handle, which is how an accessor without a setter reaches
  // SetAccessorProperty.
  if (callback == nullptr) return {};
  v8::Local<v8::FunctionTemplate> result =
      cache_key != nullptr ? v8::FunctionTemplate::NewWithCache(
                                 isolate, callback, cache_key(isolate), data, signature, length)
                           : v8::FunctionTemplate::New(isolate, callback, data, signature, length);
  result->RemovePrototype();
  // Unconditional here, whereas methods can lift the restriction with kMethodNoAccessCheck; member
  // flags use that same bit 12 for the main world, so it must not be tested for accessors.
  result->SetAcceptAnyReceiver(false);
  return result;
}

void DefineAccessors(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::ObjectTemplate> instance_template,
                     v8::Local<v8::ObjectTemplate> prototype_template,
                     v8::Local<v8::FunctionTemplate> interface_template,
                     v8::Local<v8::Signature> signature, const MemberEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MemberEntry& entry = entries[i];
    if (!InWorld(world, entry.flags, kMemberMainWorld, kMemberOtherWorlds)) continue;
    v8::Local<v8::String> name = MemberName(isolate, entry.name);
    // Results are cached under a private key in the main world only.
    CacheKeyProvider cache_key = world.IsMainWorld() ? entry.cache_key : nullptr;
    v8::Local<v8::Signature> own_signature = SignatureFor(entry.flags, signature);
    v8::Local<v8::Value> data = DataValue(isolate, entry.data);
    v8::PropertyAttribute attributes = Attributes(entry.flags);

    if ((entry.flags & (kMemberOnInstance | kMemberOnPrototype)) != 0) {
      // One pair of templates serves both placements, so an entry flagged for instance and
      // prototype shares its getter and setter.
      v8::Local<v8::FunctionTemplate> getter =
          CreateAccessorFunctionTemplate(isolate, entry.getter, cache_key, data, own_signature, 0);
      // The setter gets no cache key, as only a getter's result is cached. Its length of 1 is the
      // count of declared parameters script sees.
      v8::Local<v8::FunctionTemplate> setter =
          CreateAccessorFunctionTemplate(isolate, entry.setter, nullptr, data, own_signature, 1);
      if ((entry.flags & kMemberOnInstance) != 0) {
        instance_template->SetAccessorProperty(name, getter, setter, attributes);
        // The engine reads a cached result from its key without calling the getter, so every
        // instance starts with the key set.
        if (cache_key != nullptr) {
          instance_template->SetPrivate(cache_key(isolate), v8::Undefined(isolate));
        }
      }
      if ((entry.flags & kMemberOnPrototype) != 0) {
        prototype_template->SetAccessorProperty(name, getter, setter, attributes);
      }
    }
    if ((entry.flags & kMemberOnInterface) != 0) {
      // A separate pair without signature or cache key: the receiver is the interface function,
      // which neither matches the wrapper signature nor starts with the private key set.
      v8::Local<v8::FunctionTemplate> getter = CreateAccessorFunctionTemplate(
          isolate, entry.getter, nullptr, data, v8::Local<v8::Signature>(), 0);
      v8::Local<v8::FunctionTemplate> setter = CreateAccessorFunctionTemplate(
          isolate, entry.setter, nullptr, data, v8::Local<v8::Signature>(), 1);
      interface_template->SetAccessorProperty(name, getter, setter, attributes);
    }
  }
}

void DefineMethods(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::ObjectTemplate> instance_template,
                   v8::Local<v8::ObjectTemplate> prototype_template,
                   v8::Local<v8::FunctionTemplate> interface_template,
                   v8::Local<v8::Signature> signature, const MethodEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MethodEntry& entry = entries[i];
    // Methods have their own world bits, one position above the members'; using the member
    // constants here would read the access-check bit as the main-world bit.
    if (!InWorld(world, entry.flags, kMethodMainWorld, kMethodOtherWorlds)) continue;
    v8::Local<v8::String> name = MemberName(isolate, entry.name);
    v8::PropertyAttribute attributes = Attributes(entry.flags);
    if ((entry.flags & (kMemberOnInstance | kMemberOnPrototype)) != 0) {
      // Built once for both placements. A template makes one function per context, so the
      // instance's copy and the prototype's copy compare equal in script.
      v8::Local<v8::FunctionTemplate> function =
          PlacedMethodTemplate(isolate, entry.callback, entry.length, entry.flags, signature);
      if ((entry.flags & kMemberOnInstance) != 0) {
        instance_template->Set(name, function, attributes);
      }
      if ((entry.flags & kMemberOnPrototype) != 0) {
        prototype_template->Set(name, function, attributes);
      }
    }
    if ((entry.flags & kMemberOnInterface) != 0) {
      interface_template->Set(name, InterfaceMethodTemplate(isolate, entry.callback, entry.length),
                              attributes);
    }
  }
}

// Takes one entry and no world: whoever calls it decides whether the world should have the method.
// The key comes from a function because a symbol handle needs an isolate and cannot sit in a
// static table.
void DefineKeyedMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> instance_template,
                       v8::Local<v8::ObjectTemplate> prototype_template,
                       v8::Local<v8::FunctionTemplate> interface_template,
                       v8::Local<v8::Signature> signature, const KeyedMethodEntry& entry) {
  v8::Local<v8::Name> key = entry.key(isolate);
  v8::PropertyAttribute attributes = Attributes(entry.flags);
  if ((entry.flags & (kMemberOnInstance | kMemberOnPrototype)) != 0) {
    v8::Local<v8::FunctionTemplate> function =
        PlacedMethodTemplate(isolate, entry.callback, entry.length, entry.flags, signature);
    if ((entry.flags & kMemberOnInstance) != 0) instance_template->Set(key, function, attributes);
    if ((entry.flags & kMemberOnPrototype) != 0) prototype_template->Set(key, function, attributes);
  }
  if ((entry.flags & kMemberOnInterface) != 0) {
    interface_template->Set(key, InterfaceMethodTemplate(isolate, entry.callback, entry.length),
                            attributes);
  }
}

v8::Local<v8::Function> CreateAccessorFunction(v8::Isolate* isolate, v8::FunctionCallback callback,
                                               v8::Local<v8::Value> data,
                                               v8::Local<v8::Signature> signature, int length) {
  // Tested before the template is made, because calling GetFunction through the empty handle of a
  // null callback would crash.
  if (callback == nullptr) return {};
  return CreateAccessorFunctionTemplate(isolate, callback, nullptr, data, signature, length)
      ->GetFunction(isolate->GetCurrentContext())
      .ToLocalChecked();
}

// Late counterpart of DefineAccessors for one entry. The entry's cache key is not used, so a
// getter installed this way runs its callback at every read, in the main world too.
void DefineAccessorOnObjects(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                             v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface,
                             v8::Local<v8::Signature> signature, const MemberEntry& entry,
                             const ScriptWorld& world) {
  if (!InWorld(world, entry.flags, kMemberMainWorld, kMemberOtherWorlds)) return;
  v8::Local<v8::String> name = MemberName(isolate, entry.name);
  v8::Local<v8::Signature> own_signature = SignatureFor(entry.flags, signature);
  v8::Local<v8::Value> data = DataValue(isolate, entry.data);
  v8::PropertyAttribute attributes = Attributes(entry.flags);
  if ((entry.flags & (kMemberOnInstance | kMemberOnPrototype)) != 0) {
    v8::Local<v8::Function> getter =
        CreateAccessorFunction(isolate, entry.getter, data, own_signature, 0);
    v8::Local<v8::Function> setter =
        CreateAccessorFunction(isolate, entry.setter, data, own_signature, 1);
    // The flag and the object are tested separately, so a caller holding only the prototype, say,
    // can pass empty handles for the rest and reuse the same table entry.
    if ((entry.flags & kMemberOnInstance) != 0 && !instance.IsEmpty()) {
      instance->SetAccessorProperty(name, getter, setter, attributes);
    }
    if ((entry.flags & kMemberOnPrototype) != 0 && !prototype.IsEmpty()) {
      prototype->SetAccessorProperty(name, getter, setter, attributes);
    }
  }
  if ((entry.flags & kMemberOnInterface) != 0 && !interface.IsEmpty()) {
    interface->SetAccessorProperty(
        name, CreateAccessorFunction(isolate, entry.getter, data, v8::Local<v8::Signature>(), 0),
        CreateAccessorFunction(isolate, entry.setter, data, v8::Local<v8::Signature>(), 1),
        attributes);
  }
}

void DefineMethodOnObjects(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                           v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface,
                           v8::Local<v8::Signature> signature, const MethodEntry& entry,
                           const ScriptWorld& world) {
  if (!InWorld(world, entry.flags, kMethodMainWorld, kMethodOtherWorlds)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> name = MemberName(isolate, entry.name);
  v8::PropertyAttribute attributes = Attributes(entry.flags);
  if ((entry.flags & (kMemberOnInstance | kMemberOnPrototype)) != 0) {
    // As with templates, one function is made and shared by the instance and the prototype.
    v8::Local<v8::Function> function =
        PlacedMethodTemplate(isolate, entry.callback, entry.length, entry.flags, signature)
            ->GetFunction(context)
            .ToLocalChecked();
    if ((entry.flags & kMemberOnInstance) != 0 && !instance.IsEmpty()) {
      // DefineOwnProperty writes to the object itself and bypasses setters and read-only
      // properties on its prototype chain, which an ordinary assignment would run into. Check ends
      // the process when the operation throws.
      instance->DefineOwnProperty(context, name, function, attributes).Check();
    }
    if ((entry.flags & kMemberOnPrototype) != 0 && !prototype.IsEmpty()) {
      prototype->DefineOwnProperty(context, name, function, attributes).Check();
    }
  }
  if ((entry.flags & kMemberOnInterface) != 0 && !interface.IsEmpty()) {
    v8::Local<v8::Function> function =
        InterfaceMethodTemplate(isolate, entry.callback, entry.length)
            ->GetFunction(context)
            .ToLocalChecked();
    interface->DefineOwnProperty(context, name, function, attributes).Check();
  }
}

// Reads only the name, data and flags of the entry. The data must point at a WrapperTypeRecord,
// unlike in DefineAccessors, where it is handed to the callbacks as an opaque pointer; the cast
// below cannot detect a mix-up.
void DefineInterfaceObjectProperty(v8::Isolate* isolate, v8::Local<v8::Object> instance,
                                   v8::Local<v8::Object> prototype, const MemberEntry& entry,
                                   const ScriptWorld& world) {
  if (!InWorld(world, entry.flags, kMemberMainWorld, kMemberOtherWorlds)) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The interface object is made at once, not at the first read, and even if both targets are
  // empty.
  v8::Local<v8::Function> interface =
      CreateInterfaceObject(isolate, static_cast<const WrapperTypeRecord*>(entry.data));
  // CreateInterfaceObject returns an empty handle for a context without per-context data, so a
  // caller must not get here with such a context.
  KILN_CHECK(!interface.IsEmpty(), "an interface object could not be made");
  v8::Local<v8::String> name = MemberName(isolate, entry.name);
  v8::PropertyAttribute attributes = Attributes(entry.flags);
  if ((entry.flags & kMemberOnInstance) != 0 && !instance.IsEmpty()) {
    instance->DefineOwnProperty(context, name, interface, attributes).Check();
  }
  if ((entry.flags & kMemberOnPrototype) != 0 && !prototype.IsEmpty()) {
    prototype->DefineOwnProperty(context, name, interface, attributes).Check();
  }
}

// Works on the current context, which must carry a ScriptContextState. The world comes from that
// state and not from the caller, so the result fits the context it is cached in.
v8::Local<v8::Function> CreateInterfaceObject(v8::Isolate* isolate,
                                              const WrapperTypeRecord* record) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ScriptContextState* state = ScriptContextState::FromContext(context);
  ScriptContextData* data = state->per_context_data();
  // Without per-context data there is nowhere to keep the object, so an empty handle is returned
  // and the caller decides how serious that is.
  if (data == nullptr) return {};
  return data->InterfaceObject(context, record, state->world());
}

void InstallListIteration(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> interface_template,
                          ListIteration iteration) {
  v8::Local<v8::ObjectTemplate> prototype = interface_template->PrototypeTemplate();
  // An intrinsic is resolved when the template is instantiated in a context, so each context's
  // lists use that context's own array function. The original is taken, so a script that has
  // replaced Array.prototype.values does not change how lists iterate.
  prototype->SetIntrinsicDataProperty(v8::Symbol::GetIterator(isolate), v8::kArrayProto_values,
                                      v8::DontEnum);
  if (iteration != ListIteration::kValueIterable) return;
  // These four are enumerable, the default attribute, while the iterator above is hidden with
  // DontEnum.
  prototype->SetIntrinsicDataProperty(v8::String::NewFromUtf8Literal(isolate, "entries"),
                                      v8::kArrayProto_entries);
  prototype->SetIntrinsicDataProperty(v8::String::NewFromUtf8Literal(isolate, "forEach"),
                                      v8::kArrayProto_forEach);
  prototype->SetIntrinsicDataProperty(v8::String::NewFromUtf8Literal(isolate, "keys"),
                                      v8::kArrayProto_keys);
  prototype->SetIntrinsicDataProperty(v8::String::NewFromUtf8Literal(isolate, "values"),
                                      v8::kArrayProto_values);
}

}  // namespace engine
