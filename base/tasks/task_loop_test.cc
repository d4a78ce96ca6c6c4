/*
 * Exercises the loop on the test thread, repeating each parameterized case for the three pump
 * types. Many tests post closures that append to a local vector, run the loop until it is idle or
 * told to quit, and compare the recorded order. Others call the loop's immediate, delayed and idle
 * steps by hand, so that the state between two steps can be checked. Tests about binding or
 * teardown make their loop in an inner block, with the observers and counters declared outside it
 * because the loop's destructor still uses them.
 */
#include "base/tasks/task_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/thread_with_loop.h"
#include "base/threads/os_thread.h"
#include "base/time/fine_timer_period.h"
#include "win/desktop/message_queue.h"

namespace base {
namespace {

uint32_t CurrentThreadId() { return OsThread::CurrentId(); }

// Counts its destructions; a bound argument whose release is observable.
struct DestructionCounter {
  explicit DestructionCounter(int* count) : count(count) {}
  // Moving nulls the source's pointer, so the empty shells left behind as a callback travels
  // through the queues do not count. Only the object that holds the pointer last adds one.
  DestructionCounter(DestructionCounter&& other) noexcept
      : count(std::exchange(other.count, nullptr)) {}
  ~DestructionCounter() {
    if (count != nullptr) ++*count;
  }
  int* count;
};

// The result becomes part of the test's name, so it must be unique for each parameter and hold
// only characters that gtest accepts there.
std::string PumpName(const testing::TestParamInfo<int32_t>& info) {
  switch (info.param) {
    case TaskLoop::kTypeUi:
      return "WindowMessages";
    case TaskLoop::kTypeIo:
      return "CompletionPort";
    default:
      return "PlainEvent";
  }
}

// Every loop behaviour holds for all three pump kinds. These tests make, and destroy, their own
// loops on the test thread.
class TaskLoopLifetimeTest : public testing::TestWithParam<int32_t> {
 protected:
  void TearDown() override {
    // A window-message loop may leave a quit message behind for the next test on this thread.
    win::MSG message;
    // The null window and zero bounds match every message of this thread, and the call returns
    // zero without waiting once none is left. In TaskLoopTest the loop is still alive here,
    // because gtest destroys the fixture only after TearDown.
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
    }
  }
};

// These run the test thread's one loop.
class TaskLoopTest : public TaskLoopLifetimeTest {
 protected:
  // Bound to the test thread as the fixture is constructed. Each test gets a new fixture, so
  // queued tasks and observers never carry over from one test to the next.
  TaskLoop loop_{GetParam()};
};

const auto kAllPumps =
    testing::Values(TaskLoop::kTypeDefault, TaskLoop::kTypeUi, TaskLoop::kTypeIo);
INSTANTIATE_TEST_SUITE_P(AllPumps, TaskLoopLifetimeTest, kAllPumps, PumpName);
// A derived fixture does not inherit the instantiation of its base, so each of the two suites
// needs its own.
INSTANTIATE_TEST_SUITE_P(AllPumps, TaskLoopTest, kAllPumps, PumpName);

// The thread's loop is the one bound to it, from binding until its destruction, and a later loop
// of the same thread takes its place; other threads see none.
TEST_P(TaskLoopLifetimeTest, TheThreadsLoopIsTheBoundOneUntilItIsDestroyed) {
  ASSERT_EQ(GetCurrentTaskLoop(), nullptr);
  {
    // Passing a factory, even an empty one, selects the constructor that leaves the loop unbound;
    // the empty one lets the type choose the pump.
    TaskLoop loop(GetParam(), TaskLoop::PumpFactory());
    EXPECT_EQ(GetCurrentTaskLoop(), nullptr) << "not bound yet";
    loop.AttachToCurrentThread();
    EXPECT_EQ(GetCurrentTaskLoop(), &loop);
    // The inline getter reads a thread-local word kept beside the slot's cell, so both are
    // compared here and again after destruction, to catch one being updated without the other.
    EXPECT_EQ(GetTaskLoopSlot()->Get(), &loop);
  }
  EXPECT_EQ(GetCurrentTaskLoop(), nullptr);
  EXPECT_EQ(GetTaskLoopSlot()->Get(), nullptr);
  TaskLoop second(GetParam());
  EXPECT_EQ(GetCurrentTaskLoop(), &second);
  // Starts out non-null so that the final null can only have been written by the other thread.
  TaskLoop* seen_elsewhere = &second;
  std::thread other([&seen_elsewhere] { seen_elsewhere = GetCurrentTaskLoop(); });
  other.join();
  EXPECT_EQ(seen_elsewhere, nullptr);
}

TEST_P(TaskLoopTest, ATaskPostedFromAnotherThreadRunsOnTheLoopThread) {
  EXPECT_EQ(GetCurrentTaskLoop(), &loop_);
  EXPECT_TRUE(loop_.task_runner()->IsCurrentSequence());
  uint32_t ran_on = 0;
  // Made before the poster starts, because the task captures it. It does not matter whether the
  // post lands before or after Run begins: the task is queued either way, and quitting happens on
  // the loop's thread.
  LoopRun run;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  std::thread poster([&] {
    EXPECT_FALSE(runner->IsCurrentSequence());
    runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                       ran_on = CurrentThreadId();
                       run.Quit();
                     }));
  });
  run.Run();
  poster.join();
  EXPECT_EQ(ran_on, CurrentThreadId());
}

