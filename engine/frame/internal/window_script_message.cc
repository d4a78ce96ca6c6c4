/*
 * Converts a script message with its optional source location into a console message and hands it
 * to the window of the owning document.
 */
#include "engine/frame/internal/window_script_message.h"

#include <utility>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {

bool AddWindowScriptMessage(ExecutionContext* owner, int32_t level, const RefString& text,
                            const ScriptSourceLocation* location) {
  // The document test is what makes the cast below valid. An owner without a window also gives
  // false, and the message is then dropped.
  if (owner == nullptr || !owner->IsDocument()) return false;
  WindowObject* window = WindowOfDocument(*static_cast<Document*>(owner));
  if (window == nullptr) return false;
  ConsoleMessage message;
  message.source = kConsoleSourceScript;
  message.level = level;
  message.text = RefStringToUtf8(text);
  if (location != nullptr) {
    message.url = RefStringToUtf8(location->url());
    // The location counts lines and columns from 1, the console from 0.
    message.line = location->line_number() > 0 ? location->line_number() - 1 : -1;
    // Column 1 becomes 0, while a column of 0 or less becomes -1, which keeps it distinct from the
    // first column.
    message.column = location->column_number() > 0 ? location->column_number() - 1 : -1;
  }
  window->AddConsoleMessage(std::move(message));
  return true;
}

}  // namespace engine
