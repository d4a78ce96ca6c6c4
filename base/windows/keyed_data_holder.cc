#include "base/windows/keyed_data_holder.h"

namespace base {

namespace {

uintptr_t KeyWord(const void* key) { return reinterpret_cast<uintptr_t>(key); }

}  // namespace

KeyedDataHolder::~KeyedDataHolder() {
  // Tree order, explicitly: the map's own destruction would not promise it.
  for (auto& [key, data] : attachments_) data.reset();
}

KeyedData* KeyedDataHolder::GetData(const void* key) const {
  auto found = attachments_.find(KeyWord(key));
  return found == attachments_.end() ? nullptr : found->second.get();
}

void KeyedDataHolder::SetData(const void* key, std::unique_ptr<KeyedData> data) {
  std::unique_ptr<KeyedData>& slot = attachments_[KeyWord(key)];
  if (slot.get() == data.get()) {
    // Setting the attached object again keeps it alive: the holder already owns it.
    data.release();
    return;
  }
  slot = std::move(data);
}

size_t KeyedDataHolder::RemoveData(const void* key) { return attachments_.erase(KeyWord(key)); }

}  // namespace base
