/*
 * Hands work to the process's thread pool and keeps no state of its own. The posting functions
 * fill in default traits or a zero delay and end in the same delayed-post call of the pool. A task
 * with a reply goes through a small poster object that leads back to that path with the given
 * traits.
 */
#include "base/tasks/pool_posting.h"

#include <utility>

#include "base/check/check.h"
#include "base/tasks/post_task_with_reply.h"
#include "base/tasks/thread_pool.h"

namespace base {

namespace {

// The pool is looked up at each call, and a missing one stops the program here, before a caller
// could use a null pointer.
ThreadPool* Pool() {
  ThreadPool* pool = GetThreadPoolInstance();
  KILN_CHECK(pool != nullptr, "posting to the thread pool before it exists");
  return pool;
}

// Posts through PostPoolTaskWithTraits with fixed traits.
class PoolTraitsPoster final : public TaskPoster {
 public:
  explicit PoolTraitsPoster(const TaskTraits& traits) : traits_(traits) {}
  bool PostTask(const CodeLocation& location, BoundCallback task) override {
    // The function called here reports no result, so true means handed over, not that the task
    // will run.
    PostPoolTaskWithTraits(location, traits_, std::move(task));
    return true;
  }

 private:
  const TaskTraits traits_;
};

}  // namespace

void PostPoolTask(const CodeLocation& location, BoundCallback task) {
  PostDelayedPoolTask(location, std::move(task), Duration());
}

void PostDelayedPoolTask(const CodeLocation& location, BoundCallback task, Duration delay) {
  Pool()->PostDelayedTaskWithTraits(location, TaskTraits(), std::move(task), delay);
}

void PostPoolTaskWithTraits(const CodeLocation& location, const TaskTraits& traits,
                            BoundCallback task) {
  Pool()->PostDelayedTaskWithTraits(location, traits, std::move(task), Duration());
}

bool PostPoolTaskWithTraitsAndReply(const CodeLocation& location, const TaskTraits& traits,
                                    BoundCallback task, BoundCallback reply) {
  PoolTraitsPoster poster(traits);
  return PostTaskThenReplyVia(&poster, location, std::move(task), std::move(reply));
}

RefPtr<TaskRunner> CreatePoolSequencedTaskRunner(const TaskTraits& traits) {
  return Pool()->CreateSequencedRunner(traits);
}

RefPtr<TaskRunner> CreatePoolDedicatedTaskRunner(const TaskTraits& traits, int32_t thread_mode) {
  return Pool()->CreateDedicatedRunner(traits, thread_mode);
}

}  // namespace base
