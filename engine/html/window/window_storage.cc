/*
 * Implements localStorage, sessionStorage and crypto for the window, with stored items held in
 * memory. StorageGetter chooses a StorageArea by kind, origin and, for session storage, top frame,
 * and wraps it in a Storage object. The Storage methods and the named property callbacks both
 * reach that area through HolderArea and end in the same StorageArea calls, so storage.a and
 * getItem("a") see one item. Areas belong to a per-thread map from which nothing is erased here,
 * so the pointer a Storage is given stays valid while its thread runs. Crypto needs no such state
 * and draws on base::FillRandomBytes.
 */
#include "engine/html/window/window_storage.h"

#include <stdint.h>
#include <stdio.h>

#include <iterator>
#include <memory>
#include <tuple>
#include <utility>

#include "base/process/random_bytes.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/window/window_kept_object.h"
#include "engine/html/window_object.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// The engine's codes of the TypeMismatchError and QuotaExceededError exceptions.
constexpr int32_t kTypeMismatchErrorCode = 14;
constexpr int32_t kQuotaExceededErrorCode = 19;
// The most bytes one getRandomValues call fills.
constexpr size_t kMostRandomBytes = 65536;

// Identifies one area. All three fields take part in the ordering, so areas that differ in just
// one of them stay apart. The frame pointer serves as an identity and is not dereferenced.
struct AreaKey {
  StorageKind kind;
  std::string origin;
  const void* top_frame;
  bool operator<(const AreaKey& other) const {
    return std::tie(kind, origin, top_frame) < std::tie(other.kind, other.origin, other.top_frame);
  }
};

// The map is created on a thread's first call and destroyed with the thread; another thread would
// see its own, separate areas.
std::map<AreaKey, std::unique_ptr<StorageArea>>& Areas() {
  thread_local std::map<AreaKey, std::unique_ptr<StorageArea>> areas;
  return areas;
}

// Copies the UTF-16 code units unchanged, so embedded zeros and unpaired surrogates survive. The
// buffer holds exactly Length() units, with no room for a terminator, and an empty string skips
// the write.
std::u16string TextOf(v8::Isolate* isolate, v8::Local<v8::String> text) {
  std::u16string out(static_cast<size_t>(text->Length()), u'\0');
  if (!out.empty()) {
    text->Write(isolate, reinterpret_cast<uint16_t*>(out.data()), 0, text->Length(),
                v8::String::NO_NULL_TERMINATION);
  }
  return out;
}

// The length is passed explicitly, so a zero inside the text does not cut it short. An empty
// handle comes back when V8 cannot make the string, for example because it is too long.
v8::Local<v8::Value> ScriptText(v8::Isolate* isolate, const std::u16string& text) {
  v8::Local<v8::String> made;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&made)) {
    return v8::Local<v8::Value>();
  }
  return made;
}

// The text of a script value (its ToString); false when that threw.
bool ToText(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out) {
  v8::Local<v8::String> text;
  // ToString can run script for an object and throws for a symbol. The exception stays pending, so
  // callers only have to return.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  *out = TextOf(isolate, text);
  return true;
}

// A template because method calls and property callbacks carry different info types. Null means
// the holder is not a Storage wrapper, and callers then do nothing.
template <typename Info>
StorageArea* HolderArea(const Info& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // The address of the type record identifies the native class; without this match the static_cast
  // below could treat another wrapped object as a Storage.
  if (native == nullptr || native->GetWrapperTypeRecord() != &Storage::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Storage*>(native)->area();
}

// Also used for assignments such as storage.a = "x", which report their failure under the name
// setItem.
void ThrowQuota(v8::Isolate* isolate, const char* member) {
  BindingErrorState errors(isolate, kOperationContext, "Storage", member);
  errors.ThrowDomException(kQuotaExceededErrorCode,
                           "The item does not fit: the storage of this origin is full.");
}

// A method's first arguments as texts; false (a type error thrown, or the conversion's own
// error) when there are fewer than `count` or one does not convert.
bool ArgumentTexts(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member, int count,
                   std::u16string* texts) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < count) {
    BindingErrorState errors(isolate, kOperationContext, "Storage", member);
    errors.ThrowTypeError(count == 1 ? "One argument is needed." : "Two arguments are needed.");
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // Conversion goes left to right and stops at the first failure. The caller has to supply room
    // for `count` texts; arguments beyond that are ignored.
    if (!ToText(isolate, info[i], &texts[i])) return false;
  }
  return true;
}

void GetItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  std::u16string key;
  if (area == nullptr || !ArgumentTexts(info, "getItem", 1, &key)) return;
  const std::u16string* value = area->GetItem(key);
  // A missing key gives null, while a key stored with an empty value gives an empty string.
  if (value == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), *value));
}

void SetItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  std::u16string texts[2];
  if (area == nullptr || !ArgumentTexts(info, "setItem", 2, texts)) return;
  // Both texts are converted before the area is touched, so an exception from either one leaves
  // the stored items as they were.
  if (!area->SetItem(texts[0], texts[1])) ThrowQuota(info.GetIsolate(), "setItem");
}

void RemoveItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  std::u16string key;
  if (area == nullptr || !ArgumentTexts(info, "removeItem", 1, &key)) return;
  (void)area->RemoveItem(key);
}

void ClearMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StorageArea* area = HolderArea(info)) area->Clear();
}

void KeyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    BindingErrorState errors(isolate, kOperationContext, "Storage", "key");
    errors.ThrowTypeError("One argument is needed.");
    return;
  }
  uint32_t index = 0;
  // The conversion wraps modulo 2^32 and turns NaN into 0: key(-1) asks for index 4294967295 and
  // key("x") for index 0. It may run script that changes the area, so the lookup comes after it.
  if (!info[0]->Uint32Value(isolate->GetCurrentContext()).To(&index)) return;
  const std::u16string* key = area->Key(index);
  if (key == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(ScriptText(isolate, *key));
}

// Takes a function call's info, unlike the named callbacks below, because length is installed as
// an accessor on the prototype.
void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StorageArea* area = HolderArea(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(area->Length()));
  }
}

// Items read, written and deleted as the object's own named properties (storage.name); the
// interface's own members win over items of their names when read.
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr || !name->IsString()) return;
  const std::u16string* value = area->GetItem(TextOf(info.GetIsolate(), name.As<v8::String>()));
  // For a missing item the return value stays unset, so V8 carries on with its ordinary lookup and
  // storage.missing is undefined, not null as from getItem.
  if (value != nullptr) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), *value));
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr || !name->IsString()) return;
  std::u16string text;
  if (!ToText(info.GetIsolate(), value, &text)) {
    // Setting a return value tells V8 that the assignment was handled. Without it V8 would go on
    // to its ordinary store, so it is done on the failure paths too.
    info.GetReturnValue().Set(value);
    return;
  }
  if (!area->SetItem(TextOf(info.GetIsolate(), name.As<v8::String>()), text)) {
    ThrowQuota(info.GetIsolate(), "setItem");
  }
  info.GetReturnValue().Set(value);
}

void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr || !name->IsString()) return;
  if (area->GetItem(TextOf(info.GetIsolate(), name.As<v8::String>())) != nullptr) {
    // None means writable, enumerable and deletable. Setting it matters although its value is 0:
    // an unset result would say that the interceptor has no such property.
    info.GetReturnValue().Set(static_cast<int32_t>(v8::None));
  }
}

void NamedDeleter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr || !name->IsString()) return;
  // Only an actual removal is reported as handled; a name without an item is left to V8's ordinary
  // delete.
  if (area->RemoveItem(TextOf(info.GetIsolate(), name.As<v8::String>()))) {
    info.GetReturnValue().Set(true);
  }
}

// Lists the item keys for for-in and Object.keys. If a key cannot be made or stored, the function
// returns without a result rather than with a partial list.
void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  StorageArea* area = HolderArea(info);
  if (area == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> keys = v8::Array::New(isolate, static_cast<int>(area->Length()));
  for (size_t i = 0; i < area->Length(); ++i) {
    // Dereferencing without a null check relies on i staying below Length(), and on the area not
    // changing during the loop.
    v8::Local<v8::Value> key = ScriptText(isolate, *area->Key(i));
    if (key.IsEmpty() || !keys->Set(context, static_cast<uint32_t>(i), key).FromMaybe(false)) {
      return;
    }
  }
  info.GetReturnValue().Set(keys);
}

constexpr uint32_t kPrototypeMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

const MethodEntry kStorageMethods[] = {
    {"getItem", &GetItemMethod, 1, kPrototypeMethod},
    {"setItem", &SetItemMethod, 2, kPrototypeMethod},
    {"removeItem", &RemoveItemMethod, 1, kPrototypeMethod},
    {"clear", &ClearMethod, 0, kPrototypeMethod},
    {"key", &KeyMethod, 1, kPrototypeMethod},
};

const MemberEntry kStorageAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr,
     kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds},
};

