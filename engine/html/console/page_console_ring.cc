#include "engine/html/console/page_console_ring.h"

#include <utility>

#include "engine/dom/hooks/dom_services.h"

namespace engine {

void PageConsoleRing::Add(ExecutionContext* context, ConsoleMessage message) {
  DomServices::Current().probes->DidAddConsoleMessage(context, message);
  if (messages_.size() == kConsoleRingSize) {
    messages_.pop_front();
    ++dropped_count_;
  }
  messages_.push_back(std::move(message));
}

}  // namespace engine
