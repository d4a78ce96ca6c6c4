/*
 * Copies one partition's zoom levels between its preferences and a zoom service. Init sets the
 * default level, then the stored host levels, and subscribes last, so a first load does not come
 * back as changes to store. From then on the service's callback reaches OnZoomLevelChanged, which
 * edits the stored levels. Both that and the clean-up at loading go through UpdateHostLevels,
 * which writes back the dictionary of all partitions with just the entry under partition_key_
 * edited.
 */
#include "app/api/page/partition_zoom_store.h"

#include <vector>

#include "base/text/number_conversion.h"
#include "base/values/value_dictionary.h"

namespace app {

namespace {

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// A number as a double; false for anything else.
bool NumberOf(const base::Value& value, double* out) {
  if (value.type() != base::Value::kInteger && value.type() != base::Value::kDouble) return false;
  *out = value.NumberAsDouble();
  return true;
}

}  // namespace

PartitionZoomStore::PartitionZoomStore(PartitionPreferences* preferences,
                                       const std::u16string& partition_path)
    : preferences_(preferences), partition_key_(PartitionKey(partition_path)) {}

template <typename Change>
void PartitionZoomStore::UpdateHostLevels(Change change) {
  base::ValueDictionary all;
  const base::Value* stored = preferences_->GetValue(kHostLevelsKey);
  const base::ValueDictionary* stored_dictionary = nullptr;
  if (stored != nullptr && stored->AsDictionary(&stored_dictionary)) {
    // The stored value is const, so a clone is edited; the other partitions' entries travel along
    // in it. A stored value that is no dictionary is ignored here and replaced by SetValue below.
    all = std::move(*stored_dictionary->Clone());
  }
  base::ValueDictionary* mine = nullptr;
  if (!all.LookupDictionaryForKey(partition_key_, &mine)) {
    all.StoreForKey(partition_key_, std::make_unique<base::ValueDictionary>());
    // The new dictionary now belongs to `all`, so it is looked up again for a pointer into it.
    // `change` must not keep that pointer, as `all` is moved away right after.
    all.LookupDictionaryForKey(partition_key_, &mine);
  }
  change(mine);
  preferences_->SetValue(kHostLevelsKey, std::move(all));
}

std::string PartitionZoomStore::PartitionKey(const std::u16string& partition_path) {
  uint64_t hash = kFnvOffsetBasis;
  for (char16_t unit : partition_path) {
    // Each unit's bytes in little-endian memory order, whatever the machine's order.
    for (uint8_t byte : {static_cast<uint8_t>(unit & 0xff), static_cast<uint8_t>(unit >> 8)}) {
      // XOR before the multiplication is what makes this FNV-1a; the product wraps modulo 2^64. A
      // zero byte still changes the hash through the multiplication, so u"a" takes two rounds,
      // 0x61 and 0x00.
      hash ^= byte;
      hash *= kFnvPrime;
    }
  }
  return base::Uint64ToDecimalString(hash);
}

double PartitionZoomStore::GetDefaultZoomLevel() const {
  const base::Value* levels = preferences_->GetValue(kDefaultLevelsKey);
  const base::ValueDictionary* dictionary = nullptr;
  if (levels == nullptr || !levels->AsDictionary(&dictionary)) return 0;
  const base::Value* level = nullptr;
  double number = 0;
  if (!dictionary->LookupForKey(partition_key_, &level) || !NumberOf(*level, &number)) return 0;
  return number;
}

void PartitionZoomStore::Init(runtime_base::ZoomService* zoom) {
  zoom_ = zoom;
  zoom_->SetDefaultLevel(GetDefaultZoomLevel());
  const base::Value* all = preferences_->GetValue(kHostLevelsKey);
  const base::ValueDictionary* dictionary = nullptr;
  const base::Value* mine = nullptr;
  if (all != nullptr && all->AsDictionary(&dictionary) &&
      dictionary->LookupForKey(partition_key_, &mine) && mine->is_dictionary()) {
    LoadHostLevels(*mine);
  }
  subscription_.reset();
  subscription_ = zoom_->AddChangeCallback(
      [this](const runtime_base::ZoomChange& change) { OnZoomLevelChanged(change); });
}

void PartitionZoomStore::LoadHostLevels(const base::Value& levels) {
  std::unique_ptr<base::Value> pruned = base::Value::PrunedCopy(levels);
  if (pruned == nullptr) pruned = std::make_unique<base::ValueDictionary>();
  const base::ValueDictionary* entries = nullptr;
  if (!pruned->AsDictionary(&entries)) return;
  std::vector<std::string> dropped;
  for (const base::ValueDictionaryEntry& entry : *entries) {
    double level = 0;
    // NumberOf has to run before the comparison because it fills `level`. Init has already set the
    // default: if that is 1, a stored 1.0 is dropped and -1.5 is kept.
    const bool usable = !entry.key.empty() && NumberOf(entry.value, &level) &&
                        !runtime_base::ZoomLevelsEqual(level, zoom_->default_level());
    if (usable) {
      zoom_->SetHostLevel(std::string(entry.key), level);
    } else {
      dropped.emplace_back(entry.key);
    }
  }
  // Note: entries the copy pruned (empty dictionaries and lists) are left in the file; they are
  // no levels and never reach the zoom service.
  if (dropped.empty()) return;
  UpdateHostLevels([&dropped](base::ValueDictionary* mine) {
    for (const std::string& host : dropped) mine->RemoveForKey(host, nullptr);
  });
}

void PartitionZoomStore::OnZoomLevelChanged(const runtime_base::ZoomChange& change) {
  if (change.mode != runtime_base::ZoomChange::kHost) return;
  // With a default of 0, a change to 2 stores 2.0 and a change back to 0 removes the entry.
  const bool is_default = runtime_base::ZoomLevelsEqual(change.level, zoom_->default_level());
  UpdateHostLevels([&change, is_default](base::ValueDictionary* mine) {
    if (is_default) {
      mine->RemoveForKey(change.host, nullptr);
    } else {
      mine->StoreDoubleForKey(change.host, change.level);
    }
  });
}

}  // namespace app
