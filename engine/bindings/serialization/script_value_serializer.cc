#include "engine/bindings/serialization/script_value_serializer.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/check/check.h"
#include "base/trace/trace_scope.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_error_value.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/heap/vector_allocation_size.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

using runtime_base::PartitionedAllocator;

constexpr char kSharedBufferInTransferList[] = "A SharedArrayBuffer cannot be listed for transfer.";
constexpr const char* kCannotCloneObject = kObjectNotCloneable;
constexpr const char* kCouldNotBeClonedSuffix = kObjectsNotCloneableSuffix;

// The record SerializeSwallowingErrors falls back to, as wire bytes: the engine's header (format
// 15) and undefined, with no envelope.
constexpr uint8_t kUndefinedWireBytes[4] = {0x0F, 0xFF, 0x00, 0x5F};

// The engine's tags of a wasm memory (then its maximum page count) and of a shared buffer (then
// its id); a zero byte between tags is padding.
constexpr uint8_t kWasmMemoryTag = 'm';
constexpr uint8_t kSharedBufferTag = 'u';
constexpr uint8_t kPaddingByte = 0;

// Reads a varint as the engine does (any number of continuation bytes; the bits past 32 are
// dropped). False when the bytes end inside it.
bool ReadEngineVarint(const uint8_t* bytes, size_t size, size_t* at, uint32_t* value) {
  uint32_t result = 0;
  uint32_t shift = 0;
  while (*at < size) {
    const uint8_t byte = bytes[(*at)++];
    if (shift < 32) result |= static_cast<uint32_t>(byte & 0x7F) << shift;
    shift += 7;
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  return false;
}

// The shared-buffer ids that follow a wasm-memory tag anywhere in `bytes`. The scan does not
// parse the stream, so it finds every place the engine could read as such a tag, and some that
// are only the bytes of a string or a buffer.
std::vector<uint32_t> WasmMemoryIdsIn(const uint8_t* bytes, size_t size) {
  std::vector<uint32_t> ids;
  for (size_t start = 0; start < size; ++start) {
    if (bytes[start] != kWasmMemoryTag) continue;
    size_t at = start + 1;
    uint32_t ignored = 0;
    if (!ReadEngineVarint(bytes, size, &at, &ignored)) continue;
    while (at < size && bytes[at] == kPaddingByte) ++at;
    if (at >= size || bytes[at] != kSharedBufferTag) continue;
    ++at;
    uint32_t id = 0;
    if (ReadEngineVarint(bytes, size, &at, &id)) ids.push_back(id);
  }
  return ids;
}

// The engine takes a wasm-memory tag over a shared buffer that was not made as a wasm memory for
// a fatal fault: a record may name as such only the buffers its writer wrote so.
bool WasmMemoriesAreGenuine(const ClonedValueData& data) {
  const ArrayBufferContentsVector* contents = data.array_buffer_contents();
  if (contents == nullptr) return true;  // no shared buffer to name
  const std::vector<uint32_t>& written = data.wasm_memory_ids();
  for (uint32_t id : WasmMemoryIdsIn(data.data(), data.data_size())) {
    if (id >= contents->size() || !(*contents)[id]->IsShared()) continue;  // refused by the read
    if (std::find(written.begin(), written.end(), id) == written.end()) return false;
  }
  return true;
}

RefString TextString(const char* text) {
  RefString string;
  MakeRefString(&string, text);
  return string;
}

// Throws the data-clone error (code 22) with `message` into the engine, unless execution is
// terminating.
void ThrowDataClone(v8::Isolate* isolate, const RefString& message) {
  if (isolate->IsExecutionTerminating()) return;
  v8::Local<v8::Value> error = CreateScriptErrorValue(isolate, kDataCloneErrorCode, message, {});
  if (!error.IsEmpty()) isolate->ThrowException(error);
}

class ScriptValueSerializer final : public v8::ValueSerializer::Delegate {
 public:
  ScriptValueSerializer(ScriptContextState* state, const TransferableLists* transfer,
                        BlobInfoList* blob_info)
      : state_(state),
        isolate_(state->isolate()),
        transfer_(transfer),
        blob_info_(blob_info),
        data_(ClonedValueData::CreateEmpty()),
        writer_(isolate_, this) {}

  PlainRefPointer<ClonedValueData> Serialize(v8::Local<v8::Value> value,
                                             BindingErrorState& errors) {
    BindingErrorState* previous = errors_;
    errors_ = &errors;
    PlainRefPointer<ClonedValueData> result = SerializeWith(value);
    errors_ = previous;
    return result;
  }

  // Delegate of the engine's writer.
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    RefString text = ScriptStringToNativeString(isolate_, message, kCopyString);
    ThrowDataClone(isolate_, errors_->AddContextToMessage(text));
  }

  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate, v8::Local<v8::Object> object) override {
    if (!IsWrapperObject(isolate, object)) {
      ThrowDataClone(isolate, errors_->AddContextToMessage(TextString(kCannotCloneObject)));
      return v8::Nothing<bool>();
    }
    WrappableObject* native = NativeOfWrapper(object);
    {
      // The interface's writer reports into an error state of its own that carries this one's
      // context and throws into the engine when it goes.
      BindingErrorState host_errors(isolate, errors_->context_kind(), errors_->interface_name(),
                                    errors_->member_name());
      HostObjectWriter out(&writer_, host_errors, data_.get(),
                           transfer_ == nullptr ? nullptr : &transfer_->message_ports,
                           transfer_ == nullptr ? nullptr : &transfer_->image_bitmaps);
      out.set_blob_info(blob_info_);
      if (WriteHostObjectByType(out, native)) return v8::Just(true);
      if (host_errors.HadError()) return v8::Nothing<bool>();
    }
    std::string text =
        std::string(native->GetWrapperTypeRecord()->interface_name) + kCouldNotBeClonedSuffix;
    ThrowDataClone(isolate, errors_->AddContextToMessage(TextString(text.c_str())));
    return v8::Nothing<bool>();
  }

  v8::Maybe<uint32_t> GetSharedArrayBufferId(v8::Isolate* isolate,
                                             v8::Local<v8::SharedArrayBuffer> buffer) override {
    uint32_t base =
        transfer_ == nullptr ? 0 : static_cast<uint32_t>(transfer_->array_buffers.size());
    for (size_t i = 0; i < shared_buffers_.size(); ++i) {
      if (shared_buffers_[i] == buffer) return v8::Just(base + static_cast<uint32_t>(i));
    }
    shared_buffers_.push_back(buffer);
    return v8::Just(base + static_cast<uint32_t>(shared_buffers_.size() - 1));
  }

  v8::Maybe<uint32_t> GetWasmModuleTransferId(v8::Isolate* isolate,
                                              v8::Local<v8::WasmModuleObject> module) override {
    std::vector<v8::CompiledWasmModule>& modules = data_->wasm_modules();
    modules.push_back(module->GetCompiledModule());
    return v8::Just(static_cast<uint32_t>(modules.size() - 1));
  }

  // The writer's buffer lives in the buffer partition; it is given the whole slot it gets.
  void* ReallocateBufferMemory(void* old_buffer, size_t size, size_t* actual_size) override {
    if (size > kVectorBufferByteLimit) return nullptr;
    uint64_t slot = VectorAllocationSize<1>(size);
    void* buffer = PartitionedAllocator::AllocateBuffer(slot, "ScriptValueSerializer");
    if (old_buffer != nullptr) {
      uint64_t old_size = runtime_base::PartitionSlotSize(old_buffer);
      memcpy(buffer, old_buffer, old_size < slot ? old_size : slot);
      PartitionedAllocator::FreeBuffer(old_buffer);
    }
    *actual_size = slot;
    return buffer;
  }

  void FreeBufferMemory(void* buffer) override { PartitionedAllocator::FreeBuffer(buffer); }

 private:
  PlainRefPointer<ClonedValueData> SerializeWith(v8::Local<v8::Value> value) {
    PrepareTransfer();
    if (errors_->HadError()) return {};

    const uint8_t envelope[2] = {kEnvelopeTag, static_cast<uint8_t>(kEnvelopeVersion)};
    writer_.WriteRawBytes(envelope, sizeof(envelope));
    writer_.WriteHeader();
    {
      v8::TryCatch try_catch(isolate_);
      v8::Local<v8::Context> context = state_->GetContext();
      if (context.IsEmpty()) {
        ThrowDataClone(isolate_, TextString(kCannotCloneObject));
      } else {
        v8::Context::Scope enter(context);
        if (writer_.WriteValue(context, value).FromMaybe(false)) return FinalizeTransfer();
      }
      if (try_catch.HasCaught()) {
        errors_->RethrowValue(try_catch.Exception());
      } else {
        errors_->ThrowDomException(kDataCloneErrorCode, kCannotCloneObject);
      }
    }
    return {};
  }

  // Every listed array buffer is written as transferred buffer i; a shared one is refused before
  // anything is written.
  void PrepareTransfer() {
    if (transfer_ == nullptr) return;
    // A listed bitmap that cannot be transferred (a detached one) refuses the list first.
    if (!transfer_->image_bitmaps.empty()) {
      const ImageBitmapTransfer* bitmaps = GetImageBitmapTransfer();
      for (WrappableObject* bitmap : transfer_->image_bitmaps) {
        if (bitmaps == nullptr || !bitmaps->check(bitmap, *errors_)) {
          if (!errors_->HadError()) {
            errors_->ThrowDomException(kDataCloneErrorCode, kCannotCloneObject);
          }
          return;
        }
      }
    }
    for (size_t i = 0; i < transfer_->array_buffers.size(); ++i) {
      v8::Local<v8::Object> buffer = transfer_->array_buffers[i];
      if (!buffer->IsArrayBuffer()) {
        errors_->ThrowDomException(kDataCloneErrorCode, kSharedBufferInTransferList);
        return;
      }
      writer_.TransferArrayBuffer(static_cast<uint32_t>(i), buffer.As<v8::ArrayBuffer>());
    }
  }

  // Moves the transferred contents into the record (the listed buffers, then the shared ones in
  // id order) and hands the finished bytes over.
  PlainRefPointer<ClonedValueData> FinalizeTransfer() {
    std::vector<v8::Local<v8::Object>> buffers;
    if (transfer_ != nullptr) buffers = transfer_->array_buffers;
    for (v8::Local<v8::SharedArrayBuffer> shared : shared_buffers_) buffers.push_back(shared);
    std::unique_ptr<ArrayBufferContentsVector> contents =
        TransferArrayBufferContents(isolate_, buffers, *errors_);
    if (errors_->HadError()) return {};
    data_->SetArrayBufferContents(std::move(contents));
    // The listed bitmaps go with the value, each left detached.
    if (transfer_ != nullptr && !transfer_->image_bitmaps.empty()) {
      const ImageBitmapTransfer* bitmaps = GetImageBitmapTransfer();
      for (WrappableObject* bitmap : transfer_->image_bitmaps) {
        data_->transferred_images().push_back(bitmaps->take(bitmap));
      }
    }
    std::pair<uint8_t*, size_t> bytes = writer_.Release();
    data_->SetData(bytes.first, bytes.second);
    // Every place a reader could take for a wasm memory is one this writer made (a real one, or
    // bytes inside a string the reader never reads as a tag).
    data_->set_wasm_memory_ids(WasmMemoryIdsIn(bytes.first, bytes.second));
    return std::move(data_);
  }

  ScriptContextState* state_;
  v8::Isolate* isolate_;
  const TransferableLists* transfer_;
  BlobInfoList* blob_info_;
  BindingErrorState* errors_ = nullptr;
  PlainRefPointer<ClonedValueData> data_;
  std::vector<v8::Local<v8::SharedArrayBuffer>> shared_buffers_;
  v8::ValueSerializer writer_;
};

