#include "engine/bindings/core/world_object_holder.h"

#include <utility>

#include "base/check/check.h"

namespace engine {

WorldObjectHolder::WorldObjectHolder(v8::Isolate* isolate, ScriptWorld* world,
                                     v8::Local<v8::Value> script_object)
    : handle_(isolate, script_object), world_(world) {
  KILN_CHECK(!script_object.IsEmpty(), "an object holder needs a script object");
  handle_.SetWeak(this, &OnScriptObjectCollected, v8::WeakCallbackType::kParameter);
}

WorldObjectHolder::~WorldObjectHolder() { handle_.Reset(); }

void WorldObjectHolder::OnScriptObjectCollected(
    const v8::WeakCallbackInfo<WorldObjectHolder>& info) {
  WorldObjectHolder* holder = info.GetParameter();
  // The first pass may only reset the handle; destroying the holder does that and gives its root
  // back, which touches no script engine state.
  holder->handle_.Reset();
  holder->world_->ObjectHolders()->Remove(holder);
}

WorldObjectHolderSet::~WorldObjectHolderSet() {
  // Holders are taken out before they are destroyed, so no destructor sees a half-cleared set.
  auto holders = std::move(holders_);
  holders.clear();
}

void WorldObjectHolderSet::Add(std::unique_ptr<WorldObjectHolder> holder) {
  WorldObjectHolder* key = holder.get();
  holders_[key] = std::move(holder);
}

void WorldObjectHolderSet::Remove(WorldObjectHolder* holder) {
  auto found = holders_.find(holder);
  if (found == holders_.end()) return;
  std::unique_ptr<WorldObjectHolder> owned = std::move(found->second);
  holders_.erase(found);
}

}  // namespace engine
