// DueTimeQueue: items waiting for a due time, taken earliest first; items due at the same time come
// in the order they were added. Built for timers: adding behind the latest (a run of timers set
// one after another with the same delay) costs a push, and removing an item costs a store.
//
//   engine::DueTimeQueue<Timer> queue;
//   uint32_t ticket = queue.Add(due_microseconds, timer);
//   queue.Remove(ticket);                         // the timer was stopped
//   while (const auto* first = queue.First()) {   // the earliest still queued, or null
//     if (first->due > now) break;
//     queue.TakeFirst()->Fire();
//   }
//
// An entry is its due time, the number of its adding (the tie-break) and a ticket that names the
// item. Entries that come in due order go to the end of a sorted run; the others go to a binary
// heap; the earliest is the first of the run or the top of the heap. Removing an item empties its
// ticket and leaves its entry in place: dead entries are dropped when they come first, all at once
// when the last item leaves, and by a rebuild when they outnumber the live ones by more than
// kDeadSlack, so they never hold more than about twice the memory of the live ones.
//
// The queue's arrays are timer arrays (timer_arrays.h): the thread keeps the large ones a queue
// let go for the next that grows as far.
//
// The queue does not own its items. Tickets stay valid until their item is removed or taken;
// entry pointers only until the next call. One thread.

#ifndef ENGINE_HTML_TIMERS_DUE_TIME_QUEUE_H_
#define ENGINE_HTML_TIMERS_DUE_TIME_QUEUE_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/html/timers/timer_arrays.h"

namespace engine {

template <typename T>
class DueTimeQueue {
 public:
  static constexpr uint32_t kNoTicket = UINT32_MAX;
  static constexpr size_t kDeadSlack = 64;

  struct Entry {
    int64_t due;
    uint64_t sequence;
    uint32_t ticket;
  };

  // Queues `item` (not null) for `due`; the ticket that removes it.
  uint32_t Add(int64_t due, T* item) {
    KILN_CHECK(item != nullptr, "a queued item is not null");
    const uint32_t ticket = TakeTicket(item);
    const Entry entry{due, next_sequence_++, ticket};
    if (run_head_ == run_.size() || due >= run_.back().due) {
      run_.push_back(entry);
    } else {
      heap_.push_back(entry);
      std::push_heap(heap_.begin(), heap_.end(), &Later);
    }
    ++live_;
    return ticket;
  }

  // Takes the item of `ticket` (a ticket of a queued item) out of the queue.
  void Remove(uint32_t ticket) {
    KILN_CHECK(ticket < items_.size() && items_[ticket] != nullptr, "a queued item's ticket");
    items_[ticket] = nullptr;
    --live_;
    ++dead_;
    if (live_ == 0) {
      Clear();
    } else if (dead_ > live_ + kDeadSlack) {
      Compact();
    }
  }

  // The earliest entry of an item still queued, or null when none is; dead entries before it are
  // dropped.
  const Entry* First() {
    for (;;) {
      const Entry* first = FirstHeld();
      if (first == nullptr || items_[first->ticket] != nullptr) return first;
      DropFirstHeld();
      --dead_;
    }
  }

  // The earliest entry held, whether its item is still queued or not; null when none is held.
  const Entry* FirstHeld() const {
    const Entry* run = run_head_ < run_.size() ? &run_[run_head_] : nullptr;
    const Entry* top = heap_.empty() ? nullptr : &heap_.front();
    if (run == nullptr) return top;
    if (top == nullptr) return run;
    return Later(*run, *top) ? top : run;
  }

  // Takes the earliest item out of the queue; there must be one.
  T* TakeFirst() {
    const Entry* first = First();
    KILN_CHECK(first != nullptr, "an item to take");
    T* item = items_[first->ticket];
    items_[first->ticket] = nullptr;
    DropFirstHeld();
    --live_;
    if (live_ == 0) Clear();
    return item;
  }

  // The number of items queued.
  size_t size() const { return live_; }
  // The number the next entry will have: entries added from now on have this or more.
  uint64_t next_sequence() const { return next_sequence_; }
  // The entries held, dead ones included (for tests of the memory bound).
  size_t held_for_testing() const { return run_.size() - run_head_ + heap_.size(); }

  // Forgets every item.
  void Clear() {
    run_.clear();
    run_head_ = 0;
    heap_.clear();
    items_.clear();
    free_tickets_.clear();
    live_ = 0;
    dead_ = 0;
  }

 private:
  // The heap's order, reversed for the standard heap functions' maximum at the front.
  static bool Later(const Entry& a, const Entry& b) {
    return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
  }

  uint32_t TakeTicket(T* item) {
    uint32_t ticket;
    if (!free_tickets_.empty()) {
      ticket = free_tickets_.back();
      free_tickets_.pop_back();
      items_[ticket] = item;
      return ticket;
    }
    KILN_CHECK(items_.size() < kNoTicket, "too many queued items");
    ticket = static_cast<uint32_t>(items_.size());
    items_.push_back(item);
    return ticket;
  }

  // Drops the earliest entry held; its ticket is free again.
  void DropFirstHeld() {
    const bool from_run =
        run_head_ < run_.size() && (heap_.empty() || !Later(run_[run_head_], heap_.front()));
    if (from_run) {
      free_tickets_.push_back(run_[run_head_].ticket);
      ++run_head_;
      if (run_head_ == run_.size()) {
        run_.clear();
        run_head_ = 0;
      } else if (run_head_ >= 1024 && run_head_ * 2 >= run_.size()) {
        // The consumed front goes once it is half the run: each entry moves at most once per
        // halving.
        run_.erase(run_.begin(), run_.begin() + static_cast<ptrdiff_t>(run_head_));
        run_head_ = 0;
      }
      return;
    }
    free_tickets_.push_back(heap_.front().ticket);
    std::pop_heap(heap_.begin(), heap_.end(), &Later);
    heap_.pop_back();
  }

  // Drops every dead entry.
  void Compact() {
    auto dead = [this](const Entry& entry) {
      if (items_[entry.ticket] != nullptr) return false;
      free_tickets_.push_back(entry.ticket);
      return true;
    };
    run_.erase(run_.begin(), run_.begin() + static_cast<ptrdiff_t>(run_head_));
    run_head_ = 0;
    run_.erase(std::remove_if(run_.begin(), run_.end(), dead), run_.end());
    heap_.erase(std::remove_if(heap_.begin(), heap_.end(), dead), heap_.end());
    std::make_heap(heap_.begin(), heap_.end(), &Later);
    dead_ = 0;
  }

  template <typename Element>
  using Array = std::vector<Element, TimerArrayAllocator<Element>>;

  // Entries in due order, consumed from run_head_.
  Array<Entry> run_;
  size_t run_head_ = 0;
  // Entries that came before the end of the run when added.
  Array<Entry> heap_;
  // Ticket to item; null for a free ticket or a dead entry's.
  Array<T*> items_;
  Array<uint32_t> free_tickets_;
  size_t live_ = 0;
  size_t dead_ = 0;
  uint64_t next_sequence_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_DUE_TIME_QUEUE_H_