class ScriptValueDeserializer final : public v8::ValueDeserializer::Delegate {
 public:
  ScriptValueDeserializer(ScriptContextState* state, ClonedValueData* data,
                          const std::vector<WrappableObject*>* message_ports,
                          const BlobInfoList* blob_info)
      : state_(state),
        isolate_(state->isolate()),
        data_(data),
        message_ports_(message_ports),
        blob_info_(blob_info),
        reader_(isolate_, data->data(), data->data_size(), this) {
    reader_.SetSupportsLegacyWireFormat(true);
  }

  v8::Local<v8::Value> Deserialize() {
    v8::EscapableHandleScope scope(isolate_);
    v8::TryCatch try_catch(isolate_);  // reading never throws: its exceptions are dropped
    v8::Local<v8::Context> context = state_->GetContext();
    if (context.IsEmpty() || data_->data_size() == 0) return v8::Null(isolate_);
    if (!WasmMemoriesAreGenuine(*data_)) return v8::Null(isolate_);
    v8::Context::Scope enter(context);

    size_t envelope_size = 0;
    wire_version_ = ReadEnvelopeVersion(data_->data(), data_->data_size(), &envelope_size);
    const void* skipped = nullptr;
    if (envelope_size > 0 && !reader_.ReadRawBytes(envelope_size, &skipped)) {
      return v8::Null(isolate_);
    }
    if (!reader_.ReadHeader(context).FromMaybe(false)) return v8::Null(isolate_);
    if (wire_version_ == 0) wire_version_ = reader_.GetWireFormatVersion();
    Transfer();
    v8::Local<v8::Value> value;
    if (!reader_.ReadValue(context).ToLocal(&value)) return v8::Null(isolate_);
    return scope.Escape(value);
  }

