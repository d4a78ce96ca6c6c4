/*
 * Gives scripts the item list of a data transfer and the single items in it, as V8 interfaces over
 * native objects. The static handlers at the top check and convert script arguments, then call the
 * list and item methods further down, which hold the access rules. Both classes ask the
 * DataTransfer for its mode on each call, so a mode change takes effect at once on objects scripts
 * already hold. Lists and items work on shared native items, and strings reach script only through
 * a posted task.
 */
#include "engine/editing/data_transfer_items.h"

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/internal/script_text.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

namespace {

using internal::ScriptTextOf;
using internal::ToWideText;

// Calls the callback with the string unless its context has gone or is paused.
void RunGetAsStringTask(GcRootHandle<ScriptCallbackFunction> callback, std::u16string text) {
  // The lambda fills in the receiver and one argument and returns 1 for that argument. With
  // undefined as receiver, a sloppy-mode callback sees its global object as `this` and a strict
  // one sees undefined.
  callback->InvokeWith([&](v8::Local<v8::Context> context, v8::Local<v8::Value>* receiver,
                           v8::Local<v8::Value>* argv) {
    v8::Isolate* isolate = context->GetIsolate();
    *receiver = v8::Undefined(isolate);
    argv[0] = ScriptTextOf(isolate, text);
    return 1;
  });
}

// Script interface.

DataTransferItemList* HolderList(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast checks nothing itself. It relies on the signature that InstallList passes along with
  // the accessors and methods, by which V8 turns away receivers not made from this template.
  return static_cast<DataTransferItemList*>(NativeOfWrapper(info.Holder()));
}
DataTransferItem* HolderItem(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DataTransferItem*>(NativeOfWrapper(info.Holder()));
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderList(info)->length());
}
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  auto* list = static_cast<DataTransferItemList*>(NativeOfWrapper(info.Holder()));
  DataTransferItem* item = list->Item(index);
  if (item == nullptr) return;  // not intercepted: the ordinary lookup answers
  info.GetReturnValue().Set(WrapNative(item, info.Holder(), info.GetIsolate()));
}
void AddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DataTransferItemList", "add");
  // The count is tested before info[0] and info[1] are converted, so add("hi") throws a TypeError
  // instead of adding an item with the type "undefined".
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, static_cast<uint32_t>(info.Length())));
    return;
  }
  std::u16string data;
  std::u16string type;
  if (!ToWideText(isolate, info[0], &data, errors) ||
      !ToWideText(isolate, info[1], &type, errors)) {
    return;
  }
  DataTransferItem* item = HolderList(info)->AddString(data, type, errors);
  // Null covers two outcomes: a quiet refusal, where script simply gets null, and a duplicate
  // type, where `errors` also carries an exception.
  if (item == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(WrapNative(item, info.Holder(), isolate));
}
void RemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DataTransferItemList", "remove");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = 0;
  // Uint32Value follows script number conversion: "1" gives 1, NaN gives 0 and -1 wraps to
  // 4294967295. It fails when the conversion throws (a valueOf that throws, or a symbol); that
  // exception is already pending, so nothing is added to `errors`.
  if (!info[0]->Uint32Value(isolate->GetCurrentContext()).To(&index)) return;
  HolderList(info)->Remove(index, errors);
}
void ClearMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { HolderList(info)->Clear(); }

void KindGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ScriptTextOf(info.GetIsolate(), HolderItem(info)->kind()));
}
void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ScriptTextOf(info.GetIsolate(), HolderItem(info)->type()));
}
void GetAsStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The argument is judged before the item or its mode is looked at. getAsString() and
  // getAsString(5) therefore throw even on a file item, while getAsString(null) returns quietly.
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    if (info.Length() >= 1 && info[0]->IsNull()) return;  // a null callback: nothing to call
    BindingErrorState errors(isolate, kOperationContext, "DataTransferItem", "getAsString");
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  // Optimization: no callback holder is made for an item that will never call back.
  DataTransferItem* item = HolderItem(info);
  if (!item->WillCallBack()) return;
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  item->GetAsString(state, ScriptCallbackFunction::Create(state, info[0]));
}

constexpr uint32_t kBothWorlds = kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kBothWorldMethods = kMethodMainWorld | kMethodOtherWorlds;
const MemberEntry kListAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
};
// The number after each handler agrees with the argument count its handler insists on: 2 for add,
// 1 for remove, none for clear. Change the two together.
const MethodEntry kListMethods[] = {
    {"add", &AddMethod, 2, kMemberOnPrototype | kBothWorldMethods},
    {"remove", &RemoveMethod, 1, kMemberOnPrototype | kBothWorldMethods},
    {"clear", &ClearMethod, 0, kMemberOnPrototype | kBothWorldMethods},
};
const MemberEntry kItemAccessors[] = {
    {"kind", &KindGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
};
const MethodEntry kItemMethods[] = {
    {"getAsString", &GetAsStringMethod, 1, kMemberOnPrototype | kBothWorldMethods},
};

void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DataTransferItemList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  // Only reads by index are hooked. An assignment such as list[0] = x reaches no code here and
  // leaves the native data as it was.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

void InstallItem(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DataTransferItem", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kItemAccessors, std::size(kItemAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kItemMethods, std::size(kItemMethods));
}

}  // namespace

// The record points to the template function, and that function passes the record's address back
// when it asks for the template, so the two must stay paired.
const WrapperTypeRecord DataTransferItemList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DataTransferItemListTemplate, nullptr, nullptr, nullptr,
    "DataTransferItemList", kWrapperClassIdOther << 1};