TEST_P(TaskLoopTest, ImmediateTasksRunInPostingOrder) {
  std::vector<int> order;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      runner->PostTask(KILN_FROM_HERE, BindOnce([&order, i] { order.push_back(i); }));
    }
  });
  // Joining first puts all 100 posts ahead of the run. Otherwise the loop could find itself idle
  // between two posts and stop early.
  poster.join();
  RunLoopUntilIdle();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

// Records the sequence number of every task the loop runs, in run order.
struct SequenceRecorder : TaskLoop::TaskRunObserver {
  void WillRunTask(const QueuedTask& task) override { numbers.push_back(task.sequence_number); }
  void DidRunTask(const QueuedTask&) override {}
  std::vector<int32_t> numbers;
};

// Another thread that posts one task each time it is asked, and tells when the post returned.
class StepPoster {
 public:
  // The thread runs one round per request: wait on asked_, post, release posted_. The two
  // semaphores hand control back and forth, so the done flag needs no atomics, and the name
  // counter is touched by this thread alone.
  StepPoster(RefPtr<TaskRunner> runner, std::vector<std::string>* order)
      : thread_([this, runner, order] {
          for (;;) {
            asked_.acquire();
            if (done_) return;
            const std::string name = "remote " + std::to_string(next_++);
            runner->PostTask(KILN_FROM_HERE, BindOnce([order, name] { order->push_back(name); }));
            posted_.release();
          }
        }) {}
  ~StepPoster() {
    // Set before the release, so the thread sees it when its acquire returns and leaves without
    // posting. The join then ensures that no member is used after it is gone.
    done_ = true;
    asked_.release();
    thread_.join();
  }
  // Returns once the other thread's post has returned.
  void PostOne() {
    asked_.release();
    // Waiting for the post to return fixes its place relative to the caller's own posts, which
    // makes the expected order exact rather than a matter of timing.
    posted_.acquire();
  }

 private:
  std::binary_semaphore asked_{0};
  std::binary_semaphore posted_{0};
  bool done_ = false;
  int next_ = 0;
  // Declared last so that the semaphores and flags exist before the thread that uses them starts.
  std::thread thread_;
};

