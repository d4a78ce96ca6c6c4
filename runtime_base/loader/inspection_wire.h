// The wire of the inspection server beside its WebSocket framing (inspection_frame_channel.h):
// the HTTP/1.1 request head a local peer sends (the target list, or the upgrade to a WebSocket),
// the handshake's accept key, and the masked frames a client sends, for tests and tools.
//
//   InspectionHttpRequest request;
//   size_t used = 0;
//   switch (ReadInspectionHttpRequest(buffer, &request, &used)) {
//     case WireReadResult::kNeedMore: ...wait for more bytes...
//     case WireReadResult::kDone: ...answer request, drop `used` bytes...
//     case WireReadResult::kBad: ...answer 400 and close...
//     case WireReadResult::kTooLarge: ...answer 431 and close...
//   }
//   std::string bytes = EncodeMaskedWebSocketFrame(kWebSocketText, "{\"id\":1}", mask);
//
// The reader is a pure function of its input: every length is checked against what is there and
// against a cap before anything is copied, so any bytes at all give one of the four results.
// Any thread.

#ifndef RUNTIME_BASE_LOADER_INSPECTION_WIRE_H_
#define RUNTIME_BASE_LOADER_INSPECTION_WIRE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime_base {

enum class WireReadResult {
  kNeedMore,  // the bytes so far are a valid start; nothing was read
  kDone,      // one request or frame was read; `*used` bytes belong to it
  kBad,       // the bytes break the format
  kTooLarge,  // a head or payload is over its cap
};

// The most a request head (request line and headers, with the empty line) may take.
inline constexpr size_t kMaxInspectionRequestHead = 8 * 1024;
// The most one protocol message (a fragmented message whole) may take.
inline constexpr size_t kMaxInspectionMessage = 16 * 1024 * 1024;

struct InspectionHttpRequest {
  std::string method;
  std::string target;
  // Names in lower case, values with surrounding blanks removed, in the order sent.
  std::vector<std::pair<std::string, std::string>> headers;
  // The first value of the header `lower_name`, or empty.
  std::string Header(std::string_view lower_name) const;
};

// Reads a request head. Only bodiless requests are served: a Content-Length other than 0 or any
// Transfer-Encoding is kBad, as are a request line that is not "METHOD TARGET HTTP/1.x", a header
// line without a colon or with a control byte, and a target that does not start with '/'.
[[nodiscard]] WireReadResult ReadInspectionHttpRequest(std::string_view bytes,
                                                       InspectionHttpRequest* out, size_t* used);

// Frame opcodes.
inline constexpr uint8_t kWebSocketContinuation = 0x0;
inline constexpr uint8_t kWebSocketText = 0x1;
inline constexpr uint8_t kWebSocketBinary = 0x2;
inline constexpr uint8_t kWebSocketClose = 0x8;
inline constexpr uint8_t kWebSocketPing = 0x9;
inline constexpr uint8_t kWebSocketPong = 0xA;

struct WebSocketFrame {
  bool final = false;
  uint8_t opcode = 0;
  std::string payload;  // unmasked
};

// A final frame masked with `mask`, as a client sends it (for tests and tools).
std::string EncodeMaskedWebSocketFrame(uint8_t opcode, std::string_view payload,
                                       const uint8_t mask[4]);

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string WebSocketAcceptKey(std::string_view client_key);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_INSPECTION_WIRE_H_
