// ObserverRoster: the single-threaded list of observers that an object tells about its events,
// safe to change and even to destroy while a notification walks it.
//
//   class Loop {
//    public:
//     void AddObserver(LoopObserver* observer) { observers_.AddObserver(observer); }
//     void RemoveObserver(LoopObserver* observer) { observers_.RemoveObserver(observer); }
//     void RunTask(...) { observers_.Notify(&LoopObserver::WillRunTask, task); }
//    private:
//     base::ObserverRoster<LoopObserver> observers_;
//   };
//
// During a walk, removing an observer only nulls its entry (so it is not called again in that
// walk), and the list is compacted when the outermost walk ends. Observers added during a walk are
// called in the same walk, unless the roster was made with kExistingOnly. Each walk holds a
// WeakLink to the roster and ends quietly when an observer destroys the roster under it. The
// roster does not own its observers. A roster and its walks belong to one thread.

#ifndef BASE_TASKS_OBSERVER_ROSTER_H_
#define BASE_TASKS_OBSERVER_ROSTER_H_

#include <stdint.h>

#include <vector>

#include "base/memory/weak_link.h"

namespace base {

// The untyped list under ObserverRoster<Observer>.
class ObserverRosterBase {
 public:
  enum class Policy {
    kIncludeAdded,  // a walk also visits observers added while it runs (the default)
    kExistingOnly,  // a walk visits only the observers present when it began
  };

  ObserverRosterBase(const ObserverRosterBase&) = delete;
  ObserverRosterBase& operator=(const ObserverRosterBase&) = delete;

  // True when no observer is present (entries nulled by a running walk do not count).
  // Optimization: a roster that never held an observer answers inline (loops ask before every
  // task).
  bool IsEmpty() const { return observers_.empty() || HoldsOnlyNullEntries(); }

 protected:
  explicit ObserverRosterBase(Policy policy) : existing_only_(policy == Policy::kExistingOnly) {}
  // Invalidates the walks' links first, so walks in progress see the roster as gone.
  ~ObserverRosterBase() { issuer_.Invalidate(); }

  void AddEntry(void* observer);
  void RemoveEntry(const void* observer);
  bool HasEntry(const void* observer) const;

 private:
  friend class ObserverRosterWalkBase;

  // Drops the null entries, keeping the order of the others.
  void Compact();
  bool HoldsOnlyNullEntries() const;

  WeakLinkIssuer issuer_;
  std::vector<void*> observers_;
  int32_t walk_depth_ = 0;
  bool existing_only_;
};

// A walk in progress over an ObserverRosterBase; lives on the stack of the notifying code.
class ObserverRosterWalkBase {
 public:
  // Begins the walk at the first present observer.
  explicit ObserverRosterWalkBase(ObserverRosterBase* roster);
  ObserverRosterWalkBase(const ObserverRosterWalkBase&) = delete;
  ObserverRosterWalkBase& operator=(const ObserverRosterWalkBase&) = delete;
  // Ends the walk; the outermost walk of a roster that is still alive compacts it.
  ~ObserverRosterWalkBase();

  // True when the roster is gone or every entry has been visited.
  bool AtEnd() const;
  // Moves to the next present observer.
  void Advance();

 protected:
  // The current observer, or null at the end.
  void* CurrentEntry() const;

 private:
  uint64_t EffectiveEnd(const ObserverRosterBase* roster) const;
  void SkipAbsent(const ObserverRosterBase* roster);

  WeakLink<ObserverRosterBase> roster_;
  uint64_t index_ = 0;
  uint64_t end_bound_;
};

template <typename Observer>
class ObserverRoster : public ObserverRosterBase {
 public:
  explicit ObserverRoster(Policy policy = Policy::kIncludeAdded) : ObserverRosterBase(policy) {}

  // Adds the observer at the end; an observer that is already present stays where it is.
  void AddObserver(Observer* observer) { AddEntry(observer); }
  // Removes the observer; an absent one is ignored.
  void RemoveObserver(const Observer* observer) { RemoveEntry(observer); }
  bool HasObserver(const Observer* observer) const { return HasEntry(observer); }

  // Calls (observer->*method)(args...) on each observer in order, by the rules above. The
  // arguments are passed to every observer as lvalues.
  template <typename Method, typename... Args>
  void Notify(Method method, Args&&... args) {
    for (Walk walk(this); !walk.AtEnd(); walk.Advance()) (walk.Current()->*method)(args...);
  }

  class Walk : public ObserverRosterWalkBase {
   public:
    explicit Walk(ObserverRoster* roster) : ObserverRosterWalkBase(roster) {}
    Observer* Current() const { return static_cast<Observer*>(CurrentEntry()); }
  };
};

}  // namespace base

#endif  // BASE_TASKS_OBSERVER_ROSTER_H_
