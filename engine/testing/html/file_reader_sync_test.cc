// The synchronous blob reader: each read is over before it returns, a read that fails raises its
// error and gives an empty result, and the reader reads again after it; its construction counts
// the kind of worker that made it.

#include "engine/html/fileapi/file_reader_sync.h"

#include <gtest/gtest.h>
#include <string.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/metrics/histogram.h"
#include "base/metrics/sample_store.h"
#include "base/tasks/task_loop.h"
#include "engine/bindings/startup/engine_instance_starter.h"
#include "engine/dom/workers/worker_global_scope.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/blob_read_loader.h"

namespace engine {
namespace {

// A load that answers with `g_status` inside Start: the bytes follow only for 200.
int32_t g_status = 404;
struct RefusedLoad final : public BlobLoadingObject {
  explicit RefusedLoad(BlobLoadingClient* client) : client(client) {}
  // The client is called back before Start returns, so a synchronous read has its answer without
  // any task running. No OnData or OnLoadFinished follows, which means the status by itself has to
  // end the read.
  void Start(const BlobLoadRequest&) override { client->OnResponse(g_status, -1); }
  void Cancel() override {}
  BlobLoadingClient* client;
};

std::unique_ptr<BlobLoadingObject> MakeRefused(ExecutionContext*, BlobLoadingClient* client,
                                               bool) {
  return std::make_unique<RefusedLoad>(client);
}

class FileReaderSyncTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    // The factory setting lives outside the fixture object, so it is put back here even if a test
    // stops while MakeRefused is installed; otherwise the next test's reads would be refused too.
    SetBlobLoadingFactoryForTesting(nullptr);
    FrameTest::TearDown();
  }
  Blob* NewBlob(const char* bytes, const char* type) {
    Blob* blob = Blob::CreateFromBytes(bytes, strlen(bytes), type);
    // The root in blobs_ keeps the returned raw pointer usable through a garbage collection for as
    // long as the fixture lives.
    blobs_.emplace_back(blob);
    return blob;
  }
  ScriptContextState* State() {
    v8::Local<v8::Context> context = MainContextOf(frame_);
    return ScriptContextState::FromContext(context);
  }

  InProcessFrame* frame_ = nullptr;
  std::vector<GcRootHandle<Blob>> blobs_;
};

