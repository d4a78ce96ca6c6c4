// PageInspectionRelay: the main side's half of the inspection server's sessions. Each client of a
// page view is a session of that view's page process: the relay opens it there, hands it every
// message of the client and closes it when the client goes; the texts the page process sends back
// for the session go to the client's socket. The network-emulation commands the application
// answers itself (remote_debugging_port.h) never reach the page.
//
//   server = std::make_unique<runtime_base::InspectionServer>(PageInspectionRelay::Get(), main,
//                                                             options);
//   // the page's delegate hands it the page's messages:
//   if (PageInspectionRelay::Get()->OnPageMessage(contents, message)) return true;
//
// A session's texts are only taken from the page process of the view it was opened on; a page
// that is gone, or whose process is not running, answers each command with an error. Main thread.

#ifndef APP_SERVICES_INSPECTION_PAGE_INSPECTION_RELAY_H_
#define APP_SERVICES_INSPECTION_PAGE_INSPECTION_RELAY_H_

#include <stdint.h>

#include <map>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/inspection_agent_host.h"
#include "runtime_base/page/inspection_server.h"

namespace app {

// The error of a command whose page cannot take it.
inline constexpr int32_t kInspectionServerError = -32000;
inline constexpr char kPageNotRunningMessage[] = "the inspected page is not running";

class PageInspectionRelay final : public runtime_base::InspectionSessionDelegate {
 public:
  // The process's relay; never destroyed (texts may still be on their way when the process ends).
  static PageInspectionRelay* Get();

  PageInspectionRelay() = default;
  PageInspectionRelay(const PageInspectionRelay&) = delete;
  PageInspectionRelay& operator=(const PageInspectionRelay&) = delete;

  void OpenSession(uint64_t session, base::RefPtr<runtime_base::InspectionAgentHost> host,
                   runtime_base::InspectionSessionSender send) override;
  void HandleSessionMessage(uint64_t session, std::string text) override;
  void CloseSession(uint64_t session) override;
  // Sent to the session's page process, when it runs.
  void InspectElementAt(uint64_t session, int32_t x, int32_t y) override;

  // A message `contents`' page process sent; true when it was a session's text (taken, or dropped
  // when the session is not one of that page's).
  bool OnPageMessage(runtime_base::HostedPageContents* contents,
                     const runtime_base::HostMessage& message);

  size_t session_count() const { return sessions_.size(); }

 private:
  struct Session {
    base::RefPtr<runtime_base::InspectionAgentHost> host;
    runtime_base::InspectionSessionSender send;
  };

  // The live page of `session`'s target, or null.
  runtime_base::HostedPageContents* PageOf(const Session& session) const;

  std::map<uint64_t, Session> sessions_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_PAGE_INSPECTION_RELAY_H_
