/*
 * Drives a frame channel without a socket. Masked client frames are built with the wire encoder
 * and handed to Receive, the callback collects the texts that come out, and TakeOutput is compared
 * byte for byte with the frames the server end should write. The cases cover reading, writing,
 * closing and the message cap.
 */
#include "runtime_base/page/inspection_frame_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime_base/loader/inspection_wire.h"

namespace runtime_base {
namespace {

constexpr uint8_t kMask[4] = {0x11, 0x22, 0x33, 0x44};

TEST(InspectionFrameChannelTest, ReadsMessagesOfEveryLengthFormInAnySplit) {
  // The sizes sit on the edges of the WebSocket length forms: up to 125 fits the second byte, 126
  // to 65535 takes 16 more bits, and 65536 upwards takes 64.
  for (size_t size : {0u, 1u, 125u, 126u, 65535u, 65536u, 70000u}) {
    SCOPED_TRACE(size);
    std::vector<std::string> messages;
    InspectionFrameChannel channel(1 << 20, [&](std::string text) { messages.push_back(text); });
    const std::string payload(size, 'p');
    const std::string bytes = EncodeMaskedWebSocketFrame(kWebSocketText, payload, kMask);
    // The head split from the payload, as a socket may deliver it.
    const size_t cut = std::min<size_t>(3, bytes.size());
    // Even an empty masked frame has 6 bytes (2 of head, 4 of mask), so a cut at 3 always leaves
    // the head incomplete.
    channel.Receive(std::string_view(bytes).substr(0, cut));
    EXPECT_TRUE(messages.empty());
    channel.Receive(std::string_view(bytes).substr(cut));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], payload);
    EXPECT_FALSE(channel.closed());
  }
}

TEST(InspectionFrameChannelTest, WritesTextFramesAndNothingAfterItsClose) {
  InspectionFrameChannel channel(100, [](std::string) {});
  channel.SendText("{}");
  EXPECT_EQ(channel.TakeOutput(), std::string("\x81\x02{}", 4));
  const std::string big(300, 'x');
  channel.SendText(big);
  // 300 is 0x012c, sent big-endian after the 0x7e marker.
  EXPECT_EQ(channel.TakeOutput(), std::string("\x81\x7e\x01\x2c", 4) + big);

  channel.Close(1000);
  EXPECT_TRUE(channel.closed());
  EXPECT_EQ(channel.close_status(), 1000);
  // 0x88 is a final close frame, and its two payload bytes are 1000 as 0x03e8.
  EXPECT_EQ(channel.TakeOutput(), std::string("\x88\x02\x03\xe8", 4));
  channel.SendText("late");
  channel.Receive(EncodeMaskedWebSocketFrame(kWebSocketText, "{}", kMask));
  EXPECT_EQ(channel.TakeOutput(), "");
}

TEST(InspectionFrameChannelTest, AFragmentedMessageOverTheCapIsRefusedAtTheFrameThatPassesIt) {
  std::vector<std::string> messages;
  InspectionFrameChannel channel(10, [&](std::string text) { messages.push_back(text); });
  std::string first = EncodeMaskedWebSocketFrame(kWebSocketText, "123456", kMask);
  // Clearing the top bit, FIN, makes this frame the start of a fragmented message.
  first[0] = static_cast<char>(first[0] & 0x7F);
  // The head of the second fragment and one byte of it: its length alone passes the cap.
  const std::string second =
      EncodeMaskedWebSocketFrame(kWebSocketContinuation, "12345", kMask).substr(0, 7);
  // The second head announces 5 bytes after the 6 already held, and 11 is over the cap of 10.
  channel.Receive(first + second);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(channel.close_status(), 1009);
}

}  // namespace
}  // namespace runtime_base
