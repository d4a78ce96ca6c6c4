// PageInspectionEndpoint: the page process's half of the inspection server's sessions, one per
// page frame. The main side opens a session of the page, hands it each message of its client and
// closes it (page_inspection_relay.h); each session is the engine's inspection session of the
// frame (engine/inspector/page_inspection_session.h), and every text it sends goes back to the
// main side under the session's number.
//
//   frame->AttachObserver(std::make_unique<app::PageInspectionEndpoint>(frame));
//
// A message for a session not yet open opens it, with the state text the last closed session of
// the frame left (so a client that reconnects finds its domains as it left them). A frame that
// shows no engine document answers each command with an error. Main thread of the page process.
//
// While the script debugger is paused, the page's main thread waits in the endpoints' pause loop
// (PageDebuggerPauseLoop): only the inspection messages of the process's frames are handled, as
// they come, with every session's notifications sent after each; the page's other messages,
// timers, input and rendering wait until the debugger resumes. Messages that were already queued
// for the page's loop when the pause began are handled after it.

#ifndef APP_SERVICES_INSPECTION_PAGE_INSPECTION_ENDPOINT_H_
#define APP_SERVICES_INSPECTION_PAGE_INSPECTION_ENDPOINT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/page_inspection_session.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_frame.h"

namespace app {

inline constexpr char kNoInspectableDocumentMessage[] = "the frame shows no inspectable document";

// The nested loop of the page process's script debugger (see the file comment).
class PageDebuggerPauseLoop final : public engine::DebuggerPauseLoop {
 public:
  // Whether `message` is one the pause loop handles.
  static bool HandlesDuringPause(const runtime_base::HostMessage& message);

  void Run(engine::InProcessFrame* frame) override;
  void Quit() override { quit_ = true; }
  void ResumeWaitingFrame(engine::InProcessFrame*) override {}

 private:
  bool quit_ = false;
  bool running_ = false;
};

class PageInspectionEndpoint final : public runtime_base::FrameObserver {
 public:
  // `frame` (not null) must outlive the endpoint, as the frame's observers do.
  explicit PageInspectionEndpoint(runtime_base::DocumentFrame* frame);
  ~PageInspectionEndpoint() override;

  bool OnMessageReceived(const runtime_base::HostMessage& message) override;

  size_t session_count() const { return sessions_.size(); }
  // Sends the queued notifications of every session of every endpoint of the process.
  static void FlushAllSessions();

 private:
  // The session `session`, opened when it is not; null when the frame has no engine document.
  engine::PageInspectionSession* Open(uint64_t session);
  void Dispatch(uint64_t session, const std::string& text);
  void Close(uint64_t session);
  void SendText(uint64_t session, std::string text);

  runtime_base::DocumentFrame* const document_;
  std::map<uint64_t, std::unique_ptr<engine::PageInspectionSession>> sessions_;
  // The state text of the last session that closed (empty: none yet).
  std::string saved_state_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_PAGE_INSPECTION_ENDPOINT_H_
