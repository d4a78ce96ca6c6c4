// The script interface of File: its constructor from parts, a name and a property bag, and its
// name and lastModified. It inherits Blob's members, so a File is a Blob to every operation that
// takes one.

#include <v8.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/html/fileapi/blob_bindings.h"
#include "engine/html/fileapi/file_blob.h"

namespace engine {
namespace {

constexpr char kFileInterface[] = "File";
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast is unchecked. It relies on the holder being a File wrapper, which is why InstallFile
// builds a signature from this template for the accessors.
FileBlob* HolderFile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FileBlob*>(NativeOfWrapper(info.Holder()));
}

// The bag's lastModified as a long long (absent or undefined leaves it unset); false on a throw.
bool ReadLastModified(v8::Isolate* isolate, v8::Local<v8::Object> bag, BindingErrorState& errors,
                      FilePropertyBag* options) {
  // Reading the property or converting it can run script that throws. The exception is caught here
  // and passed on through `errors`, so the caller only has to return on false.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value;
  if (!bag->Get(context, EngineStringFromText(isolate, "lastModified")).ToLocal(&value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // Only undefined counts as absent. A null goes on to the number conversion, becomes 0 and sets
  // the time to the epoch, whereas an unset time makes FileBlob::Create use the clock.
  if (value->IsUndefined()) return true;
  double number = 0;
  if (!value->NumberValue(context).To(&number)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // A long long: not-a-number and the infinities are 0, the rest truncated towards zero and
  // taken modulo 2^64 (held inside the safe range, which every time fits).
  if (!std::isfinite(number)) number = 0;
  constexpr double kLimit = 9007199254740991.0;
  // The clamp comes before the cast because converting a double outside the int64_t range is
  // undefined. So -1.9 becomes -1, and 1e20 becomes 9007199254740991.
  number = std::trunc(std::fmin(std::fmax(number, -kLimit), kLimit));
  options->has_last_modified = true;
  options->last_modified = static_cast<int64_t>(number);
  return true;
}

// Arguments are converted from left to right, each step returning at its first error, so the
// FileBlob is only made once all input has been accepted. Scripts can observe this order through
// getters and toString methods.
void ConstructFile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kFileInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 2) {
    errors.ThrowTypeError(ArgumentCountMessage(2, info.Length()).c_str());
    return;
  }
  std::vector<BlobPart> parts;
  if (!ReadBlobParts(isolate, info[0], errors, &parts)) return;
  RefString name = ConvertToRefString(isolate, info[1], errors);
  // The conversion returns a string even when it fails, so the error state is the only sign of a
  // throw.
  if (errors.HadError()) return;
  FilePropertyBag options;
  if (info.Length() > 2 && !info[2]->IsNullOrUndefined()) {
    if (!info[2]->IsObject()) {
      errors.ThrowTypeError(ValueTypeMessage("FilePropertyBag").c_str());
      return;
    }
    v8::Local<v8::Object> bag = info[2].As<v8::Object>();
    // The members are read in alphabetical order, which getters on the bag make visible to script.
    if (!ReadBagString(isolate, bag, "endings", errors, &options.endings)) return;
    if (!ReadLastModified(isolate, bag, errors, &options)) return;
    if (!ReadBagString(isolate, bag, "type", errors, &options.type)) return;
    // Checked after all three reads, so the getters for lastModified and type have run even when
    // endings is refused. A null text means the member was missing and is accepted.
    if (!options.endings.IsNull() && !options.endings.EqualsCString("native") &&
        !options.endings.EqualsCString("transparent")) {
      errors.ThrowTypeError(
          DictionaryMemberMessage("FilePropertyBag", "endings", kEndingsMustBeKnown).c_str());
      return;
    }
  }
  ExecutionContext* context = ResolveScriptContextOwner(isolate->GetCurrentContext());
  FileBlob* file = FileBlob::Create(context, parts, name, options);
  // The wrapper is the object `new` already made, info.This(), now tied to the native file.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, file, &FileBlob::kWrapperTypeRecord, info.This()));
}

void NameGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const RefString& name = HolderFile(info)->name();
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(name)));
}

void LastModifiedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Script numbers are doubles. A time read from a property bag was held within 9007199254740991
  // either way, so it converts exactly.
  info.GetReturnValue().Set(static_cast<double>(HolderFile(info)->LastModified()));
}

const MemberEntry kFileAccessors[] = {
    {"name", &NameGetter, nullptr, nullptr, nullptr, kReader},
    {"lastModified", &LastModifiedGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallFile(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  // Passing Blob's template as the parent is what gives File the members of Blob; slice and size
  // need no entries of their own here.
  SetUpInterfaceTemplate(isolate, t, kFileInterface, BlobInterfaceTemplate(isolate, world), 2);
  t->SetCallHandler(&ConstructFile);
  // The length script sees on the constructor, matching the two arguments ConstructFile insists
  // on.
  t->SetLength(2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kFileAccessors, std::size(kFileAccessors));
}

v8::Local<v8::FunctionTemplate> FileTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FileBlob::kWrapperTypeRecord, &InstallFile);
}

}  // namespace

// The last entry links to Blob's record, the native counterpart of the template inheritance set up
// in InstallFile. The function entry is how the template is reached from outside this namespace.
const WrapperTypeRecord FileBlob::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                        &FileTemplate,
                                                        nullptr,
                                                        nullptr,
                                                        nullptr,
                                                        kFileInterface,
                                                        kWrapperClassIdOther << 1,
                                                        &Blob::kWrapperTypeRecord};

}  // namespace engine
