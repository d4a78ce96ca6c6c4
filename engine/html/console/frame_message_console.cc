/*
 * Routes a frame's diagnostics along two paths, storage in the page's ring and a report to the
 * page's client. AddMessage stores first and reports only if storing succeeded;
 * AddMessageFromWorker reports first and ignores the storage result. The two load reporters build
 * network messages that end in storage alone. ReportMessageToClient decides which stack, if any,
 * goes with the text. Nothing obtained through `links_` is held between calls.
 */
#include "engine/html/console/frame_message_console.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr char kResponseErrorPrefix[] =
    "The resource was not loaded: the server answered with status ";
// The description (when there is one) follows after ": ".
constexpr char kLoadFailurePrefix[] = "The resource was not loaded";

// The frames of a trace as text, one "    at function (url:line:column)" line each.
std::string StackText(const ScriptStackTrace& trace) {
  std::string text;
  for (size_t i = 0; i < trace.frame_count(); ++i) {
    const ScriptStackTrace::Frame& frame = trace.frame(i);
    // The break goes before each frame but the first, so the text has no trailing newline.
    if (!text.empty()) text += '\n';
    text += "    at ";
    std::string place = RefStringToUtf8(frame.source_url) + ":" + std::to_string(frame.line) + ":" +
                        std::to_string(frame.column);
    std::string name = RefStringToUtf8(frame.function_name);
    // A named frame reads "    at f (url:7:3)"; one without a function name shows its bare place,
    // "    at url:7:3".
    text += name.empty() ? place : name + " (" + place + ")";
  }
  return text;
}

// The client of a frame without a page: wants nothing, is told nothing.
class NoPageConsoleClient final : public ConsolePageClient {
 public:
  // Gives callers a client to use by reference when there is no page; it inherits the base class's
  // defaults, so it answers false and ignores messages.
  static NoPageConsoleClient& Instance() {
    static NoPageConsoleClient client;
    return client;
  }
};

}  // namespace

void FrameMessageConsole::AddMessage(ConsoleMessage message) {
  const int32_t source = message.source;
  const int32_t level = message.level;
  const std::string text = message.text;
  // What the report needs is copied out before `message` is moved into storage. `location` carries
  // the place and stack only; source, level and text travel as separate arguments.
  ConsoleMessage location;
  location.url = message.url;
  location.line = message.line;
  location.column = message.column;
  location.stack = message.stack;
  // Storage is the gate: without a page or a document the client is not told either, even if one
  // of the two is there.
  if (!AddMessageToStorage(std::move(message))) return;
  if (source == kConsoleSourceNetwork) return;
  ReportMessageToClient(source, level, text, location);
}

bool FrameMessageConsole::AddMessageToStorage(ConsoleMessage message) {
  ConsoleMessageBacklog* ring = links_->PageConsoleStorage();
  ExecutionContext* context = links_->ConsoleDocumentContext();
  if (ring == nullptr || context == nullptr) return false;
  ring->AddConsoleMessage(context, std::move(message));
  return true;
}

// Picks the stack by source: a console call gets one captured here, and its `location.stack` is
// ignored; any other source uses `location.stack`, and only when the message has a location. The
// client is asked about details at most once per message.
void FrameMessageConsole::ReportMessageToClient(int32_t source, int32_t level,
                                                const std::string& text,
                                                const ConsoleMessage& location) {
  ConsolePageClient* page_client = links_->PageClient();
  std::string stack;
  bool has_stack = false;
  if (source == kConsoleSourceConsoleApi) {
    // A console call shows the whole stack of the moment it is told, not the one it was made at.
    if (page_client == nullptr) return;
    if (page_client->ShouldReportDetailedMessage(location.url)) {
      std::unique_ptr<ScriptSourceLocation> now = CaptureSourceLocationWithFullStack();
      const bool empty = now->url().IsNull() && now->line_number() == 0 && now->script_id() == 0;
      if (!empty && now->stack_trace() != nullptr && !now->stack_trace()->IsEmpty()) {
        stack = StackText(*now->stack_trace());
        has_stack = true;
      }
    }
  } else if (HasConsoleLocation(location)) {
    ConsolePageClient& asked = page_client != nullptr ? *page_client : NoPageConsoleClient::Instance();
    if (asked.ShouldReportDetailedMessage(location.url) && !location.stack.empty()) {
      stack = location.stack;
      has_stack = true;
    }
  }
  ConsolePageClient& client = page_client != nullptr ? *page_client : NoPageConsoleClient::Instance();
  // `stack` points at a local string, so the client may use it only during this call.
  client.AddMessageToConsole(source, level, text, location.line, location.url,
                             has_stack ? &stack : nullptr);
}

void FrameMessageConsole::AddMessageFromWorker(int32_t level, std::string text,
                                               ConsoleMessage location, std::string worker_id) {
  // Runs before the moves below, which empty `text` and `location`. The worker source is passed
  // explicitly, as `location.source` still holds the caller's value here.
  ReportMessageToClient(kConsoleSourceWorker, level, text, location);
  location.source = kConsoleSourceWorker;
  location.level = level;
  location.text = std::move(text);
  location.worker_id = std::move(worker_id);
  (void)AddMessageToStorage(std::move(location));
}

void FrameMessageConsole::ReportResponseError(bool has_loader, uint32_t request_identifier,
                                              int32_t status, const std::string& status_text,
                                              const std::string& url, bool suppressed) {
  if (!has_loader || status < 400 || suppressed) return;
  ConsoleMessage message;
  message.source = kConsoleSourceNetwork;
  message.level = kConsoleLevelError;
  // Status 404 with text "Not Found" ends the message in "404 (Not Found)"; an empty status text
  // leaves "404 ()".
  message.text = kResponseErrorPrefix + std::to_string(status) + " (" + status_text + ")";
  message.url = url;
  message.line = 0;
  message.request_identifier = request_identifier;
  // The network source makes AddMessage stop after storing.
  AddMessage(std::move(message));
}

void FrameMessageConsole::ReportLoadFailure(uint32_t request_identifier, bool cancelled,
                                            const std::string& description,
                                            const std::string& url) {
  if (cancelled) return;
  ConsoleMessage message;
  message.source = kConsoleSourceNetwork;
  message.level = kConsoleLevelError;
  message.text = kLoadFailurePrefix;
  // Description "refused" gives "The resource was not loaded: refused"; an empty one leaves the
  // prefix without a colon.
  if (!description.empty()) message.text += ": " + description;
  message.url = url;
  message.line = 0;
  message.request_identifier = request_identifier;
  (void)AddMessageToStorage(std::move(message));
}

}  // namespace engine
