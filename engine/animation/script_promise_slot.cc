/*
 * Keeps one native promise state and mirrors it into a separate promise object for each script
 * world. Promise finds or makes the world's wrapper and reads the promise stored on it under a
 * private key, creating one when there is none. Settle records the new state and then walks the
 * wrappers, using up each stored resolver, while Reset wipes the stored values and returns to
 * pending. The wrappers are held weakly, so each walk has to expect holders that have become
 * empty.
 */
#include "engine/animation/script_promise_slot.h"

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/execution_context.h"

namespace engine {
namespace {

// Shared by all slots; while it is null, Promise returns an empty handle.
PromiseSlotScriptStateLookup g_script_state_lookup = nullptr;

struct KeyNames {
  const char* promise;
  const char* resolver;
};

// One pair of private key names per kind.
constexpr KeyNames kKeyNames[] = {
    {"ScriptPromiseSlot.0.promise", "ScriptPromiseSlot.0.resolver"},
    {"ScriptPromiseSlot.1.promise_", "ScriptPromiseSlot.1.resolver_"},
    {"ScriptPromiseSlot.2.promise___", "ScriptPromiseSlot.2.resolver___"},
    {"ScriptPromiseSlot.3.promise_", "ScriptPromiseSlot.3.resolver_"},
    {"ScriptPromiseSlot.4.promise___", "ScriptPromiseSlot.4.resolver___"},
    {"ScriptPromiseSlot.5.promise_____", "ScriptPromiseSlot.5.resolver_____"},
    {"ScriptPromiseSlot.6.promise__________", "ScriptPromiseSlot.6.resolver__________"},
};
constexpr uint32_t kKindCount = sizeof(kKeyNames) / sizeof(kKeyNames[0]);

v8::Local<v8::Private> KeyOf(v8::Isolate* isolate, uint32_t kind, bool promise) {
  if (kind >= kKindCount) {
    // Kinds without a pair of their own get a new, uncached key each time.
    const char* name = promise ? "ScriptPromiseSlot.promise" : "ScriptPromiseSlot.resolver";
    // Two calls give two different keys even for the same name, so a value stored under one cannot
    // be read back with the next.
    return v8::Private::New(isolate, EngineStringFromText(isolate, name));
  }
  // Keys made for an API name are cached by the engine instance for its lifetime.
  const KeyNames& names = kKeyNames[kind];
  // The same name yields the same key again, which lets a later call find what an earlier one
  // stored.
  return v8::Private::ForApi(
      isolate, EngineStringFromText(isolate, promise ? names.promise : names.resolver));
}

bool CreationContextOf(v8::Local<v8::Object> object, v8::Local<v8::Context>* context) {
  return object->GetCreationContext().ToLocal(context);
}

}  // namespace

void SetPromiseSlotScriptStateLookup(PromiseSlotScriptStateLookup lookup) {
  g_script_state_lookup = lookup;
}

WrapperHolder::WrapperHolder(v8::Isolate* isolate, v8::Local<v8::Object> wrapper)
    : wrapper_(isolate, wrapper) {
  // Weak without a callback: the collector just empties the handle, and the holder itself stays in
  // the list until a later walk removes it.
  wrapper_.SetWeak();
}

ScriptPromiseSlot::ScriptPromiseSlot(ExecutionContext* context, uint32_t kind)
    : isolate_(v8::Isolate::GetCurrent()), kind_(kind) {
  SetContext(context);
}

ScriptPromiseSlot::~ScriptPromiseSlot() {
  if (isolate_ != nullptr && v8::Isolate::GetCurrent() == isolate_) {
    holders_.ClearIfAllocated();
  } else {
    // Kept for the life of the process, never destroyed: their engine is gone.
    static auto* const abandoned = new std::vector<std::unique_ptr<WrapperHolder>>();
    holders_.MoveAllTo(abandoned);
  }
}

v8::Local<v8::Private> ScriptPromiseSlot::PromiseKeyOf(v8::Isolate* isolate, uint32_t kind) {
  return KeyOf(isolate, kind, true);
}

v8::Local<v8::Private> ScriptPromiseSlot::ResolverKeyOf(v8::Isolate* isolate, uint32_t kind) {
  return KeyOf(isolate, kind, false);
}

PromiseHandle ScriptPromiseSlot::Promise(const ScriptWorld& world) {
  ExecutionContext* execution_context = context();
  if (execution_context == nullptr || execution_context->IsContextDestroyed() ||
      isolate_ == nullptr || g_script_state_lookup == nullptr) {
    return PromiseHandle();
  }
  v8::HandleScope handles(isolate_);
  ScriptContextState* state = g_script_state_lookup(execution_context, world);
  if (state == nullptr || !state->IsUsable()) return PromiseHandle();
  v8::Local<v8::Context> script_context = state->GetContext();
  v8::Context::Scope in_context(script_context);
  v8::Local<v8::Object> wrapper = EnsureHolderWrapper(script_context);
  if (wrapper.IsEmpty()) return PromiseHandle();

  v8::Local<v8::Value> stored;
  // Reading a key that was never set gives undefined, and ClearHolders writes undefined too, so
  // the promise test treats both as nothing stored. A stored promise is returned whatever its
  // state, which keeps the object the same for this world after settling.
  if (wrapper->GetPrivate(script_context, PromiseKeyOf(isolate_, kind_)).ToLocal(&stored) &&
      stored->IsPromise()) {
    return PromiseHandle(state, stored);
  }
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(script_context).ToLocal(&resolver)) return PromiseHandle();
  v8::Local<v8::Promise> promise = resolver->GetPromise();
  // A store is refused only while execution is being terminated; the promise handed out then is
  // one nothing will settle, which a terminating world never observes.
  if (state_ == kPending) {
    // The resolver is stored only once its promise is, so Settle never finds a resolver whose
    // promise this wrapper does not hold.
    if (wrapper->SetPrivate(script_context, PromiseKeyOf(isolate_, kind_), promise)
            .FromMaybe(false)) {
      wrapper->SetPrivate(script_context, ResolverKeyOf(isolate_, kind_), resolver)
          .FromMaybe(false);
    }
  } else {
    // The slot has settled already, so the new promise is settled on the spot. No resolver is
    // stored, and a later Settle passes this world by.
    wrapper->SetPrivate(script_context, PromiseKeyOf(isolate_, kind_), promise).FromMaybe(false);
    SettleResolver(script_context, resolver);
  }
  return PromiseHandle(state, promise);
}