void InstallStorage(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Storage", {}, 2);
  // The signature makes V8 reject a call whose receiver was not made from this template, so
  // Storage.prototype.getItem.call({}) throws before the callback runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kStorageAccessors, std::size(kStorageAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kStorageMethods, std::size(kStorageMethods));
  // The handlers go on the instance template, so they act on Storage objects and not on the
  // prototype. With kNonMasking a read reaches NamedGetter only if the name is not found
  // otherwise: an item called "key" is read with getItem("key"), since storage.key is the method.
  // Symbols bypass the handlers altogether.
  t->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, &NamedQuery, &NamedDeleter, &NamedEnumerator,
      v8::Local<v8::Value>(),
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
}

v8::Local<v8::FunctionTemplate> StorageTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Storage::kWrapperTypeRecord,
                                       &InstallStorage);
}

// crypto.getRandomValues (array): fills an integer typed array with random bytes and returns it.
void GetRandomValuesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "Crypto", "getRandomValues");
  // A DataView or a bare ArrayBuffer is refused too, since neither is a typed array. BigInt arrays
  // pass.
  if (info.Length() < 1 || !info[0]->IsTypedArray() || info[0]->IsFloat32Array() ||
      info[0]->IsFloat64Array()) {
    errors.ThrowDomException(kTypeMismatchErrorCode,
                             "The argument must be an integer typed array.");
    return;
  }
  v8::Local<v8::TypedArray> array = info[0].As<v8::TypedArray>();
  // The limit counts bytes, not elements: a Uint32Array of 16384 elements is 65536 bytes and
  // passes, while one of 16385 is 65540 bytes and is refused with nothing written.
  const size_t length = array->ByteLength();
  if (length > kMostRandomBytes) {
    errors.ThrowDomException(kQuotaExceededErrorCode,
                             "At most 65536 random bytes can be asked for at once.");
    return;
  }
  // An empty array is returned as it is, without touching its backing store, whose data pointer
  // may be null.
  if (length > 0) {
    std::shared_ptr<v8::BackingStore> store = array->Buffer()->GetBackingStore();
    // The view may begin partway into its buffer, so the offset is added and only the view's own
    // bytes are overwritten. The shared pointer keeps the memory alive during the fill.
    auto* bytes = static_cast<uint8_t*>(store->Data()) + array->ByteOffset();
    base::FillRandomBytes(bytes, length);
  }
  info.GetReturnValue().Set(array);
}

void RandomUuidMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const std::string text = RandomUuidText();
  v8::Local<v8::String> made;
  if (v8::String::NewFromUtf8(info.GetIsolate(), text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocal(&made)) {
    info.GetReturnValue().Set(made);
  }
}

const MethodEntry kCryptoMethods[] = {
    {"getRandomValues", &GetRandomValuesMethod, 1, kPrototypeMethod},
    {"randomUUID", &RandomUuidMethod, 0, kPrototypeMethod},
};

void InstallCrypto(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Crypto", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCryptoMethods, std::size(kCryptoMethods));
}

v8::Local<v8::FunctionTemplate> CryptoTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Crypto::kWrapperTypeRecord, &InstallCrypto);
}

WindowObject* HolderWindow(const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (info.Holder()->InternalFieldCount() < 2) return nullptr;
  WrappableObject* object = NativeOfWrapper(info.Holder());
  return object != nullptr && IsWindowObject(object) ? static_cast<WindowObject*>(object) : nullptr;
}

// One getter for both kinds, with the kind fixed at compile time. A holder that is no window, or a
// window without a document, gives undefined; a unique origin throws.
template <StorageKind kKind>
void StorageGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  WindowObject* window = HolderWindow(info);
  if (window == nullptr || window->document() == nullptr) return;
  const char* member = kKind == StorageKind::kLocal ? "localStorage" : "sessionStorage";
  const runtime_base::SecurityOrigin& origin = window->document()->origin();
  // This has to come before the area lookup: a unique origin matches no other, so it cannot serve
  // as a key for shared storage.
  if (origin.IsUnique()) {
    BindingErrorState errors(info.GetIsolate(), kGetterContext, "Window", member);
    errors.ThrowDomException(kSecurityErrorCode,
                             "This document has no origin of its own to keep storage for.");
    return;
  }
  // The lambda borrows window and origin by reference, so it may only run before this getter
  // returns.
  ReturnKept(info, kKind == StorageKind::kLocal ? "Window#localStorage" : "Window#sessionStorage",
             [&]() -> WrappableObject* {
               const void* top = nullptr;
               if (kKind == StorageKind::kSession) {
                 // Keying by the top window's frame lets same-origin frames within one page share
                 // a session area. A window without a top falls back to its own frame.
                 WindowObject* top_window = window->Top();
                 top = top_window != nullptr ? static_cast<const void*>(top_window->frame())
                                             : static_cast<const void*>(window->frame());
               }
               StorageArea& area = StorageArea::ForOrigin(kKind, origin.ToString(), top);
               return MakeGarbageCollected<Storage>(&area);
             });
}

void CryptoGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (HolderWindow(info) == nullptr) return;
  ReturnKept(info, "Window#crypto",
             []() -> WrappableObject* { return MakeGarbageCollected<Crypto>(); });
}

}  // namespace

// Finds the area or makes it on first use. The frame is dropped for local storage, so two pages of
// one origin under different top frames share a local area but have separate session areas. The
// reference stays good as the map grows, because each area is its own heap allocation.
StorageArea& StorageArea::ForOrigin(StorageKind kind, const std::string& origin,
                                    const void* top_frame) {
  AreaKey key{kind, origin, kind == StorageKind::kSession ? top_frame : nullptr};
  std::unique_ptr<StorageArea>& area = Areas()[key];
  if (area == nullptr) area = std::make_unique<StorageArea>();
  return *area;
}

// Indexes follow the iteration order of items_. The returned pointer refers to the stored key, so
// it must not be used after that item is removed.
const std::u16string* StorageArea::Key(size_t index) const {
  if (index >= items_.size()) return nullptr;
  return &std::next(items_.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

const std::u16string* StorageArea::GetItem(const std::u16string& key) const {
  auto found = items_.find(key);
  return found != items_.end() ? &found->second : nullptr;
}

// Adds or replaces an item, counting keys and values in UTF-16 code units. With "ab" = "xyz"
// stored, used_ is 5; setting "ab" to "q" gives 5 - 3 + 1 = 3, as the key is already counted. A
// new key adds its own length as well.
bool StorageArea::SetItem(const std::u16string& key, const std::u16string& value) {
  auto found = items_.find(key);
  size_t used = used_;
  if (found != items_.end()) {
    used -= found->second.size();
  } else {
    used += key.size();
  }
  used += value.size();
  // The total is worked out in a local and tested before anything changes, so a refused call keeps
  // the old value and the old count. Reaching the quota exactly is allowed.
  if (used > kQuotaCodeUnits) return false;
  used_ = used;
  if (found != items_.end()) {
    found->second = value;
  } else {
    items_.emplace(key, value);
  }
  return true;
}

bool StorageArea::RemoveItem(const std::u16string& key) {
  auto found = items_.find(key);
  if (found == items_.end()) return false;
  // The sizes are read before the erase, which invalidates the iterator. Key and value are both
  // given back, mirroring what SetItem counted.
  used_ -= found->first.size() + found->second.size();
  items_.erase(found);
  return true;
}

void StorageArea::Clear() {
  items_.clear();
  used_ = 0;
}

std::string RandomUuidText() {
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  // Only the top bits are forced and the rest stay random: 0xab becomes 0x4b here, and 0xff
  // becomes 0xbf in byte 8.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the standard variant
  // Sixteen bytes make 32 hex digits, and four hyphens bring that to 36; the last place is for
  // snprintf's terminator, which the returned string leaves out.
  char text[37];
  snprintf(text, sizeof(text),
           "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
           bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
           bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return std::string(text, 36);
}

void InstallWindowStorageMembers(v8::Isolate* isolate, const ScriptWorld&,
                                 v8::Local<v8::FunctionTemplate> t) {
  // These members have no setter and are marked read-only, so unlike the scrolling members they
  // are not replaced by assignment.
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "localStorage"),
                                     &StorageGetter<StorageKind::kLocal>, nullptr, {}, v8::DEFAULT,
                                     read_only);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "sessionStorage"),
                                     &StorageGetter<StorageKind::kSession>, nullptr, {},
                                     v8::DEFAULT, read_only);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "crypto"), &CryptoGetter, nullptr, {},
                                     v8::DEFAULT, read_only);
}

// The record's address doubles as the type's identity: HolderArea compares against it, and
// StorageTemplate passes it when looking up the template.
const WrapperTypeRecord Storage::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &StorageTemplate, nullptr, nullptr, nullptr, "Storage",
    kWrapperClassIdOther << 1};

const WrapperTypeRecord Crypto::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &CryptoTemplate, nullptr, nullptr, nullptr, "Crypto",
    kWrapperClassIdOther << 1};

}  // namespace engine
