// Support for tests of pages whose scripts are fetched (a worker's, say) without a loader: a frame
// whose script fetches answer from a table, a wait that runs the test thread's tasks until
// something holds, and a frame test fixture with what a page's dedicated workers need.
//
//   std::map<std::string, std::string> scripts{{"https://a.example/w.js", "postMessage(1)"}};
//   AnswerScriptFetchesFrom(frame, &scripts);
//   ASSERT_TRUE(RunTasksUntil([&] { return RunInFrame(frame, "log.length") == "1"; }));
#ifndef ENGINE_TESTING_SCRIPT_FETCH_ANSWERS_H_
#define ENGINE_TESTING_SCRIPT_FETCH_ANSWERS_H_

#include <functional>
#include <map>
#include <string>

#include "engine/frame/test/frame_test_fixture.h"

namespace engine {

class InProcessFrame;

// A frame test with the frames' HTML hooks, the page's script error hooks and the dedicated worker
// scope's bindings installed.
class WorkerFrameTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Has `frame`'s script fetches answer, each in a later task, with the text `scripts` holds for the
// URL; a URL it does not hold fails. `scripts` must outlive the frame.
void AnswerScriptFetchesFrom(InProcessFrame* frame,
                             const std::map<std::string, std::string>* scripts);

// Runs the test thread's tasks, checking `done` after each idle turn, until it holds or ten seconds
// passed; whether it held.
bool RunTasksUntil(const std::function<bool()>& done);

}  // namespace engine

#endif  // ENGINE_TESTING_SCRIPT_FETCH_ANSWERS_H_
