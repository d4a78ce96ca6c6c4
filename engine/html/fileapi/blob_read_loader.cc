#include "engine/html/fileapi/blob_read_loader.h"

#include <string.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "base/check/check.h"
#include "base/text/base64.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/html/fileapi/blob.h"
#include "runtime_base/heap/process_memory_bound.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

struct ErrorEntry {
  int32_t exception_code;
  const char* message;
};

// Indexed by blob-read error.
constexpr ErrorEntry kErrorTable[] = {
    {0, nullptr},
    {6, "The file or folder was not found when the read reached it."},
    {15,
     "The read was refused: the file is not safe for a page to read, or too many reads are "
     "under way."},
    {17, "The read was stopped before it ended (abort() was called)."},
    {29, "The file could not be read; its permissions may have changed since it was chosen."},
    {30, "The read failed for a reason the file system did not give."},
    {5, "The file or folder cannot be changed in the state its file system is in."},
    {9, "The file changed on disk after it was last read."},
    {10, "An argument is not valid or not supported (such as an unknown line-ending name)."},
    {11, nullptr},
    {19, "The operation would use more storage than the application's quota."},
    {14, nullptr},
    {31, "A path or URL given is not well formed."},
};

constexpr int32_t kErrorTableSize = static_cast<int32_t>(std::size(kErrorTable));

RefString Latin1Bytes(const char* bytes, size_t length) {
  return RefString::Adopt(runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(bytes),
                                                          static_cast<uint32_t>(length)));
}

// `first` followed by `pieces`: the only non-empty one as it is, else one new string written
// once, 8-bit when every part is.
RefString JoinText(const RefString& first, const std::vector<RefString>& pieces) {
  std::vector<const RefString*> parts;
  if (!first.IsEmpty()) parts.push_back(&first);
  for (const RefString& piece : pieces) {
    if (!piece.IsEmpty()) parts.push_back(&piece);
  }
  if (parts.empty()) return Latin1Bytes("", 0);
  if (parts.size() == 1) return *parts[0];
  uint64_t length = 0;
  bool is_8bit = true;
  for (const RefString* part : parts) {
    length += part->Length();
    is_8bit = is_8bit && part->Is8Bit();
  }
  KILN_CHECK(length <= std::numeric_limits<uint32_t>::max(), "text longer than 2^32 - 1 units");
  if (is_8bit) {
    uint8_t* characters = nullptr;
    RefString joined = RefString::Adopt(
        runtime_base::MakeUninitializedStringRecord8(static_cast<uint32_t>(length), &characters));
    for (const RefString* part : parts) {
      memcpy(characters, part->record()->Characters8(), part->Length());
      characters += part->Length();
    }
    return joined;
  }
  char16_t* characters = nullptr;
  RefString joined = RefString::Adopt(
      runtime_base::MakeUninitializedStringRecord16(static_cast<uint32_t>(length), &characters));
  for (const RefString* part : parts) {
    const RefStringRecord* record = part->record();
    if (record->Is8Bit()) {
      for (uint32_t i = 0; i < record->length; ++i) characters[i] = record->Characters8()[i];
    } else {
      memcpy(characters, record->Characters16(), sizeof(char16_t) * record->length);
    }
    characters += record->length;
  }
  return joined;
}

std::string OriginOf(ExecutionContext* context) {
  if (context != nullptr && context->IsDocument()) {
    return static_cast<Document*>(context)->origin().ToString();
  }
  return "null";
}

// Reads "bytes=<first>-<last>"; false when the text is not that form.
bool ParseByteRange(const std::string& header, uint64_t* first, uint64_t* last) {
  constexpr char kPrefix[] = "bytes=";
  if (header.compare(0, strlen(kPrefix), kPrefix) != 0) return false;
  size_t dash = header.find('-', strlen(kPrefix));
  if (dash == std::string::npos) return false;
  auto read = [](const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = value;
    return true;
  };
  return read(header.substr(strlen(kPrefix), dash - strlen(kPrefix)), first) &&
         read(header.substr(dash + 1), last) && *first <= *last;
}

