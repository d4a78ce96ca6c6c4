#include "app/host/listener_list.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace app {

ListenerListBase::~ListenerListBase() {
  if (flag_ == nullptr) return;
  flag_->valid.store(0, std::memory_order_release);
  base::WeakLinkFlag::Release(&flag_);
}

base::WeakLink<ListenerListBase> ListenerListBase::GetWeakLink() {
  // Note: the flag stays valid for the list's whole life, so a flag held only by the list is as
  // good as a fresh one; keeping it is what lets walks run without allocating.
  if (flag_ == nullptr) {
    flag_ = base::WeakLinkFlag::Create();
    flag_->AddRef();
  }
  flag_->AddRef();
  return base::WeakLink<ListenerListBase>(flag_, this);
}

void ListenerListBase::Compact() {
  auto kept = std::find(entries_.begin(), entries_.end(), nullptr);
  for (auto next = kept; next != entries_.end(); ++next) {
    if (*next != nullptr) *kept++ = *next;
  }
  entries_.erase(kept, entries_.end());
}

bool ListenerListBase::IsEmpty() const {
  return std::all_of(entries_.begin(), entries_.end(),
                     [](const void* entry) { return entry == nullptr; });
}

void ListenerListBase::AddEntry(void* observer) {
  if (observer == nullptr || HasEntry(observer)) return;
  entries_.push_back(observer);
}

void ListenerListBase::RemoveEntry(const void* observer) {
  if (observer == nullptr) return;
  auto found = std::find(entries_.begin(), entries_.end(), observer);
  if (found == entries_.end()) return;
  if (iteration_depth_ != 0) {
    *found = nullptr;
  } else {
    entries_.erase(found);
  }
}

bool ListenerListBase::HasEntry(const void* observer) const {
  return std::find(entries_.begin(), entries_.end(), observer) != entries_.end();
}

ListenerIteratorBase::ListenerIteratorBase(ListenerListBase* list)
    : link_(list->GetWeakLink()),
      limit_(list->existing_only_ ? list->entries_.size() : std::numeric_limits<uint64_t>::max()) {
  SkipRemoved();
  ++list->iteration_depth_;
}

ListenerIteratorBase::ListenerIteratorBase(ListenerIteratorBase&& other) noexcept
    : link_(std::move(other.link_)), index_(other.index_), limit_(other.limit_) {
  // The moved-from iterator holds no link, so its destructor leaves the depth alone.
  other.index_ = 0;
  other.limit_ = 0;
}

ListenerIteratorBase::~ListenerIteratorBase() {
  ListenerListBase* list = link_.get();
  if (list == nullptr) return;
  if (--list->iteration_depth_ == 0) list->Compact();
}

uint64_t ListenerIteratorBase::EffectiveEnd() const {
  return std::min<uint64_t>(link_.get()->entries_.size(), limit_);
}

bool ListenerIteratorBase::AtEnd() const { return !IsLive() || index_ >= EffectiveEnd(); }

void ListenerIteratorBase::Advance() {
  if (!IsLive()) return;
  ++index_;
  SkipRemoved();
}

void ListenerIteratorBase::SkipRemoved() {
  if (!IsLive()) return;
  const std::vector<void*>& entries = link_.get()->entries_;
  const uint64_t end = EffectiveEnd();
  while (index_ < end && entries[index_] == nullptr) ++index_;
}

}  // namespace app