// Posts from the loop's own thread and from another thread, handed off one by one, run in the
// order they were made, and observers see their numbers in that order, one apart.
TEST_P(TaskLoopTest, PostsFromTheLoopThreadAndAnotherRunInOnePostingOrder) {
  std::vector<std::string> order;
  SequenceRecorder recorder;
  loop_.AddTaskRunObserver(&recorder);
  RefPtr<TaskRunner> runner = loop_.task_runner();
  auto post_local = [&](const std::string& name) {
    runner->PostTask(KILN_FROM_HERE, BindOnce([&order, name] { order.push_back(name); }));
  };
  {
    StepPoster other(runner, &order);
    // Before any run, then from inside a task, with local tasks queued ahead of the other
    // thread's and behind them.
    post_local("local 0");
    other.PostOne();
    post_local("local 1");
    // This task is the fourth post. "remote 1" is posted after it but before the run, so it
    // precedes everything posted from inside the task, beginning with "remote 2".
    runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                       other.PostOne();
                       post_local("local 2");
                       post_local("local 3");
                       other.PostOne();
                       other.PostOne();
                       post_local("local 4");
                     }));
    other.PostOne();
    RunLoopUntilIdle();
  }
  loop_.RemoveTaskRunObserver(&recorder);
  EXPECT_EQ(order,
            (std::vector<std::string>{"local 0", "remote 0", "local 1", "remote 1", "remote 2",
                                      "local 2", "local 3", "remote 3", "remote 4", "local 4"}));
  // The ten named tasks plus the unnamed one that posts from inside the run.
  ASSERT_EQ(recorder.numbers.size(), 11u);
  // Steps of exactly one mean that local posts and the other thread's draw their numbers from a
  // single sequence.
  for (size_t i = 1; i < recorder.numbers.size(); ++i) {
    EXPECT_EQ(recorder.numbers[i], recorder.numbers[i - 1] + 1) << i;
  }
}

// Free-running posts from both threads at once: whatever the interleaving, each thread's tasks
// run in its own order and every task runs in the order of the numbers it was given.
TEST_P(TaskLoopTest, ConcurrentLocalAndOtherThreadPostsRunInNumberOrder) {
  constexpr int kEach = 20000;
  std::vector<int> local_order;
  std::vector<int> remote_order;
  SequenceRecorder recorder;
  loop_.AddTaskRunObserver(&recorder);
  RefPtr<TaskRunner> runner = loop_.task_runner();
  std::binary_semaphore start{0};
  std::thread other([&] {
    // Holds the other thread back until the loop is already inside a task, so that the two bursts
    // of 20000 posts can overlap.
    start.acquire();
    for (int i = 0; i < kEach; ++i) {
      runner->PostTask(KILN_FROM_HERE, BindOnce([&remote_order, i] { remote_order.push_back(i); }));
    }
  });
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     start.release();
                     for (int i = 0; i < kEach; ++i) {
                       runner->PostTask(KILN_FROM_HERE,
                                        BindOnce([&local_order, i] { local_order.push_back(i); }));
                     }
                   }));
  // Runs, with the other thread's tasks arriving meanwhile, until all have run.
  LoopRun run;
  // Reposts itself until all 40000 tasks have run. Stopping when idle would not do, since the loop
  // may run dry while the other thread is between two posts. Both vectors are touched only by
  // tasks on the loop's thread, so reading their sizes needs no lock. The posted closures refer to
  // this object, which outlives them because the check that quits posts no successor.
  std::function<void()> check = [&] {
    if (local_order.size() + remote_order.size() == 2 * kEach) {
      run.Quit();
    } else {
      runner->PostTask(KILN_FROM_HERE, BindOnce([&] { check(); }));
    }
  };
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] { check(); }));
  run.Run();
  other.join();
  loop_.RemoveTaskRunObserver(&recorder);
  ASSERT_EQ(local_order.size(), static_cast<size_t>(kEach));
  ASSERT_EQ(remote_order.size(), static_cast<size_t>(kEach));
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(local_order[i], i);
    ASSERT_EQ(remote_order[i], i);
  }
  for (size_t i = 1; i < recorder.numbers.size(); ++i) {
    // Only strict growth is asserted, which is enough to show that no task overtook one with a
    // lower number.
    ASSERT_GT(recorder.numbers[i], recorder.numbers[i - 1]) << i;
  }
}