// Serves a blob URL from the process's registry: 404 for a URL that names nothing, 403 for one
// another origin made, then the bytes in chunks. Asynchronous loads deliver each step in a task of
// the context; the shared flag stops them once the load is cancelled or gone.
class RegistryBlobLoad final : public BlobLoadingObject {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  RegistryBlobLoad(ExecutionContext* context, BlobLoadingClient* client, bool synchronous)
      : context_(context), client_(client), synchronous_(synchronous) {}
  ~RegistryBlobLoad() override { *alive_ = false; }

  void Start(const BlobLoadRequest& request) override {
    std::string origin;
    base::RefPtr<BlobDataHandle> handle = BlobUrlRegistry::Get().Lookup(request.url, &origin);
    int32_t status = 200;
    // The range served shares the blob's segments: the bytes are handed over from them in
    // chunks, never copied whole first.
    BlobData range;
    if (!handle) {
      status = 404;
    } else if (origin != request.origin || request.method != "GET") {
      status = 403;
    } else {
      uint64_t first = 0;
      uint64_t last = 0;
      if (request.range_header.empty()) {
        range.AppendRange(*handle, 0, static_cast<uint64_t>(handle->size()));
      } else if (ParseByteRange(request.range_header, &first, &last)) {
        range.AppendRange(*handle, first, last - first + 1);
      } else {
        status = 416;
      }
    }
    base::RefPtr<BlobDataHandle> served = BlobDataHandle::Create(std::move(range));
    if (synchronous_) {
      // The client may drop this load from any callback: only copies are used from here.
      Deliver(client_, status, served, alive_);
      return;
    }
    std::shared_ptr<bool> alive = alive_;
    BlobLoadingClient* client = client_;
    context_->PostTask(
        kFileReadingTaskType, KILN_FROM_HERE,
        [alive, client, status, served](ExecutionContext* context) {
          if (!*alive) return;
          Deliver(client, status, served, alive);
          // The delivery is a task of its own: the promise reactions the reader's listeners
          // queued (a load handler resolving a promise) run now, not at some later task.
          if (v8::Isolate* isolate = context != nullptr ? EngineInstanceOf(context) : nullptr) {
            PerformMicrotaskCheckpoint(isolate);
          }
        },
        RefString());
  }

  void Cancel() override { *alive_ = false; }

 private:
  // The response, the chunks and the end; stops as soon as `alive` turns false (the client
  // may cancel or destroy the load from any callback).
  static void Deliver(BlobLoadingClient* client, int32_t status,
                      const base::RefPtr<BlobDataHandle>& bytes, std::shared_ptr<bool> alive) {
    client->OnResponse(status, status == 200 ? bytes->size() : -1);
    if (!*alive || status != 200) return;
    for (const BlobSegment& segment : bytes->segments()) {
      for (uint64_t offset = 0; offset < segment.length; offset += kChunkSize) {
        uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>(kChunkSize, segment.length - offset));
        if (segment.bytes != nullptr) {
          client->OnData(segment.bytes->data() + segment.offset + offset, count);
        } else {
          // A file run is read from disk chunk by chunk; one that cannot be read whole ends
          // the load as failed.
          std::string chunk;
          bool whole = ReadBlobSegment(segment, offset, count, &chunk);
          if (!chunk.empty()) client->OnData(chunk.data(), static_cast<uint32_t>(chunk.size()));
          if (!*alive) return;
          if (!whole) {
            client->OnLoadFailed(/*cancelled=*/false);
            return;
          }
        }
        if (!*alive) return;
      }
    }
    client->OnLoadFinished();
  }

  ExecutionContext* context_;
  BlobLoadingClient* client_;
  bool synchronous_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::unique_ptr<BlobLoadingObject> MakeRegistryLoad(ExecutionContext* context,
                                                    BlobLoadingClient* client, bool synchronous) {
  return std::make_unique<RegistryBlobLoad>(context, client, synchronous);
}

