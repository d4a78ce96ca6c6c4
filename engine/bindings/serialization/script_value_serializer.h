// Structured serialisation of script values: SerializeScriptValue writes a value of a context
// into a ClonedValueData, wrapped in this runtime's envelope (0xFF, the varint version 16) around
// the script engine's own value stream; DeserializeScriptValue reads such data back into a
// context, accepting data without the envelope too (written by the engine alone).
//
//   engine::BindingErrorState errors(isolate, engine::kOperationContext, "Window", "postMessage");
//   engine::PlainRefPointer<engine::ClonedValueData> data =
//       engine::SerializeScriptValue(state, value, &lists, errors);
//   if (!data) return;                                  // errors holds the failure
//   v8::Local<v8::Value> copy = engine::DeserializeScriptValue(other_state, data.get());
//
// Array buffers of the transfer list are written as transferred: their contents move into the
// record (they are detached) and come back as new buffers on reading. Shared array buffers share
// their memory. Compiled wasm modules travel by transfer id in the record. A message port of the
// transfer list stands in the value as its index in the list; the reader is given the ports made
// for them on the receiving side and reads each reference back as the port at that index. Engine
// objects wrapped for scripts are written by the writer their interface registered (see
// host_object_serialization.h); those without one fail with the data-clone error (code 22)
// naming their interface; other objects the engine cannot write fail with its own message.
//
// Writing reports every failure into the given error state and gives null: the data-clone error
// (code 22), or the exception a getter threw while the value was written. Reading never throws:
// any failure gives the null value. Both run on the thread of the context; the record is then
// shared through its atomic count and not changed.

#ifndef ENGINE_BINDINGS_SERIALIZATION_SCRIPT_VALUE_SERIALIZER_H_
#define ENGINE_BINDINGS_SERIALIZATION_SCRIPT_VALUE_SERIALIZER_H_

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/bindings/support/plain_ref_pointer.h"

namespace engine {

class ScriptContextState;

inline constexpr uint8_t kEnvelopeTag = 0xFF;
inline constexpr uint32_t kEnvelopeVersion = 16;

// `value` of `state`'s context serialised, the buffers of `transfer` (may be null) moved into it;
// null with the error recorded in `errors` on failure. With `blob_info` (may be null) every blob
// and file the value holds is appended to that list and written as its index there ('i', 'e',
// 'L'); the caller keeps the list with the bytes, and only a reader given the same list reads
// them back.
PlainRefPointer<ClonedValueData> SerializeScriptValue(ScriptContextState* state,
                                                      v8::Local<v8::Value> value,
                                                      const TransferableLists* transfer,
                                                      BindingErrorState& errors,
                                                      BlobInfoList* blob_info = nullptr);

// `data` read back into `state`'s context; the null value on any failure (nothing thrown).
// `message_ports` (may be null) are the receiving side's ports for the transferred ones;
// `blob_info` (may be null) the list the writer filled, which blob and file indexes name.
v8::Local<v8::Value> DeserializeScriptValue(
    ScriptContextState* state, ClonedValueData* data,
    const std::vector<WrappableObject*>* message_ports = nullptr,
    const BlobInfoList* blob_info = nullptr);

// `value` of the current context serialised with no transfer list; a value that cannot be
// serialised gives a fixed record that reads back as undefined. Never fails.
PlainRefPointer<ClonedValueData> SerializeSwallowingErrors(v8::Isolate* isolate,
                                                           v8::Local<v8::Value> value);

// `data` read into the current context, or empty when it cannot be read.
v8::Local<v8::Value> DeserializeIntoContext(
    ClonedValueData* data, v8::Isolate* isolate,
    const std::vector<WrappableObject*>* message_ports = nullptr);

// The entries through which engine code outside the bindings serialises and deserialises in the
// current context of an instance: each takes the current context's state for the call, runs the
// plain operation inside a trace scope (kSerializationTraceCategory) and leaves the result in
// `*out`. Both fit the function table below, whose receiver they do not use.
inline constexpr char kSerializationTraceCategory[] = "kiln.serialization";
inline constexpr char kSerializeEventName[] = "ScriptValue::Serialize";
inline constexpr char kDeserializeEventName[] = "ScriptValue::Deserialize";

// `*out` becomes the serialised value, or null with the error in `errors`.
void SerializeScriptValueTraced(const void* receiver, PlainRefPointer<ClonedValueData>* out,
                                v8::Isolate* isolate, v8::Local<v8::Value> value,
                                const TransferableLists* transfer, BindingErrorState& errors);
// `*out` becomes the value read back (the null value on any failure). `data` is held for the call.
void DeserializeScriptValueTraced(const void* receiver, v8::Local<v8::Value>* out,
                                  ClonedValueData* data, v8::Isolate* isolate);

struct ScriptValueSerializationTable {
  decltype(&SerializeScriptValueTraced) serialize;
  decltype(&DeserializeScriptValueTraced) deserialize;
};
// The table of the two traced entries.
const ScriptValueSerializationTable& TracedScriptValueSerialization();

// The wire version of `bytes`: the envelope's version when the data has one, else 0 (the data
// starts with the engine's own header). `envelope_size` gets the envelope's byte count.
uint32_t ReadEnvelopeVersion(const uint8_t* bytes, size_t size, size_t* envelope_size);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SERIALIZATION_SCRIPT_VALUE_SERIALIZER_H_
