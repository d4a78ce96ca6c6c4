/*
 * Checks the request head reader with one good head, every shortened form of it and a table of
 * broken or oversized ones, and checks the accept key against a known pair. Each case calls the
 * functions directly on strings, with no socket or server.
 */
#include "runtime_base/loader/inspection_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

TEST(InspectionWireTest, ReadsARequestHeadAndLeavesWhatFollows) {
  const std::string head =
      "GET /t/targets?x=1 HTTP/1.1\r\nHost: 127.0.0.1:9\r\nUpgrade:  websocket \r\n\r\n";
  InspectionHttpRequest request;
  size_t used = 0;
  // The bytes after the blank line must not be counted, since a caller drops exactly `used` bytes
  // and reads on from there.
  ASSERT_EQ(ReadInspectionHttpRequest(head + "extra", &request, &used), WireReadResult::kDone);
  EXPECT_EQ(used, head.size());
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/t/targets?x=1");
  EXPECT_EQ(request.Header("host"), "127.0.0.1:9");
  EXPECT_EQ(request.Header("upgrade"), "websocket");
  EXPECT_EQ(request.Header("origin"), "");
  // Every cut of the head short of its end waits for more.
  for (size_t cut = 0; cut < head.size(); ++cut) {
    SCOPED_TRACE(cut);
    // `request` still holds the earlier result here; only the returned value is checked.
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
  // The two oversized entries reach different checks: the one without a blank line fails on the
  // size of the buffer, the other on where its head ends.
  for (const Case& c : cases) {
    // Cut to 60 characters so that a failing oversized case does not print over 8 KB.
    SCOPED_TRACE(c.bytes.substr(0, 60));
    InspectionHttpRequest request;
    size_t used = 0;
    EXPECT_EQ(ReadInspectionHttpRequest(c.bytes, &request, &used), c.result);
  }
}

// The key and answer are the worked example of RFC 6455.
TEST(InspectionWireTest, AcceptKeyOfTheHandshakeExample) {
  EXPECT_EQ(WebSocketAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
}  // namespace runtime_base
