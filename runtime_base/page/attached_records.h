// AttachedRecords: the base of host objects that other layers tag with records of their own, each
// under a key only its owner knows (the address of a static of the owner's).
//
//   static const char kTagKey = 0;
//   host->SetUserData(&kTagKey, std::make_unique<Tag>(7));   // replaces (deletes) an older one
//   auto* tag = static_cast<Tag*>(host->GetUserData(&kTagKey));
//
// The host owns its records, keeps them in an ordered map by key and deletes them with itself.
// Used on the host's own thread only.

#ifndef RUNTIME_BASE_PAGE_ATTACHED_RECORDS_H_
#define RUNTIME_BASE_PAGE_ATTACHED_RECORDS_H_

#include <map>
#include <memory>

namespace runtime_base {

class UserDataRecord {
 public:
  virtual ~UserDataRecord() = default;
};

class AttachedRecords {
 public:
  AttachedRecords() = default;
  AttachedRecords(const AttachedRecords&) = delete;
  AttachedRecords& operator=(const AttachedRecords&) = delete;
  virtual ~AttachedRecords() = default;

  // The record under `key`, or null.
  UserDataRecord* GetUserData(const void* key) const {
    auto found = records_.find(key);
    return found == records_.end() ? nullptr : found->second.get();
  }
  // Stores `record` under `key`, deleting the one it replaces; null removes the entry.
  void SetUserData(const void* key, std::unique_ptr<UserDataRecord> record) {
    if (record == nullptr) {
      records_.erase(key);
      return;
    }
    records_[key] = std::move(record);
  }

  // Deletes every record; a host whose parts its records' owners may still ask about calls it
  // before those parts go.
  void ClearUserData() { records_.clear(); }

 private:
  std::map<const void*, std::unique_ptr<UserDataRecord>> records_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ATTACHED_RECORDS_H_
