/*
 * Tags a host with a script object's id by storing a small record in its user data, and reads the
 * id back, with 0 standing for none.
 */
#include "app/api/binding/registered_index.h"

#include <memory>

namespace app {
namespace {

// The key of the record: its address is what matters.
const char kRegisteredIndexKey = 0;

class RegisteredIndexRecord final : public runtime_base::UserDataRecord {
 public:
  explicit RegisteredIndexRecord(int32_t id) : id(id) {}
  const int32_t id;
};

}  // namespace

void SetRegisteredIndex(int32_t object_id, runtime_base::AttachedRecords* host) {
  host->SetUserData(&kRegisteredIndexKey, std::make_unique<RegisteredIndexRecord>(object_id));
}

int32_t FindRegisteredIndex(const runtime_base::AttachedRecords* host) {
  if (host == nullptr) return 0;
  // The unchecked cast holds because the key is private to this file and only SetRegisteredIndex
  // stores under it.
  auto* record = static_cast<RegisteredIndexRecord*>(host->GetUserData(&kRegisteredIndexKey));
  return record == nullptr ? 0 : record->id;
}

}  // namespace app