TEST_P(TaskLoopTest, DelayedTasksRunByRunTimeNotPostingOrder) {
  std::vector<std::string> order;
  LoopRun run;
  // Posted first but due last, and the one that quits, so the run cannot end before the other two
  // have had their turn.
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([&] {
                                       order.push_back("later");
                                       run.Quit();
                                     }),
                                     Duration::FromMilliseconds(30));
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([&] { order.push_back("sooner"); }),
                                     Duration::FromMilliseconds(5));
  loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { order.push_back("now"); }));
  run.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"now", "sooner", "later"}));
}

TEST_P(TaskLoopLifetimeTest, EqualRunTimesKeepPostingOrder) {
  // Two tasks at the largest delay share one run time; they are deleted, like run, in delayed
  // order when the loop goes away.
  std::vector<int> order;
  struct Recorder {
    Recorder(std::vector<int>* order, int id) : order(order), id(id) {}
    // Only the last holder of the pointer records its id, so each task adds one entry however
    // often its callback was moved.
    Recorder(Recorder&& other) noexcept
        : order(std::exchange(other.order, nullptr)), id(other.id) {}
    ~Recorder() {
      if (order != nullptr) order->push_back(id);
    }
    std::vector<int>* order;
    int id;
  };
  {
    // Left unbound at first, so the three posts simply collect in the incoming queue.
    TaskLoop other(GetParam(), TaskLoop::PumpFactory());
    for (int id = 0; id < 3; ++id) {
      other.task_runner()->PostTaskAfter(
          KILN_FROM_HERE, BindOnce([](const Recorder&) {}, Recorder(&order, id)), Duration::Max());
    }
    other.AttachToCurrentThread();
    // Runs nothing, as all three are delayed. The destructor's own reload fills the work queue,
    // not the heap, so this call is what subjects them to the heap's tie-breaking before they are
    // deleted.
    other.RunImmediateWork();  // moves them into the delayed heap
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_P(TaskLoopTest, AtMostOneImmediateTaskRunsPerCall) {
  int ran = 0;
  for (int i = 0; i < 3; ++i)
    loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { ++ran; }));
  // The result says whether a task ran: three calls return true with the count at 1, 2 and 3, and
  // the fourth finds nothing.
  for (int expected = 1; expected <= 3; ++expected) {
    EXPECT_TRUE(loop_.RunImmediateWork());
    EXPECT_EQ(ran, expected);
  }
  EXPECT_FALSE(loop_.RunImmediateWork());
}

TEST_P(TaskLoopTest, AnOverdueDelayedTaskRunsOnlyFromDelayedWork) {
  bool ran = false;
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([&] { ran = true; }),
                                     Duration::FromMicroseconds(1));
  // The delay is 1 microsecond and the spin lasts a full millisecond from here, so the task is
  // certainly overdue when the loop first looks at it.
  const MonotonicTime overdue = MonotonicTime::Now() + Duration::FromMilliseconds(1);
  while (MonotonicTime::Now() < overdue) {
  }
  // This call still moves the task from the incoming queue to the heap; without it the delayed
  // step below would find nothing.
  EXPECT_FALSE(loop_.RunImmediateWork());
  EXPECT_FALSE(ran);
  MonotonicTime next;
  EXPECT_TRUE(loop_.RunDueDelayedWork(&next));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(loop_.RunDueDelayedWork(&next));
  // A null time tells the pump that no delayed task is waiting.
  EXPECT_TRUE(next.IsNull());
}

