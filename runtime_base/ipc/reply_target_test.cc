/*
 * Checks who is told when a reply target is destroyed, with a target whose Send does nothing and
 * watchers that append their names to one shared list. The order of the names is thus the order of
 * the calls, and a name that appears twice would show a double call.
 */
#include "runtime_base/ipc/reply_target.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

class Target final : public ReplyTarget {
 public:
  bool Send(std::unique_ptr<HostMessage>) override { return true; }
};

class Watcher final : public ReplyTargetObserver {
 public:
  Watcher(std::string name, std::vector<std::string>* told) : name_(std::move(name)), told_(told) {}
  void OnReplyTargetDestroyed() override { told_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* told_;
};

TEST(ReplyTargetTest, ObserversAreToldOnceInOrderUnlessTheyLeftFirst) {
  std::vector<std::string> told;
  // These outlive the inner block, because the target's destructor calls the watchers at its
  // closing brace.
  Watcher first("first", &told), second("second", &told), gone("gone", &told);
  {
    Target target;
    target.AddReplyTargetObserver(&first);
    target.AddReplyTargetObserver(&gone);
    target.AddReplyTargetObserver(&second);
    target.AddReplyTargetObserver(&first);  // already there
    EXPECT_EQ(target.reply_target_observer_count(), 3u);
    target.RemoveReplyTargetObserver(&gone);
    target.RemoveReplyTargetObserver(&gone);  // not there any more
    EXPECT_EQ(target.reply_target_observer_count(), 2u);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace runtime_base
