// DataTransferItemList and DataTransferItem: the script view of a data transfer's items, with
// the checks of its access mode (items are listed in modes 2 to 4, read in modes 2 and 4 and
// changed only in mode 2) and the asynchronous delivery of an item's string to a callback.
//
//   engine::DataTransferItemList* list = transfer->items();
//   engine::DataTransferItem* item = list->AddString(u"text/plain", u"hi", errors);
//   item->GetAsString(state, callback);         // the callback runs in a later task with "hi"
//
// Item answers a new item object on every call. A refused change records DOM exception code 9
// (removal outside mode 2) or 7 (a second string item of one type) in the caller's error state;
// every other refusal gives null or does nothing. Objects live on the collected heap of their
// thread; callbacks run as tasks of that thread's loop.

#ifndef ENGINE_EDITING_DATA_TRANSFER_ITEMS_H_
#define ENGINE_EDITING_DATA_TRANSFER_ITEMS_H_

#include <stdint.h>

#include <string>

#include "engine/bindings/callbacks/script_callback_function.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/editing/native_data_object.h"

namespace engine {

class DataTransfer;
class DataTransferItem;

// The refusals report kNotSupportedErrorCode and kInvalidStateErrorCode (binding_error_state.h).

class DataTransferItemList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit DataTransferItemList(DataTransfer* transfer);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // 0 when items may not be listed.
  uint32_t length() const;
  // A new item over the native item at `index`, or null.
  DataTransferItem* Item(uint32_t index) const;
  void Remove(uint32_t index, BindingErrorState& errors);
  DataTransferItem* AddString(const std::u16string& data, const std::u16string& type,
                              BindingErrorState& errors);
  DataTransferItem* AddFile(File* file);
  // Every item goes (only in mode 2).
  void Clear();

 private:
  DataTransfer* transfer_;
  NativeDataObject* data_;
};

class DataTransferItem final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  DataTransferItem(DataTransfer* transfer, PlainRefPointer<NativeDataObjectItem> item);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // "string" or "file"; empty when items may not be listed.
  std::u16string kind() const;
  std::u16string type() const;
  // The item's file, or null (string items, and whenever data may not be read).
  File* GetAsFile() const;
  // Posts a task that calls `callback` with the item's string (taken now), when data may be read,
  // the callback is given and the item is a string; a callback whose context has gone by then is
  // not called.
  void GetAsString(ScriptContextState* state, ScriptCallbackFunction* callback) const;
  // True when GetAsString would call a callback back.
  bool WillCallBack() const;

  NativeDataObjectItem* native_item() const { return item_.get(); }

 private:
  DataTransfer* transfer_;
  PlainRefPointer<NativeDataObjectItem> item_;
};

v8::Local<v8::FunctionTemplate> DataTransferItemListTemplate(v8::Isolate* isolate,
                                                             const ScriptWorld& world);
v8::Local<v8::FunctionTemplate> DataTransferItemTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_EDITING_DATA_TRANSFER_ITEMS_H_
