// The script interface of Blob (its constructor from a sequence of parts and a property bag,
// size, type and slice) and the object-URL hooks that let URL.createObjectURL take blobs.

#include <v8.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/script_interfaces/url_object.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/blob_bindings.h"

namespace engine {
namespace {

constexpr char kBlobInterface[] = "Blob";
// Both masks cover the main world and the other script worlds alike, and place the member on the
// prototype rather than on each blob object.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The downcast has no check of its own. It relies on the signature that InstallBlob hands to the
// accessors and methods, so a callback installed without that signature must not use this helper.
Blob* HolderBlob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Blob*>(NativeOfWrapper(info.Holder()));
}

}  // namespace

// Three outcomes matter to callers: a throw gives false, an undefined member gives true with `out`
// untouched, and any other value is converted to a string. A caller that passes in a null string
// can therefore tell an absent member from an empty one.
bool ReadBagString(v8::Isolate* isolate, v8::Local<v8::Object> bag, const char* name,
                   BindingErrorState& errors, RefString* out) {
  // Get can run a script getter. The catch scope holds what that getter throws, so that the
  // exception leaves through `errors` like every other failure here.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  if (!bag->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(&value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  if (value->IsUndefined()) return true;
  *out = ConvertToRefString(isolate, value, errors);
  return !errors.HadError();
}

// Tests each entry from the most specific kind to the least, since the last branch turns whatever
// reaches it into a string: [view, blob, 12] gives a view part, a blob part and the text "12". A
// failing entry stops the loop with the earlier parts still in `parts`, so after false the list is
// incomplete and ConstructBlob drops it.
bool ReadBlobParts(v8::Isolate* isolate, v8::Local<v8::Value> argument, BindingErrorState& errors,
                   std::vector<BlobPart>* parts) {
  if (argument->IsUndefined()) return true;
  BufferVector<v8::Local<v8::Value>> entries;
  if (!ConvertScriptValueToSequenceInto<ScriptValueElement>(argument, 1, isolate, errors,
                                                            entries)) {
    return false;
  }
  EngineInstanceData* data = EngineInstanceData::From(isolate);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    v8::Local<v8::Value> entry = entries[i];
    BlobPart part;
    if (entry->IsArrayBuffer()) {
      std::shared_ptr<v8::BackingStore> store = entry.As<v8::ArrayBuffer>()->GetBackingStore();
      part.kind = kBlobPartArrayBuffer;
      part.bytes = store->Data();
      part.length = store->ByteLength();
    } else if (entry->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = entry.As<v8::ArrayBufferView>();
      std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
      part.kind = kBlobPartArrayBufferView;
      // A view covers only part of its buffer: one at byte offset 4 with length 8 gives the
      // buffer's start plus 4, and 8 bytes. An empty buffer may have no storage at all, and the
      // null is then passed on without adding an offset to it.
      part.bytes = store->Data() == nullptr
                       ? nullptr
                       : static_cast<const char*>(store->Data()) + view->ByteOffset();
      part.length = view->ByteLength();
    } else if (data->HasInstance(&Blob::kWrapperTypeRecord, entry)) {
      part.kind = kBlobPartBlob;
      // HasInstance has just matched the entry against Blob's record, which is what allows this
      // cast.
      part.blob = static_cast<Blob*>(NativeOfWrapper(entry.As<v8::Object>()));
    } else {
      RefString text = ConvertToRefString(isolate, entry, errors);
      if (errors.HadError()) return false;
      part.kind = kBlobPartString;
      part.text = RefStringToUtf8(text);
    }
    parts->push_back(std::move(part));
  }
  return true;
}

namespace {

// Converts the arguments from left to right, the parts before the property bag, because each
// conversion can run script and so its order is observable. A step that fails returns at once,
// before a Blob exists.
void ConstructBlob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kBlobInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  std::vector<BlobPart> parts;
  if (info.Length() > 0 && !ReadBlobParts(isolate, info[0], errors, &parts)) return;
  RefString type;
  RefString endings;
  // A missing, undefined or null bag leaves both strings null, which Blob::Create takes as absent.
  // Other primitives, such as a number or a string, are a TypeError.
  if (info.Length() > 1 && !info[1]->IsNullOrUndefined()) {
    if (!info[1]->IsObject()) {
      errors.ThrowTypeError(ValueTypeMessage("BlobPropertyBag").c_str());
      return;
    }
    v8::Local<v8::Object> bag = info[1].As<v8::Object>();
    // Members are read in alphabetical order, as Web IDL prescribes for dictionaries; getters on
    // the bag make this order visible to scripts. The value of `endings` is checked only after
    // both reads, so a getter for `type` still runs when `endings` is unknown.
    if (!ReadBagString(isolate, bag, "endings", errors, &endings)) return;
    if (!ReadBagString(isolate, bag, "type", errors, &type)) return;
    if (!endings.IsNull() && !endings.EqualsCString("native") &&
        !endings.EqualsCString("transparent")) {
      errors.ThrowTypeError(
          DictionaryMemberMessage("BlobPropertyBag", "endings", kEndingsMustBeKnown).c_str());
      return;
    }
  }
  ExecutionContext* context = ResolveScriptContextOwner(isolate->GetCurrentContext());
  Blob* blob = Blob::Create(context, parts, type, endings);
  // Binds the new blob to the object that `new` already made, instead of creating a second wrapper
  // for it.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, blob, &Blob::kWrapperTypeRecord, info.This()));
}

