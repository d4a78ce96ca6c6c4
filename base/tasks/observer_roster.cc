/*
 * Keeps a list of observer pointers that may change while it is walked. Walks hold an index and a
 * weak link to the roster, so they survive growth of the list and simply end if the roster is
 * destroyed.
 */
#include "base/tasks/observer_roster.h"

#include <algorithm>
#include <limits>

namespace base {

// Also true for an empty list.
bool ObserverRosterBase::HoldsOnlyNullEntries() const {
  return std::all_of(observers_.begin(), observers_.end(),
                     [](const void* entry) { return entry == nullptr; });
}

void ObserverRosterBase::AddEntry(void* observer) {
  if (HasEntry(observer)) return;
  // Growth by one and a half times keeps rosters that only ever hold a few observers small.
  if (observers_.size() == observers_.capacity()) {
    // The size + 1 floor matters at capacities 0 and 1, where adding half gives no growth; 4 grows
    // to 6.
    observers_.reserve(
        std::max(observers_.capacity() + observers_.capacity() / 2, observers_.size() + 1));
  }
  observers_.push_back(observer);
}

void ObserverRosterBase::RemoveEntry(const void* observer) {
  auto found = std::find(observers_.begin(), observers_.end(), observer);
  if (found == observers_.end()) return;
  // Erasing would shift later entries under an open walk: at index 1 of A, B, C, erasing A moves C
  // to index 1, and the next step would skip it.
  if (walk_depth_ > 0) {
    *found = nullptr;
  } else {
    observers_.erase(found);
  }
}

// Null is refused first, as it would match a slot vacated during a walk.
bool ObserverRosterBase::HasEntry(const void* observer) const {
  return observer != nullptr &&
         std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void ObserverRosterBase::Compact() { std::erase(observers_, nullptr); }

// With existing_only_, two entries at the start fix the end at 2; otherwise a third added
// meanwhile is visited too.
ObserverRosterWalkBase::ObserverRosterWalkBase(ObserverRosterBase* roster)
    : roster_(roster->issuer_.GetWeakLink(roster)),
      end_bound_(roster->existing_only_ ? roster->observers_.size()
                                        : std::numeric_limits<uint64_t>::max()) {
  ++roster->walk_depth_;
  SkipAbsent(roster);
}

ObserverRosterWalkBase::~ObserverRosterWalkBase() {
  ObserverRosterBase* roster = roster_.get();
  if (roster == nullptr) return;
  // A nested walk ending takes the depth from 2 to 1 and leaves the null slots for the outer one.
  if (--roster->walk_depth_ == 0) roster->Compact();
}

uint64_t ObserverRosterWalkBase::EffectiveEnd(const ObserverRosterBase* roster) const {
  return std::min<uint64_t>(end_bound_, roster->observers_.size());
}

void ObserverRosterWalkBase::SkipAbsent(const ObserverRosterBase* roster) {
  uint64_t end = EffectiveEnd(roster);
  while (index_ < end && roster->observers_[index_] == nullptr) ++index_;
}

bool ObserverRosterWalkBase::AtEnd() const {
  const ObserverRosterBase* roster = roster_.get();
  return roster == nullptr || index_ >= EffectiveEnd(roster);
}

void ObserverRosterWalkBase::Advance() {
  const ObserverRosterBase* roster = roster_.get();
  if (roster == nullptr) return;
  ++index_;
  SkipAbsent(roster);
}

// May be null before the end, if the observer was removed after the walk reached it.
void* ObserverRosterWalkBase::CurrentEntry() const {
  const ObserverRosterBase* roster = roster_.get();
  if (roster == nullptr || index_ >= EffectiveEnd(roster)) return nullptr;
  return roster->observers_[index_];
}

}  // namespace base