const WrapperTypeRecord DataTransferItem::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DataTransferItemTemplate, nullptr, nullptr, nullptr,
    "DataTransferItem",     kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> DataTransferItemListTemplate(v8::Isolate* isolate,
                                                             const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DataTransferItemList::kWrapperTypeRecord,
                                       &InstallList);
}

v8::Local<v8::FunctionTemplate> DataTransferItemTemplate(v8::Isolate* isolate,
                                                         const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DataTransferItem::kWrapperTypeRecord,
                                       &InstallItem);
}

// `transfer` must not be null, as it is dereferenced here. Its data object is fetched once and may
// be null, which is why each method below tests data_.
DataTransferItemList::DataTransferItemList(DataTransfer* transfer)
    : transfer_(transfer), data_(transfer->data_object()) {}

void DataTransferItemList::Trace(GcTracer* tracer) const {
  tracer->TraceMember(transfer_);
  tracer->TraceMember(data_);
}

uint32_t DataTransferItemList::length() const {
  if (!transfer_->CanReadTypes() || data_ == nullptr) return 0;
  return data_->item_count();
}

DataTransferItem* DataTransferItemList::Item(uint32_t index) const {
  // The bound is tested before the subscript below. With two items, index 2 gives null, and
  // IndexedGetter then leaves the lookup to V8, which normally ends in undefined.
  if (!transfer_->CanReadTypes() || data_ == nullptr || index >= data_->item_count()) {
    return nullptr;
  }
  const NativeDataObject::ItemPtr& item = data_->items()[index];
  // A slot may hold an empty pointer, so an index below length() can still give null.
  // DataTransferItem uses its native item without a test, so none may be built over an empty one.
  if (!item) return nullptr;
  return MakeGarbageCollected<DataTransferItem>(transfer_, item);
}

// Outside mode 2 this throws, unlike Clear and the two add methods, which refuse without an
// exception. In mode 2 with no data object it does nothing.
void DataTransferItemList::Remove(uint32_t index, BindingErrorState& errors) {
  if (!transfer_->CanWriteData()) {
    errors.ThrowDomException(kInvalidStateErrorCode, "The list is not writable.");
    return;
  }
  if (data_ == nullptr) return;
  data_->RemoveItem(index);
}

DataTransferItem* DataTransferItemList::AddString(const std::u16string& data,
                                                  const std::u16string& type,
                                                  BindingErrorState& errors) {
  if (!transfer_->CanWriteData() || data_ == nullptr) return nullptr;
  // The factory takes the type first, whereas AddString takes the data first. Both are the same
  // string type, so the compiler would not notice a swap.
  PlainRefPointer<NativeDataObjectItem> item = NativeDataObjectItem::CreateFromString(type, data);
  if (!data_->AddStringItem(item)) {
    std::u16string text = u"An item already exists for type '" + type + u"'.";
    errors.ThrowDomException(kNotSupportedErrorCode,
                             MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
    return nullptr;
  }
  // The move comes last because it empties `item`, which AddStringItem still needed above. The
  // returned object and the list now refer to the same native item.
  return MakeGarbageCollected<DataTransferItem>(transfer_, std::move(item));
}

// No error state is passed, so each refusal is a plain null. Unlike AddString, this makes no check
// for an item of the same type.
DataTransferItem* DataTransferItemList::AddFile(File* file) {
  if (!transfer_->CanWriteData() || file == nullptr || data_ == nullptr) return nullptr;
  PlainRefPointer<NativeDataObjectItem> item = NativeDataObjectItem::CreateFromFile(file);
  data_->AddItem(item);
  return MakeGarbageCollected<DataTransferItem>(transfer_, std::move(item));
}

void DataTransferItemList::Clear() {
  if (!transfer_->CanWriteData() || data_ == nullptr) return;
  data_->ClearAll();
}

DataTransferItem::DataTransferItem(DataTransfer* transfer,
                                   PlainRefPointer<NativeDataObjectItem> item)
    : transfer_(transfer), item_(std::move(item)) {}

// item_ is held by a reference pointer, not managed by the collector, so only transfer_ is
// reported. A new field pointing into the collected heap must be added here, or its object could
// be freed while in use.
void DataTransferItem::Trace(GcTracer* tracer) const { tracer->TraceMember(transfer_); }

std::u16string DataTransferItem::kind() const {
  if (!transfer_->CanReadTypes()) return u"";
  // Whatever is not of the string kind is reported as a file.
  return item_->kind() == NativeDataObjectItem::kStringKind ? u"string" : u"file";
}

std::u16string DataTransferItem::type() const {
  if (!transfer_->CanReadTypes()) return u"";
  return item_->type();
}

File* DataTransferItem::GetAsFile() const {
  if (!transfer_->CanReadData()) return nullptr;
  return item_->GetAsFile();
}

// Needs more than kind() does: in mode 3 a string item still reports "string", yet this is false
// and no callback is posted.
bool DataTransferItem::WillCallBack() const {
  return transfer_->CanReadData() && item_->kind() == NativeDataObjectItem::kStringKind;
}

void DataTransferItem::GetAsString(ScriptContextState* state,
                                   ScriptCallbackFunction* callback) const {
  if (!WillCallBack() || callback == nullptr || state == nullptr) return;
  // The string is read while the task is being bound, so a later mode change does not alter what
  // is delivered. The root handle keeps the callback alive while the task waits, when a plain
  // pointer in the task would not. An item with no string value still calls back, with an empty
  // string.
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&RunGetAsStringTask, GcRootHandle<ScriptCallbackFunction>(callback),
                     item_->GetAsString().value_or(u"")));
}

}  // namespace engine
