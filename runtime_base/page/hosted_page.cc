#include "runtime_base/page/hosted_page.h"

#include <utility>

namespace runtime_base {

HostedPage::HostedPage() = default;

HostedPage::~HostedPage() {
  // Data destroyed while the map is being torn down could look itself up again; empty the map
  // first so such lookups find nothing.
  std::map<const void*, std::unique_ptr<UserData>> data = std::move(user_data_);
  user_data_.clear();
}

HostedPage::UserData* HostedPage::GetUserData(const void* key) const {
  auto found = user_data_.find(key);
  return found == user_data_.end() ? nullptr : found->second.get();
}

void HostedPage::SetUserData(const void* key, std::unique_ptr<UserData> data) {
  std::unique_ptr<UserData> old = TakeUserData(key);
  if (data != nullptr) user_data_[key] = std::move(data);
  // `old` goes after the new data is in place, so its destructor sees the new record.
}

std::unique_ptr<HostedPage::UserData> HostedPage::TakeUserData(const void* key) {
  auto found = user_data_.find(key);
  if (found == user_data_.end()) return nullptr;
  std::unique_ptr<UserData> data = std::move(found->second);
  user_data_.erase(found);
  return data;
}

}  // namespace runtime_base
