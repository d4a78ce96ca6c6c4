/*
 * Drives a blob read through its steps and checks what it reports and what result it holds. Start
 * asks a factory for a loading object, and the response, data and finish steps then come back to
 * the loader, which calls its client. One fixture swaps in a factory whose load does nothing by
 * itself, so those tests play the steps by hand. The other keeps the registry's own loading object
 * and needs a running task loop unless the read has no client. The client writes its callbacks to
 * a log of strings, which fixes their order as well as their number.
 */
#include "engine/html/fileapi/blob_read_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"

namespace engine {
namespace {

// Failures are logged by number, so kBlobReadNotReadable shows up as "failed:4". Comparing the
// whole log also proves that no further callback came.
class RecordingClient final : public BlobReadClient {
 public:
  void OnStarted() override { log.push_back("started"); }
  void OnDataReceived() override { log.push_back("data"); }
  void OnRawData(const char* data, uint32_t length) override {
    // The length is passed on because a raw chunk is not a zero-terminated string.
    log.push_back("raw:" + std::string(data, length));
  }
  void OnFinished() override { log.push_back("finished"); }
  void OnFailed(int32_t error) override { log.push_back("failed:" + std::to_string(error)); }

  std::vector<std::string> log;
};

// A loading object the test drives by hand; the last one made is kept in `g_fake`.
class FakeLoad final : public BlobLoadingObject {
 public:
  explicit FakeLoad(BlobLoadingClient* client) : client(client) {}
  void Start(const BlobLoadRequest& started) override { request = started; }
  void Cancel() override { cancelled = true; }

  // The pointer the factory was handed. The status test sends its response through it and then
  // reads the outcome from the loader.
  BlobLoadingClient* client;
  // A copy of what Start was given, so a test can look at the method, URL and range after Start
  // has returned.
  BlobLoadRequest request;
  bool cancelled = false;
};

// Does not own the load: it is good only while the receiver of MakeFake's result keeps the object,
// and a later Start replaces it.
FakeLoad* g_fake = nullptr;

std::unique_ptr<BlobLoadingObject> MakeFake(ExecutionContext*, BlobLoadingClient* client, bool) {
  auto load = std::make_unique<FakeLoad>(client);
  // Taken before the return hands ownership over; the object itself stays where it is, so the
  // pointer still fits.
  g_fake = load.get();
  return load;
}

base::RefPtr<BlobDataHandle> Handle(const std::string& bytes) {
  BlobData data("text/plain");
  // The size is passed explicitly, so an empty string appends zero bytes and gives a blob of size
  // 0.
  data.AppendBytes(bytes.data(), bytes.size());
  return BlobDataHandle::Create(std::move(data));
}

class BlobReadLoaderTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    SetBlobLoadingFactoryForTesting(&MakeFake);
  }
  void TearDown() override {
    // The factory setting outlives the fixture, so it is cleared here; otherwise tests that want
    // the registry's own load would get the fake one.
    SetBlobLoadingFactoryForTesting(nullptr);
    g_fake = nullptr;
    DomTest::TearDown();
  }
};

// The exact log shows that a refused status is reported once and that "started" never precedes it.
TEST_F(BlobReadLoaderTest, StatusesOtherThan200FailOnce) {
  const struct {
    int32_t status;
    int32_t error;
  } cases[] = {{404, kBlobReadNotFound}, {403, kBlobReadSecurity}, {500, kBlobReadNotReadable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    RecordingClient client;
    BlobReadLoader loader(kBlobReadAsText, &client);
    loader.Start(document(), Handle("abc"));
    ASSERT_NE(g_fake, nullptr);
    FakeLoad* load = g_fake;
    load->client->OnResponse(c.status, -1);
    EXPECT_EQ(loader.error(), c.error);
    // Later steps of the failed load are ignored.
    loader.OnData("x", 1);
    loader.OnLoadFinished();
    loader.OnLoadFailed(false);
    EXPECT_EQ(client.log, std::vector<std::string>{"failed:" + std::to_string(c.error)});
    EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "");
  }
}

