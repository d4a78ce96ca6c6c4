// The process-wide slot every window tells of each console message it is given, before its
// frame console keeps and reports it (tests record there). The message record itself is the node
// tree's (engine/dom/names/console_message.h).
//
//   window->AddConsoleMessage({engine::kConsoleSourceSecurity, engine::kConsoleLevelError, text});
//   engine::SetConsoleMessageClient([](const engine::ConsoleMessage& m) { ... });
//
// Main thread only.

#ifndef ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_CLIENT_H_
#define ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_CLIENT_H_

#include "engine/dom/names/console_message.h"

namespace engine {

// The page client's slot: told of every message a window's console keeps. Null: nobody.
using ConsoleMessageClient = void (*)(const ConsoleMessage& message);
void SetConsoleMessageClient(ConsoleMessageClient client);
ConsoleMessageClient GetConsoleMessageClient();

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_CONSOLE_MESSAGE_CLIENT_H_