TEST_P(TaskLoopTest, OuterRunTasksWaitForTheOuterRunsIdleWork) {
  std::vector<std::string> order;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     order.push_back("outer task begins");
                     EXPECT_FALSE(loop_.IsNested());
                     LoopRun nested;
                     // Posted before the two nested tasks yet expected last: the nested run meets
                     // it first, sets it aside in the deferred queue and goes on, and the
                     // outermost run picks it up once it is idle.
                     runner->PostOuterRunTask(KILN_FROM_HERE,
                                              BindOnce([&] { order.push_back("outer-run task"); }));
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                        order.push_back("nested task");
                                        EXPECT_TRUE(loop_.IsNested());
                                      }));
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                        order.push_back("nested quits");
                                        nested.Quit();
                                      }));
                     // Tasks are held back while another one runs. Without this the nested run
                     // would never reach the task that quits it and would wait forever.
                     loop_.AllowTasksInNestedRuns(true);
                     nested.Run();
                     order.push_back("outer task ends");
                   }));
  RunLoopUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"outer task begins", "nested task", "nested quits",
                                             "outer task ends", "outer-run task"}));
}

// A nested run takes local and other-thread tasks in their one order too, and the outer-run
// tasks posted from the loop's thread wait for the outer run.
TEST_P(TaskLoopTest, NestedRunsKeepThePostingOrderOfLocalAndOtherThreadTasks) {
  std::vector<std::string> order;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  StepPoster other(runner, &order);
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     LoopRun nested;
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] { order.push_back("local"); }));
                     runner->PostOuterRunTask(KILN_FROM_HERE,
                                              BindOnce([&] { order.push_back("outer-run"); }));
                     // The other thread only needs the queue, not a running loop, so blocking the
                     // loop's thread here cannot deadlock.
                     other.PostOne();
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                        order.push_back("nested quits");
                                        nested.Quit();
                                      }));
                     loop_.AllowTasksInNestedRuns(true);
                     nested.Run();
                     order.push_back("outer task ends");
                   }));
  RunLoopUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"local", "remote 0", "nested quits", "outer task ends",
                                             "outer-run"}));
}

TEST_P(TaskLoopTest, ANestedRunThatAllowsNoTasksRunsNone) {
  std::vector<std::string> order;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] { order.push_back("posted"); }));
                     LoopRun nested;
                     // With no tasks allowed, the nested run finds nothing to do at once, and this
                     // request turns that into its end. The posted task stays queued for the outer
                     // run.
                     nested.StopWhenIdle();
                     nested.Run();
                     order.push_back("nested run over");
                   }));
  RunLoopUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"nested run over", "posted"}));
}

TEST_P(TaskLoopTest, QuitBeforeRunMakesRunReturnAtOnce) {
  bool ran = false;
  // Still queued when the test body returns. The fixture's loop then deletes it unrun, so the
  // reference to the dead local is never used.
  loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { ran = true; }));
  LoopRun run;
  run.Quit();
  run.Run();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(run.running());
}

TEST_P(TaskLoopTest, QuittingTheOuterRunEndsItOnceTheNestedRunEnds) {
  std::vector<std::string> order;
  RefPtr<TaskRunner> runner = loop_.task_runner();
  LoopRun outer;
  runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                     LoopRun nested;
                     runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                        // The outer run is not the innermost, so this only marks
                                        // it. The nested run carries on to the next task, which
                                        // sees it still running and quits it; only then does the
                                        // outer run end too.
                                        outer.Quit();
                                        runner->PostTask(
                                            KILN_FROM_HERE, BindOnce([&] {
                                              order.push_back(nested.running() ? "nested still runs"
                                                                               : "nested ended");
                                              nested.Quit();
                                              // Posted after both runs were told to quit, so it
                                              // stays in the queue until the separate run at the
                                              // end of the test.
                                              runner->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                                                 order.push_back("too late");
                                                               }));
                                            }));
                                      }));
                     loop_.AllowTasksInNestedRuns(true);
                     nested.Run();
                     order.push_back("back in the outer task");
                   }));
  outer.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"nested still runs", "back in the outer task"}));
  RunLoopUntilIdle();
  EXPECT_EQ(order.back(), "too late");
}

