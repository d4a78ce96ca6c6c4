/*
 * Keeps, for each context, a two-level record: from a URL table to the URLs registered there, and
 * from each URL to the id of its object. Register writes to the object's table and to this record
 * together, and the revoking methods search the record to learn which table to tell before they
 * drop the entry. Destruction of the context empties both sides and sets a flag, after which
 * Register hands out URLs without touching either.
 */
#include "engine/html/fileapi/object_url_registry.h"

#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/url_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The address of this constant, not its value, is the key of the supplement, so From and
// FromIfExists must both use this one object.
const int kObjectUrlRegistryKey = 0;

// Only a document has an origin to ask here; a worker's context and a null one both yield the text
// "null".
std::string OriginOf(const ExecutionContext* context) {
  if (context != nullptr && context->IsDocument()) {
    return static_cast<const Document*>(context)->origin().ToString();
  }
  return "null";
}

}  // namespace

ObjectUrlRegistry* ObjectUrlRegistry::From(ExecutionContext* context) {
  if (ObjectUrlRegistry* existing = FromIfExists(context)) return existing;
  auto* registry = MakeGarbageCollected<ObjectUrlRegistry>(context);
  context->ProvideSupplement(&kObjectUrlRegistryKey, registry);
  return registry;
}

ObjectUrlRegistry* ObjectUrlRegistry::FromIfExists(const ExecutionContext* context) {
  if (context == nullptr) return nullptr;
  return static_cast<ObjectUrlRegistry*>(context->Supplement(&kObjectUrlRegistryKey));
}

ObjectUrlRegistry::ObjectUrlRegistry(ExecutionContext* context) {
  // A context that is already destroyed leaves the registry stopped from the start.
  stopped_ = context->IsContextDestroyed();
  SetContext(context);
}

ObjectUrlRegistry::~ObjectUrlRegistry() = default;

RefString ObjectUrlRegistry::Register(ExecutionContext* context, ObjectUrlRegistrable* object,
                                      const RefString& unique_id) {
  RefString url = MintPublicUrl(context);
  // From here on nothing would unregister the URL again, as OnContextDestroyed returns early once
  // stopped_ is set.
  if (stopped_) return url;
  BlobUrlTable* table = object->UrlTable();
  auto [entry, is_new] = map_.Add(table);
  (void)is_new;
  table->RegisterUrl(OriginOf(context), RefStringToUtf8(url), object);
  entry->value.Add(url.record(), unique_id);
  return url;
}

void ObjectUrlRegistry::RevokeUrl(const RefString& url) {
  if (url.IsNull() || url.IsEmpty()) return;
  TableMap::Bucket* owner = nullptr;
  map_.ForEach([&](TableMap::Bucket& entry) {
    // ForEach runs through all entries, so the null test makes the first match stand.
    if (owner == nullptr && entry.value.Contains(url.record())) owner = &entry;
  });
  if (owner == nullptr) return;
  owner->key->UnregisterUrl(RefStringToUtf8(url));
  owner->value.RemoveKey(url.record());
}

void ObjectUrlRegistry::RevokeUniqueId(const RefString& unique_id) {
  map_.ForEach([&](TableMap::Bucket& entry) {
    std::vector<RefString> revoked;
    entry.value.ForEach([&](UrlMap::Bucket& pair) {
      if (!(pair.value == unique_id)) return;
      RefString url(pair.key);
      // FIXME: the engine keeps no URL-keyed memory cache yet, so there is nothing to drop the
      // URL from besides its table.
      entry.key->UnregisterUrl(RefStringToUtf8(url));
      // Keys are gathered first and removed after the inner walk, so that the table does not
      // change while ForEach is going through it.
      revoked.push_back(url);
    });
    for (const RefString& url : revoked) entry.value.RemoveKey(url.record());
  });
}

void ObjectUrlRegistry::OnContextDestroyed() {
  if (stopped_) return;
  // Set before the tables are told, so a URL asked for from now on is not recorded, and a second
  // notification ends at the check above.
  stopped_ = true;
  map_.ForEach([](TableMap::Bucket& entry) {
    entry.value.ForEach([&entry](UrlMap::Bucket& pair) {
      entry.key->UnregisterUrl(RefStringToUtf8(RefString(pair.key)));
    });
  });
  map_.Clear();
}

uint32_t ObjectUrlRegistry::UrlCount() const {
  uint32_t count = 0;
  map_.ForEach([&count](const TableMap::Bucket& entry) { count += entry.value.size(); });
  return count;
}

}  // namespace engine