  // Delegate of the engine's reader.
  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override {
    const void* tag = nullptr;
    if (!reader_.ReadRawBytes(1, &tag)) {
      RefuseRead(isolate);
      return {};
    }
    HostObjectReader in(&reader_, wire_version_, state_, data_, message_ports_);
    in.set_blob_info(blob_info_);
    WrappableObject* object = ReadHostObjectByTag(in, *static_cast<const uint8_t*>(tag));
    if (object == nullptr) {
      RefuseRead(isolate);
      return {};
    }
    v8::Local<v8::Value> wrapper = WrapNative(object, {}, isolate);
    if (wrapper.IsEmpty() || !wrapper->IsObject()) {
      RefuseRead(isolate);
      return {};
    }
    return wrapper.As<v8::Object>();
  }

  v8::MaybeLocal<v8::WasmModuleObject> GetWasmModuleFromId(v8::Isolate* isolate,
                                                           uint32_t id) override {
    std::vector<v8::CompiledWasmModule>& modules = data_->wasm_modules();
    if (id >= modules.size()) {
      RefuseRead(isolate);
      return {};
    }
    return v8::WasmModuleObject::FromCompiledModule(isolate, modules[id]);
  }

  v8::MaybeLocal<v8::SharedArrayBuffer> GetSharedArrayBufferFromId(v8::Isolate* isolate,
                                                                   uint32_t id) override {
    if (id < shared_buffers_.size() && !shared_buffers_[id].IsEmpty()) return shared_buffers_[id];
    RefuseRead(isolate);
    return {};
  }

