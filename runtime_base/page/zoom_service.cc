#include "runtime_base/page/zoom_service.h"

#include <algorithm>
#include <cmath>

namespace runtime_base {

namespace {
constexpr double kZoomStep = 1.2;
constexpr double kLevelTolerance = 0.001;
}  // namespace

bool ZoomLevelsEqual(double a, double b) { return std::fabs(a - b) <= kLevelTolerance; }

double ZoomFactorFromLevel(double level) { return std::pow(kZoomStep, level); }

double ZoomLevelFromFactor(double factor) {
  if (!(factor > 0)) return 0;
  return std::log(factor) / std::log(kZoomStep);
}

ZoomService::Subscription::~Subscription() { service_->Unsubscribe(id_); }

void ZoomService::SetDefaultLevel(double level) {
  default_level_ = level;
  ZoomChange change;
  change.mode = ZoomChange::kDefault;
  change.level = level;
  Notify(change);
}

std::string ZoomService::SiteKey(const ParsedUrl& url) {
  return url.host().empty() ? url.scheme() : url.host();
}

double ZoomService::GetHostLevel(const std::string& host) const {
  auto found = host_levels_.find(host);
  return found == host_levels_.end() ? default_level_ : found->second;
}

bool ZoomService::HasHostLevel(const std::string& host) const {
  return host_levels_.count(host) != 0;
}

void ZoomService::SetHostLevel(const std::string& host, double level) {
  if (ZoomLevelsEqual(level, default_level_)) {
    host_levels_.erase(host);
  } else {
    host_levels_[host] = level;
  }
  ZoomChange change;
  change.mode = ZoomChange::kHost;
  change.host = host;
  change.level = level;
  Notify(change);
}

bool ZoomService::HasTemporaryLevel(int32_t process_id, int32_t view_id) const {
  return temporary_levels_.count({process_id, view_id}) != 0;
}

void ZoomService::SetTemporaryLevel(int32_t process_id, int32_t view_id, double level) {
  temporary_levels_[{process_id, view_id}] = level;
  ZoomChange change;
  change.mode = ZoomChange::kTemporary;
  change.process_id = process_id;
  change.view_id = view_id;
  change.level = level;
  Notify(change);
}

void ZoomService::ClearTemporaryLevel(int32_t process_id, int32_t view_id) {
  auto found = temporary_levels_.find({process_id, view_id});
  if (found == temporary_levels_.end()) return;
  ZoomChange change;
  change.mode = ZoomChange::kTemporaryCleared;
  change.process_id = process_id;
  change.view_id = view_id;
  change.level = found->second;
  temporary_levels_.erase(found);
  Notify(change);
}

double ZoomService::GetViewLevel(int32_t process_id, int32_t view_id, const ParsedUrl& url) const {
  auto found = temporary_levels_.find({process_id, view_id});
  if (found != temporary_levels_.end()) return found->second;
  return GetSiteLevel(url);
}

std::unique_ptr<ZoomService::Subscription> ZoomService::AddChangeCallback(ChangeCallback callback) {
  uint64_t id = next_id_++;
  callbacks_.emplace_back(id, std::move(callback));
  return std::unique_ptr<Subscription>(new Subscription(this, id));
}

size_t ZoomService::subscription_count() const {
  return std::count_if(callbacks_.begin(), callbacks_.end(),
                       [](const auto& entry) { return entry.second != nullptr; });
}

void ZoomService::Notify(const ZoomChange& change) {
  // Callbacks added during the walk are not told about this change.
  ++notify_depth_;
  const size_t end = callbacks_.size();
  for (size_t i = 0; i < end; ++i) {
    // A copy: the callback may drop its own subscription, or add one that moves the vector.
    ChangeCallback callback = callbacks_[i].second;
    if (callback) callback(change);
  }
  if (--notify_depth_ != 0) return;
  std::erase_if(callbacks_, [](const auto& entry) { return entry.second == nullptr; });
}

void ZoomService::Unsubscribe(uint64_t id) {
  auto found = std::find_if(callbacks_.begin(), callbacks_.end(),
                            [id](const auto& entry) { return entry.first == id; });
  if (found == callbacks_.end()) return;
  if (notify_depth_ > 0) {
    found->second = nullptr;
  } else {
    callbacks_.erase(found);
  }
}

}  // namespace runtime_base