TEST_P(TaskLoopLifetimeTest, ObserversSeeTasksNestedRunsAndTeardown) {
  struct Observer : TaskLoop::TaskRunObserver,
                    TaskLoop::NestedRunObserver,
                    TaskLoop::TeardownObserver {
    void WillRunTask(const QueuedTask& task) override { events.push_back("will run"); }
    void DidRunTask(const QueuedTask& task) override { events.push_back("did run"); }
    void OnBeginNestedRun() override { events.push_back("nested run"); }
    void WillDestroyCurrentLoop() override { events.push_back("teardown"); }
    std::vector<std::string> events;
  } observer;
  {
    TaskLoop loop(GetParam());
    loop.AddTaskRunObserver(&observer);
    loop.AddTaskRunObserver(&observer);  // kept once
    loop.AddNestedRunObserver(&observer);
    loop.AddTeardownObserver(&observer);
    loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] {
                                   LoopRun nested;
                                   nested.StopWhenIdle();
                                   nested.Run();
                                 }));
    RunLoopUntilIdle();
    // The other two registrations stay in place, so the teardown event must still arrive; the
    // observer is declared outside the block and outlives the loop.
    loop.RemoveTaskRunObserver(&observer);
  }
  // One "will run" shows that the second registration was ignored. The outermost run reports no
  // nested event, and the nested one reports between the two events of the task that started it.
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"will run", "nested run", "did run", "teardown"}));
}

TEST_P(TaskLoopLifetimeTest, DestructionDeletesTasksThatRepostInAtMostAHundredPasses) {
  // Each deleted task posts a successor from its destructor, up to 101 tasks in all.
  struct Reposter {
    Reposter(TaskRunner* runner, int* deleted, int* made)
        : runner(runner), deleted(deleted), made(made) {}
    Reposter(Reposter&& other) noexcept
        : runner(other.runner), deleted(std::exchange(other.deleted, nullptr)), made(other.made) {}
    ~Reposter() {
      if (deleted == nullptr) return;
      ++*deleted;
      // Counts destructions before deciding to post: the 100th raises the count to 100 and posts
      // one more task, and the 101st raises it to 101 and ends the chain.
      if (++*made < 101) {
        runner->PostTask(KILN_FROM_HERE,
                         BindOnce([](const Reposter&) {}, Reposter(runner, deleted, made)));
      }
    }
    // A plain pointer is enough because the test's own reference, declared outside the loop's
    // block, keeps the runner alive through the last destruction.
    TaskRunner* runner;
    int* deleted;
    int* made;
  };
  int deleted = 0;
  int made = 0;
  int deleted_with_loop = 0;
  RefPtr<TaskRunner> runner;
  {
    // The observer outlives the loop, whose destructor tells it.
    struct Count : TaskLoop::TeardownObserver {
      void WillDestroyCurrentLoop() override { *out = *deleted; }
      int* out;
      int* deleted;
    } count;
    TaskLoop loop(GetParam());
    runner = loop.task_runner();
    runner->PostTask(KILN_FROM_HERE,
                     BindOnce([](const Reposter&) {}, Reposter(runner.get(), &deleted, &made)));
    // Each pass deletes one task; the hundredth pass leaves its successor queued.
    deleted_with_loop = -1;
    count.out = &deleted_with_loop;
    count.deleted = &deleted;
    loop.AddTeardownObserver(&count);
  }
  // The observer is told after the discard passes but before the queue is detached, so it sees 100
  // deletions and not yet the 101st.
  EXPECT_EQ(deleted_with_loop, 100);
  // The last successor, left in the incoming queue, goes when the queue is detached.
  EXPECT_EQ(deleted, made);
  EXPECT_FALSE(runner->PostTask(KILN_FROM_HERE, BindOnce([] {})));
  runner.Reset();
  EXPECT_EQ(deleted, made);
}

