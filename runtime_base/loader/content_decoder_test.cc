#include "runtime_base/loader/content_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/test_compression.h"

namespace runtime_base {
namespace {

// Feeds `coded` in pieces of `in_step` and takes output in pieces of `out_step`, the way reads
// of any size would; false when the decoder refuses the data or never finishes.
bool DecodeInSteps(ContentCoding coding, const std::string& coded, size_t in_step, size_t out_step,
                   std::string* out) {
  auto decoder = ContentDecoder::Create(coding);
  std::string buffer(out_step, '\0');
  size_t at = 0;
  for (int guard = 0; guard < 10000000; ++guard) {
    size_t give = std::min(in_step, coded.size() - at);
    size_t used = 0;
    size_t made = 0;
    if (!decoder->Decode(coded.data() + at, give, &used, buffer.data(), out_step, &made)) {
      return false;
    }
    EXPECT_LE(used, give);
    EXPECT_LE(made, out_step);
    at += used;
    out->append(buffer.data(), made);
    if (decoder->finished()) return true;
    if (made == 0 && used == 0 && at == coded.size()) return false;
  }
  return false;
}

TEST(ContentDecoderTest, NamesOfCodings) {
  struct Case {
    const char* name;
    ContentCoding coding;
  } cases[] = {
      {"gzip", ContentCoding::kGzip},       {"GZIP", ContentCoding::kGzip},
      {" x-gzip ", ContentCoding::kGzip},   {"X-GZip", ContentCoding::kGzip},
      {"deflate", ContentCoding::kDeflate}, {"Deflate", ContentCoding::kDeflate},
      {"br", ContentCoding::kNone},         {"identity", ContentCoding::kNone},
      {"gzip2", ContentCoding::kNone},      {"", ContentCoding::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentCodingFromName(c.name), c.coding) << c.name;
  EXPECT_EQ(ContentDecoder::Create(ContentCoding::kNone), nullptr);
}

TEST(ContentDecoderTest, HeadersNameOneCodingOrTheBodyIsLeftAlone) {
  struct Case {
    const char* block;
    ContentCoding coding;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", ContentCoding::kGzip},
      {"HTTP/1.1 200 OK\r\ncontent-encoding: DEFLATE\r\n", ContentCoding::kDeflate},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: identity, gzip\r\n", ContentCoding::kGzip},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip, deflate\r\n", ContentCoding::kNone},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: gzip\r\n",
       ContentCoding::kNone},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n", ContentCoding::kNone},
      {"HTTP/1.1 200 OK\r\n", ContentCoding::kNone},
  };
  for (const Case& c : cases) {
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(c.block)) << c.block;
    EXPECT_EQ(ContentCodingOf(headers), c.coding) << c.block;
  }
}

TEST(ContentDecoderTest, DecodesInPiecesOfAnySize) {
  std::string plain = TestBodyPattern(200000);
  struct Case {
    TestCoding made_with;
    ContentCoding coding;
  } codings[] = {
      {TestCoding::kGzip, ContentCoding::kGzip},
      {TestCoding::kZlib, ContentCoding::kDeflate},
      {TestCoding::kRawDeflate, ContentCoding::kDeflate},
  };
  struct {
    size_t in, out;
  } steps[] = {{1, 7}, {3, 65536}, {1 << 20, 1}, {1 << 20, 1 << 20}};
  for (const auto& c : codings) {
    std::string coded = CompressForTest(plain, c.made_with);
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message()
                   << static_cast<int>(c.made_with) << " in " << step.in << " out " << step.out);
      std::string out;
      ASSERT_TRUE(DecodeInSteps(c.coding, coded, step.in, step.out, &out));
      EXPECT_EQ(out, plain);
    }
  }
}

TEST(ContentDecoderTest, CorruptOrForeignDataIsRefused) {
  std::string gzip = CompressForTest(TestBodyPattern(5000), TestCoding::kGzip);
  std::string damaged = gzip;
  damaged[damaged.size() / 2] ^= 0x5a;
  damaged[damaged.size() / 2 + 1] ^= 0x33;
  struct Case {
    const char* name;
    ContentCoding coding;
    std::string coded;
  } cases[] = {
      {"plain text as gzip", ContentCoding::kGzip, "this is not compressed at all"},
      {"damaged gzip", ContentCoding::kGzip, damaged},
      {"gzip as deflate", ContentCoding::kDeflate, gzip},
      {"cut gzip", ContentCoding::kGzip, gzip.substr(0, gzip.size() - 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_FALSE(DecodeInSteps(c.coding, c.coded, 100, 4096, &out));
  }
}

TEST(ContentDecoderTest, BytesAfterTheEndAreIgnored) {
  std::string coded = CompressForTest("abc", TestCoding::kGzip) + "trailing junk";
  std::string out;
  ASSERT_TRUE(DecodeInSteps(ContentCoding::kGzip, coded, coded.size(), 100, &out));
  EXPECT_EQ(out, "abc");
}

}  // namespace
}  // namespace runtime_base
