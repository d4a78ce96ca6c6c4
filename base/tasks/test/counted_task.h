// Test tasks that count their destruction, so tests see that every task was released, run or not.
//
//   std::atomic<int> destroyed{0};
//   runner->PostTask(KILN_FROM_HERE, base::CountedTask([&] { ran++; }, &destroyed));
//   ...
//   EXPECT_EQ(destroyed.load(), 1);
//
// Any thread.

#ifndef BASE_TASKS_TEST_COUNTED_TASK_H_
#define BASE_TASKS_TEST_COUNTED_TASK_H_

#include <atomic>
#include <functional>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/bound_callback.h"

namespace base {

// Adds one to its counter when destroyed (a moved-from one does not count).
struct DestroyCounter {
  explicit DestroyCounter(std::atomic<int>* counter) : counter(counter) {}
  DestroyCounter(DestroyCounter&& other) noexcept
      : counter(std::exchange(other.counter, nullptr)) {}
  ~DestroyCounter() {
    if (counter) counter->fetch_add(1);
  }
  std::atomic<int>* counter;
};

// A task that runs `body`; `destroyed`, when given, counts the task's destruction.
inline BoundCallback CountedTask(std::function<void()> body,
                                 std::atomic<int>* destroyed = nullptr) {
  return BindOnce([](std::function<void()> run, DestroyCounter) { run(); }, std::move(body),
                  DestroyCounter(destroyed));
}

// The short name the task tests post counted tasks under.
inline BoundCallback Task(std::function<void()> body, std::atomic<int>* destroyed = nullptr) {
  return CountedTask(std::move(body), destroyed);
}

}  // namespace base

#endif  // BASE_TASKS_TEST_COUNTED_TASK_H_