// Another thread's post that lands after the loop's last discard pass (here: from a teardown
// observer) is released with the loop, even when the task holds a runner of the loop's own queue.
TEST_P(TaskLoopLifetimeTest, ATaskPostedDuringTeardownIsReleasedWithTheLoop) {
  struct Flag {
    explicit Flag(bool* released) : released(released) {}
    Flag(Flag&& other) noexcept : released(std::exchange(other.released, nullptr)) {}
    ~Flag() {
      if (released != nullptr) *released = true;
    }
    bool* released;
  };
  bool released = false;
  struct Poster : TaskLoop::TeardownObserver {
    void WillDestroyCurrentLoop() override {
      // The queued task will own a runner that in turn owns the queue, a cycle that ends only if
      // the loop deletes the task.
      RefPtr<TaskRunner> own = runner;
      // Teardown observers are told before the loop detaches, so the post is still accepted here.
      EXPECT_TRUE(runner->PostTask(
          KILN_FROM_HERE,
          BindOnce([](const RefPtr<TaskRunner>&, const Flag&) {}, own, Flag(released))));
      // Gives up the test's own reference, so nothing outside the loop and the task keeps the
      // runner alive.
      runner.Reset();
    }
    RefPtr<TaskRunner> runner;
    bool* released;
  } poster;
  poster.released = &released;
  {
    TaskLoop loop(GetParam());
    poster.runner = loop.task_runner();
    loop.AddTeardownObserver(&poster);
  }
  EXPECT_TRUE(released);
}

// Tasks posted from the loop's thread and never run are released with the loop, immediate and
// delayed, beside another thread's; a post from the loop's thread after it detached is refused.
TEST_P(TaskLoopLifetimeTest, QueuedLocalTasksAreReleasedWithTheLoopUnrun) {
  int released = 0;
  int ran = 0;
  RefPtr<TaskRunner> runner;
  {
    TaskLoop loop(GetParam());
    runner = loop.task_runner();
    // Each call builds a new callback with its own counter, so the four posts below should give
    // exactly four releases.
    auto counted = [&] {
      return BindOnce([](int* ran, const DestructionCounter&) { ++*ran; }, &ran,
                      DestructionCounter(&released));
    };
    runner->PostTask(KILN_FROM_HERE, counted());
    runner->PostTaskAfter(KILN_FROM_HERE, counted(), Duration::FromMilliseconds(10));
    // Joined at once, which places this post between the local ones.
    std::thread([&] { runner->PostTask(KILN_FROM_HERE, counted()); }).join();
    runner->PostTask(KILN_FROM_HERE, counted());
  }
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(released, 4);
  EXPECT_FALSE(runner->PostTask(
      KILN_FROM_HERE, BindOnce([](const DestructionCounter&) {}, DestructionCounter(&released))));
  EXPECT_EQ(released, 5);
}

TEST_P(TaskLoopLifetimeTest, APostToADestroyedLoopIsRefusedAndReleasedAtOnce) {
  int released = 0;
  RefPtr<TaskRunner> runner;
  {
    TaskLoop loop(GetParam());
    runner = loop.task_runner();
  }
  // PostTask takes ownership even when it refuses, so the bound counter must be gone by the time
  // the call returns, and counted just once.
  EXPECT_FALSE(runner->PostTask(
      KILN_FROM_HERE, BindOnce([](const DestructionCounter&) {}, DestructionCounter(&released))));
  EXPECT_EQ(released, 1);
}

TEST_P(TaskLoopTest, HighResolutionTasksAreThoseUnder32Milliseconds) {
  struct Observer : TaskLoop::TaskRunObserver {
    void WillRunTask(const QueuedTask& task) override {
      high_resolution.push_back(task.high_resolution);
    }
    void DidRunTask(const QueuedTask& task) override {}
    std::vector<bool> high_resolution;
  } observer;
  loop_.AddTaskRunObserver(&observer);
  LoopRun run;
  loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([] {}));
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([] {}),
                                     Duration::FromMilliseconds(31));
  // Sits exactly on the limit and is due last, so quitting from it lets the other two run first.
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([&] { run.Quit(); }),
                                     Duration::FromMilliseconds(32));
  run.Run();
  loop_.RemoveTaskRunObserver(&observer);
  // No delay gives false, 31 ms true and 32 ms false: an immediate task does not count as
  // high-resolution although its delay is below the limit.
  EXPECT_EQ(observer.high_resolution, (std::vector<bool>{false, true, false}));
}

