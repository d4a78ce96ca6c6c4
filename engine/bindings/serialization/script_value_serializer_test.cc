#include "engine/bindings/serialization/script_value_serializer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class SerializerTest : public BindingTest {
 protected:
  // Serialises the value of `script` with the transfer list of `transfer_script` (none when
  // null); null with the error in `errors` on failure.
  PlainRefPointer<ClonedValueData> Serialize(const char* script, BindingErrorState& errors,
                                             const char* transfer_script = nullptr) {
    TransferableLists lists;
    if (transfer_script != nullptr &&
        !ExtractTransferables(isolate(), Run(transfer_script), 1, &lists, errors)) {
      return {};
    }
    return SerializeScriptValue(state(), Run(script), &lists, errors);
  }

  // Reads `data` back as the global `copy`.
  void ReadAsCopy(ClonedValueData* data) {
    v8::Local<v8::Value> copy = DeserializeScriptValue(state(), data);
    ASSERT_FALSE(copy.IsEmpty());
    SetGlobal("copy", copy);
  }

  static std::vector<uint8_t> Bytes(const ClonedValueData& data) {
    return std::vector<uint8_t>(data.data(), data.data() + data.data_size());
  }
};

TEST_F(SerializerTest, ValuesRoundTripThroughWireBytes) {
  struct Case {
    const char* value;
    const char* check;  // true of the global `copy`
  };
  const Case kCases[] = {
      {"({a: 1, b: [1, 'x', null], c: {d: true}})",
       "JSON.stringify(copy) == '{\"a\":1,\"b\":[1,\"x\",null],\"c\":{\"d\":true}}'"},
      {"'text \\u20ac'", "copy === 'text \\u20ac'"},
      {"-0", "Object.is(copy, -0)"},
      {"undefined", "copy === undefined"},
      {"new Map([[1, 'a'], ['k', [2]]])", "copy.get(1) == 'a' && copy.get('k')[0] == 2"},
      {"new Set([3, 4])", "copy.has(4) && copy.size == 2"},
      {"new Date(5)", "copy instanceof Date && copy.getTime() == 5"},
      {"/ab+/gi", "copy.source == 'ab+' && copy.flags == 'gi'"},
      {"[1, , 3]", "copy.length == 3 && !(1 in copy)"},
      {"(() => { const o = {}; o.self = o; return o; })()", "copy.self === copy"},
      {"new Uint16Array([1, 65535])", "copy instanceof Uint16Array && copy[1] == 65535"},
      {"123456789012345678901234567890n", "copy === 123456789012345678901234567890n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    SilentBindingErrorState errors(isolate());
    PlainRefPointer<ClonedValueData> data = Serialize(c.value, errors);
    ASSERT_TRUE(data) << TextOf(errors.message());
    // Every value starts with the envelope and then the engine's own header.
    ASSERT_GE(data->data_size(), 3u);
    EXPECT_EQ(data->data()[0], 0xFF);
    EXPECT_EQ(data->data()[1], 0x10);
    EXPECT_EQ(data->data()[2], 0xFF);

    std::vector<uint8_t> wire;
    data->ToWireBytes(&wire);
    PlainRefPointer<ClonedValueData> read =
        ClonedValueData::CreateFromBytes(wire.data(), wire.size());
    ReadAsCopy(read.get());
    EXPECT_TRUE(RunBool(c.check));
  }
}

TEST_F(SerializerTest, EnvelopesAreReadInEveryForm) {
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data = Serialize("({n: 41})", errors);
  ASSERT_TRUE(data);
  std::vector<uint8_t> bytes = Bytes(*data);
  // The envelope (0xFF, version 16), then the engine's own header.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x10);
  EXPECT_EQ(bytes[2], 0xFF);
  std::vector<uint8_t> engine_only(bytes.begin() + 2, bytes.end());
  std::vector<uint8_t> long_varint = {0xFF, 0x90, 0x00};
  long_varint.insert(long_varint.end(), engine_only.begin(), engine_only.end());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t version;
    size_t envelope;
  };
  const Case kCases[] = {
      {"written", bytes, 16, 2},
      // The engine's header alone: 0xFF and a version below 16 is no envelope.
      {"engine only", engine_only, 0, 0},
      {"two-byte varint", long_varint, 16, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    size_t envelope = 99;
    EXPECT_EQ(ReadEnvelopeVersion(c.bytes.data(), c.bytes.size(), &envelope), c.version);
    EXPECT_EQ(envelope, c.envelope);
    auto* block =
        static_cast<uint8_t*>(runtime_base::PartitionedAllocator::AllocateBuffer(c.bytes.size()));
    memcpy(block, c.bytes.data(), c.bytes.size());
    ReadAsCopy(ClonedValueData::Adopt(block, c.bytes.size()).get());
    EXPECT_TRUE(RunBool("copy.n === 41"));
  }
  // A varint cut off by the end of the data is no envelope either.
  const uint8_t cut[] = {0xFF, 0x90};
  size_t envelope = 99;
  EXPECT_EQ(ReadEnvelopeVersion(cut, 2, &envelope), 0u);
  EXPECT_EQ(envelope, 0u);
}

TEST_F(SerializerTest, BadDataReadsAsNullWithoutThrowing) {
  const std::vector<std::vector<uint8_t>> kInputs = {
      {},
      {0x10, 0xFF, 0xFF, 0x0F},              // envelope then a broken engine header
      {0x10, 0xFF, 0x0F, 0xFF, 0x5C, 0x00},  // a host object with no tag
      {0x10, 0xFF, 0x0F, 0xFF, 0x5C, 0x07},  // an unknown host-object tag
      {0x10, 0xFF, 0x0F, 0xFF, 0x6F, 0x22},  // an object cut short
      {0x10, 0xFF, 0x0F, 0xFF, 0x74, 0x03},  // a transferred buffer that was never given
      {0x10, 0xFF, 0x0F, 0xFF, 0x05, 0x75},  // a shared buffer that was never given
      {0x10, 0xFF, 0x0F, 0xFF, 0x00, 0x77},  // a wasm module that was never given
  };
  // A failed read leaves nothing that only a collection of both heaps could free: no wrapper.
  const int64_t wrappers = CurrentGcThreadData()->heap->wrapper_count.load();
  const size_t natives = EngineInstanceData::From(isolate())->wrapped_native_count();
  for (const std::vector<uint8_t>& input : kInputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    PlainRefPointer<ClonedValueData> data =
        ClonedValueData::CreateFromBytes(input.data(), input.size());
    v8::Local<v8::Value> value = DeserializeScriptValue(state(), data.get());
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_TRUE(value->IsNull());
    EXPECT_FALSE(try_catch().HasCaught());
  }
  EXPECT_EQ(CurrentGcThreadData()->heap->wrapper_count.load(), wrappers);
  EXPECT_EQ(EngineInstanceData::From(isolate())->wrapped_native_count(), natives);
}

// What a failed read made is garbage the script engine's next full collection takes, however
// much it was: a few bytes that announce a sparse array of 20 million elements make an array of
// that many holes before the data ends. Nothing of it stays reachable (the engine's heap and the
// process's allocations are back where they were), and under the address checker the leak check
// at the end of the run finds nothing.
TEST_F(SerializerTest, FailedReadsKeepNothingOnceCollected) {
  const std::vector<std::vector<uint8_t>> kInputs = {
      {0x10, 0xFF, 0x0F, 0xFF, 0x6F, 0x22},  // an object cut short
      {0x10, 0xFF, 0x0F, 0xFF, 0x74, 0x03},  // a transferred buffer that was never given
      {0x10, 0xFF, 0x0F, 0xFF, 0x5C, 0x07},  // an unknown host-object tag
      // A sparse array of 20,000,000 elements, its properties cut off.
      {0x10, 0xFF, 0x0F, 0xFF, 0x80, 0x61, 0xC4, 0xDA, 0x00, 0x09},
      // Three nested ones, the innermost cut off.
      {0x10, 0xFF, 0x0F, 0xFF, 0x80, 0x61, 0xC4, 0xDA, 0x61, 0x09,
       0xDA, 0x80, 0x09, 0xC4, 0x80, 0x61, 0xC4, 0xDA, 0x00, 0x09},
  };
  auto collect = [this] {
    isolate()->LowMemoryNotification();
    v8::HeapStatistics heap;
    isolate()->GetHeapStatistics(&heap);
    return heap.used_heap_size();
  };
  const size_t heap_before = collect();
#if !defined(KILN_SANITIZER_BUILD)
  const size_t allocated_before = mallinfo2().uordblks;
#endif
  const int64_t wrappers = CurrentGcThreadData()->heap->wrapper_count.load();
  const size_t natives = EngineInstanceData::From(isolate())->wrapped_native_count();
  for (const std::vector<uint8_t>& input : kInputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    v8::HandleScope handles(isolate());
    PlainRefPointer<ClonedValueData> data =
        ClonedValueData::CreateFromBytes(input.data(), input.size());
    v8::Local<v8::Value> value = DeserializeScriptValue(state(), data.get());
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_TRUE(value->IsNull());
  }
  EXPECT_LT(collect(), heap_before + (2u << 20));
#if !defined(KILN_SANITIZER_BUILD)
  EXPECT_LT(mallinfo2().uordblks, allocated_before + (1u << 20));
#endif
  EXPECT_EQ(CurrentGcThreadData()->heap->wrapper_count.load(), wrappers);
  EXPECT_EQ(EngineInstanceData::From(isolate())->wrapped_native_count(), natives);
}

TEST_F(SerializerTest, TransferListsAreSortedAndChecked) {
  Run("var a = new ArrayBuffer(4), b = new ArrayBuffer(4), s = new SharedArrayBuffer(4);");
  struct Case {
    const char* list;
    int32_t code;
    const char* message_part;
    size_t buffers;
  };
  const Case kCases[] = {
      {"undefined", kNoError, "", 0},
      {"[]", kNoError, "", 0},
      {"[a, s, b]", kNoError, "", 3},
      {"({length: 1, 0: a})", kNoError, "", 1},
      {"[a, b, a]", kDataCloneErrorCode,
       "Item 2 of the transfer list is an ArrayBuffer listed twice.", 2},
      {"[s, s]", kDataCloneErrorCode,
       "Item 1 of the transfer list is a SharedArrayBuffer listed twice.", 1},
      {"[a, null]", kTypeErrorCode, "Item 1 of the transfer list is null.", 1},
      {"[undefined]", kTypeErrorCode, "Item 0 of the transfer list is undefined.", 0},
      {"[a, {}]", kTypeErrorCode,
       "Item 1 of the transfer list is of a kind that cannot be transferred.", 1},
      {"[new Uint8Array(2)]", kTypeErrorCode, "cannot be transferred", 0},
      {"5", kTypeErrorCode, "Argument 2 must be a sequence", 0},
      {"({get length() { throw 7; }})", kRethrowCode, "", 0},
      {"({length: 1, get 0() { throw 7; }})", kRethrowCode, "", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.list);
    TransferableLists lists;
    SilentBindingErrorState errors(isolate());
    bool ok = ExtractTransferables(isolate(), Run(c.list), 1, &lists, errors);
    EXPECT_EQ(ok, c.code == kNoError);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_NE(TextOf(errors.message()).find(c.message_part), std::string::npos)
        << TextOf(errors.message());
    EXPECT_EQ(lists.array_buffers.size(), c.buffers);
  }
}

TEST_F(SerializerTest, TransferredBuffersMoveIntoTheCopy) {
  Run("var a = new ArrayBuffer(8); new Uint8Array(a)[3] = 7;"
      "var b = new ArrayBuffer(2); var view = new Uint8Array(a, 2, 4);");
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data = Serialize("({a, view, again: a, b})", errors, "[b, a]");
  ASSERT_TRUE(data) << TextOf(errors.message());
  EXPECT_TRUE(RunBool("a.byteLength == 0 && b.byteLength == 0 && view.length == 0"));
  ASSERT_NE(data->array_buffer_contents(), nullptr);
  EXPECT_EQ(data->array_buffer_contents()->size(), 2u);

  ReadAsCopy(data.get());
  EXPECT_TRUE(RunBool("copy.a.byteLength == 8 && new Uint8Array(copy.a)[3] == 7"));
  EXPECT_TRUE(RunBool("copy.again === copy.a && copy.view.buffer === copy.a"));
  EXPECT_TRUE(RunBool("copy.view[1] == 7 && copy.b.byteLength == 2"));

  // The buffers are detached now: listing one again fails before anything else is detached.
  Run("var c = new ArrayBuffer(3);");
  SilentBindingErrorState again(isolate());
  EXPECT_FALSE(Serialize("c", again, "[c, a]"));
  EXPECT_EQ(again.code(), kDataCloneErrorCode);
  EXPECT_NE(TextOf(again.message())
                .find("Item 1 of the transfer list is an ArrayBuffer that is already detached."),
            std::string::npos);
  EXPECT_TRUE(RunBool("c.byteLength == 3"));
}

TEST_F(SerializerTest, ABufferThatCannotBeDetachedLeavesTheOthersIntact) {
  // A wasm memory's buffer belongs to the memory and cannot be detached.
  Run("var fresh = new ArrayBuffer(2); var pinned = new WebAssembly.Memory({initial: 1}).buffer;");
  SilentBindingErrorState errors(isolate());
  EXPECT_FALSE(Serialize("fresh", errors, "[fresh, pinned]"));
  EXPECT_EQ(errors.code(), kDataCloneErrorCode);
  EXPECT_NE(TextOf(errors.message())
                .find("Item 1 of the transfer list is an ArrayBuffer that cannot be detached."),
            std::string::npos)
      << TextOf(errors.message());
  EXPECT_TRUE(RunBool("fresh.byteLength == 2 && pinned.byteLength == 65536"));
}

TEST_F(SerializerTest, SharedBuffersShareTheirMemory) {
  Run("var s = new SharedArrayBuffer(4), t = new SharedArrayBuffer(4);"
      "var a1 = new ArrayBuffer(1), a2 = new ArrayBuffer(1);");
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data = Serialize("({x: s, y: t, z: s, a1})", errors, "[a1, a2]");
  ASSERT_TRUE(data) << TextOf(errors.message());
  // The listed buffers come first; each shared buffer gets one id after them.
  ArrayBufferContentsVector* contents = data->array_buffer_contents();
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->size(), 4u);
  EXPECT_FALSE((*contents)[0]->IsShared());
  EXPECT_TRUE((*contents)[2]->IsShared());
  EXPECT_TRUE((*contents)[3]->IsShared());

  ReadAsCopy(data.get());
  EXPECT_TRUE(RunBool("copy.x === copy.z && copy.x !== copy.y"));
  Run("new Uint8Array(copy.x)[0] = 9; new Uint8Array(copy.y)[1] = 8;");
  EXPECT_TRUE(RunBool("new Uint8Array(s)[0] == 9 && new Uint8Array(t)[1] == 8"));

  // A shared buffer in the transfer list is refused before any buffer is touched.
  Run("var fresh = new ArrayBuffer(2);");
  SilentBindingErrorState refused(isolate());
  EXPECT_FALSE(Serialize("fresh", refused, "[fresh, s]"));
  EXPECT_EQ(refused.code(), kDataCloneErrorCode);
  EXPECT_TRUE(RunBool("fresh.byteLength == 2"));
}

