/*
 * Covers the size and identifier rules of shared pixel buffers, then the promise that a copy
 * request answers once, then the handover of a texture's release callback, and last the trace
 * events. Callbacks write into plain counters on the test's stack, and inner blocks end the life
 * of a request or result at a chosen point so that the effect of its destructor can be checked.
 * The counters are declared before those blocks because the destructors still write to them.
 */
#include "app/graphics/output_copy_request.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/callback/bind.h"
#include "base/metrics/sha1.h"
#include "base/trace/test/trace_test_support.h"

namespace app {
namespace {

TEST(SharedPixelBufferTest, SizeRules) {
  // For the largest sides the product is (2^31 - 1)^2 * 4 = 2^64 - 2^34 + 4, just under the 64-bit
  // limit. The byte count of a refused size is not compared.
  struct {
    gfx2d::ISize size;
    bool ok;
    uint64_t bytes;
  } cases[] = {
      {{0, 10}, false, 0},
      {{10, 0}, false, 0},
      {{-1, 5}, false, 0},
      {{1, 1}, true, 4},
      {{640, 480}, true, 640 * 480 * 4},
      // The largest 32-bit sides still fit 64 bits exactly.
      {{INT32_MAX, INT32_MAX}, true, uint64_t{INT32_MAX} * INT32_MAX * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
    uint64_t bytes = 0;
    EXPECT_EQ(SharedPixelBuffer::SizeInBytes(c.size, &bytes), c.ok);
    EXPECT_EQ(SharedPixelBuffer::VerifySizeInBytes(c.size), c.ok);
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes);
      EXPECT_EQ(SharedPixelBuffer::CheckedSizeInBytes(c.size), c.bytes);
    }
  }
  // SizeInBytes reports a bad size by returning false, while the checked form and the
  // TextureHandoff constructor end the process.
  EXPECT_DEATH(SharedPixelBuffer::CheckedSizeInBytes({0, 10}), "size out of range");
  EXPECT_DEATH(TextureHandoff(nullptr, gfx2d::ISize{-1, 1}), "size out of range");
}

TEST(SharedPixelBufferTest, IdentifiersAndDumpGuids) {
  SharedPixelBufferId a = SharedPixelBufferId::Generate(), b = SharedPixelBufferId::Generate();
  EXPECT_NE(a, b);
  SharedPixelBufferId fixed;
  // 17 is 0x11, so byte i has the hex digit i twice, up to 15 * 17 = 0xFF. A swapped byte order
  // would show in the string.
  for (int i = 0; i < 16; ++i) fixed.bytes[i] = static_cast<uint8_t>(i * 17);
  EXPECT_EQ(fixed.ToHex(), "00112233445566778899AABBCCDDEEFF");
  uint8_t digest[base::kSha1Length];
  std::string name = SharedPixelBufferDumpName(fixed.ToHex());
  base::Sha1Digest(name.data(), name.size(), digest);
  // The expected identifier is the first eight bytes of the SHA-1 digest of the dump name, read in
  // the machine's own byte order.
  uint64_t expected;
  std::memcpy(&expected, digest, 8);
  EXPECT_EQ(fixed.MemoryDumpGuid(), expected);
  EXPECT_NE(a.MemoryDumpGuid(), b.MemoryDumpGuid());
}

struct Answers {
  int count = 0;
  bool empty = false;
  gfx2d::ISize size;
};

// Copies what the tests need out of the result, because the callback owns it and destroys it on
// return. The Answers pointer is bound as it is, so its target must outlive the request.
CopyOutputCallback Recorder(Answers* answers) {
  return base::BindOnce(
      [](Answers* a, std::unique_ptr<OutputCopyResult> result) {
        ++a->count;
        a->empty = result->IsEmpty();
        a->size = result->size();
      },
      answers);
}

TEST(OutputCopyRequestTest, AnswersExactlyOnce) {
  Answers unanswered;
  { OutputCopyRequest request(OutputCopyRequest::kBitmapFormat, Recorder(&unanswered)); }
  EXPECT_EQ(unanswered.count, 1);
  EXPECT_TRUE(unanswered.empty);

  Answers answered;
  {
    OutputCopyRequest request(OutputCopyRequest::kBitmapFormat, Recorder(&answered));
    auto bitmap = std::make_unique<gfx2d::Bitmap>();
    ASSERT_TRUE(bitmap->Allocate(gfx2d::ImageInfo::MakeN32Premul(3, 2)));
    request.SendBitmapResult(std::move(bitmap));
    EXPECT_FALSE(request.HasResultCallback());
    request.SendResult(OutputCopyResult::CreateEmpty());  // a second answer is ignored
  }
  // Still one after the second SendResult and the destructor, so neither ran the callback again.
  EXPECT_EQ(answered.count, 1);
  EXPECT_FALSE(answered.empty);
  EXPECT_EQ(answered.size, (gfx2d::ISize{3, 2}));
}

TEST(OutputCopyResultTest, TakingTheTextureMovesTheReleaseCallback) {
  int releases = 0;
  auto release = [&releases] {
    return TextureReleaseCallback(base::BindOnce(
        [](int* n, const TextureFence&, bool lost) { *n += lost ? 100 : 1; }, &releases));
  };
  // The generated mailbox is what makes a result with this texture non-empty; the 8x8 size plays
  // no part in that.
  TextureHandoff texture(Mailbox::Generate(), TextureFence(), kTextureTarget2d, {8, 8}, false,
                         false);
  {
    OutputCopyResult result;
    result.SetTexture(texture, release());
    EXPECT_FALSE(result.IsEmpty());
  }
  EXPECT_EQ(releases, 1);  // released (not lost) by the destructor

  TextureHandoff out;
  TextureReleaseCallback taken;
  {
    OutputCopyResult result;
    result.SetTexture(texture, release());
    result.TakeTexture(&out, &taken);
    EXPECT_TRUE(result.IsEmpty());
  }
  EXPECT_EQ(releases, 1);  // nothing left to run
  EXPECT_EQ(out.texture_handle, texture.texture_handle);
  taken.RunOnce(TextureFence(), true);
  // The earlier release gave 1 and this lost one adds 100.
  EXPECT_EQ(releases, 101);

  // Left unallocated, so the result built from its copy must report 0x0.
  gfx2d::Bitmap negative;
  OutputCopyResult empty_bitmap(std::make_unique<gfx2d::Bitmap>(negative));
  EXPECT_EQ(empty_bitmap.size(), (gfx2d::ISize{0, 0}));
}

}  // namespace
}  // namespace app

namespace app {
namespace {

class OutputCopyRequestTraceTest : public base::TraceRecorderTest {};

TEST_F(OutputCopyRequestTraceTest, AnUnansweredRequestEndsItsAsyncEventWithFailure) {
  // Must come before the request is built, because the constructor records its start event just
  // when the category is enabled.
  EnableRecording(OutputCopyRequest::kTraceCategory);
  Answers answers;
  { OutputCopyRequest request(OutputCopyRequest::kBitmapFormat, Recorder(&answers)); }
  std::vector<std::string> events = TakeEventsAsJson();
  // The start event comes from the constructor and the finish event from the destructor's empty
  // answer, which is why success is false.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find("\"ph\":\"S\""), std::string::npos) << events[0];
  EXPECT_NE(events[1].find("\"ph\":\"F\""), std::string::npos) << events[1];
  EXPECT_NE(events[1].find("\"success\":false"), std::string::npos) << events[1];
}

}  // namespace
}  // namespace app