BlobLoadingFactory g_loading_factory = &MakeRegistryLoad;

}  // namespace

int32_t BlobReadErrorToExceptionCode(BlobReadError error) {
  if (error < 0 || error >= kErrorTableSize) return error;
  return kErrorTable[error].exception_code;
}

const char* BlobReadErrorMessage(BlobReadError error) {
  if (error < 0 || error >= kErrorTableSize) return nullptr;
  return kErrorTable[error].message;
}

void ThrowBlobReadError(BindingErrorState* errors, BlobReadError error) {
  if (error == kBlobReadNoError) return;
  if (error == kBlobReadSecurity) {
    errors->ThrowSecurityError(BlobReadErrorMessage(error), nullptr);
    return;
  }
  errors->ThrowDomException(BlobReadErrorToExceptionCode(error), BlobReadErrorMessage(error));
}

DomException* CreateBlobReadErrorObject(BlobReadError error) {
  int32_t code = BlobReadErrorToExceptionCode(error);
  if (code < 1 || code > kDomExceptionCodeCount) return nullptr;
  RefString message;
  if (const char* text = BlobReadErrorMessage(error)) MakeRefString(&message, text);
  return CreateErrorFromCode(code, message, RefString());
}

void SetBlobLoadingFactoryForTesting(BlobLoadingFactory factory) {
  g_loading_factory = factory != nullptr ? factory : &MakeRegistryLoad;
}

std::string ByteRangeHeader(int64_t first, int64_t last) {
  return "bytes=" + std::to_string(first) + "-" + std::to_string(last);
}

// --- GrowableByteBuffer ---

GrowableByteBuffer::GrowableByteBuffer() : contents_(std::make_shared<std::string>()) {}

std::unique_ptr<GrowableByteBuffer> GrowableByteBuffer::ConstructWithCapacity(uint32_t capacity) {
  auto buffer = std::unique_ptr<GrowableByteBuffer>(new GrowableByteBuffer());
  buffer->capacity_ = capacity;
  try {
    buffer->contents_->reserve(capacity);
  } catch (const std::exception&) {
    // No room for the announced size: the buffer has no contents, and the read fails.
    buffer->contents_.reset();
  }
  return buffer;
}

uint32_t GrowableByteBuffer::Append(const char* bytes, uint32_t length) {
  if (!contents_ || length == 0) return 0;
  uint64_t wanted = uint64_t{bytes_used_} + length;
  if (wanted > std::numeric_limits<uint32_t>::max()) return 0;
  // A fixed capacity is the size the response announced: more bytes than that are refused.
  if (!variable_capacity_ && wanted > capacity_) return 0;
  try {
    contents_->append(bytes, length);
  } catch (const std::exception&) {
    return 0;
  }
  bytes_used_ = static_cast<uint32_t>(wanted);
  return length;
}

void GrowableByteBuffer::ShrinkToFit() {
  if (contents_) contents_->shrink_to_fit();
}

// --- BlobReadLoader ---

BlobReadLoader::BlobReadLoader(BlobReadKind read_kind, BlobReadClient* client)
    : read_kind_(read_kind), client_(client), text_result_(Latin1Bytes("", 0)) {}

BlobReadLoader::~BlobReadLoader() {
  Cleanup();
  if (!blob_url_.empty()) BlobUrlRegistry::Get().UnregisterUrl(blob_url_);
}

void BlobReadLoader::Start(ExecutionContext* context, base::RefPtr<BlobDataHandle> handle) {
  // A URL of the context's origin, registered for this read alone.
  if (context != nullptr && handle) {
    blob_url_ = "blob:" + OriginOf(context) + "/" + NewBlobUuid();
  }
  if (blob_url_.empty()) {
    Fail(kBlobReadSecurity);
    return;
  }
  std::string origin = OriginOf(context);
  BlobUrlRegistry::Get().RegisterUrl(origin, blob_url_, std::move(handle));

  BlobLoadRequest request;
  request.url = blob_url_;
  request.origin = origin;
  if (has_range_) request.range_header = ByteRangeHeader(range_start_, range_end_);
  SetLoadingObject(g_loading_factory(context, this, client_ == nullptr));
  // The loading object may finish (and drop itself) before Start returns.
  BlobLoadingObject* loading = loading_.get();
  loading->Start(request);
}

