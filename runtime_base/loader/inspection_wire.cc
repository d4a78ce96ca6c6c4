/*
 * Parses the head of an HTTP request into method, target and headers, and builds two pieces of
 * WebSocket traffic: masked frames and the handshake's accept key. ReadInspectionHttpRequest looks
 * for the blank line first, has ReadRequestLine take the first line, then splits the header lines
 * itself. Nothing is kept between calls, so after kNeedMore the caller passes the whole grown
 * buffer again.
 */
#include "runtime_base/loader/inspection_wire.h"

#include "base/metrics/sha1.h"
#include "base/text/base64.h"

namespace runtime_base {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Tab passes because it may stand inside a header value. The cast matters: where char is signed,
// bytes from 0x80 up would be negative and count as below 0x20.
bool HasControlByte(std::string_view text) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
  }
  return false;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' ||
        c == '"' || c == '\\' || c == '=') {
      return false;
    }
  }
  return true;
}

// The first two spaces cut the line, so an extra one is refused: "GET  /a HTTP/1.1" gives an empty
// target, and "GET /a b HTTP/1.1" gives the version "b HTTP/1.1". `out` is written only after the
// checks pass.
bool ReadRequestLine(std::string_view line, InspectionHttpRequest* out) {
  const size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  const size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!IsToken(method) || target.empty() || target.front() != '/') return false;
  if (HasControlByte(target) || target.find(' ') != std::string_view::npos) return false;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  out->method = std::string(method);
  out->target = std::string(target);
  return true;
}

}  // namespace

std::string InspectionHttpRequest::Header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return std::string();
}

WireReadResult ReadInspectionHttpRequest(std::string_view bytes, InspectionHttpRequest* out,
                                         size_t* used) {
  const size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // With 8192 bytes and no blank line yet, the head can only end past the cap, so more bytes
    // would not help.
    return bytes.size() >= kMaxInspectionRequestHead ? WireReadResult::kTooLarge
                                                     : WireReadResult::kNeedMore;
  }
  if (end + 4 > kMaxInspectionRequestHead) return WireReadResult::kTooLarge;
  // Filled locally and moved out at the end, so `out` and `used` stay untouched on any result but
  // kDone.
  InspectionHttpRequest request;
  std::string_view head = bytes.substr(0, end);
  size_t line_end = head.find("\r\n");
  if (!ReadRequestLine(head.substr(0, line_end), &request)) return WireReadResult::kBad;
  // `head` stops before the blank line, so the last header has no CRLF behind it: find gives npos,
  // substr takes the rest, and the loop ends after that line.
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
      return WireReadResult::kBad;
    }
    const std::string_view value = Trim(line.substr(colon + 1));
    if (HasControlByte(value)) return WireReadResult::kBad;
    request.headers.emplace_back(Lower(line.substr(0, colon)), std::string(value));
  }
  // `used` ends with the head, so the bytes of a body would be read as the start of the next
  // request.
  for (const auto& [name, value] : request.headers) {
    if (name == "transfer-encoding") return WireReadResult::kBad;
    if (name == "content-length" && value != "0") return WireReadResult::kBad;
  }
  *out = std::move(request);
  *used = end + 4;
  return WireReadResult::kDone;
}

namespace {

// The length takes the shortest of three forms, high byte first: 5 gives 0x85, 200 gives 0xFE 0x00
// 0xC8, and 70000 gives 0xFF and eight bytes ending in 0x01 0x11 0x70.
std::string EncodeFrameHead(uint8_t opcode, size_t length) {
  std::string out;
  out.push_back(static_cast<char>(0x80 | (opcode & 0x0F)));
  const uint8_t mask_bit = 0x80;
  if (length < 126) {
    out.push_back(static_cast<char>(mask_bit | length));
  } else if (length <= 0xFFFF) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length & 0xFF));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) {
      out.push_back(static_cast<char>((static_cast<uint64_t>(length) >> shift) & 0xFF));
    }
  }
  return out;
}

}  // namespace

std::string EncodeMaskedWebSocketFrame(uint8_t opcode, std::string_view payload,
                                       const uint8_t mask[4]) {
  std::string out = EncodeFrameHead(opcode, payload.size());
  out.append(reinterpret_cast<const char*>(mask), 4);
  for (size_t i = 0; i < payload.size(); ++i) {
    out.push_back(static_cast<char>(payload[i] ^ static_cast<char>(mask[i % 4])));
  }
  return out;
}

// The 20 raw digest bytes are encoded, not their hex text, which gives 28 characters.
std::string WebSocketAcceptKey(std::string_view client_key) {
  // The fixed suffix of the opening handshake.
  std::string text(client_key);
  text.append("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
  uint8_t digest[base::kSha1Length];
  base::Sha1Digest(text.data(), text.size(), digest);
  return base::EncodeBase64(digest, sizeof(digest));
}

}  // namespace runtime_base