// A wasm memory travels with its shared memory; wire bytes that would make one over a shared
// buffer its writer did not write as one are refused before the engine reads them (the engine
// would stop the process).
TEST_F(SerializerTest, WasmMemoriesOnlyOverBuffersWrittenAsOne) {
  Run("var memory = new WebAssembly.Memory({initial: 1, maximum: 2, shared: true});");
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data = Serialize("({memory})", errors);
  ASSERT_TRUE(data) << TextOf(errors.message());
  EXPECT_EQ(data->wasm_memory_ids(), std::vector<uint32_t>{0});
  ReadAsCopy(data.get());
  Run("new Uint8Array(copy.memory.buffer)[5] = 6;");
  EXPECT_TRUE(
      RunBool("copy.memory instanceof WebAssembly.Memory && "
              "new Uint8Array(memory.buffer)[5] == 6"));

  // Envelope, engine header, then a wasm memory (at most 1 page) over shared buffer 0, the bytes
  // pairwise swapped as the wire form keeps them.
  const uint8_t forged[] = {0x10, 0xFF, 0x0F, 0xFF, 0x02, 0x6D, 0x00, 0x75};
  for (bool written_as_memory : {false, true}) {
    SCOPED_TRACE(written_as_memory);
    PlainRefPointer<ClonedValueData> record =
        ClonedValueData::CreateFromBytes(forged, sizeof(forged));
    auto contents = std::make_unique<ArrayBufferContentsVector>();
    contents->push_back(written_as_memory ? (*data->array_buffer_contents())[0]
                                          : v8::SharedArrayBuffer::NewBackingStore(isolate(), 8));
    record->SetArrayBufferContents(std::move(contents));
    if (written_as_memory) record->set_wasm_memory_ids({0});
    v8::Local<v8::Value> value = DeserializeScriptValue(state(), record.get());
    ASSERT_FALSE(value.IsEmpty());
    EXPECT_EQ(value->IsWasmMemoryObject(), written_as_memory);
    EXPECT_EQ(value->IsNull(), !written_as_memory);
    EXPECT_FALSE(try_catch().HasCaught());
  }
}