 private:
  // Ends the read. Its exception is dropped unseen (reading never throws), so it is a plain null:
  // a failed read leaves no error object behind, least of all an exception wrapper that only a
  // full collection of both heaps could free.
  static void RefuseRead(v8::Isolate* isolate) {
    if (!isolate->IsExecutionTerminating()) isolate->ThrowException(v8::Null(isolate));
  }

  // Every transferred contents entry becomes a new buffer under its id.
  void Transfer() {
    ArrayBufferContentsVector* contents = data_->array_buffer_contents();
    if (contents == nullptr) return;
    shared_buffers_.resize(contents->size());
    for (size_t i = 0; i < contents->size(); ++i) {
      const std::shared_ptr<v8::BackingStore>& store = (*contents)[i];
      KILN_CHECK(store != nullptr, "a transferred buffer's contents are missing");
      if (store->IsShared()) {
        shared_buffers_[i] = v8::SharedArrayBuffer::New(isolate_, store);
      } else {
        reader_.TransferArrayBuffer(static_cast<uint32_t>(i),
                                    v8::ArrayBuffer::New(isolate_, store));
      }
    }
  }

  ScriptContextState* state_;
  v8::Isolate* isolate_;
  ClonedValueData* data_;
  const std::vector<WrappableObject*>* message_ports_;
  const BlobInfoList* blob_info_;
  v8::ValueDeserializer reader_;
  std::vector<v8::Local<v8::SharedArrayBuffer>> shared_buffers_;
  uint32_t wire_version_ = 0;
};

}  // namespace

