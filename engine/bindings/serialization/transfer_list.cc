/*
 * Turns a script's transfer list into native lists, and later moves the memory out of the listed
 * array buffers. ExtractTransferables walks the list once, puts each entry in the list for its
 * kind and stops at the first one it refuses; it detaches nothing. TransferArrayBufferContents
 * takes the collected buffers, checks them all, and only then starts detaching. The bitmap hooks
 * are process-wide state that extraction consults for each entry that is neither a buffer nor a
 * port.
 */
#include "engine/bindings/serialization/transfer_list.h"

#include <string>

#include <algorithm>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"

namespace engine {

namespace {

// A transfer list may be as long as any sequence of script values.
constexpr uint32_t kMaxTransferListLength = 268434943;

RefString IndexMessage(uint32_t index, const char* fault) {
  std::string text = TransferItemMessage(index, fault);
  RefString message;
  MakeRefString(&message, text.c_str());
  return message;
}

// Compares by object identity, not by content, with a linear scan, so checking a whole list costs
// quadratic time in the number of buffers.
bool ContainsObject(const std::vector<v8::Local<v8::Object>>& list, v8::Local<v8::Object> object) {
  for (const v8::Local<v8::Object>& entry : list) {
    if (entry == object) return true;
  }
  return false;
}

// A shared buffer has no detached state, so it yields false here and is never cast to ArrayBuffer.
bool IsBufferDetached(v8::Local<v8::Object> buffer) {
  return buffer->IsArrayBuffer() && buffer.As<v8::ArrayBuffer>()->WasDetached();
}

}  // namespace

namespace {
// Borrowed pointer: the struct must outlive its registration. While it is null, image bitmaps end
// in the not-transferable error.
const ImageBitmapTransfer* g_image_bitmap_transfer = nullptr;
}  // namespace

void SetImageBitmapTransfer(const ImageBitmapTransfer* transfer) {
  g_image_bitmap_transfer = transfer;
}

const ImageBitmapTransfer* GetImageBitmapTransfer() { return g_image_bitmap_transfer; }

// Appends to `lists` without clearing them, so entries left from an earlier call would count as
// duplicates.
bool ExtractTransferables(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t argument_index,
                          TransferableLists* lists, BindingErrorState& errors,
                          const WrapperTypeRecord* port_type) {
  if (value.IsEmpty() || value->IsUndefined()) return true;
  uint32_t count = 0;
  // The position is passed on counted from one: argument_index 1 goes in as 2. A successful count
  // is also what permits the cast to Object below.
  if (!internal::ReadSequenceCount(isolate, value, argument_index + 1, kMaxTransferListLength,
                                   &count, errors)) {
    return false;
  }
  v8::Local<v8::Object> list = value.As<v8::Object>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The count is read once, but a getter may shrink the list during the walk; a vanished element
  // then normally reads as undefined and is refused.
  for (uint32_t i = 0; i < count; ++i) {
    v8::Local<v8::Value> element;
    {
      // Get can run script, through a getter or a proxy trap, so a thrown exception is caught here
      // and handed to the caller's error state.
      v8::TryCatch try_catch(isolate);
      if (!list->Get(context, i).ToLocal(&element)) {
        if (try_catch.HasCaught()) errors.RethrowValue(try_catch.Exception());
        return false;
      }
    }
    if (element->IsNullOrUndefined()) {
      errors.ThrowTypeError(
          IndexMessage(i, element->IsNull() ? kTransferItemNull : kTransferItemUndefined));
      return false;
    }
    if (element->IsArrayBuffer() || element->IsSharedArrayBuffer()) {
      v8::Local<v8::Object> buffer = element.As<v8::Object>();
      if (ContainsObject(lists->array_buffers, buffer)) {
        errors.ThrowDomException(
            kDataCloneErrorCode,
            IndexMessage(
                i, element->IsArrayBuffer() ? kTransferBufferTwice : kTransferSharedBufferTwice));
        return false;
      }
      lists->array_buffers.push_back(buffer);
      continue;
    }
    // Ports are compared by native object, not by handle. With a null port_type a port falls
    // through to the final type error.
    if (port_type != nullptr &&
        EngineInstanceData::From(isolate)->HasInstance(port_type, element)) {
      WrappableObject* port = NativeOfWrapper(element.As<v8::Object>());
      std::vector<WrappableObject*>& ports = lists->message_ports;
      if (std::find(ports.begin(), ports.end(), port) != ports.end()) {
        errors.ThrowDomException(kDataCloneErrorCode, IndexMessage(i, kTransferPortTwice));
        return false;
      }
      ports.push_back(port);
      continue;
    }
    if (const ImageBitmapTransfer* bitmaps = g_image_bitmap_transfer;
        bitmaps != nullptr && bitmaps->record != nullptr &&
        EngineInstanceData::From(isolate)->HasInstance(bitmaps->record, element)) {
      WrappableObject* bitmap = NativeOfWrapper(element.As<v8::Object>());
      std::vector<WrappableObject*>& listed = lists->image_bitmaps;
      if (std::find(listed.begin(), listed.end(), bitmap) != listed.end()) {
        errors.ThrowDomException(kDataCloneErrorCode, IndexMessage(i, kTransferBitmapTwice));
        return false;
      }
      listed.push_back(bitmap);
      continue;
    }
    errors.ThrowTypeError(IndexMessage(i, kTransferItemNotTransferable));
    return false;
  }
  return true;
}

std::unique_ptr<ArrayBufferContentsVector> TransferArrayBufferContents(
    v8::Isolate* isolate, const std::vector<v8::Local<v8::Object>>& buffers,
    BindingErrorState& errors) {
  // This null comes with no error recorded, so callers must consult `errors` to tell an empty list
  // from a failure.
  if (buffers.empty()) return nullptr;
  for (size_t i = 0; i < buffers.size(); ++i) {
    if (IsBufferDetached(buffers[i])) {
      errors.ThrowDomException(kDataCloneErrorCode,
                               IndexMessage(static_cast<uint32_t>(i), kTransferBufferDetached));
      return nullptr;
    }
  }
  // Note: an ordinary buffer whose contents cannot be detached (one the embedder pinned) is
  // found before any buffer is detached, so a refused list leaves every buffer as it was.
  for (size_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i]->IsArrayBuffer() && !buffers[i].As<v8::ArrayBuffer>()->IsDetachable()) {
      errors.ThrowDomException(kDataCloneErrorCode,
                               IndexMessage(static_cast<uint32_t>(i), kTransferBufferPinned));
      return nullptr;
    }
  }
  // Sized up front so that slot i always belongs to buffers[i]. For [A, S, A], with S shared,
  // slots 0 and 1 are filled and slot 2 stays null.
  auto contents = std::make_unique<ArrayBufferContentsVector>(buffers.size());
  // Handles compare by the objects they name (two handles of one buffer are equal).
  std::vector<v8::Local<v8::Object>> seen;
  for (size_t i = 0; i < buffers.size(); ++i) {
    v8::Local<v8::Object> buffer = buffers[i];
    if (ContainsObject(seen, buffer)) continue;
    seen.push_back(buffer);
    // The slot takes a further reference to the same backing store, and the script's shared buffer
    // stays usable.
    if (buffer->IsSharedArrayBuffer()) {
      (*contents)[i] = buffer.As<v8::SharedArrayBuffer>()->GetBackingStore();
      continue;
    }
    v8::Local<v8::ArrayBuffer> plain = buffer.As<v8::ArrayBuffer>();
    (*contents)[i] = plain->GetBackingStore();
    // Must follow GetBackingStore: detaching cuts the buffer off from its memory, which the
    // reference in the slot now keeps alive.
    plain->Detach();
  }
  return contents;
}

}  // namespace engine