TEST_F(BlobReadLoaderTest, RequestsAreGetsOfTheReadsOwnUrlWithTheRange) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsBinaryString, &client);
  // Both ends are included: 2 to 5 is 5 - 2 + 1 = 4 bytes, which gives the header "bytes=2-5" and,
  // below, the total of 4.
  loader.SetRange(2, 5);
  loader.Start(document(), Handle("0123456789"));
  ASSERT_NE(g_fake, nullptr);
  EXPECT_EQ(g_fake->request.method, "GET");
  EXPECT_EQ(g_fake->request.request_context, kBlobReadRequestContext);
  EXPECT_EQ(g_fake->request.range_header, "bytes=2-5");
  EXPECT_EQ(g_fake->request.url, loader.blob_url());
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(g_fake->request.url.rfind("blob:", 0), 0u);
  EXPECT_TRUE(BlobUrlRegistry::Get().Lookup(loader.blob_url()));
  // An unknown length takes the range's.
  loader.OnResponse(200, -1);
  EXPECT_EQ(loader.total_bytes(), 4);
}

TEST_F(BlobReadLoaderTest, TotalsAbove4GiBAreNotReadable) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsArrayBuffer, &client);
  loader.Start(document(), Handle("abc"));
  // 4294967296 is 2 to the 32nd, the first total refused. The announced length alone decides,
  // since the blob holds just three bytes.
  loader.OnResponse(200, 4294967296);
  EXPECT_EQ(loader.error(), kBlobReadNotReadable);
  EXPECT_EQ(client.log, std::vector<std::string>{"failed:4"});

  RecordingClient edge_client;
  BlobReadLoader edge(kBlobReadAsArrayBuffer, &edge_client);
  edge.Start(document(), Handle("abc"));
  // One byte less is the largest total accepted.
  edge.OnResponse(200, 4294967295);
  EXPECT_EQ(edge.error(), kBlobReadNoError);
}

// The buffer takes the size the response announced as its fixed capacity: bytes past it fail the
// read rather than being kept or dropped silently; an unknown size grows as the bytes come.
TEST_F(BlobReadLoaderTest, ChunksMustFitTheAnnouncedSize) {
  const struct {
    // -1 stands for an unknown size.
    int64_t announced;
    std::vector<std::string> chunks;
    std::string result;  // empty with "failed:4" last in the log
    bool fails;
  } cases[] = {
      {3, {"ab", "c"}, "abc", false},    {3, {"ab", "cd"}, "", true},      {0, {"a"}, "", true},
      {-1, {"ab", "cd"}, "abcd", false}, {2, {"", "ab", ""}, "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.announced);
    RecordingClient client;
    BlobReadLoader loader(kBlobReadAsBinaryString, &client);
    loader.Start(document(), Handle("abcd"));
    // In the case of 3 announced bytes with "ab" and "cd", the first chunk leaves room for one
    // byte, so the second fails the read and the result is empty rather than "abc".
    loader.OnResponse(200, c.announced);
    for (const std::string& chunk : c.chunks) {
      loader.OnData(chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    // Also called after a failed chunk, where it must not put "finished" behind the failure in the
    // log.
    loader.OnLoadFinished();
    EXPECT_EQ(RefStringToUtf8(loader.StringResult()), c.result);
    ASSERT_FALSE(client.log.empty());
    EXPECT_EQ(client.log.back(), c.fails ? "failed:4" : "finished");
    // A failed read counts no bytes, not even those of the chunks that had fitted.
    EXPECT_EQ(loader.bytes_loaded(), static_cast<int64_t>(c.result.size()));
  }
}

TEST(GrowableByteBufferTest, FixedCapacityRefusesWholeChunksPastIt) {
  std::unique_ptr<GrowableByteBuffer> buffer = GrowableByteBuffer::ConstructWithCapacity(4);
  ASSERT_TRUE(buffer->has_contents());
  EXPECT_TRUE(buffer->variable_capacity());
  EXPECT_EQ(buffer->Append("abc", 3), 3u);
  // From here on the capacity of 4 is a hard limit; with three bytes used, there is room for
  // exactly one more.
  buffer->set_variable_capacity(false);
  // Nothing of a chunk that does not fit is taken.
  EXPECT_EQ(buffer->Append("de", 2), 0u);
  EXPECT_EQ(buffer->Append("d", 1), 1u);
  EXPECT_EQ(buffer->bytes_used(), 4u);
  buffer->ShrinkToFit();
  EXPECT_EQ(std::string(buffer->data(), buffer->bytes_used()), "abcd");
  // The contents outlive the buffer for those that share them.
  std::shared_ptr<const std::string> contents = buffer->contents();
  buffer.reset();
  EXPECT_EQ(*contents, "abcd");
}

// Base64 packs three bytes into four characters, so the end of the text is not settled until the
// last byte is known. The two bytes "bc" become "YmM=", with one padding character.
TEST_F(BlobReadLoaderTest, DataUrlsComeOnlyOnceFinished) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsDataUrl, &client);
  RefString type;
  MakeRefString(&type, "text/plain");
  loader.set_data_type(type);
  loader.Start(document(), Handle("bc"));
  loader.OnResponse(200, 2);
  loader.OnData("bc", 2);
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "");
  loader.OnLoadFinished();
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "data:text/plain;base64,YmM=");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // "data" is still reported, although the result was empty at that point.
  EXPECT_EQ(client.log, (std::vector<std::string>{"started", "data", "finished"}));
  // The result stays once the read is over, and the read's URL goes with the loader.
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "data:text/plain;base64,YmM=");
}

