// One inspection client of a page frame, on the page's main thread: the client's protocol
// messages go in as whole JSON texts, and every reply and notification comes out the same way,
// in the order the client must see them.
//
//   auto session = engine::PageInspectionSession::Open(frame, [](std::string text) { ... });
//   session->DispatchMessage(R"({"id":1,"method":"NodeTree.getRootNode"})");
//   session.reset();   // the client went: the connection is disposed and sends nothing more
//
// The host opens one session per connected client and relays its texts; destroying the session
// ends the connection.
#ifndef ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_
#define ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class InProcessFrame;

class PageInspectionSession {
 public:
  // Receives each text the session sends to its client.
  using SendCallback = std::function<void(std::string text)>;

  // A session over `frame` (not null; it must outlive the session).
  static std::unique_ptr<PageInspectionSession> Open(InProcessFrame* frame, SendCallback send);

  virtual ~PageInspectionSession() = default;

  // One message from the client (any text: a malformed one is answered as the protocol says).
  virtual void DispatchMessage(std::string_view text) = 0;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PAGE_INSPECTION_SESSION_H_
