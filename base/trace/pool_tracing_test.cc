/*
 * Runs one task on each of the three pools with recording on, then parses the recorded events and
 * counts them by category and name. Each block waits for its task before its locals go away,
 * because the task holds a pointer to a signal on the test's stack. The checks then cover the
 * number of events, the posting file, the flow id shared by posting and run, and the traits text.
 */
#include "base/trace/pool_tracing.h"

#include <map>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/system_pool.h"
#include "base/tasks/task_worker.h"
#include "base/tasks/thread_pool.h"
#include "base/threads/signal_event.h"
#include "base/trace/test/trace_test_support.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using PoolTracingTest = TraceRecorderTest;

void Raise(SignalEvent* event) { event->Raise(); }

// Lets the test wait for the real end of a worker pool, which can come after the test has dropped
// its own reference.
class DestroyedObserver : public TaskWorkerObserver {
 public:
  void OnWorkQueued() override {}
  void OnShutdownWaitStarting() override {}
  void OnPoolDestroyed() override { destroyed.Raise(); }
  SignalEvent destroyed{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
};

TEST_F(PoolTracingTest, EachPoolRecordsItsTaskRuns) {
  EnableRecording(
      "kiln.worker_pool.flow,kiln.worker_pool,kiln.thread_pool,kiln.thread_pool.args,kiln.os_pool");
  {
    // Fixes the worker mode by hand, before the pool is made, so that the test does not depend on
    // the mode otherwise in force.
    internal::SetTaskWorkerModeForTesting(TaskWorkerModeValue::kEnabled);
    RefPtr<TaskWorker> pool = MakeRefCounted<TaskWorker>(1, "Traced", 1);
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    pool->PostTask(KILN_FROM_HERE, BindOnce(&Raise, &done));
    done.WaitForever();
    pool->Shutdown(0);
    DestroyedObserver observer;
    // The observer is set while the test still holds its reference, so the destruction cannot
    // happen unseen. It lives on the stack, and the wait below keeps it alive until the pool has
    // called it.
    pool->state()->SetObserver(&observer);
    pool.Reset();
    observer.destroyed.WaitForever();
  }
  {
    const ThreadPoolInputs inputs = DefaultThreadPoolInputs(1);
    std::unique_ptr<ThreadPool> pool = ThreadPool::Create("Traced", inputs);
    RefPtr<TaskRunner> runner = pool->CreateSequencedRunner(TaskTraits());
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    runner->PostTask(KILN_FROM_HERE, BindOnce(&Raise, &done));
    done.WaitForever();
    // The runner is released before the pool is joined and destroyed, so the test keeps no runner
    // of a pool that is gone.
    runner.Reset();
    pool->JoinAll();
  }
  {
    SignalEvent done(SignalEvent::kManualReset, SignalEvent::kNotSignaled);
    PostToOsThreadPool(KILN_FROM_HERE, BindOnce(&Raise, &done), false);
    done.WaitForever();
  }

  std::map<std::string, int> counts;
  std::vector<std::string> flow_binds;
  std::string traits;
  for (const std::string& json : TakeEventsAsJson()) {
    std::unique_ptr<ValueDictionary> event = ValueDictionary::TakeFromOwned(ReadJson(json));
    ASSERT_NE(event, nullptr) << json;
    std::string name, category;
    event->LookupStringAtPath("name", &name);
    event->LookupStringAtPath("cat", &category);
    std::string file;
    event->LookupStringAtPath("args.src_file", &file);
    // When the worker pool's last reference went on its own thread, its deletion ran on the
    // system pool: that run is the pool's, not the test's.
    if (category == kOsPoolCategory && file.find("task_worker.cc") != std::string::npos) continue;
    // The key joins both names, since the worker pool uses the event name WorkerPool::Task in its
    // flow category and in its run category.
    ++counts[category + "/" + name];
    if (category == kWorkerPoolFlowCategory) {
      std::string bind;
      EXPECT_TRUE(event->LookupStringAtPath("bind_id", &bind)) << json;
      flow_binds.push_back(bind);
    } else if (category == kThreadPoolArgsCategory) {
      // The traits are themselves JSON inside a string argument, so they are kept as text and
      // searched below.
      event->LookupStringAtPath("args.task", &traits);
    } else {
      // What remains are the run events, whose src_file must name the file that posted the task,
      // not the pool's own source.
      EXPECT_NE(file.find("pool_tracing_test.cc"), std::string::npos) << json;
    }
  }
  EXPECT_EQ(counts["kiln.worker_pool.flow/WorkerPool::Task"], 2);  // posted, then run
  ASSERT_EQ(flow_binds.size(), 2u);
  // Equal ids are what joins the posting to the run.
  EXPECT_EQ(flow_binds[0], flow_binds[1]);
  EXPECT_EQ(counts["kiln.worker_pool/WorkerPool::Task"], 1);
  EXPECT_EQ(counts["kiln.thread_pool/ThreadPool_RunTask"], 1);
  EXPECT_EQ(counts["kiln.thread_pool.args/ThreadPool_TaskInfo"], 1);
  EXPECT_EQ(counts["kiln.os_pool/OsPool_RunWorkItem"], 1);
  // The runner was created as a sequenced one, and the traits text has to say so.
  EXPECT_NE(traits.find("\"execution_mode\":\"sequenced\""), std::string::npos) << traits;
}

}  // namespace
}  // namespace base
