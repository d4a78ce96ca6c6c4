#include "base/memory/weak_link.h"

namespace base {

WeakLinkFlag* WeakLinkFlag::Create() {
  auto* flag = new WeakLinkFlag;
  flag->count.store(0, std::memory_order_relaxed);
  flag->valid.store(1, std::memory_order_relaxed);
  return flag;
}

WeakLinkFlag* WeakLinkIssuer::GetFlag() {
  if (flag_ == nullptr || flag_->count.load(std::memory_order_acquire) == 1) {
    WeakLinkFlag* fresh = WeakLinkFlag::Create();
    fresh->AddRef();
    WeakLinkFlag* old = std::exchange(flag_, fresh);
    // The issuer held the last reference to the old flag: nobody else can see it any more.
    if (old != nullptr) delete old;
  }
  flag_->AddRef();
  return flag_;
}

void WeakLinkIssuer::Invalidate() {
  if (flag_ == nullptr) return;
  flag_->valid.store(0, std::memory_order_release);
  WeakLinkFlag* flag = std::exchange(flag_, nullptr);
  WeakLinkFlag::Release(&flag);
}

}  // namespace base