TEST_F(SerializerTest, WritingFailuresReachTheErrorState) {
  auto* native = MakeGarbageCollected<TestWrappable>();
  SetGlobal("native", WrapNative(native, context()->Global(), isolate()));
  struct Case {
    const char* value;
    const char* check;  // true of the global `error`, the recorded exception
  };
  const Case kCases[] = {
      {"({get x() { throw new RangeError('from getter'); }})",
       "error instanceof RangeError && error.message == 'from getter'"},
      {"(function() {})", "error.name == 'DataCloneError' && error.code == 25"},
      {"({list: [Symbol('s')]})", "error.name == 'DataCloneError'"},
      {"({native})",
       "error.name == 'DataCloneError' && error.message.includes('TestInterface objects cannot "
       "be cloned.')"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    BindingErrorState errors(isolate(), kOperationContext, "Window", "postMessage");
    EXPECT_FALSE(Serialize(c.value, errors));
    EXPECT_EQ(errors.code(), kRethrowCode);
    ASSERT_TRUE(errors.HasException());
    SetGlobal("error", errors.exception());
    errors.Clear();
    EXPECT_TRUE(RunBool(c.check));
  }
  EXPECT_FALSE(try_catch().HasCaught());
}

TEST_F(SerializerTest, SwallowedErrorsGiveUndefined) {
  v8::Local<v8::Value> cloned = DeserializeIntoContext(
      SerializeSwallowingErrors(isolate(), Run("(function() {})")).get(), isolate());
  ASSERT_FALSE(cloned.IsEmpty());
  EXPECT_TRUE(cloned->IsUndefined());
  EXPECT_FALSE(try_catch().HasCaught());
  cloned =
      DeserializeIntoContext(SerializeSwallowingErrors(isolate(), Run("[5]")).get(), isolate());
  SetGlobal("copy", cloned);
  EXPECT_TRUE(RunBool("copy[0] === 5"));
}

TEST_F(SerializerTest, WasmModulesTravelInTheRecord) {
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data =
      Serialize("new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]))", errors);
  ASSERT_TRUE(data) << TextOf(errors.message());
  EXPECT_EQ(data->wasm_modules().size(), 1u);
  ReadAsCopy(data.get());
  EXPECT_TRUE(RunBool("copy instanceof WebAssembly.Module"));
}

TEST_F(SerializerTest, ValuesCrossWorlds) {
  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 71);
  v8::Local<v8::Context> other = NewContext(world.get());
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data = Serialize("({list: [1, 2]})", errors);
  ASSERT_TRUE(data);
  v8::Context::Scope in_other(other);
  v8::Local<v8::Value> copy = DeserializeIntoContext(data.get(), isolate());
  ASSERT_TRUE(copy->IsObject());
  EXPECT_TRUE(copy.As<v8::Object>()->GetCreationContextChecked() == other);
}

