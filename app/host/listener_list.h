// ListenerList: the observer list of the application layer. It keeps plain pointers to observers
// it does not own, in the order they were added, and lets observers come and go at any time, also
// from inside a notification of the same list, and even destroy the list under a notification.
//
//   class Window {
//    public:
//     void AddObserver(WindowObserver* o) { observers_.Add(o); }
//     void RemoveObserver(WindowObserver* o) { observers_.Remove(o); }
//     void NotifyClosed() { observers_.Notify(&WindowObserver::OnClosed); }
//    private:
//     app::ListenerList<WindowObserver> observers_;
//   };
//
// A notification is one walk (a ListenerIterator) calling one operation on each live entry in
// order. During a walk a removed observer's entry is only nulled, so it is skipped from then on,
// and the nulls are squeezed out when the outermost walk of the list ends; outside any walk a
// removal erases the entry at once. With the existing-only policy a walk stops at the size the
// list had when it began, so observers added meanwhile are not told; without it (the default) they
// are told in the same walk. Walks reach the list through a weak link, so a list destroyed by one
// of its own observers ends the walk at once and nothing touches the freed list.
//
// The list keeps one weak-link flag once a walk has made it; walks after that allocate nothing.
// A list and its walks belong to one thread; only the flag's count is atomic.

#ifndef APP_HOST_LISTENER_LIST_H_
#define APP_HOST_LISTENER_LIST_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "base/memory/weak_link.h"

namespace app {

class ListenerIteratorBase;

// The untyped list under ListenerList<Observer>. An all-zero list is a valid empty list.
class ListenerListBase {
 public:
  ListenerListBase(const ListenerListBase&) = delete;
  ListenerListBase& operator=(const ListenerListBase&) = delete;

  // A link that reads as dead once the list is destroyed. Reuses the list's flag while it is
  // valid; makes it on first use.
  base::WeakLink<ListenerListBase> GetWeakLink();

  // Removes the null entries left by walks, keeping the order of the others.
  void Compact();

  // Entries, nulled ones included.
  size_t size() const { return entries_.size(); }
  // The walks of this list now running (nested ones counted each).
  int32_t iteration_depth() const { return iteration_depth_; }
  // True when no live observer is present.
  bool IsEmpty() const;

  const void* weak_flag_for_testing() const { return flag_; }
  const void* entry_storage_for_testing() const { return entries_.data(); }

 protected:
  explicit ListenerListBase(bool existing_only) : existing_only_(existing_only) {}
  // Frees the entries and invalidates the flag, so running walks see the list as gone.
  ~ListenerListBase();

  // Appends unless the pointer is already present.
  void AddEntry(void* observer);
  // Nulls the first equal entry during a walk, else erases it; an absent observer changes
  // nothing.
  void RemoveEntry(const void* observer);
  bool HasEntry(const void* observer) const;

 private:
  friend class ListenerIteratorBase;

  base::WeakLinkFlag* flag_ = nullptr;
  std::vector<void*> entries_;
  int32_t iteration_depth_ = 0;
  bool existing_only_ = false;
};

// One running walk over a ListenerListBase; lives on the stack of the notifying code.
class ListenerIteratorBase {
 public:
  // The all-zero iterator of an empty list: not live, and the list's depth is left alone.
  ListenerIteratorBase() = default;
  // Begins a walk of a non-empty list at its first live entry and counts it in the list's depth.
  explicit ListenerIteratorBase(ListenerListBase* list);
  ListenerIteratorBase(ListenerIteratorBase&& other) noexcept;
  ListenerIteratorBase& operator=(ListenerIteratorBase&&) = delete;
  // Ends the walk: when the list still lives, lowers its depth and compacts it at depth 0.
  ~ListenerIteratorBase();

  // True while the list lives.
  bool IsLive() const { return link_.get() != nullptr; }
  // True when the list is gone or the walk has passed its effective end.
  bool AtEnd() const;
  // Moves past the current entry and the nulls after it.
  void Advance();
  // Moves the index forward past null entries.
  void SkipRemoved();

  uint64_t index() const { return index_; }

 protected:
  // The entry at the index; only valid when !AtEnd().
  void* CurrentEntry() const { return link_.get()->entries_[index_]; }

 private:
  uint64_t EffectiveEnd() const;

  base::WeakLink<ListenerListBase> link_;
  uint64_t index_ = 0;
  uint64_t limit_ = 0;
};

template <typename Observer>
class ListenerIterator : public ListenerIteratorBase {
 public:
  using ListenerIteratorBase::ListenerIteratorBase;
  Observer* Current() const { return static_cast<Observer*>(CurrentEntry()); }
};

template <typename Observer>
class ListenerList : public ListenerListBase {
 public:
  enum class Policy { kIncludeAdded, kExistingOnly };

  explicit ListenerList(Policy policy = Policy::kIncludeAdded)
      : ListenerListBase(policy == Policy::kExistingOnly) {}

  void Add(Observer* observer) { AddEntry(observer); }
  void Remove(const Observer* observer) { RemoveEntry(observer); }
  bool Has(const Observer* observer) const { return HasEntry(observer); }

  // A walk from the first live entry; the all-zero iterator when the list holds no entry.
  ListenerIterator<Observer> BeginIteration() {
    if (size() == 0) return ListenerIterator<Observer>();
    return ListenerIterator<Observer>(this);
  }

  // Calls (observer->*method)(args...) on every live entry by the rules above; the arguments are
  // passed to each observer as lvalues.
  template <typename Method, typename... Args>
  void Notify(Method method, Args&&... args) {
    for (ListenerIterator<Observer> it = BeginIteration(); !it.AtEnd(); it.Advance()) {
      (it.Current()->*method)(args...);
    }
  }
};

}  // namespace app

#endif  // APP_HOST_LISTENER_LIST_H_
