#include "runtime_base/ipc/reply_target.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

void ReplyTarget::AddReplyTargetObserver(ReplyTargetObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void ReplyTarget::RemoveReplyTargetObserver(ReplyTargetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

ReplyTarget::~ReplyTarget() {
  // Note: observers are taken out first, so one that removes itself (or another) while it is told
  // changes nothing here.
  std::vector<ReplyTargetObserver*> observers = std::move(observers_);
  observers_.clear();
  for (ReplyTargetObserver* observer : observers) observer->OnReplyTargetDestroyed();
}

}  // namespace runtime_base
