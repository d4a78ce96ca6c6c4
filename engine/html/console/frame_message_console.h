// FrameMessageConsole: where every diagnostic of a frame's engine code goes (script errors of
// engine operations, security refusals, failed loads, deprecations, workers' messages). It keeps
// each message in its page's ConsoleMessageBacklog and tells the page's client (the embedder) of it,
// with its stack when the client wants details; a network message is only kept, never told.
//
//   console.AddMessage({engine::kConsoleSourceSecurity, engine::kConsoleLevelError, text, url});
//   console.ReportLoadFailure(request_id, /*cancelled=*/false, "not found", url);
//
// What the frame reaches (its page's ring and client, its document's context) is asked of its
// FrameConsoleLinks each time, so a page or document that comes or goes is seen at once; the
// links must outlive the console. Main thread only.

#ifndef ENGINE_HTML_CONSOLE_FRAME_MESSAGE_CONSOLE_H_
#define ENGINE_HTML_CONSOLE_FRAME_MESSAGE_CONSOLE_H_

#include <stdint.h>

#include <string>

#include "engine/dom/names/console_message.h"
#include "engine/html/console/console_message_backlog.h"

namespace engine {

class ExecutionContext;

// What the console asks of the page's client, in this order: whether it wants a message's
// stack, then the message.
class ConsolePageClient {
 public:
  virtual bool ShouldReportDetailedMessage(const std::string& url) { return false; }
  // `line` is zero-based (-1 unknown); `stack` is null when the message carries none.
  virtual void AddMessageToConsole(int32_t source, int32_t level, const std::string& text,
                                   int32_t line, const std::string& url, const std::string* stack) {
  }

 protected:
  virtual ~ConsolePageClient() = default;
};

// What a frame console reaches from its frame.
class FrameConsoleLinks {
 public:
  // The page's ring and client; both null without a page.
  virtual ConsoleMessageBacklog* PageConsoleStorage() = 0;
  virtual ConsolePageClient* PageClient() = 0;
  // The frame's document's execution context; null without a document.
  virtual ExecutionContext* ConsoleDocumentContext() = 0;

 protected:
  virtual ~FrameConsoleLinks() = default;
};

class FrameMessageConsole {
 public:
  explicit FrameMessageConsole(FrameConsoleLinks* links) : links_(links) {}
  FrameMessageConsole(const FrameMessageConsole&) = delete;
  FrameMessageConsole& operator=(const FrameMessageConsole&) = delete;

  // Keeps `message` and, unless it reports a load (source 2), tells the client.
  void AddMessage(ConsoleMessage message);
  // Keeps `message` in the page's ring: false (and nothing kept) without a page or a document.
  bool AddMessageToStorage(ConsoleMessage message);
  // Tells the page's client of a message from `location` (its url, line and stack).
  void ReportMessageToClient(int32_t source, int32_t level, const std::string& text,
                             const ConsoleMessage& location);
  // A worker's message: told to the client first, whatever the storage does, then kept.
  void AddMessageFromWorker(int32_t level, std::string text, ConsoleMessage location,
                            std::string worker_id);
  // A response that arrived for load `request_identifier`: kept (never told) when its status is
  // 400 or above, there is a loader, and the network layer did not ask to keep it quiet.
  void ReportResponseError(bool has_loader, uint32_t request_identifier, int32_t status,
                           const std::string& status_text, const std::string& url, bool suppressed);
  // A load that failed: kept, never told; nothing for a cancelled one.
  void ReportLoadFailure(uint32_t request_identifier, bool cancelled,
                         const std::string& description, const std::string& url);

 private:
  FrameConsoleLinks* links_;
};

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_FRAME_MESSAGE_CONSOLE_H_
