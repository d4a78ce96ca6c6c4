#include "runtime_base/loader/inspection_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

constexpr uint8_t kMask[4] = {0x11, 0x22, 0x33, 0x44};

TEST(InspectionWireTest, ReadsARequestHeadAndLeavesWhatFollows) {
  const std::string head =
      "GET /json/list?x=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\nUpgrade:  websocket \r\n\r\n";
  InspectionHttpRequest request;
  size_t used = 0;
  ASSERT_EQ(ReadInspectionHttpRequest(head + "extra", &request, &used), WireReadResult::kDone);
  EXPECT_EQ(used, head.size());
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/json/list?x=1");
  EXPECT_EQ(request.Header("host"), "127.0.0.1:9");
  EXPECT_EQ(request.Header("upgrade"), "websocket");
  EXPECT_EQ(request.Header("origin"), "");
  // Every cut of the head short of its end waits for more.
  for (size_t cut = 0; cut < head.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(ReadInspectionHttpRequest(head.substr(0, cut), &request, &used),
              WireReadResult::kNeedMore);
  }
}

TEST(InspectionWireTest, RefusesBrokenAndOversizedHeads) {
  struct Case {
    std::string bytes;
    WireReadResult result;
  } cases[] = {
      {"GET /a HTTP/2\r\n\r\n", WireReadResult::kBad},
      {"GET a HTTP/1.1\r\n\r\n", WireReadResult::kBad},
      {"GET  /a HTTP/1.1\r\n\r\n", WireReadResult::kBad},
      {"G(T /a HTTP/1.1\r\n\r\n", WireReadResult::kBad},
      {"GET /a HTTP/1.1\r\nno colon\r\n\r\n", WireReadResult::kBad},
      {"GET /a HTTP/1.1\r\nX: a\x01z\r\n\r\n", WireReadResult::kBad},
      {"GET /a\x7f HTTP/1.1\r\n\r\n", WireReadResult::kBad},
      {"POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", WireReadResult::kBad},
      {"POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", WireReadResult::kBad},
      {"GET /a HTTP/1.1\r\nContent-Length: 0\r\n\r\n", WireReadResult::kDone},
      {"GET /" + std::string(kMaxInspectionRequestHead, 'a'), WireReadResult::kTooLarge},
      {"GET /" + std::string(kMaxInspectionRequestHead, 'a') + " HTTP/1.1\r\n\r\n",
       WireReadResult::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    InspectionHttpRequest request;
    size_t used = 0;
    EXPECT_EQ(ReadInspectionHttpRequest(c.bytes, &request, &used), c.result);
  }
}

TEST(InspectionWireTest, FramesRoundTripAtEveryLengthForm) {
  for (size_t size : {0u, 1u, 125u, 126u, 65535u, 65536u, 70000u}) {
    SCOPED_TRACE(size);
    const std::string payload(size, 'p');
    const std::string bytes = EncodeMaskedWebSocketFrame(kWebSocketText, payload, kMask);
    WebSocketFrame frame;
    size_t used = 0;
    ASSERT_EQ(ReadWebSocketFrame(bytes, kMaxInspectionMessage, &frame, &used),
              WireReadResult::kDone);
    EXPECT_EQ(used, bytes.size());
    EXPECT_TRUE(frame.final);
    EXPECT_EQ(frame.opcode, kWebSocketText);
    EXPECT_EQ(frame.payload, payload);
    EXPECT_EQ(
        ReadWebSocketFrame(bytes.substr(0, bytes.size() - 1), kMaxInspectionMessage, &frame, &used),
        WireReadResult::kNeedMore);
  }
  // What a server sends is unmasked, so the client-frame reader refuses it.
  WebSocketFrame frame;
  size_t used = 0;
  EXPECT_EQ(ReadWebSocketFrame(EncodeWebSocketFrame(kWebSocketText, "x"), 100, &frame, &used),
            WireReadResult::kBad);
}

TEST(InspectionWireTest, RefusesBrokenAndOversizedFrames) {
  auto masked = [](std::string head) { return head + std::string("\x11\x22\x33\x44", 4); };
  struct Case {
    const char* what;
    std::string bytes;
    WireReadResult result;
  } cases[] = {
      {"reserved bit", masked("\xc1\x80"), WireReadResult::kBad},
      {"unknown data opcode", masked("\x83\x80"), WireReadResult::kBad},
      {"unknown control opcode", masked("\x8b\x80"), WireReadResult::kBad},
      {"fragmented ping", masked("\x09\x80"), WireReadResult::kBad},
      {"long close", std::string("\x88\xfe\x00\x7e", 4), WireReadResult::kBad},
      {"16-bit length not shortest", masked(std::string("\x81\xfe\x00\x05", 4)),
       WireReadResult::kBad},
      {"64-bit length not shortest", masked(std::string("\x81\xff\0\0\0\0\0\0\xff\xff", 10)),
       WireReadResult::kBad},
      {"64-bit length with the top bit", masked(std::string("\x81\xff\x80\0\0\0\0\0\0\0", 10)),
       WireReadResult::kBad},
      {"over the cap, judged from the length alone", std::string("\x81\xff\0\0\0\0\0\x20\0\0", 10),
       WireReadResult::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebSocketFrame frame;
    size_t used = 0;
    EXPECT_EQ(ReadWebSocketFrame(c.bytes, kMaxInspectionMessage, &frame, &used), c.result);
  }
}

TEST(InspectionWireTest, AcceptKeyOfTheHandshakeExample) {
  EXPECT_EQ(WebSocketAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
}  // namespace runtime_base
