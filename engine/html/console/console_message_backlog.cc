/*
 * Keeps a bounded queue of console messages, oldest first, evicting one per insertion once full.
 */
#include "engine/html/console/console_message_backlog.h"

#include <utility>

#include "engine/dom/hooks/dom_services.h"

namespace engine {

void ConsoleMessageBacklog::AddConsoleMessage(ExecutionContext* context, ConsoleMessage message) {
  // Must precede the push below, which moves `message` away.
  DomServices::Current().probes->DidAddConsoleMessage(context, message);
  if (messages_.size() == kConsoleRingSize) {
    messages_.pop_front();
    ++dropped_count_;
  }
  messages_.push_back(std::move(message));
}

}  // namespace engine
