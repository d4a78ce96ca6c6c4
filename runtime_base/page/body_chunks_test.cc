/*
 * Runs a body sender against a body assembler with no channel between them. The fixture decodes
 * each message the sender gives out into a queue; Deliver hands the queued pieces to the assembler
 * and acknowledges each one to the sender, which may queue more in answer. The first test drives
 * that whole loop, the second feeds an assembler of its own with pieces made by hand, and the
 * third calls both ends directly to see which ids, sizes and frames they turn down.
 */
#include "runtime_base/page/body_chunks.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

// The routing id the sender is given for each body here; kFrame + 1 serves as a frame that sent
// nothing.
constexpr int32_t kFrame = 7;

// A sender whose pieces wait in a queue, as they would in the channel, and an assembler they
// are handed to one at a time, acknowledged as a page frame does.
class BodyChunksTest : public testing::Test {
 protected:
  // The callback reaches in_flight_ and peak_in_flight_, which are constructed after sender_, so
  // it may run only once the fixture is complete. It returns a value, which rules out the ASSERT
  // macros in it.
  BodySender sender_{[this](std::unique_ptr<HostMessage> message) {
    BodyChunkMessage::Params fields;
    EXPECT_EQ(message->routing_id(), kFrame);
    EXPECT_TRUE(BodyChunkMessage::Read(*message, &fields));
    in_flight_.push_back(std::move(fields));
    peak_in_flight_ = std::max(peak_in_flight_, in_flight_.size());
    return true;
  }};
  BodyAssembler assembler_;
  std::deque<BodyChunkMessage::Params> in_flight_;
  size_t peak_in_flight_ = 0;

  // Delivers the pieces in flight until none is left, acknowledging each one taken.
  void Deliver() {
    // OnTaken can push further pieces while the loop runs, so the queue is tested afresh each
    // round; a body larger than the window gets through only this way.
    while (!in_flight_.empty()) {
      auto [id, offset, bytes] = std::move(in_flight_.front());
      in_flight_.pop_front();
      BodyAssembler::Finished finished;
      // A failure here leaves only Deliver, not the test that called it; the caller notices
      // through its own checks afterwards.
      ASSERT_EQ(assembler_.Take(id, offset, bytes, &finished), BodyAssembler::kTaken);
      EXPECT_TRUE(sender_.OnTaken(kFrame, id));
      finished.Run();
    }
  }
};

TEST_F(BodyChunksTest, ABodyArrivesWholeInBoundedPiecesWithABoundedWindow) {
  // The sizes sit on the edges: nothing, one byte, exactly one piece, one byte into a second
  // piece, and a body of kBodyWindowChunks + 3 pieces, the last of 3 bytes, which needs
  // acknowledgements before its end can go.
  const size_t kSizes[] = {0, 1, kBodyChunkSize, kBodyChunkSize + 1,
                           (kBodyWindowChunks + 2) * kBodyChunkSize + 3};
  uint64_t id = 0;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    std::string body(size, '\0');
    // i * 131 alone repeats every 256 bytes; adding i / 977 shifts the pattern along the body
    // (byte 0 is 0, byte 1024 is 1), so that swapped or repeated pieces do not compare equal by
    // chance.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 131 + i / 977);
    // Optional, so that an empty body that arrived differs from a callback that never ran.
    std::optional<std::string> got;
    ++id;
    ASSERT_TRUE(assembler_.Expect(id, size, [&](bool complete, std::string bytes) {
      EXPECT_TRUE(complete);
      EXPECT_FALSE(got.has_value()) << "done ran twice";
      got = std::move(bytes);
    }));
    peak_in_flight_ = 0;
    ASSERT_TRUE(sender_.Start(kFrame, id, body));
    // Nothing has been acknowledged yet, so the peak is what Start alone put in flight.
    EXPECT_LE(peak_in_flight_, kBodyWindowChunks);
    Deliver();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, body);
    EXPECT_EQ(sender_.size(), 0u) << "the sender let go of the body";
    EXPECT_EQ(assembler_.size(), 0u);
    EXPECT_FALSE(sender_.OnTaken(kFrame, id)) << "no piece of it waits any more";
  }
}