// The 64-bit size goes out as a double because script numbers are doubles; whole numbers up to
// 2^53 stay exact.
void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(static_cast<double>(HolderBlob(info)->size()));
}

void TypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString type = HolderBlob(info)->type();
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(type)));
}

// A [Clamp] long long argument: NaN is 0, the rest is rounded and held inside +-2^53.
bool ClampedIndex(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                  int64_t* out) {
  v8::TryCatch try_catch(isolate);
  double number = 0;
  if (!value->NumberValue(isolate->GetCurrentContext()).To(&number)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // This is 2^53 - 1, the largest integer below which a double skips no whole number.
  constexpr double kLimit = 9007199254740991.0;
  // NaN has to be replaced before the clamp: fmax returns its other operand when one is NaN, so
  // NaN would otherwise come out as -kLimit.
  if (std::isnan(number)) number = 0;
  // Clamping also makes infinities finite, which keeps the integer cast below defined. In the
  // default rounding mode ties go to the even neighbour: 1.5 and 2.5 both give 2, and -0.5 gives
  // 0.
  number = std::nearbyint(std::fmin(std::fmax(number, -kLimit), kLimit));
  *out = static_cast<int64_t>(number);
  return true;
}

// Omitted and undefined arguments keep the defaults, start 0 and end at the blob's size, so
// slice(1) on a 3-byte blob asks for 1 to 3. Negative indexes pass through unchanged, since
// Blob::Slice resolves them against the size.
void SliceMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kBlobInterface, "slice");
  Blob* blob = HolderBlob(info);
  int64_t start = 0;
  int64_t end = blob->size();
  if (info.Length() > 0 && !info[0]->IsUndefined() &&
      !ClampedIndex(isolate, info[0], errors, &start)) {
    return;
  }
  if (info.Length() > 1 && !info[1]->IsUndefined() &&
      !ClampedIndex(isolate, info[1], errors, &end)) {
    return;
  }
  RefString content_type;
  if (info.Length() > 2 && !info[2]->IsUndefined()) {
    content_type = ConvertToRefString(isolate, info[2], errors);
    if (errors.HadError()) return;
  }
  Blob* slice = blob->Slice(start, end, content_type, &errors);
  // A null slice means that Slice has reported the failure in `errors`, so there is nothing to
  // wrap.
  if (slice == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(slice, info.Holder(), isolate);
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// Only the getter slot is filled for either accessor.
const MemberEntry kBlobAccessors[] = {
    {"size", &SizeGetter, nullptr, nullptr, nullptr, kReader},
    {"type", &TypeGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kBlobMethods[] = {
    {"slice", &SliceMethod, 0, kMethod},
};

void InstallBlob(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kBlobInterface, {}, 2);
  t->SetCallHandler(&ConstructBlob);
  // Made from the Blob template itself, so V8 refuses a receiver that does not come from it before
  // the callback runs. HolderBlob depends on this.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kBlobAccessors, std::size(kBlobAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kBlobMethods, std::size(kBlobMethods));
}

v8::Local<v8::FunctionTemplate> BlobTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Blob::kWrapperTypeRecord, &InstallBlob);
}

// Adapts the generic hook to blobs. The hooks carry Blob's type record beside this function, and
// the cast is valid only for objects of that record.
RefString CreateBlobObjectUrl(ExecutionContext* context, WrappableObject* object,
                              BindingErrorState* errors) {
  return CreateObjectUrl(context, static_cast<Blob*>(object), errors);
}

}  // namespace

v8::Local<v8::FunctionTemplate> BlobInterfaceTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return BlobTemplate(isolate, world);
}

void InstallBlobObjectUrlHooks() {
  // Static because SetObjectUrlHooks is given the address, which stays valid after this function
  // returns; a repeated call passes the same table.
  static const ObjectUrlHooks hooks = {&Blob::kWrapperTypeRecord, &CreateBlobObjectUrl,
                                       &RevokeObjectUrl};
  SetObjectUrlHooks(&hooks);
}

// The address of this record serves as the identity of the interface: the instance test, the
// wrapper association and the object-URL hooks all name it.
const WrapperTypeRecord Blob::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &BlobTemplate, nullptr, nullptr, nullptr, kBlobInterface,
    kWrapperClassIdOther << 1};

}  // namespace engine