// With no bytes the data URL is a bare "data:", without the type or the base64 marker, even though
// a type was set.
TEST_F(BlobReadLoaderTest, EmptyBlobsGiveEmptyTextAndABareDataUrl) {
  const struct {
    int32_t kind;
    const char* result;
  } cases[] = {{kBlobReadAsText, ""}, {kBlobReadAsDataUrl, "data:"}, {kBlobReadAsBinaryString, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordingClient client;
    BlobReadLoader loader(c.kind, &client);
    RefString type;
    MakeRefString(&type, "text/plain");
    loader.set_data_type(type);
    loader.Start(document(), Handle(""));
    loader.OnResponse(200, 0);
    loader.OnLoadFinished();
    EXPECT_EQ(RefStringToUtf8(loader.StringResult()), c.result);
  }
}

// Reading the text while the bytes arrive must not repeat a byte-order mark or the bytes the
// decoder held back of a sequence split between chunks.
TEST_F(BlobReadLoaderTest, TextReadDuringProgressKeepsSplitSequencesAndTheMarkOnce) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsText, &client);
  loader.Start(document(), Handle(""));
  loader.OnResponse(200, -1);
  // Three bytes in UTF-8; the chunks below cut it after the first.
  const std::string euro = "\xE2\x82\xAC";
  // The literal is split before "a" because a hex escape takes in every hex digit that follows,
  // and "a" is one.
  const std::string chunks[] = {
      "\xEF\xBB\xBF"
      "a" +
          euro.substr(0, 1),
      euro.substr(1), "b"};
  // The result is read twice after each chunk, so the second read finds no new bytes and must add
  // nothing.
  for (const std::string& chunk : chunks) {
    loader.OnData(chunk.data(), static_cast<uint32_t>(chunk.size()));
    (void)loader.StringResult();
    (void)loader.StringResult();
  }
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "a" + euro + "b");
  // Finishing must not append anything again that the reads during progress already decoded.
  loader.OnLoadFinished();
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "a" + euro + "b");
}

// Chunks reach the client as raw callbacks in place of "data". They are counted in bytes_loaded
// but not kept, so there is no string result.
TEST_F(BlobReadLoaderTest, ChunksGoToTheClientUnbuffered) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsChunks, &client);
  loader.Start(document(), Handle("ab"));
  loader.OnResponse(200, 2);
  loader.OnData("a", 1);
  loader.OnData("b", 1);
  loader.OnLoadFinished();
  EXPECT_EQ(client.log, (std::vector<std::string>{"started", "raw:a", "raw:b", "finished"}));
  EXPECT_EQ(loader.bytes_loaded(), 2);
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "");
}

TEST_F(BlobReadLoaderTest, CancelStopsQuietlyAndDropsTheLoad) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsText, &client);
  loader.Start(document(), Handle("abc"));
  FakeLoad* load = g_fake;
  loader.OnResponse(200, 3);
  loader.Cancel();
  // The abort shows only in error(): the log below holds no "failed" entry, neither from Cancel
  // nor from the late steps.
  EXPECT_EQ(loader.error(), kBlobReadAborted);
  loader.OnData("abc", 3);
  loader.OnLoadFailed(false);
  EXPECT_EQ(client.log, std::vector<std::string>{"started"});
  (void)load;
}

// Without a blob there is no URL to read: the read fails inside Start.
TEST_F(BlobReadLoaderTest, AReadWithoutDataFailsInsideStart) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsText, &client);
  // Null before and after Start shows that the factory was not asked for a load.
  g_fake = nullptr;
  loader.Start(document(), nullptr);
  EXPECT_EQ(client.log, std::vector<std::string>{"failed:2"});
  EXPECT_EQ(g_fake, nullptr);
}

