// One inspection client of a page frame, on the page's main thread: the client's protocol
// messages go in as whole JSON texts, and every reply and notification comes out the same way,
// in the order the client must see them.
//
//   auto session = engine::PageInspectionSession::Open(frame, [](std::string text) { ... });
//   session->DispatchMessage(R"({"id":1,"method":"NodeTree.getRootNode"})");
//   session.reset();   // the client went: the connection is disposed and sends nothing more
//
// The host opens one session per connected client and relays its texts; destroying the session
// ends the connection. What the session's domains keep across clients (which are enabled, and
// their settings) is its state text: a host that hands the last session's state text to the next
// session of the frame has the next client find the domains as the last one left them.
#ifndef ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_
#define ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class InProcessFrame;
class ScriptInspector;

class PageInspectionSession {
 public:
  // Receives each text the session sends to its client.
  using SendCallback = std::function<void(std::string text)>;

  // A session over `frame` (not null; it must outlive the session), restoring the domains from
  // `saved_state`, the state text of an earlier session (empty: none; a text that is not a JSON
  // object is ignored). `inspector` (null: the engine's own) opens the connection's script
  // debugger and must outlive the session.
  static std::unique_ptr<PageInspectionSession> Open(InProcessFrame* frame, SendCallback send,
                                                     std::string_view saved_state = {},
                                                     ScriptInspector* inspector = nullptr);

  virtual ~PageInspectionSession() = default;

  // One message from the client (any text: a malformed one is answered as the protocol says).
  virtual void DispatchMessage(std::string_view text) = 0;
  // The state text as of the last reply (the saved state until one was sent).
  virtual const std::string& StateText() const = 0;
  // Shows the client the element at (x, y) of the frame's view (a text's element; built-in shadow
  // trees are left for their hosts): the node-tree domain's reveal request names it, at once while
  // the domain is enabled, else when it is next enabled. Nothing for a point outside the frame's
  // view.
  virtual void InspectElementAt(int32_t x, int32_t y) = 0;
  // Sends the notifications queued so far now (a host whose loop does not run, as while the
  // script debugger is paused, cannot wait for the flush task).
  virtual void FlushNotifications() = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_
