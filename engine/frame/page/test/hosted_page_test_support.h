// What the tests of a page contents with a real page process share: the report message a page's
// scripts send the test, the main process's client that starts this test program again as the
// page, a request context getter for the network thread, a recorder of what the contents tells,
// and a loopback server's fixed answers.
//
//   setenv(kHostedPageChildVariable, "1", 1);
//   HostedPageMainClient client;
//   SetMainProcessClient(&client);
//   ...
//   HostedPageRecorder recorder(contents.get());
//   recorder.RunUntil("finish /page");
//
// The page side, which answers in the child, is the HostedPageChild.RunsAsThePage test. The
// recorder and the contents live on the test's main thread; the getter's context lives on the
// network thread.

#ifndef ENGINE_FRAME_PAGE_TEST_HOSTED_PAGE_TEST_SUPPORT_H_
#define ENGINE_FRAME_PAGE_TEST_HOSTED_PAGE_TEST_SUPPORT_H_

#include <stdint.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

// A script's report to the test: its text, routed from its frame.
KILN_HOST_MESSAGE(HostedPageTestReportMessage, MakeMessageType(0x5b, 1), std::string);

// Set in the environment of the test program started again as the page.
inline constexpr char kHostedPageChildVariable[] = "KILN_HOSTED_PAGE_CHILD";

class HostedPageMainClient final : public ChildTestMainClient {
 public:
  HostedPageMainClient() : ChildTestMainClient("HostedPageChild.RunsAsThePage") {}
};

// A request context on thread 6, made there on first use (and given to `setup` then).
class HostedPageRequestGetter final : public RequestContextGetter {
 public:
  HostedPageRequestGetter();
  explicit HostedPageRequestGetter(std::function<void(RequestContext*)> setup)
      : setup_(std::move(setup)) {}
  ~HostedPageRequestGetter() override;
  RequestContext* GetContext() override {
    if (!context_) {
      context_ = std::make_unique<RequestContext>();
      if (setup_) setup_(context_.get());
    }
    return context_.get();
  }
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override {
    return GetHostThreadRunner(kHostThreadIo);
  }
  // Drops the context on thread 6 and returns once it is gone.
  void DropContext() {
    std::mutex mutex;
    std::condition_variable done;
    bool dropped = false;
    GetNetworkTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                       context_.reset();
                                       std::lock_guard<std::mutex> lock(mutex);
                                       dropped = true;
                                       done.notify_one();
                                     }));
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return dropped; });
  }

 private:
  std::function<void(RequestContext*)> setup_;
  std::unique_ptr<RequestContext> context_;
};

// Records what the contents tells, in order, and ends the loop run once `until` holds.
class HostedPageRecorder final : public PageLoadObserver,
                                 public PageContentsDelegate,
                                 public PageContentsRequests,
                                 public ChildProcessObserver {
 public:
  explicit HostedPageRecorder(HostedPageContents* contents);
  ~HostedPageRecorder() override;

  // Console messages, when asked to answer the page's requests.
  PageContentsRequests* GetRequests() override { return answer_requests ? this : nullptr; }
  bool OnPageMessageReport(HostedPageContents* source, int32_t level, const std::u16string& text,
                           int32_t line, const std::u16string& source_name,
                           const std::u16string* stack) override {
    // A long text is noted by its length, and whether it ends in the cut's ellipsis.
    const std::string shown = text.size() <= 80 ? base::ConvertWideToUtf8(text)
                                                : std::to_string(text.size()) + " units" +
                                                      (text.back() == u'\u2026' ? " cut" : "");
    Note("console " + std::to_string(level) + " " + shown + " @" +
         base::ConvertWideToUtf8(source_name).substr(source_name.rfind(u'/') + 1) + ":" +
         std::to_string(line) + (source == contents_ ? "" : " of another page"));
    return true;
  }
  bool answer_requests = false;
  void RequestFullScreen(HostedPageContents* source, int32_t frame_routing_id) override {
    Note(std::string("full screen asked by ") +
         (frame_routing_id == contents_->routing_id() ? "main" : "frame"));
  }
  void LeaveFullScreen(HostedPageContents* source) override { Note("full screen left"); }

  void DidStartLoading(const ParsedUrl& url) override { Note("start " + url.path()); }
  void DidCommitNavigation(const ParsedUrl& url) override { Note("commit " + url.path()); }
  void DidFinishLoad(const ParsedUrl& url) override { Note("finish " + url.path()); }
  void DidFailLoad(const ParsedUrl& url, int error) override {
    Note("fail " + std::to_string(error));
  }
  void TitleChanged(const std::u16string& title) override {
    Note("title " + base::ConvertWideToUtf8(title));
  }
  void PageProcessGone(int code) override { Note("gone " + std::to_string(code)); }
  void OnOutsideSchemeRequest(HostedPageContents*, const ParsedUrl& url) override {
    Note("outside " + url.text());
  }
  void OnContentsDestroyed() override { Note("destroyed"); }
  // Heard only while registered as a child-process observer.
  void OnChildProcessExited(const ChildProcessData& child) override {
    Note("ended child " + std::to_string(child.child_id));
  }
  bool OnPageMessage(HostedPageContents*, const HostMessage& message) override {
    HostedPageTestReportMessage::Params fields;
    if (message.type() != HostedPageTestReportMessage::kType ||
        !HostedPageTestReportMessage::Read(message, &fields)) {
      return false;
    }
    const int32_t id = message.routing_id();
    routes.push_back(id);
    Note(std::string(id == contents_->routing_id() ? "main " : "frame ") + std::get<0>(fields));
    return true;
  }

  void OnCertificateError(HostedPageContents*, const ParsedUrl& url, int net_error,
                          const base::RefPtr<X509Certificate>& certificate,
                          base::Callback<void(bool)> decide) override {
    certificate_decision = std::move(decide);
    Note("certificate " + url.path() + " " + std::to_string(net_error) +
         (certificate ? " shown" : " unknown"));
  }

  // Runs the loop until an event equal to `event` was noted since the last wait.
  void RunUntil(const std::string& event) {
    until_ = event;
    if (Seen(event)) return;
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }
  // The events since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken = std::move(events_);
    events_.clear();
    routes.clear();
    return taken;
  }

  // Where `event` is among the events since the last Take; -1 when it is not there.
  int IndexOf(const std::string& event) const {
    auto found = std::find(events_.begin(), events_.end(), event);
    return found == events_.end() ? -1 : static_cast<int>(found - events_.begin());
  }

  std::vector<int32_t> routes;
  // The last certificate question's answer.
  base::Callback<void(bool)> certificate_decision;

 private:
  bool Seen(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  void Note(std::string event) {
    events_.push_back(std::move(event));
    // A page process that ends early ends the wait too, so the test fails instead of hanging.
    if (run_ != nullptr && (Seen(until_) || events_.back().starts_with("gone"))) run_->Quit();
  }

  HostedPageContents* contents_;
  std::vector<std::string> events_;
  std::string until_;
  base::LoopRun* run_ = nullptr;
};

// Answers `path` on `server` with `status` and `body` of `type`.
void ServeHostedPageAnswer(LoopbackHttpServer* server, const std::string& path,
                           const std::string& type, const std::string& body, int status = 200);

}  // namespace runtime_base

#endif  // ENGINE_FRAME_PAGE_TEST_HOSTED_PAGE_TEST_SUPPORT_H_