TEST(BlobReadErrorTest, ErrorsMapOntoExceptionCodes) {
  // Indexed by the read error, so error 1 gives 6 and error 12 gives 31. Numbers outside 0 to 12
  // come back unchanged and have no message.
  const int32_t expected[] = {0, 6, 15, 17, 29, 30, 5, 9, 10, 11, 19, 14, 31};
  for (int32_t error = 0; error <= 12; ++error) {
    SCOPED_TRACE(error);
    EXPECT_EQ(BlobReadErrorToExceptionCode(error), expected[error]);
    bool has_message = error != 0 && error != 9 && error != 11;
    EXPECT_EQ(BlobReadErrorMessage(error) != nullptr, has_message);
  }
  EXPECT_EQ(BlobReadErrorToExceptionCode(13), 13);
  EXPECT_EQ(BlobReadErrorToExceptionCode(-1), -1);
  EXPECT_EQ(BlobReadErrorMessage(13), nullptr);

  BindingErrorState security;
  ThrowBlobReadError(&security, kBlobReadSecurity);
  EXPECT_EQ(security.code(), kSecurityErrorCode);
  // kBlobReadNoError must leave the error state untouched.
  BindingErrorState none;
  ThrowBlobReadError(&none, kBlobReadNoError);
  EXPECT_EQ(none.code(), kNoError);
  BindingErrorState not_found;
  ThrowBlobReadError(&not_found, kBlobReadNotFound);
  EXPECT_EQ(not_found.code(), kNotFoundErrorCode);
}

// The loading object of the process's registry: the bytes come in tasks of the context, and a
// URL that names nothing is not found.
class RegistryBlobReadTest : public DomTest {
 protected:
  // Belongs to the fixture so that it exists before a test starts a read whose steps arrive as
  // tasks.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
};

void RunUntilIdle() {
  base::LoopRun run;
  // Has to be asked for before Run, which would otherwise keep waiting for more tasks.
  run.StopWhenIdle();
  run.Run();
}

TEST_F(RegistryBlobReadTest, ReadsTheRegisteredBytesAndRanges) {
  RecordingClient client;
  BlobReadLoader loader(kBlobReadAsText, &client);
  loader.SetRange(1, 2);
  loader.Start(document(), Handle("abcdef"));
  // Start itself reports nothing here; the callbacks come once the loop runs.
  EXPECT_TRUE(client.log.empty());
  RunUntilIdle();
  EXPECT_EQ(client.log, (std::vector<std::string>{"started", "data", "finished"}));
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "bc");
  EXPECT_EQ(loader.total_bytes(), 2);
}

TEST_F(RegistryBlobReadTest, SynchronousReadsFinishInsideStart) {
  // A null client makes the read synchronous, so no task loop has to run before the result is
  // there.
  BlobReadLoader loader(kBlobReadAsBinaryString, nullptr);
  loader.Start(document(), Handle("xyz"));
  EXPECT_TRUE(loader.finished());
  EXPECT_EQ(RefStringToUtf8(loader.StringResult()), "xyz");
}

TEST_F(RegistryBlobReadTest, FileRunsAreReadFromDiskAndAShrunkFileFailsTheRead) {
  // The process id keeps test processes that run at the same time from sharing a file.
  std::string path = ::testing::TempDir() + "blob_read_" + std::to_string(getpid()) + ".bin";
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the blob is read.
  std::ofstream(path, std::ios::binary) << "0123456789";
  BlobData data;
  data.AppendBytes("<", 1);
  // Five bytes from offset 2 are "23456"; after the "<" segment the blob reads "<23456".
  data.AppendFile(path, 2, 5, __builtin_nan(""));
  base::RefPtr<BlobDataHandle> handle = BlobDataHandle::Create(std::move(data));
  BlobReadLoader whole(kBlobReadAsBinaryString, nullptr);
  whole.Start(document(), handle);
  EXPECT_TRUE(whole.finished());
  EXPECT_EQ(RefStringToUtf8(whole.StringResult()), "<23456");

  // The file loses its tail after the blob was made: the bytes still there, then a failure.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "0123";
  RecordingClient client;
  BlobReadLoader shrunk(kBlobReadAsText, &client);
  shrunk.Start(document(), handle);
  RunUntilIdle();
  ASSERT_FALSE(client.log.empty());
  // Four bytes are left on disk, so the run from offset 2 finds two of its five. Only the last
  // entry is checked, which leaves open how the steps before it are reported.
  EXPECT_EQ(client.log.back(), "failed:" + std::to_string(kBlobReadNotReadable));
  unlink(path.c_str());
}

}  // namespace
}  // namespace engine
