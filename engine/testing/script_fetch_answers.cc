/*
 * Answers a frame's script fetches from a map and turns the thread's task loop until a condition
 * holds. A fetch only posts its answer, so its callback waits for a later turn of the loop, such
 * as one in RunTasksUntil. The worker fixture keeps its frame and script error hooks installed
 * until the base TearDown has finished.
 */
#include "engine/testing/script_fetch_answers.h"

#include <chrono>
#include <thread>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/dom/script_interfaces/worker_messaging_bindings.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page/page_script_error_hooks.h"

namespace engine {

void WorkerFrameTest::SetUp() {
  FrameTest::SetUp();
  InstallFrameHtmlHooks();
  InstallPageScriptErrorHooks();
  InstallDedicatedWorkerScopeBindings();
}

void WorkerFrameTest::TearDown() {
  FrameTest::TearDown();
  UninstallPageScriptErrorHooks();
  UninstallFrameHtmlHooks();
}

void AnswerScriptFetchesFrom(InProcessFrame* frame,
                             const std::map<std::string, std::string>* scripts) {
  // Only the map's pointer is captured, so entries added later are found by later fetches.
  frame->set_script_fetcher([scripts](const std::string& url, ScriptFetchCallback done) {
    auto found = scripts->find(url);
    const bool ok = found != scripts->end();
    std::string text = ok ? found->second : std::string();
    (void)base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](ScriptFetchCallback done, bool ok,
                                          std::string text) { done(ok, text); },
                                       std::move(done), ok, std::move(text)));
  });
}

bool RunTasksUntil(const std::function<bool()>& done) {
  // The sleeps alone make up the ten seconds, 2000 x 5 ms; time spent running tasks comes on top.
  for (int i = 0; i < 2000; ++i) {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace engine
