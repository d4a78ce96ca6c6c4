/*
 * Checks how a roster behaves when its observers change it in the middle of a notification. The
 * observers write their name and the event value into a shared log and then run an optional action
 * that adds, removes or destroys, and the tests compare the log with the expected call order. Two
 * tests also drive a Walk by hand, which shows the walk's position between calls.
 */
#include "base/tasks/observer_roster.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

class Observer;
using OneThreadRoster = ObserverRoster<Observer>;

// An observer that records its calls and can be told to change the roster while called.
class Observer {
 public:
  explicit Observer(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}

  void OnEvent(int value) {
    // The call is logged before the action runs, so it is on record even when the action destroys
    // the roster. Name a with value 1 gives "a1".
    log_->push_back(name_ + std::to_string(value));
    if (action) action();
  }

  std::function<void()> action;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class ObserverRosterTest : public testing::Test {
 protected:
  // The unique_ptr elements keep the returned raw pointers valid when the vector grows. The tests'
  // rosters are locals, so they are gone before the fixture's observers are.
  Observer* Make(const std::string& name) {
    observers_.push_back(std::make_unique<Observer>(name, &log_));
    return observers_.back().get();
  }

  std::vector<std::string> log_;
  std::vector<std::unique_ptr<Observer>> observers_;
};

TEST_F(ObserverRosterTest, NotifiesInOrderAndKeepsOneEntryPerObserver) {
  OneThreadRoster roster;
  Observer* a = Make("a");
  Observer* b = Make("b");
  roster.AddObserver(a);
  roster.AddObserver(b);
  // Adding a again must neither move nor duplicate it: a move would log b1, a1 and a second entry
  // would log a1, b1, a1.
  roster.AddObserver(a);
  roster.Notify(&Observer::OnEvent, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a1", "b1"}));
  roster.RemoveObserver(a);
  roster.RemoveObserver(a);
  EXPECT_FALSE(roster.HasObserver(a));
  roster.Notify(&Observer::OnEvent, 2);
  EXPECT_EQ(log_.back(), "b2");
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(ObserverRosterTest, ObserverRemovingItselfIsNotCalledAgainAndLeavesNoHole) {
  OneThreadRoster roster;
  Observer* a = Make("a");
  Observer* b = Make("b");
  Observer* c = Make("c");
  for (Observer* observer : {a, b, c}) roster.AddObserver(observer);
  // b is called before c, so removing c here takes away its turn and c1 must not appear.
  b->action = [&] {
    roster.RemoveObserver(b);
    roster.RemoveObserver(c);
  };
  roster.Notify(&Observer::OnEvent, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_FALSE(roster.IsEmpty());

  // Compacted after the walk: a walk over the rest visits exactly one entry.
  int visited = 0;
  for (OneThreadRoster::Walk walk(&roster); !walk.AtEnd(); walk.Advance()) {
    EXPECT_EQ(walk.Current(), a);
    ++visited;
  }
  EXPECT_EQ(visited, 1);
}

TEST_F(ObserverRosterTest, AddedDuringAWalkIsCalledUnlessExistingOnly) {
  for (auto policy :
       {OneThreadRoster::Policy::kIncludeAdded, OneThreadRoster::Policy::kExistingOnly}) {
    SCOPED_TRACE(policy == OneThreadRoster::Policy::kIncludeAdded ? "include added"
                                                                  : "existing only");
    log_.clear();
    OneThreadRoster roster(policy);
    Observer* a = Make("a");
    Observer* late = Make("late");
    // Under both policies late enters the list during the walk; the policy decides only whether
    // this walk still reaches it.
    a->action = [&] { roster.AddObserver(late); };
    roster.AddObserver(a);
    roster.Notify(&Observer::OnEvent, 1);
    if (policy == OneThreadRoster::Policy::kIncludeAdded) {
      EXPECT_EQ(log_, (std::vector<std::string>{"a1", "late1"}));
    } else {
      EXPECT_EQ(log_, (std::vector<std::string>{"a1"}));
    }
    EXPECT_TRUE(roster.HasObserver(late));
  }
}

TEST_F(ObserverRosterTest, ObserverDestroyingTheRosterEndsTheWalk) {
  auto roster = std::make_unique<OneThreadRoster>();
  Observer* a = Make("a");
  Observer* b = Make("b");
  roster->AddObserver(a);
  roster->AddObserver(b);
  // The lambda belongs to a, which the fixture owns, so it outlives the roster that it destroys
  // while running.
  a->action = [&] { roster.reset(); };
  roster->Notify(&Observer::OnEvent, 1);
  EXPECT_EQ(roster, nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"a1"}));
}

TEST_F(ObserverRosterTest, NestedWalksCompactOnlyAtTheOutermostEnd) {
  OneThreadRoster roster;
  Observer* a = Make("a");
  Observer* b = Make("b");
  roster.AddObserver(a);
  roster.AddObserver(b);
  OneThreadRoster::Walk outer(&roster);
  // The outer walk stands on a, so this removal nulls entry 0. Erasing it would move b to index 0,
  // and the next Advance of the outer walk would pass b by.
  roster.RemoveObserver(a);
  {
    OneThreadRoster::Walk inner(&roster);
    EXPECT_EQ(inner.Current(), b);  // the nulled entry is skipped
  }
  // The inner end did not compact: the outer walk's index still points at the nulled entry.
  EXPECT_EQ(outer.Current(), nullptr);
  outer.Advance();
  EXPECT_EQ(outer.Current(), b);
  outer.Advance();
  EXPECT_TRUE(outer.AtEnd());
}

}  // namespace
}  // namespace base
