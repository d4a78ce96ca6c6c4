// RequestHookTest: a fixture for the request hooks: a live engine instance on the test's thread
// (thread 0, the main loop), the network thread 6 with a request context that has a
// RequestHookDelegate installed, and a loopback server with a few routes:
//   /echo     200, body "<method>:<x-note header>:<emulation client id header>"
//   /moved    302 to /echo
//   /stay     302 without a location (not followed)
//   /reset    headers, a little body, then a reset connection
//
//   TEST_F(RequestHookTest, Something) {
//     OnNetwork([&] { delegate()->SetSimpleListener(...); });
//     runtime_base::FetchResult result = Fetch("/echo");
//   }
//
// Fetch runs the main loop (where the listeners run) until the request has ended. Waiting is
// through tasks and events, never by sleeping.

#ifndef APP_API_NETWORK_TEST_REQUEST_HOOK_TEST_FIXTURE_H_
#define APP_API_NETWORK_TEST_REQUEST_HOOK_TEST_FIXTURE_H_

#include <functional>
#include <memory>
#include <string>

#include "app/api/network/request_hook_delegate.h"
#include "app/test/script_engine_fixture.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

class RequestHookTest : public ScriptEngineTest {
 public:
  // Main thread: makes RunMainLoopUntil test its condition again.
  void Wake();

 protected:
  // A fetch started on the network thread; `done` turns true on the main thread.
  struct RunningFetch {
    runtime_base::FetchResult result;
    std::unique_ptr<runtime_base::UrlRequest::Delegate> collector;
    bool done = false;
  };

  void SetUp() override;
  void TearDown() override;

  // Runs `task` on the network thread and waits for it.
  void OnNetwork(std::function<void()> task);
  // Starts a fetch of the server's `path` (or of `path` itself when it holds "://").
  std::unique_ptr<RunningFetch> Begin(const std::string& path,
                                      runtime_base::FetchOptions options = {});
  // Runs the main loop until `condition` holds; Wake() makes it look again.
  void RunMainLoopUntil(const std::function<bool()>& condition);
  // Begin, then run until the fetch is done; its collector is destroyed on the network thread.
  runtime_base::FetchResult Fetch(const std::string& path, runtime_base::FetchOptions options = {});

  std::string Url(const std::string& path) const { return server_.Url(path); }
  RequestHookDelegate* delegate() { return delegate_.get(); }
  runtime_base::RequestContext* context() { return context_; }
  // Destroys the delegate on the network thread (after removing it from the context).
  void DestroyDelegate();

 private:
  runtime_base::LoopbackHttpServer server_;
  runtime_base::HostThreads threads_;
  runtime_base::RequestContext* context_ = nullptr;
  std::unique_ptr<RequestHookDelegate> delegate_;
  base::LoopRun* current_run_ = nullptr;
};

}  // namespace app

#endif  // APP_API_NETWORK_TEST_REQUEST_HOOK_TEST_FIXTURE_H_
