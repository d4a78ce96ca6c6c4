// Transfer lists: the objects a script names to be moved, not copied, with a cloned value.
// ExtractTransferables reads a script transfer list into TransferableLists, sorted by kind and
// with bad entries refused; TransferArrayBufferContents takes the contents out of the listed array
// buffers (detaching ordinary ones, sharing shared ones) for a ClonedValueData.
//
//   engine::TransferableLists lists;
//   engine::BindingErrorState errors(isolate, engine::kOperationContext, "Window", "postMessage");
//   if (!engine::ExtractTransferables(isolate, info[1], 1, &lists, errors)) return;
//   auto data = engine::SerializeScriptValue(state, info[0], &lists, errors);
//
// Array buffers (ordinary and shared) are transferable, and so are message ports when the caller
// names the port interface, and image bitmaps once their interface has registered its transfer
// (this layer knows neither); offscreen canvases get the not-a-transferable-type error. A listed port that the
// value also references is written as its index among the listed ports. Failures report into the
// caller's error state (code 22, the data-clone error, for duplicates and buffers that cannot be
// moved; type errors for bad list shapes and values) and leave the lists partly filled: callers
// abandon them. Runs on the engine instance's thread; the lists hold handles of the caller's handle
// scope.

#ifndef ENGINE_BINDINGS_SERIALIZATION_TRANSFER_LIST_H_
#define ENGINE_BINDINGS_SERIALIZATION_TRANSFER_LIST_H_

#include <stdint.h>
#include <v8.h>

#include <memory>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/serialization/cloned_value_data.h"

namespace engine {

inline constexpr int32_t kDataCloneErrorCode = 22;

struct TransferableLists {
  // Array buffers and shared array buffers, in transfer-list order.
  std::vector<v8::Local<v8::Object>> array_buffers;
  // Message ports, in transfer-list order; the receiving side makes a new port for each, and the
  // value's references to the i-th read back as the i-th new port.
  std::vector<WrappableObject*> message_ports;
  // Image bitmaps, in transfer-list order; a serialization that succeeds takes their contents
  // into the cloned value and leaves them detached.
  std::vector<WrappableObject*> image_bitmaps;
};

// How the image-bitmap interface transfers its objects: whether `bitmap` can be transferred
// (false with the error recorded: a detached one cannot), and the contents taken out of it,
// leaving it detached.
struct ImageBitmapTransfer {
  const WrapperTypeRecord* record = nullptr;
  bool (*check)(WrappableObject* bitmap, BindingErrorState& errors) = nullptr;
  base::RefPtr<base::RefCountedObject> (*take)(WrappableObject* bitmap) = nullptr;
};
// Installs it (once, at start-up); null removes it.
void SetImageBitmapTransfer(const ImageBitmapTransfer* transfer);
const ImageBitmapTransfer* GetImageBitmapTransfer();

// Reads the transfer list `value` (undefined or empty: nothing) into `lists`. `argument_index` is
// the list's 0-based argument position, named in the not-a-sequence message. False with the
// error recorded on the first bad entry. Wrappers of `port_type` (null: none) are message ports;
// a port listed twice fails with code 22.
bool ExtractTransferables(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t argument_index,
                          TransferableLists* lists, BindingErrorState& errors,
                          const WrapperTypeRecord* port_type = nullptr);

// The contents of `buffers` (array buffers and shared array buffers), one slot per entry: shared
// buffers share their contents, others are detached into their slot; a buffer listed again
// leaves its later slot empty. Null for an empty list and on failure (an already detached buffer
// or one that cannot be detached, code 22; nothing was detached then unless a later buffer
// failed).
std::unique_ptr<ArrayBufferContentsVector> TransferArrayBufferContents(
    v8::Isolate* isolate, const std::vector<v8::Local<v8::Object>>& buffers,
    BindingErrorState& errors);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SERIALIZATION_TRANSFER_LIST_H_
