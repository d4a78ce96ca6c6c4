// Reads the protocol's command texts into ProtocolValue trees.
//
//   std::unique_ptr<engine::ProtocolValue> command = engine::ParseJsonValueFromText(text);
//   if (!command) ...   // not one JSON value, or text after it
//
// The grammar is JSON with four allowances: comments (line and block) wherever blanks may stand,
// raw control characters inside strings, the escape \v, and a \xHH escape that scans but never
// decodes (so it fails the read). Values nest at most 1000 levels below the top one. A number
// whose double is an integer in the signed 32-bit range reads as an integer (1.0, 1e2, -0); any
// other as a double; one that overflows the double range fails. Nothing is reported but success
// or failure. Both widths of engine text read the same way. Main thread only, like the values.

#ifndef ENGINE_INSPECTOR_PROTOCOL_JSON_READER_H_
#define ENGINE_INSPECTOR_PROTOCOL_JSON_READER_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

inline constexpr int32_t kProtocolJsonMaximumDepth = 1000;

// Reads one value from [start, end) at nesting `depth` (callers pass 0). On success `*stop` is the
// first unit after the value and the blanks and comments behind it; on failure it means nothing.
std::unique_ptr<ProtocolValue> ReadProtocolJson(const uint8_t* start, const uint8_t* end,
                                                const uint8_t** stop, int32_t depth);
std::unique_ptr<ProtocolValue> ReadProtocolJson(const char16_t* start, const char16_t* end,
                                                const char16_t** stop, int32_t depth);

// The value of the whole text: null for a null text, a failed read, or text after the value.
std::unique_ptr<ProtocolValue> ParseJsonValueFromText(const RefString& text);
// The same over 8-bit text held elsewhere (a socket's message, a test literal).
std::unique_ptr<ProtocolValue> ParseJsonValueFromText(std::string_view text);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_JSON_READER_H_
