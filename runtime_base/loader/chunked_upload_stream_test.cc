#include "runtime_base/loader/chunked_upload_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"

namespace runtime_base {
namespace {

void Ignore(int) {}

// The usage: appends before and after reads, a read that waits for the next append, the empty
// last chunk, and a reset that reads everything again.
TEST(ChunkedUploadStreamTest, ReadsWhatWasAppendedAndWaitsForMore) {
  ChunkedUploadStream stream(0);
  auto writer = stream.CreateWriter();
  ASSERT_EQ(stream.Init(base::BindOnce(&Ignore)), kNetOk);
  EXPECT_TRUE(stream.is_chunked());
  ASSERT_TRUE(writer->AppendData("abc", 3, false));
  char buffer[16];
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer), base::BindOnce(&Ignore)), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_FALSE(stream.IsEOF());

  int late = -100;
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer), base::BindOnce([&late](int r) { late = r; })),
            kNetIoPending);
  ASSERT_TRUE(writer->AppendData("de", 2, false));
  EXPECT_EQ(late, 2);
  EXPECT_EQ(std::string(buffer, 2), "de");

  late = -100;
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer), base::BindOnce([&late](int r) { late = r; })),
            kNetIoPending);
  ASSERT_TRUE(writer->AppendData(nullptr, 0, true));
  EXPECT_EQ(late, 0);
  EXPECT_TRUE(stream.IsEOF());
  EXPECT_FALSE(writer->AppendData("x", 1, false));  // the body has ended

  // A redirect that resends the body reads it from the first byte.
  ASSERT_EQ(stream.Init(base::BindOnce(&Ignore)), kNetOk);
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer), base::BindOnce(&Ignore)), 5);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_TRUE(stream.IsEOF());
}

TEST(ChunkedUploadStreamTest, AWriterOutlivingItsStreamDoesNothing) {
  auto stream = std::make_unique<ChunkedUploadStream>(0);
  auto writer = stream->CreateWriter();
  stream.reset();
  EXPECT_FALSE(writer->AppendData("abc", 3, true));
}

}  // namespace
}  // namespace runtime_base
