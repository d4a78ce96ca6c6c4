// What the document engine asks of the script-runtime page client, called as the engine calls it:
// the navigation check, and worker contexts on a worker thread of their own, with an engine
// instance and a context made there as the page process makes its own.

#include "app/api/page_runtime_client.h"

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/api/binding/binding_teardown.h"
#include "app/api/process/script_runtime_start.h"
#include "app/api/session/page_preferences.h"
#include "app/api/worker_runtime.h"
#include "app/test/script_engine_fixture.h"
#include "base/path/file_path.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {
namespace {

base::CommandLine PageLine(bool worker_switch) {
  base::CommandLine line(base::FilePath(u"/usr/bin/kiln"));
  if (worker_switch) line.AddBareSwitch(page_preference_switches::kNodeIntegrationInWorker);
  return line;
}

TEST(PageRuntimeClientTest, OnlyTheHandedOverMethodGoesToTheMainSide) {
  base::CommandLine line = PageLine(false);
  PageRuntimeClient client(&line);
  const struct {
    std::string_view method;
    bool handed_over;
  } cases[] = {{"GET", true},  {std::string_view("GET\0", 4), false},
               {"GE", false},  {"GETS", false},
               {"get", false}, {"POST", false},
               {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method));
    for (bool initial : {false, true}) {
      bool send_referrer = false;
      EXPECT_EQ(client.CheckNavigationText(nullptr, runtime_base::ParsedUrl("https://app.test/"),
                                           c.method, initial, !initial, &send_referrer),
                c.handed_over);
      EXPECT_TRUE(send_referrer);
    }
  }
}

// What a worker thread saw, handed to the test when the thread is joined.
struct WorkerRecord {
  std::vector<std::string> lines;
  bool had_environment = false;
  bool had_runtime = false;
  bool runtime_left = true;
  // A template cached for the worker's instance was still there after the release.
  bool bindings_left = true;
};

void Report(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* record = static_cast<WorkerRecord*>(info.Data().As<v8::External>()->Value());
  v8::String::Utf8Value text(info.GetIsolate(), info[0]);
  record->lines.push_back(*text != nullptr ? *text : "");
}

// As the engine runs a worker: a thread with its task loop, an engine instance registered with the
// platform on a loop of the engine's own, a context, the client told of it; then `script` runs
// and the thread's loop runs until a script calls quit(); the client is told the context goes;
// the bindings kept for the instance are released before it is disposed of.
WorkerRecord RunWorker(PageRuntimeClient* client, const std::string& script) {
  WorkerRecord record;
  std::thread worker([&] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    base::LoopRun run;
    uv_loop_t engine_loop;
    ASSERT_EQ(uv_loop_init(&engine_loop), 0);
    v8::Isolate* isolate = node::NewIsolate(runtime_base::GetSharedArrayBufferAllocator(),
                                            &engine_loop, runtime_base::GetEnginePlatform());
    ASSERT_NE(isolate, nullptr);
    {
      // Locked for the thread's whole use, as every instance of a process that uses the engine
      // lock must be (the other tests of this program do).
      v8::Locker locker(isolate);
      v8::Isolate::Scope isolate_scope(isolate);
      v8::HandleScope handles(isolate);
      v8::Local<v8::Context> context = v8::Context::New(isolate);
      v8::Context::Scope context_scope(context);
      v8::Local<v8::Object> global = context->Global();
      global
          ->Set(context, v8::String::NewFromUtf8Literal(isolate, "report"),
                v8::Function::New(context, &Report, v8::External::New(isolate, &record))
                    .ToLocalChecked())
          .Check();
      global
          ->Set(context, v8::String::NewFromUtf8Literal(isolate, "quit"),
                v8::Function::New(
                    context,
                    [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                      static_cast<base::LoopRun*>(info.Data().As<v8::External>()->Value())->Quit();
                    },
                    v8::External::New(isolate, &run))
                    .ToLocalChecked())
          .Check();

      client->DidCreateWorkerContext(context);
      node::Environment* environment = node::GetCurrentEnvironment(context);
      record.had_environment = environment != nullptr;
      record.had_runtime = FindWorkerRuntime() != nullptr;
      if (environment != nullptr) {
        // Runs as the environment is freed.
        node::AtExit(
            environment,
            [](void* lines) { static_cast<std::vector<std::string>*>(lines)->push_back("freed"); },
            &record.lines);
      }
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Script> compiled =
          v8::Script::Compile(context,
                              v8::String::NewFromUtf8(isolate, script.c_str()).ToLocalChecked())
              .ToLocalChecked();
      if (compiled->Run(context).IsEmpty()) {
        v8::String::Utf8Value message(isolate, try_catch.Exception());
        record.lines.push_back(std::string("threw: ") + (*message != nullptr ? *message : ""));
      } else {
        run.Run();
      }
      // A template the bindings cache for the instance, as a module of the environment would.
      static const char probe_key = 0;
      StoreCachedTemplate(isolate, &probe_key, v8::FunctionTemplate::New(isolate));
      client->WillReleaseWorkerContext(context);
      record.runtime_left = FindWorkerRuntime() != nullptr;
      record.bindings_left = !FindCachedTemplate(isolate, &probe_key).IsEmpty();
      // What the client left goes with the instance, so that a later instance made at the same
      // address finds nothing of this one.
      ReleaseBindingsOf(isolate);
    }
    runtime_base::GetEnginePlatform()->UnregisterIsolate(isolate);
    isolate->Dispose();
    uv_run(&engine_loop, UV_RUN_NOWAIT);
    EXPECT_EQ(uv_loop_close(&engine_loop), 0);
  });
  worker.join();
  return record;
}

