// PageProcessScriptTest: a script engine whose page views run their pages in real page
// processes (`kiln` built beside the test binary, with plain pages), over running host threads
// and an in-memory session whose partition object is the global `partition`.
//
//   class MyTest : public app::PageProcessScriptTest {
//    public:
//     MyTest() : PageProcessScriptTest("my-test") {}   // the session's name
//   };
//   TEST_F(MyTest, ...) {
//     Text("const view = create({session: partition})");  // or through the native makers
//     RunUntil([&] { return Text("view.getTitle()") == "ready"; });
//   }
//
// Subclasses that add to SetUp or TearDown call these first (SetUp) or last (TearDown). The
// fixture belongs to the main thread, whose tasks RunPosted runs.

#ifndef APP_API_PAGE_TEST_PAGE_PROCESS_SCRIPT_FIXTURE_H_
#define APP_API_PAGE_TEST_PAGE_PROCESS_SCRIPT_FIXTURE_H_

#include <functional>
#include <string>
#include <vector>

#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/host/test/kiln_page_processes.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/path/file_path.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

class PageViewObject;

class PageProcessScriptTest : public ScriptEngineTest, public HostThreadHops {
 public:
  explicit PageProcessScriptTest(std::string session_name)
      : session_name_(std::move(session_name)) {}

  void SetUp() override;
  // Runs what the page views left posted, then lets the session and the page processes go.
  void TearDown() override;

  // Runs the main thread's tasks, `rounds` times what is queued at each round's start.
  void RunPosted(int rounds = 1);
  // Runs main-thread rounds until `condition` holds (at most `rounds`); whether it holds.
  bool RunUntil(const std::function<bool()>& condition, int rounds = 50);
  // Runs main-thread rounds until `condition` holds, for at most a minute: page processes answer
  // in their own time, however loaded the machine; whether it holds.
  bool WaitFor(const std::function<bool()>& condition);
  // The script's result as text, or "threw <kind>: <message>".
  std::string Text(const std::string& source);

  SessionContext* session() const { return session_.get(); }
  PartitionContext* partition() const { return partition_; }

  // A page view of the test's partition made with the script object `options` added, as the
  // global `name` (null when it cannot be made); destroyed by DestroyViews unless forgotten.
  PageViewObject* MakeView(const std::string& name, const std::string& options = "{}");
  // Destroys the views MakeView made (TearDown does it too; a subclass may need it earlier).
  void DestroyViews();
  // The views made so far are the test's own to destroy.
  void ForgetViews() { made_views_.clear(); }

 private:
  std::vector<std::string> made_views_;
  const std::string session_name_;
  base::FilePath saved_program_;
  test::PlainPages pages_;
  runtime_base::HostThreads threads_;
  BrowsingContextUse<SessionContext> session_;
  PartitionContext* partition_ = nullptr;
};

}  // namespace app

#endif  // APP_API_PAGE_TEST_PAGE_PROCESS_SCRIPT_FIXTURE_H_