v8::Local<v8::Object> ScriptPromiseSlot::EnsureHolderWrapper(v8::Local<v8::Context> context) {
  uint32_t i = 0;
  while (i < holders_.size()) {
    if (holders_[i].IsEmpty()) {
      // Removal moves the next holder into this position, so the index must not advance.
      holders_.RemoveAt(i);
      continue;
    }
    v8::Local<v8::Object> wrapper = holders_[i].Get(isolate_);
    v8::Local<v8::Context> creation_context;
    // A wrapper belongs to the world in whose context it was created; comparing contexts is how
    // the right holder is found.
    if (CreationContextOf(wrapper, &creation_context) && creation_context == context) {
      return wrapper;
    }
    ++i;
  }
  v8::Local<v8::Object> wrapper = CreateHolderWrapper(isolate_, context);
  if (wrapper.IsEmpty()) return wrapper;
  // Recording the wrapper does not keep it alive. Once it is collected, the promise stored on it
  // is out of reach, and the next request from that world makes a new one.
  holders_.Append(std::make_unique<WrapperHolder>(isolate_, wrapper));
  return wrapper;
}

void ScriptPromiseSlot::Settle(State state) {
  // Set before the walk, because SettleResolver reads the state from the member, as does a world
  // that asks for its promise later.
  state_ = state;
  if (isolate_ == nullptr) return;
  v8::HandleScope handles(isolate_);
  uint32_t i = 0;
  while (i < holders_.size()) {
    if (holders_[i].IsEmpty()) {
      holders_.RemoveAt(i);
      continue;
    }
    v8::Local<v8::Object> wrapper = holders_[i].Get(isolate_);
    // Advanced here, ahead of the early continues below, which would otherwise repeat the same
    // holder forever.
    ++i;
    v8::Local<v8::Context> context;
    if (!CreationContextOf(wrapper, &context)) continue;
    v8::Context::Scope in_context(context);
    v8::Local<v8::Private> key = ResolverKeyOf(isolate_, kind_);
    v8::Local<v8::Value> resolver;
    if (!wrapper->GetPrivate(context, key).ToLocal(&resolver)) continue;
    // The resolver is taken off the wrapper before it is used, so each promise is settled at most
    // once: after a rejection, Settle(kResolved) finds no resolver and the promise stays rejected.
    if (!wrapper->DeletePrivate(context, key).FromMaybe(false)) continue;
    // A world whose promise was settled already holds no resolver any more (a resolver is a
    // promise object to the script engine).
    if (!resolver->IsPromise()) continue;
    SettleResolver(context, resolver.As<v8::Promise::Resolver>());
  }
}

// The value is asked for once per context, so each world can receive an object of its own. While
// the slot is pending this does nothing.
void ScriptPromiseSlot::SettleResolver(v8::Local<v8::Context> context,
                                       v8::Local<v8::Promise::Resolver> resolver) {
  if (state_ == kResolved) {
    // Refused only while execution is being terminated, when no reaction would run anyway.
    resolver->Resolve(context, ResolvedValue(context)).FromMaybe(false);
  } else if (state_ == kRejected) {
    resolver->Reject(context, RejectedValue(context)).FromMaybe(false);
  }
}

// The wrappers can outlive their holders, so dropping the holders alone would not do: a derived
// class that hands out the same wrapper again would bring the old promise back with it.
void ScriptPromiseSlot::ClearHolders() {
  if (isolate_ != nullptr && holders_.size() != 0) {
    v8::HandleScope handles(isolate_);
    for (uint32_t i = 0; i < holders_.size(); ++i) {
      if (holders_[i].IsEmpty()) continue;
      v8::Local<v8::Object> wrapper = holders_[i].Get(isolate_);
      v8::Local<v8::Context> context;
      if (!CreationContextOf(wrapper, &context)) continue;
      v8::Context::Scope in_context(context);
      v8::Local<v8::Value> undefined = v8::Undefined(isolate_);
      wrapper->SetPrivate(context, PromiseKeyOf(isolate_, kind_), undefined).FromMaybe(false);
      wrapper->SetPrivate(context, ResolverKeyOf(isolate_, kind_), undefined).FromMaybe(false);
    }
  }
  holders_.Clear();
}

// Promises handed out while pending are not settled by this. Their resolvers are dropped, so they
// stay pending even when the slot settles later.
void ScriptPromiseSlot::Reset() {
  ClearHolders();
  state_ = kPending;
}

}  // namespace engine