TEST_P(TaskLoopTest, PendingHighResolutionTasksHoldAFineTimerUse) {
  HighResolutionTimerUsers& users = HighResolutionTimerUsers::Get();
  ASSERT_EQ(users.OutstandingPeriodRequests(4), 0);
  bool ran = false;
  loop_.task_runner()->PostTaskAfter(KILN_FROM_HERE, BindOnce([&] { ran = true; }),
                                     Duration::FromMilliseconds(1));
  EXPECT_FALSE(loop_.RunImmediateWork());  // takes it into the delayed heap
  // Idle work is called before each count, so that the loop has had its chance to take up or give
  // up the fine timer.
  EXPECT_FALSE(loop_.RunIdleWork());
  EXPECT_EQ(users.OutstandingPeriodRequests(4), 1);
  MonotonicTime next;
  while (!loop_.RunDueDelayedWork(&next)) {
  }
  EXPECT_TRUE(ran);
  EXPECT_FALSE(loop_.RunIdleWork());
  EXPECT_EQ(users.OutstandingPeriodRequests(4), 0);
}

// A stopped timer's task is dropped instead of run; a high-resolution one then no longer holds the
// fine timer use, whether it was dropped on its way in or from the top of the delayed tasks.
TEST_P(TaskLoopTest, ADroppedHighResolutionTaskGivesUpTheFineTimerUse) {
  HighResolutionTimerUsers& users = HighResolutionTimerUsers::Get();
  ASSERT_EQ(users.OutstandingPeriodRequests(4), 0);
  MonotonicTime next;
  for (const bool stop_on_the_way_in : {true, false}) {
    SCOPED_TRACE(stop_on_the_way_in ? "stopped on its way in" : "stopped in the delayed tasks");
    LoopTimer timer(false, false);
    timer.Start(KILN_FROM_HERE, Duration::FromMilliseconds(5), BindRepeating([] {}));
    // Stopped while its task is still in the incoming queue, so RunImmediateWork meets a cancelled
    // task and drops it before it reaches the heap.
    if (stop_on_the_way_in) timer.Stop();
    EXPECT_FALSE(loop_.RunImmediateWork());
    if (!stop_on_the_way_in) {
      EXPECT_FALSE(loop_.RunIdleWork());
      EXPECT_EQ(users.OutstandingPeriodRequests(4), 1);
      // By now the task waits in the heap and holds the timer use. The delayed step drops it from
      // the top and returns false, as nothing ran.
      timer.Stop();
      EXPECT_FALSE(loop_.RunDueDelayedWork(&next));
    }
    EXPECT_FALSE(loop_.RunIdleWork());
    // Also the starting point of the second pass, which expects exactly one request after its own
    // task is taken in.
    EXPECT_EQ(users.OutstandingPeriodRequests(4), 0);
  }
}

TEST_P(TaskLoopTest, StopWhenIdleCallbackStopsTheCurrentRun) {
  int ran = 0;
  loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { ++ran; }));
  // Runs as the second of three tasks. It asks the run to stop at its next idle moment rather than
  // at once, so the third task still runs and the count reaches 2.
  loop_.task_runner()->PostTask(KILN_FROM_HERE, MakeStopCurrentWhenIdleCallback().TakeHandle());
  loop_.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([&] { ++ran; }));
  LoopRun run;
  run.Run();
  EXPECT_EQ(ran, 2);
}

TEST(TaskLoopDeathTest, ANestedRunOfALoopThatDoesNotNestTraps) {
  // gtest runs the statement in a child process, so the trap does not end the test program. The
  // last argument is a pattern that the child's error output must match.
  EXPECT_DEATH(
      {
        TaskLoop loop(TaskLoop::kTypeDefault);
        loop.DisallowNesting();
        loop.task_runner()->PostTask(KILN_FROM_HERE, BindOnce([] {
                                       LoopRun nested;
                                       nested.Run();
                                     }));
        RunLoopUntilIdle();
      },
      "nested run");
}

}  // namespace
}  // namespace base