TEST_F(FileReaderSyncTest, EachReadIsOverWhenItReturns) {
  v8::HandleScope handles(isolate());
  v8::Context::Scope in_context(MainContextOf(frame_));
  GcRootHandle<FileReaderSync> reader(FileReaderSync::Construct(frame_->document()));
  // Four bytes for three characters: h, C3 A9, and the exclamation mark. Read as latin1, C3 and A9
  // become two separate characters, which come back as UTF-8 C3 83 and C2 A9, so that case expects
  // 6 bytes.
  Blob* blob = NewBlob("h\xC3\xA9!", "text/plain");
  struct Case {
    const char* label;
    const char* text;
  } cases[] = {
      // No label: the loader's default decoding (UTF-8).
      {"", "h\xC3\xA9!"},
      {"utf-8", "h\xC3\xA9!"},
      {"latin1", "h\xC3\x83\xC2\xA9!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BindingErrorState errors;
    RefString label = InternedString(c.label).string();
    EXPECT_EQ(RefStringToUtf8(reader->ReadAsText(State(), blob, label, &errors)), c.text);
    EXPECT_FALSE(errors.HadError());
  }
  BindingErrorState errors;
  // The bytes 68 69 split into the 6-bit groups 26, 6 and 36 (the last filled up with two zero
  // bits), giving a, G and k; one = pads the result to four characters.
  EXPECT_EQ(RefStringToUtf8(reader->ReadAsDataUrl(State(), NewBlob("hi", "text/x-a"), &errors)),
            "data:text/x-a;base64,aGk=");
  v8::Local<v8::ArrayBuffer> buffer = reader->ReadAsArrayBuffer(State(), blob, &errors);
  ASSERT_FALSE(buffer.IsEmpty());
  EXPECT_EQ(buffer->ByteLength(), 4u);
  EXPECT_FALSE(errors.HadError());
}

TEST_F(FileReaderSyncTest, AFailedReadRaisesAndTheReaderReadsAgain) {
  v8::HandleScope handles(isolate());
  v8::Context::Scope in_context(MainContextOf(frame_));
  GcRootHandle<FileReaderSync> reader(FileReaderSync::Construct(frame_->document()));
  Blob* blob = NewBlob("abc", "text/plain");
  SetBlobLoadingFactoryForTesting(&MakeRefused);
  struct Case {
    int32_t status;
    int32_t code;
  } cases[] = {
      {404, BlobReadErrorToExceptionCode(kBlobReadNotFound)},
      {403, kSecurityErrorCode},
      {500, BlobReadErrorToExceptionCode(kBlobReadNotReadable)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Start reads g_status at the moment of the read, so it has to be set before both reads of the
    // case.
    g_status = c.status;
    BindingErrorState text_errors;
    EXPECT_TRUE(reader->ReadAsText(State(), blob, RefString(), &text_errors).IsEmpty());
    EXPECT_EQ(text_errors.code(), c.code);
    // A state of its own, so the code checked below cannot be left over from the text read.
    BindingErrorState buffer_errors;
    EXPECT_TRUE(reader->ReadAsArrayBuffer(State(), blob, &buffer_errors).IsEmpty());
    EXPECT_EQ(buffer_errors.code(), c.code);
  }
  // Same reader and same blob from here on: with the default loading back, reading "abc" shows
  // that the six refused reads left nothing behind in either.
  SetBlobLoadingFactoryForTesting(nullptr);
  BindingErrorState errors;
  EXPECT_EQ(RefStringToUtf8(reader->ReadAsText(State(), blob, RefString(), &errors)), "abc");
  EXPECT_FALSE(errors.HadError());
}

// Each kind of worker counts its own code; a window's document and a worklet count as another
// context.
TEST_F(FileReaderSyncTest, ConstructionCountsTheKindOfWorker) {
  base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
      kFileReaderSyncWorkerKindHistogram, 1, 4, 5, base::kReportingFlag);
  ASSERT_NE(histogram, nullptr);
  // A histogram is shared by the whole process and may already hold samples, so the test compares
  // with this count instead of expecting 1.
  const int32_t service_before = histogram->CopySamples()->GetCount(3);
  EXPECT_EQ(FileReaderSync::WorkerKindCode(frame_->document()), kFileReaderSyncInOtherContext);
  struct Case {
    WorkerGlobalScopeKind kind;
    int32_t code;
  } cases[] = {
      {kDedicatedWorkerScope, kFileReaderSyncInDedicatedWorker},
      {kSharedWorkerScope, kFileReaderSyncInSharedWorker},
      {kServiceWorkerScope, kFileReaderSyncInServiceWorker},
      {kWorkletScope, kFileReaderSyncInOtherContext},
  };
  std::vector<int32_t> codes;
  // The thread gets a task loop and an isolate of its own, declared before the scopes that use
  // them so that they are torn down after them. It writes codes without a lock, because the test
  // reads the vector after join.
  std::thread worker([&] {
    base::TaskLoop loop(base::TaskLoop::kTypeDefault);
    EngineInstanceStarter starter;
    v8::Isolate* isolate = starter.isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    for (const Case& c : cases) {
      GcRootHandle<WorkerGlobalScope> scope(
          WorkerGlobalScope::Create(isolate, "https://a.example/worker.js", c.kind, nullptr));
      codes.push_back(FileReaderSync::WorkerKindCode(scope.Get()));
      // The one construction in this loop; the other kinds are just asked for their code. That is
      // why the count below must rise by exactly 1.
      if (c.kind == kServiceWorkerScope) (void)FileReaderSync::Construct(scope.Get());
      scope->Dispose();
    }
  });
  worker.join();
  ASSERT_EQ(codes.size(), std::size(cases));
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], cases[i].code) << i;
  EXPECT_EQ(histogram->CopySamples()->GetCount(3), service_before + 1);
}

}  // namespace
}  // namespace engine