uint32_t ReadEnvelopeVersion(const uint8_t* bytes, size_t size, size_t* envelope_size) {
  *envelope_size = 0;
  if (size == 0 || bytes[0] != kEnvelopeTag) return 0;
  uint32_t version = 0;
  uint32_t shift = 0;
  for (size_t i = 1; i < size; ++i) {
    if (shift < 32) version |= static_cast<uint32_t>(bytes[i] & 0x7F) << shift;
    shift += 7;
    if (bytes[i] < 0x80) {
      if (version < kEnvelopeVersion) return 0;
      *envelope_size = i + 1;
      return version;
    }
  }
  return 0;  // the data ended inside the varint: no envelope
}

PlainRefPointer<ClonedValueData> SerializeScriptValue(ScriptContextState* state,
                                                      v8::Local<v8::Value> value,
                                                      const TransferableLists* transfer,
                                                      BindingErrorState& errors,
                                                      BlobInfoList* blob_info) {
  v8::HandleScope scope(state->isolate());
  ScriptValueSerializer serializer(state, transfer, blob_info);
  return serializer.Serialize(value, errors);
}

v8::Local<v8::Value> DeserializeScriptValue(ScriptContextState* state, ClonedValueData* data,
                                            const std::vector<WrappableObject*>* message_ports,
                                            const BlobInfoList* blob_info) {
  v8::EscapableHandleScope scope(state->isolate());
  ScriptValueDeserializer deserializer(state, data, message_ports, blob_info);
  return scope.Escape(deserializer.Deserialize());
}

PlainRefPointer<ClonedValueData> SerializeSwallowingErrors(v8::Isolate* isolate,
                                                           v8::Local<v8::Value> value) {
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  SilentBindingErrorState errors(isolate);
  PlainRefPointer<ClonedValueData> data = SerializeScriptValue(state, value, nullptr, errors);
  if (!errors.HadError() && data) return data;
  return ClonedValueData::CreateFromBytes(kUndefinedWireBytes, sizeof(kUndefinedWireBytes));
}

v8::Local<v8::Value> DeserializeIntoContext(ClonedValueData* data, v8::Isolate* isolate,
                                            const std::vector<WrappableObject*>* message_ports) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty() || data == nullptr) return {};
  return DeserializeScriptValue(ScriptContextState::FromContext(context), data, message_ports);
}

void SerializeScriptValueTraced(const void*, PlainRefPointer<ClonedValueData>* out,
                                v8::Isolate* isolate, v8::Local<v8::Value> value,
                                const TransferableLists* transfer, BindingErrorState& errors) {
  KILN_TRACE_SCOPE(kSerializationTraceCategory, kSerializeEventName);
  PlainRefPointer<ScriptContextState> state(
      ScriptContextState::FromContext(isolate->GetCurrentContext()));
  *out = SerializeScriptValue(state.get(), value, transfer, errors);
}

void DeserializeScriptValueTraced(const void*, v8::Local<v8::Value>* out, ClonedValueData* data,
                                  v8::Isolate* isolate) {
  KILN_TRACE_SCOPE(kSerializationTraceCategory, kDeserializeEventName);
  PlainRefPointer<ClonedValueData> held(data);
  PlainRefPointer<ScriptContextState> state(
      ScriptContextState::FromContext(isolate->GetCurrentContext()));
  *out = DeserializeScriptValue(state.get(), held.get());
}

const ScriptValueSerializationTable& TracedScriptValueSerialization() {
  static constexpr ScriptValueSerializationTable kTable = {&SerializeScriptValueTraced,
                                                           &DeserializeScriptValueTraced};
  return kTable;
}

}  // namespace engine
