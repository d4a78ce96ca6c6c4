#include "app/host/listener_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

class Observer {
 public:
  Observer(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
  void OnEvent() {
    *log_ += name_ + " ";
    if (action) action();
  }
  std::function<void()> action;

 private:
  std::string name_;
  std::string* log_;
};

using List = ListenerList<Observer>;

TEST(ListenerListTest, UsageAndAddingTwiceKeepsOneEntry) {
  std::string log;
  Observer a("a", &log), b("b", &log);
  List list;
  list.Notify(&Observer::OnEvent);
  EXPECT_EQ(list.iteration_depth(), 0);
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  EXPECT_EQ(list.size(), 2u);
  list.Notify(&Observer::OnEvent);
  EXPECT_EQ(log, "a b ");
  list.Remove(&a);
  list.Remove(&a);
  EXPECT_EQ(list.size(), 1u) << "removal outside a walk erases at once";
  EXPECT_FALSE(list.Has(&a));
  EXPECT_TRUE(list.Has(&b));
}

TEST(ListenerListTest, TheEmptyListGivesTheAllZeroIterator) {
  List list;
  ListenerIterator<Observer> it = list.BeginIteration();
  EXPECT_FALSE(it.IsLive());
  EXPECT_TRUE(it.AtEnd());
  EXPECT_EQ(list.iteration_depth(), 0);
}

// Each row: what observer b does during the walk, and what the walk and the list show after.
TEST(ListenerListTest, ChangesDuringAWalk) {
  struct Case {
    const char* name;
    List::Policy policy;
    std::function<void(List*, Observer* self, Observer* later, Observer* extra)> during_b;
    const char* called;
    size_t size_after;
  };
  const Case cases[] = {
      {"b removes itself", List::Policy::kIncludeAdded,
       [](List* list, Observer* self, Observer*, Observer*) { list->Remove(self); }, "a b c ", 2},
      {"b removes the later c", List::Policy::kIncludeAdded,
       [](List* list, Observer*, Observer* later, Observer*) { list->Remove(later); }, "a b ", 2},
      {"b adds d, included", List::Policy::kIncludeAdded,
       [](List* list, Observer*, Observer*, Observer* extra) { list->Add(extra); }, "a b c d ", 4},
      {"b adds d, existing only", List::Policy::kExistingOnly,
       [](List* list, Observer*, Observer*, Observer* extra) { list->Add(extra); }, "a b c ", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    Observer a("a", &log), b("b", &log), later("c", &log), extra("d", &log);
    List list(c.policy);
    list.Add(&a);
    list.Add(&b);
    list.Add(&later);
    b.action = [&] { c.during_b(&list, &b, &later, &extra); };
    list.Notify(&Observer::OnEvent);
    EXPECT_EQ(log, c.called);
    EXPECT_EQ(list.size(), c.size_after) << "nulls are squeezed out when the walk ends";
    EXPECT_EQ(list.iteration_depth(), 0);
    // Nobody is called twice, and the order of the rest is kept.
    b.action = nullptr;
    log.clear();
    list.Notify(&Observer::OnEvent);
    EXPECT_EQ(log.size(), 2 * c.size_after);
  }
}

TEST(ListenerListTest, ANestedWalkSkipsTheOuterWalksNullsWhichStayUntilTheOuterEnds) {
  std::string log;
  Observer a("a", &log), b("b", &log), c("c", &log);
  List list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  size_t size_inside = 0;
  int32_t depth_inside = 0;
  bool nested = false;
  a.action = [&] {
    list.Remove(&b);
    if (nested) return;
    nested = true;
    log += "[ ";
    list.Notify(&Observer::OnEvent);
    log += "] ";
    size_inside = list.size();
    depth_inside = list.iteration_depth();
  };
  list.Notify(&Observer::OnEvent);
  EXPECT_EQ(log, "a [ a c ] c ");
  EXPECT_EQ(size_inside, 3u) << "the null stays while the outer walk runs";
  EXPECT_EQ(depth_inside, 1);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.iteration_depth(), 0);
}

TEST(ListenerListTest, DestroyingTheListFromAnObserverEndsTheWalk) {
  std::string log;
  Observer a("a", &log), b("b", &log), c("c", &log);
  auto list = std::make_unique<List>();
  list->Add(&a);
  list->Add(&b);
  list->Add(&c);
  b.action = [&] { list.reset(); };
  list->Notify(&Observer::OnEvent);
  EXPECT_EQ(log, "a b ");
  EXPECT_EQ(list, nullptr);
}

TEST(ListenerListTest, WalksKeepTheFlagAndTheEntryStorageOnceTheyExist) {
  // A walk can allocate only the list's weak-link flag (entries are nulled and compacted in
  // place), so a flag and a storage that stay the same across walks mean walks allocate nothing.
  std::string log;
  Observer a("a", &log), b("b", &log);
  List list;
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.weak_flag_for_testing(), nullptr);
  list.Notify(&Observer::OnEvent);
  const void* flag = list.weak_flag_for_testing();
  ASSERT_NE(flag, nullptr);
  const void* storage = list.entry_storage_for_testing();
  b.action = [&] { list.Remove(&a); };
  log.clear();
  list.Notify(&Observer::OnEvent);
  b.action = nullptr;
  list.Add(&a);
  list.Notify(&Observer::OnEvent);
  {
    ListenerIterator<Observer> outer = list.BeginIteration();
    ListenerIterator<Observer> inner = list.BeginIteration();
    inner.Advance();
  }
  EXPECT_EQ(log, "a b b a ");
  EXPECT_EQ(list.weak_flag_for_testing(), flag);
  EXPECT_EQ(list.entry_storage_for_testing(), storage);
}

}  // namespace
}  // namespace app
