#include "app/api/session/blob_script_reader.h"

#include <gtest/gtest.h>
#include <node_buffer.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "app/test/temp_file.h"
#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

using runtime_base::BlobItem;

class BlobScriptReaderTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    contexts_.storage = base::MakeRefCounted<runtime_base::BlobStore>();
    contexts_.file_system = base::MakeRefCounted<runtime_base::BlobFileSource>();
    ASSERT_TRUE(file_.ok());
    file_path_ = file_.path();
  }

  struct Result {
    int calls = 0;
    bool is_null = false;
    std::string bytes;
  };

  // Reads `id` on the network thread and runs the main loop until the completion ran.
  Result Read(const std::string& id) {
    Result result;
    BlobCompletion completion = base::BindOnce(
        [](Result* result, v8::Local<v8::Value> value) {
          ++result->calls;
          result->is_null = value->IsNull();
          if (node::Buffer::HasInstance(value)) {
            result->bytes.assign(node::Buffer::Data(value), node::Buffer::Length(value));
          }
          WakeMain();
        },
        &result);
    OnNetwork([&] { ReadBlobOnNetworkThread(contexts_, id, std::move(completion)); });
    RunMainUntil([&] { return result.calls != 0; });
    // Nothing else is on its way: a second completion would arrive before this hop returns.
    OnNetwork([] {});
    RunOnThread(runtime_base::kHostThreadService, [] {});
    OnNetwork([] {});
    return result;
  }

  runtime_base::HostThreads threads_;
  BlobReadContexts contexts_;
  ScopedTempFile file_{"kiln-blob", "0123456789"};
  std::string file_path_;
};

TEST_F(BlobScriptReaderTest, EveryPathCompletesOnce) {
  contexts_.storage->RegisterBlob("bytes", {BlobItem::Bytes("hello "), BlobItem::Bytes("blob")});
  contexts_.storage->RegisterBlob("empty", {});
  contexts_.storage->RegisterBlob("zero", {BlobItem::Bytes("")});
  contexts_.storage->RegisterBlob(
      "mixed", {BlobItem::Bytes("<"), BlobItem::File(file_path_, 2, 5), BlobItem::Bytes(">")});
  contexts_.storage->RegisterBlob("whole-file", {BlobItem::File(file_path_)});
  contexts_.storage->RegisterBlob("missing-file", {BlobItem::File("/nonexistent/kiln/blob")});
  contexts_.storage->RegisterBlob("past-the-end", {BlobItem::File(file_path_, 11)});
  struct Case {
    const char* id;
    bool is_null;
    const char* bytes;
  };
  const Case cases[] = {
      {"bytes", false, "hello blob"},
      {"empty", false, ""},
      {"zero", false, ""},
      {"mixed", false, "<23456>"},
      {"whole-file", false, "0123456789"},
      {"missing-file", false, ""},
      {"past-the-end", false, ""},
      {"unknown", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    v8::HandleScope scope(isolate());
    Result result = Read(c.id);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(result.is_null, c.is_null);
    EXPECT_EQ(result.bytes, c.bytes);
  }
}

TEST_F(BlobScriptReaderTest, UnregisteredBlobsAreGoneButHandlesKeepTheirData) {
  contexts_.storage->RegisterBlob("a", {BlobItem::Bytes("kept")});
  std::unique_ptr<runtime_base::BlobHandle> handle = contexts_.storage->GetBlobHandle("a");
  EXPECT_TRUE(contexts_.storage->UnregisterBlob("a"));
  EXPECT_FALSE(contexts_.storage->UnregisterBlob("a"));
  EXPECT_EQ(handle->data().items[0].bytes, "kept");
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(Read("a").is_null);
}

// A blob whose file reports more bytes than a script buffer can hold is refused with an empty
// buffer, never cut to a 32-bit count. The file is sparse, so it takes no room on disk.
TEST_F(BlobScriptReaderTest, OversizedBlobGivesAnEmptyBuffer) {
  ScopedTempFile big("kiln-blob-big", "");
  ASSERT_TRUE(big.ok());
  // 2^32 + 3 bytes: cut to 32 bits it would read as 3.
  ASSERT_EQ(truncate(big.path().c_str(), (int64_t{1} << 32) + 3), 0);
  contexts_.storage->RegisterBlob("big", {BlobItem::File(big.path())});
  v8::HandleScope scope(isolate());
  Result result = Read("big");
  EXPECT_EQ(result.calls, 1);
  EXPECT_FALSE(result.is_null);
  EXPECT_EQ(result.bytes, "");
}

// Files that report a size but then read short or fail.
class UnreliableFiles : public runtime_base::BlobFileSource {
 public:
  int64_t FileSize(const std::string& path) const override { return 10; }
  int64_t ReadRange(const std::string& path, uint64_t offset, uint64_t length,
                    char* out) const override {
    if (path == "fails") return runtime_base::kNetFailed;
    memcpy(out, "shrt", 4);
    return 4;
  }
};

TEST_F(BlobScriptReaderTest, FailedAndShortFileReads) {
  contexts_.file_system = base::MakeRefCounted<UnreliableFiles>();
  contexts_.storage->RegisterBlob("fails", {BlobItem::Bytes("abc"), BlobItem::File("fails")});
  contexts_.storage->RegisterBlob("short", {BlobItem::File("short"), BlobItem::Bytes("never")});
  v8::HandleScope scope(isolate());
  // A failed read (a negative count) gives an empty buffer, not an allocation of that count.
  Result failed = Read("fails");
  EXPECT_EQ(failed.calls, 1);
  EXPECT_FALSE(failed.is_null);
  EXPECT_EQ(failed.bytes, "");
  // A file that shrank: the buffer holds what was read.
  Result short_read = Read("short");
  EXPECT_EQ(short_read.calls, 1);
  EXPECT_EQ(short_read.bytes, "shrt");
}

}  // namespace
}  // namespace app
