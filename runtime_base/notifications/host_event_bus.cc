/*
 * Keeps a list of observers per kind and passes notifications to those whose source matches.
 * HostEventSubscription is the way in for observers: it registers them on the shared bus, holds
 * the ids it gets back and uses them to unregister. The bus holds plain pointers and owns neither
 * observers nor sources, so a registration must end before its observer goes. Counts of sent
 * notifications are kept apart from the lists.
 */
#include "runtime_base/notifications/host_event_bus.h"

#include <algorithm>
#include <string>

#include "base/values/value_dictionary.h"

namespace runtime_base {

HostEventBus* HostEventBus::Get() {
  static HostEventBus* const service = new HostEventBus;
  return service;
}

uint64_t HostEventBus::Add(NotificationObserver* observer, int32_t kind,
                           base::RefCountedObject* source) {
  // Ids are unique across kinds, which lets Remove find an entry by id alone.
  const uint64_t id = next_id_++;
  entries_[kind].push_back({observer, source, id});
  return id;
}

void HostEventBus::Remove(uint64_t id) {
  for (auto& [kind, list] : entries_) {
    auto found =
        std::find_if(list.begin(), list.end(), [id](const Entry& entry) { return entry.id == id; });
    if (found == list.end()) continue;
    // The kind's list stays even when it becomes empty, so Record goes on reporting the kind with
    // 0 observers. An unknown id changes nothing.
    list.erase(found);
    return;
  }
}

void HostEventBus::Notify(int32_t kind, base::RefCountedObject* source,
                          const HostEventDetails& details) {
  // Counted before the lookup, so a notification nobody hears is still recorded.
  ++sent_[kind];
  auto found = entries_.find(kind);
  if (found == entries_.end()) return;
  // The ids as they are now: an entry removed meanwhile is looked for before its turn, one added
  // meanwhile waits for the next notification.
  std::vector<uint64_t> ids;
  for (const Entry& entry : found->second) {
    // With a null source, just the entries registered for all sources match.
    if (entry.source == nullptr || entry.source == source) ids.push_back(entry.id);
  }
  for (uint64_t id : ids) {
    // Looked up afresh for each id, since Observe may have grown or shrunk the list and left
    // earlier iterators invalid.
    const std::vector<Entry>& list = entries_[kind];
    auto entry = std::find_if(list.begin(), list.end(),
                              [id](const Entry& candidate) { return candidate.id == id; });
    if (entry == list.end()) continue;
    entry->observer->Observe(kind, source, details);
  }
}

std::unique_ptr<base::Value> HostEventBus::Record() const {
  auto record = std::make_unique<base::ValueDictionary>();
  auto kinds = [&] {
    std::vector<int32_t> all;
    for (const auto& [kind, list] : entries_) all.push_back(kind);
    for (const auto& [kind, count] : sent_) all.push_back(kind);
    // A kind may be in both maps, or in one when it was sent without observers or observed without
    // being sent; sorting first lets unique drop the repeats.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  for (int32_t kind : kinds) {
    auto entry = std::make_unique<base::ValueDictionary>();
    auto list = entries_.find(kind);
    auto sent = sent_.find(kind);
    entry->StoreIntegerForKey(
        "observers", list != entries_.end() ? static_cast<int32_t>(list->second.size()) : 0);
    entry->StoreIntegerForKey("sent", sent != sent_.end() ? static_cast<int32_t>(sent->second) : 0);
    record->StoreForKey(std::to_string(kind), std::move(entry));
  }
  return record;
}

void HostEventSubscription::Add(NotificationObserver* observer, int32_t kind,
                                base::RefCountedObject* source) {
  // A repeat is recognised within this subscription; two subscriptions may register the same
  // triple, and the observer is then told twice.
  for (const auto& [key, id] : ids_) {
    if (key.observer == observer && key.kind == kind && key.source == source) return;
  }
  ids_.push_back({{observer, kind, source}, HostEventBus::Get()->Add(observer, kind, source)});
}

void HostEventSubscription::RemoveAll() {
  for (const auto& [key, id] : ids_) HostEventBus::Get()->Remove(id);
  ids_.clear();
}

}  // namespace runtime_base
