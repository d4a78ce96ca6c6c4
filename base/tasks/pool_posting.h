// Posting to the process's thread pool (base/tasks/thread_pool.h): tasks with or without traits and
// delay, a task with a reply to the posting thread, and sequenced or dedicated runners.
//
//   base::PostPoolTask(KILN_FROM_HERE, std::move(task));     // default traits
//   base::PostPoolTaskWithTraitsAndReply(KILN_FROM_HERE, base::TaskTraits().MayBlock(),
//                                        std::move(load), std::move(show));   // show runs here
//   base::RefPtr<base::TaskRunner> runner = base::CreatePoolSequencedTaskRunner(traits);
//
// The pool must exist (GetThreadPoolInstance); any thread may post.

#ifndef BASE_TASKS_POOL_POSTING_H_
#define BASE_TASKS_POOL_POSTING_H_

#include <stdint.h>

#include "base/callback/bound_callback.h"
#include "base/callback/code_location.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_traits.h"
#include "base/time/time_values.h"

namespace base {

void PostPoolTask(const CodeLocation& location, BoundCallback task);
void PostDelayedPoolTask(const CodeLocation& location, BoundCallback task, Duration delay);
void PostPoolTaskWithTraits(const CodeLocation& location, const TaskTraits& traits,
                            BoundCallback task);
// The reply runs on the posting thread's ordered runner once the task has run.
bool PostPoolTaskWithTraitsAndReply(const CodeLocation& location, const TaskTraits& traits,
                                    BoundCallback task, BoundCallback reply);
RefPtr<TaskRunner> CreatePoolSequencedTaskRunner(const TaskTraits& traits);
RefPtr<TaskRunner> CreatePoolDedicatedTaskRunner(const TaskTraits& traits, int32_t thread_mode);

}  // namespace base

#endif  // BASE_TASKS_POOL_POSTING_H_
