/*
 * Talks HTTP and WebSocket over one blocking socket that Connect opens. Fill appends whatever has
 * arrived to input_, and the readers take whole pieces off its front, so bytes past an answer head
 * or a frame stay for the next call. An end of stream, an error and a receive timeout all look the
 * same to callers: Fill returns false.
 */
#include "runtime_base/loader/test/inspection_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace runtime_base {

InspectionTestClient::~InspectionTestClient() {
  if (socket_ >= 0) close(socket_);
}

bool InspectionTestClient::Connect(int32_t port) {
  port_ = port;
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return false;
  // After 20 seconds without data recv fails, which ends whichever read loop is waiting.
  timeval timeout{20, 0};
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(socket_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0;
}

bool InspectionTestClient::SendRaw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    const ssize_t sent = send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

bool InspectionTestClient::Fill() {
  char buffer[65536];
  const ssize_t count = recv(socket_, buffer, sizeof(buffer), 0);
  if (count <= 0) return false;
  input_.append(buffer, static_cast<size_t>(count));
  return true;
}

std::string InspectionTestClient::ReadToEnd() {
  while (Fill()) {
  }
  std::string all = std::move(input_);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  input_.clear();
  return all;
}

std::string InspectionTestClient::Get(const std::string& target, const std::string& extra) {
  if (!SendRaw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" +
               extra + "\r\n")) {
    return std::string();
  }
  return ReadToEnd();
}

bool InspectionTestClient::Upgrade(const std::string& target, const std::string& extra) {
  if (!SendRaw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
               extra + "\r\n")) {
    return false;
  }
  size_t end;
  while ((end = input_.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill()) return false;
  }
  // The accept value belongs to the fixed key sent above, so the two change together. Comparing
  // with `end` also rejects a missing header, since npos is larger than any position.
  const bool switched = input_.rfind("HTTP/1.1 101 ", 0) == 0 &&
                        input_.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n") < end;
  // Only the head and its blank line go; frames that came along with the answer stay for
  // ReadFrame.
  input_.erase(0, end + 4);
  return switched;
}

bool InspectionTestClient::SendText(const std::string& text) {
  static constexpr uint8_t kMask[4] = {0x5a, 0xa5, 0x3c, 0xc3};
  return SendRaw(EncodeMaskedWebSocketFrame(kWebSocketText, text, kMask));
}

bool InspectionTestClient::ReadFrame(WebSocketFrame* frame) {
  for (;;) {
    // Server frames are unmasked: read the head by hand.
    if (input_.size() >= 2) {
      const uint8_t first = static_cast<uint8_t>(input_[0]);
      // Lengths up to 125 stand in these seven bits. 126 means two big-endian bytes follow: 0x01
      // 0x2C gives 300, with the payload at offset 4. 127 means eight bytes follow, with the
      // payload at offset 10.
      uint64_t length = static_cast<uint8_t>(input_[1]) & 0x7F;
      size_t offset = 2;
      bool have_head = true;
      if (length == 126) {
        have_head = input_.size() >= 4;
        if (have_head)
          length = (static_cast<uint8_t>(input_[2]) << 8) | static_cast<uint8_t>(input_[3]);
        offset = 4;
      } else if (length == 127) {
        have_head = input_.size() >= 10;
        if (have_head) {
          length = 0;
          for (int i = 0; i < 8; ++i) length = (length << 8) | static_cast<uint8_t>(input_[2 + i]);
        }
        offset = 10;
      }
      // Without the full head `length` still holds the marker 126 or 127, so have_head is tested
      // first. Nothing is consumed until the whole frame is there; parsing restarts from the front
      // after each Fill.
      if (have_head && input_.size() >= offset + length) {
        frame->final = (first & 0x80) != 0;
        frame->opcode = first & 0x0F;
        frame->payload = input_.substr(offset, length);
        input_.erase(0, offset + length);
        return true;
      }
    }
    if (!Fill()) return false;
  }
}

}  // namespace runtime_base
