// ConsoleMessageBacklog: the console messages a page keeps, the last kConsoleRingSize of them
// across its frames, with the number pushed out so far (its expired count). Each message it keeps
// is told to the inspection probes first (DomProbes::DidAddConsoleMessage).
//
//   backlog.AddConsoleMessage(document_context, message);
//   for (const engine::ConsoleMessage& kept : backlog.messages()) ...
//
// Owned by its page (a window without a page keeps one of its own); main thread only.

#ifndef ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_BACKLOG_H_
#define ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_BACKLOG_H_

#include <stdint.h>

#include <deque>

#include "engine/dom/names/console_message.h"

namespace engine {

class ExecutionContext;

class ConsoleMessageBacklog {
 public:
  // Tells the probes, drops the oldest message when the ring is full, then keeps `message`.
  void AddConsoleMessage(ExecutionContext* context, ConsoleMessage message);

  // Forgets every message kept, and the count of those pushed out.
  void Clear() {
    messages_.clear();
    dropped_count_ = 0;
  }

  const std::deque<ConsoleMessage>& messages() const { return messages_; }
  uint32_t dropped_count() const { return dropped_count_; }

 private:
  std::deque<ConsoleMessage> messages_;
  uint32_t dropped_count_ = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_BACKLOG_H_