void BlobReadLoader::Cancel() {
  error_ = kBlobReadAborted;
  Cleanup();
}

void BlobReadLoader::Cleanup() {
  if (loading_) {
    loading_->Cancel();
    loading_.reset();
  }
  if (error_ == kBlobReadNoError) return;
  bytes_.reset();
  text_result_ = Latin1Bytes("", 0);
  converted_ = true;
  decoder_.reset();
  decoded_text_ = RefString();
  decoded_byte_count_ = 0;
}

void BlobReadLoader::Fail(BlobReadError error) {
  error_ = error;
  Cleanup();
  if (client_ != nullptr) client_->OnFailed(error);
}

void BlobReadLoader::OnResponse(int32_t http_status, int64_t expected_length) {
  if (error_ != kBlobReadNoError) return;
  if (http_status != 200) {
    Fail(http_status == 404   ? kBlobReadNotFound
         : http_status == 403 ? kBlobReadSecurity
                              : kBlobReadNotReadable);
    return;
  }
  total_bytes_ = expected_length;
  if (total_bytes_ < 0) total_bytes_ = has_range_ ? range_end_ - range_start_ + 1 : -1;
  if (read_kind_ == kBlobReadAsChunks) {
    if (client_ != nullptr) client_->OnStarted();
    return;
  }
  if (total_bytes_ > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
    Fail(kBlobReadNotReadable);
    return;
  }
  if (total_bytes_ >= 0) {
    bytes_ = GrowableByteBuffer::ConstructWithCapacity(static_cast<uint32_t>(total_bytes_));
  } else {
    bytes_ = std::make_unique<GrowableByteBuffer>();
  }
  if (!bytes_->has_contents()) {
    Fail(kBlobReadNotReadable);
    return;
  }
  if (total_bytes_ >= 0) bytes_->set_variable_capacity(false);
  if (client_ != nullptr) client_->OnStarted();
}

void BlobReadLoader::OnData(const char* data, uint32_t length) {
  if (error_ != kBlobReadNoError) return;
  if (read_kind_ == kBlobReadAsChunks) {
    bytes_loaded_ += length;
    if (client_ != nullptr) client_->OnRawData(data, length);
    return;
  }
  if (length == 0) return;
  // Nothing appended: no room, more bytes than the response announced, or past 4 GiB (which
  // cannot become an array buffer or a string).
  uint32_t appended = bytes_ ? bytes_->Append(data, length) : 0;
  if (appended == 0) {
    bytes_.reset();
    bytes_loaded_ = 0;
    Fail(kBlobReadNotReadable);
    return;
  }
  // The buffer was reserved whole and fills chunk by chunk: the bound reads its growth.
  runtime_base::NoteProcessMemoryGrowth(runtime_base::kBlobStoreName, appended);
  bytes_loaded_ += appended;
  converted_ = false;
  if (client_ != nullptr) client_->OnDataReceived();
}

void BlobReadLoader::OnLoadFinished() {
  if (error_ != kBlobReadNoError) return;
  if (read_kind_ != kBlobReadAsChunks) {
    if (bytes_) bytes_->ShrinkToFit();
    converted_ = false;
  }
  if (total_bytes_ == -1) total_bytes_ = bytes_loaded_;
  finished_ = true;
  Cleanup();
  if (client_ != nullptr) client_->OnFinished();
}

void BlobReadLoader::OnLoadFailed(bool cancelled) {
  // A read that failed or was cancelled already has told its client all it will.
  if (cancelled || error_ != kBlobReadNoError) return;
  Fail(kBlobReadNotReadable);
}