// Pieces a hostile or broken main side sends are refused; an expected body they name fails,
// once, and takes nothing after.
TEST_F(BodyChunksTest, PiecesOutOfOrderOversizeEmptyOrPastTheSizeAreRefused) {
  const std::string kPiece(16, 'x');
  struct Case {
    const char* name;
    uint64_t id;
    uint64_t offset;
    std::string bytes;
  };
  const Case kCases[] = {
      {"a body not expected", 99, 16, kPiece},
      {"ahead of the next piece", 1, 32, kPiece},
      {"behind it (a repeat)", 1, 0, kPiece},
      {"empty", 1, 16, ""},
      {"over the piece size", 1, 16, std::string(kBodyChunkSize + 1, 'y')},
      {"past the announced size", 1, 16, std::string(kBodyChunkSize, 'y')},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new assembler for each case, because a refused piece that names the body ends that body.
    BodyAssembler assembler;
    int failures = 0;
    ASSERT_TRUE(assembler.Expect(1, 64, [&](bool complete, std::string bytes) {
      EXPECT_FALSE(complete);
      EXPECT_TRUE(bytes.empty());
      ++failures;
    }));
    BodyAssembler::Finished finished;
    // Takes bytes 0 to 15 of 64, which makes 16 the only right next offset for the cases.
    ASSERT_EQ(assembler.Take(1, 0, kPiece, &finished), BodyAssembler::kTaken);
    finished.Run();
    EXPECT_EQ(assembler.Take(c.id, c.offset, c.bytes, &finished), BodyAssembler::kRefused);
    finished.Run();
    // Id 99 names nothing expected, so body 1 stays expected and its callback must not run.
    const bool names_the_body = c.id == 1;
    EXPECT_EQ(failures, names_the_body ? 1 : 0);
    EXPECT_EQ(assembler.size(), names_the_body ? 0u : 1u);
    // A failed body takes no more pieces, even its right next one.
    if (names_the_body) {
      EXPECT_EQ(assembler.Take(1, 16, kPiece, &finished), BodyAssembler::kRefused);
      finished.Run();
      EXPECT_EQ(failures, 1);
    }
  }
}

TEST_F(BodyChunksTest, AnnouncementsAndAcknowledgementsThatNameNoBodyOfTheirsAreRefused) {
  int ran = 0;
  auto count = [&](bool, std::string) { ++ran; };
  EXPECT_TRUE(assembler_.Expect(1, 10, count));
  EXPECT_FALSE(assembler_.Expect(1, 10, count)) << "an id expected already";
  // One byte over the limit is the smallest size that must be turned down.
  EXPECT_FALSE(assembler_.Expect(2, kMaxBodySize + 1, count)) << "over the largest body";
  EXPECT_EQ(ran, 0);
  assembler_.Forget(1);
  BodyAssembler::Finished finished;
  EXPECT_EQ(assembler_.Take(1, 0, "0123456789", &finished), BodyAssembler::kRefused);
  EXPECT_EQ(ran, 0) << "a forgotten body's done does not run";

  ASSERT_TRUE(sender_.Start(kFrame, 5, std::string(2 * kBodyChunkSize, 'z')));
  EXPECT_FALSE(sender_.Start(kFrame, 5, "again")) << "an id being sent already";
  EXPECT_EQ(in_flight_.size(), 2u);
  // Refused acknowledgements must use up nothing: the two right ones that follow still succeed,
  // one for each piece sent.
  EXPECT_FALSE(sender_.OnTaken(kFrame + 1, 5)) << "another frame's body";
  EXPECT_FALSE(sender_.OnTaken(kFrame, 6)) << "a body never sent";
  EXPECT_TRUE(sender_.OnTaken(kFrame, 5));
  EXPECT_TRUE(sender_.OnTaken(kFrame, 5));
  EXPECT_EQ(sender_.size(), 0u);
  EXPECT_FALSE(sender_.OnTaken(kFrame, 5)) << "more pieces taken than were sent";

  // A frame that goes takes its bodies with it.
  ASSERT_TRUE(sender_.Start(kFrame, 8, std::string(8 * kBodyChunkSize, 'z')));
  sender_.DropFrame(kFrame);
  EXPECT_EQ(sender_.size(), 0u);
  EXPECT_FALSE(sender_.OnTaken(kFrame, 8));
}

}  // namespace
}  // namespace runtime_base