TEST_F(SerializerTest, TheTracedEntriesRoundTripInTheCurrentContextUnderTraceEvents) {
  TraceReader trace;
  trace.Start(kSerializationTraceCategory);
  const ScriptValueSerializationTable& table = TracedScriptValueSerialization();
  SilentBindingErrorState errors(isolate());
  PlainRefPointer<ClonedValueData> data;
  table.serialize(nullptr, &data, isolate(), Run("({a: [1, 'two']})"), nullptr, errors);
  ASSERT_TRUE(data);
  v8::Local<v8::Value> copy;
  table.deserialize(nullptr, &copy, data.get(), isolate());
  SetGlobal("copy", copy);
  EXPECT_EQ(RunString("copy.a.join()"), "1,two");

  PlainRefPointer<ClonedValueData> refused;
  table.serialize(nullptr, &refused, isolate(), Run("(function () {})"), nullptr, errors);
  EXPECT_FALSE(refused);
  EXPECT_NE(errors.code(), kNoError);  // the engine's own data-clone exception
  errors.Clear();
  std::string events = trace.Finish();
  EXPECT_NE(events.find(kSerializeEventName), std::string::npos) << events;
  EXPECT_NE(events.find(kDeserializeEventName), std::string::npos) << events;
}

}  // namespace
}  // namespace engine
