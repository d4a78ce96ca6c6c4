/*
 * Implements the id registry behind RegisteredScriptObject and its link to the host's shutdown
 * list. Construction subscribes an object and destruction unsubscribes it, while the id map is a
 * vector sorted by id and searched by bisection. The map holds plain pointers, so an object must
 * be removed before it is freed.
 */
#include "app/api/binding/registered_script_object.h"

#include <algorithm>
#include <atomic>

namespace app {

namespace {

std::atomic<OwnerDeleteList*> g_owner_delete_list{nullptr};

}  // namespace

void SetOwnerDeleteList(OwnerDeleteList* list) { g_owner_delete_list.store(list); }

OwnerDeleteSubscription::OwnerDeleteSubscription() {
  if (OwnerDeleteList* list = g_owner_delete_list.load()) list->Subscribe(this);
}

OwnerDeleteSubscription::~OwnerDeleteSubscription() {
  // The list installed now is asked, which need not be the one that saw Subscribe, so Unsubscribe
  // has to accept a subscriber it does not know.
  if (OwnerDeleteList* list = g_owner_delete_list.load()) list->Unsubscribe(this);
}

LiveObjectIdMap::~LiveObjectIdMap() = default;

// Gives the first entry whose id is not below the wanted one, possibly the end, so callers must
// compare the id. With ids 1 and 3, looking for 2 gives the entry of 3.
std::vector<LiveObjectIdMap::Entry>::const_iterator LiveObjectIdMap::Locate(int32_t id) const {
  return std::lower_bound(entries_.begin(), entries_.end(), id,
                          [](const Entry& entry, int32_t key) { return entry.id < key; });
}

void LiveObjectIdMap::Add(int32_t id, ScriptExposedObject* object) {
  // Locate answers a const iterator; the offset turns it into one that can write to the entry.
  auto place = entries_.begin() + (Locate(id) - entries_.cbegin());
  if (place != entries_.end() && place->id == id) {
    place->object = object;  // an id registered twice: the newer object wins
    return;
  }
  entries_.insert(place, Entry{id, object});
}

void LiveObjectIdMap::Remove(int32_t id) {
  auto place = Locate(id);
  if (place != entries_.end() && place->id == id) entries_.erase(place);
}

ScriptExposedObject* LiveObjectIdMap::Find(v8::Isolate* isolate, int32_t id) const {
  auto place = Locate(id);
  if (place == entries_.end() || place->id != id) return nullptr;
  ScriptExposedObject* object = place->object;
  // One map serves all isolates of the process, and an entry can outlast its wrapper, so both are
  // checked.
  if (object->isolate() != isolate || !object->HasWrapper()) return nullptr;
  return object;
}

std::vector<v8::Local<v8::Object>> LiveObjectIdMap::ListWrappers(v8::Isolate* isolate) const {
  std::vector<v8::Local<v8::Object>> wrappers;
  wrappers.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    if (entry.object->isolate() != isolate || !entry.object->HasWrapper()) continue;
    wrappers.push_back(entry.object->GetWrapper());
  }
  return wrappers;
}

size_t LiveObjectIdMap::size() const { return entries_.size(); }

}  // namespace app
