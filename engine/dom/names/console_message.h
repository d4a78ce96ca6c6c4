// ConsoleMessage: one diagnostic for the page's author (a script error, a security report, a
// failed load), with where it came from. Documents add them (Document::AddConsoleMessage); their
// window's console keeps them.
//
//   document->AddConsoleMessage({engine::kConsoleSourceSecurity, engine::kConsoleLevelError,
//   text});
//
// A plain record, copied freely.

#ifndef ENGINE_DOM_NAMES_CONSOLE_MESSAGE_H_
#define ENGINE_DOM_NAMES_CONSOLE_MESSAGE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "engine/bindings/support/console_source_codes.h"

namespace engine {

// Sources (the script source, 1, is kConsoleSourceScript of console_source_codes.h).
inline constexpr int32_t kConsoleSourceNetwork = 2;
inline constexpr int32_t kConsoleSourceConsoleApi = 3;
inline constexpr int32_t kConsoleSourceRendering = 6;
inline constexpr int32_t kConsoleSourceSecurity = 7;
inline constexpr int32_t kConsoleSourceOther = 8;
inline constexpr int32_t kConsoleSourceDeprecation = 9;
inline constexpr int32_t kConsoleSourceWorker = 10;
inline constexpr int32_t kConsoleSourceViolation = 11;
// Levels.
inline constexpr int32_t kConsoleLevelVerbose = 0;
inline constexpr int32_t kConsoleLevelInfo = 1;
inline constexpr int32_t kConsoleLevelWarning = 2;
inline constexpr int32_t kConsoleLevelError = 3;

inline constexpr size_t kConsoleRingSize = 1000;

struct ConsoleMessage {
  int32_t source = kConsoleSourceOther;
  int32_t level = kConsoleLevelInfo;
  std::string text = {};
  std::string url = {};
  // Zero-based; -1 when unknown.
  int32_t line = -1;
  int32_t column = -1;
  // Milliseconds of the wall clock at creation (filled in by the console when 0).
  double timestamp = 0;
  // The stack the message came from, as text (one "    at ..." line a frame); empty for none.
  std::string stack = {};
  // The load a network message reports (0 for every other message).
  uint32_t request_identifier = 0;
  // The worker a forwarded message came from; empty for the page's own.
  std::string worker_id = {};
};

// Whether the message says where it came from (a URL or a line past the first).
inline bool HasConsoleLocation(const ConsoleMessage& message) {
  return !message.url.empty() || message.line > 0;
}

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_CONSOLE_MESSAGE_H_