class PageRuntimeWorkerTest : public testing::Test {
 protected:
  void SetUp() override {
    StartTestEngine();
    std::string error;
    ASSERT_TRUE(InitializeScriptRuntime(&error)) << error;
  }
};

TEST_F(PageRuntimeWorkerTest, AWorkerContextGetsAnEnvironmentDrivenByItsOwnThread) {
  base::CommandLine line = PageLine(true);
  PageRuntimeClient client(&line);
  // The timer fires only when the bridge's poll hands the worker's loop to the thread's task
  // loop; the tick queued from it runs within that iteration.
  const WorkerRecord record = RunWorker(&client, R"(
    process.on('drop', () => report('drop'));
    setTimeout(() => process.nextTick(() => {
      report([process.type, process.argv[1].endsWith('/internal.kiln/worker/init.js'),
              process.resourcesPath === process.pageResourcesPath].join(' '));
      report('missing: ' + ['fault', 'hang', 'put', 'getProcessMemoryInfo',
                            'getSystemMemoryInfo', 'getCPUUsage', 'getIOCounters',
                            'activateUvLoop'].filter((name) => typeof process[name] !== 'function'));
      quit();
    }), 1);
  )");
  EXPECT_TRUE(record.had_environment);
  EXPECT_TRUE(record.had_runtime);
  EXPECT_FALSE(record.runtime_left) << "the record is freed with its context";
  EXPECT_FALSE(record.bindings_left) << "the instance's bindings are released with its context";
  EXPECT_EQ(record.lines,
            (std::vector<std::string>{"worker true true", "missing: ", "drop", "freed"}));

  // The next worker of the process gets a record of its own again.
  const WorkerRecord second =
      RunWorker(&client, "setTimeout(() => { report(process.type); quit(); }, 0);");
  EXPECT_EQ(second.lines, (std::vector<std::string>{"worker", "freed"}));
  EXPECT_FALSE(second.runtime_left);
}

TEST_F(PageRuntimeWorkerTest, WithoutTheWorkerSwitchAWorkerGetsNothing) {
  base::CommandLine line = PageLine(false);
  PageRuntimeClient client(&line);
  const WorkerRecord record = RunWorker(&client, "report(typeof process); quit();");
  EXPECT_FALSE(record.had_environment);
  EXPECT_FALSE(record.had_runtime);
  EXPECT_FALSE(record.runtime_left) << "the release makes no record either";
  EXPECT_EQ(record.lines, std::vector<std::string>{"undefined"});
}

}  // namespace
}  // namespace app