v8::Local<v8::ArrayBuffer> BlobReadLoader::ArrayBufferResult(v8::Isolate* isolate) {
  if (!bytes_ || error_ != kBlobReadNoError) return v8::Local<v8::ArrayBuffer>();
  if (!finished_) {
    // Before the end every call copies the bytes so far: the buffer still grows under them.
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, bytes_->bytes_used());
    if (bytes_->bytes_used() != 0) {
      memcpy(buffer->GetBackingStore()->Data(), bytes_->data(), bytes_->bytes_used());
    }
    return buffer;
  }
  // Once finished the bytes no longer change, and every buffer stands on them; the script engine
  // gives its share back through the deleter, so the loader keeps no handle into that engine
  // and may outlive it.
  if (bytes_->bytes_used() == 0) return v8::ArrayBuffer::New(isolate, 0);
  auto* share = new std::shared_ptr<const std::string>(bytes_->contents());
  std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
      const_cast<char*>((*share)->data()), (*share)->size(),
      [](void*, size_t, void* share) {
        delete static_cast<std::shared_ptr<const std::string>*>(share);
      },
      share);
  return v8::ArrayBuffer::New(isolate, std::move(store));
}

RefString BlobReadLoader::StringResult() {
  if (!bytes_ || error_ != kBlobReadNoError || converted_) return text_result_;
  switch (read_kind_) {
    case kBlobReadAsBinaryString:
      text_result_ = Latin1Bytes(bytes_->data(), bytes_->bytes_used());
      converted_ = true;
      break;
    case kBlobReadAsText:
      ConvertToText();
      break;
    case kBlobReadAsDataUrl:
      if (finished_) ConvertToDataUrl();
      break;
    default:
      break;
  }
  return text_result_;
}

void BlobReadLoader::ConvertToText() {
  converted_ = true;
  if (bytes_loaded_ == 0) {
    text_result_ = Latin1Bytes("", 0);
    return;
  }
  if (!decoder_) {
    runtime_base::TextEncoding encoding =
        encoding_.IsValid() ? encoding_ : runtime_base::Utf8Encoding();
    decoder_ = std::make_unique<ByteStreamTextDecoder>("text/plain", encoding,
                                                       kDetectNoContentDetection, std::string());
  }
  // Only the bytes that arrived since the last conversion go through the decoder, so what it
  // held back of a split sequence, and a byte-order mark, come out once. The decoder gives its
  // text in pieces (ASCII runs copied straight from the bytes), joined with one copy at most.
  std::vector<RefString> pieces;
  if (bytes_->bytes_used() > decoded_byte_count_) {
    decoder_->DecodeInto(reinterpret_cast<const uint8_t*>(bytes_->data()) + decoded_byte_count_,
                         bytes_->bytes_used() - decoded_byte_count_, &pieces);
    decoded_byte_count_ = bytes_->bytes_used();
  }
  if (finished_) decoder_->FlushInto(&pieces);
  if (!pieces.empty()) decoded_text_ = JoinText(decoded_text_, pieces);
  text_result_ = decoded_text_;
  if (finished_) {
    decoder_.reset();
    // The text is final and the only result of a text read: its bytes are no longer needed.
    bytes_.reset();
    decoded_text_ = RefString();
  }
  if (text_result_.IsNull()) text_result_ = Latin1Bytes("", 0);
}

void BlobReadLoader::ConvertToDataUrl() {
  converted_ = true;
  std::string url = "data:";
  if (bytes_loaded_ > 0) {
    if (!data_type_.IsEmpty()) {
      for (uint32_t i = 0; i < data_type_.Length(); ++i) {
        url += static_cast<char>(data_type_[i] <= 0x7f ? data_type_[i] : '?');
      }
    }
    url += ";base64,";
    url += base::EncodeBase64(bytes_->data(), bytes_->bytes_used());
  }
  text_result_ = Latin1Bytes(url.data(), url.size());
}

}  // namespace engine
