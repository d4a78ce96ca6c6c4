/*
 * Reads a whole blob within one script call and returns its content as an array buffer, text or a
 * data URL. ReadMethod checks the script's arguments and calls the FileReaderSync method for its
 * kind. That method has RunRead drive a loader to its end, then either throws the loader's error
 * or takes its result. Every read has a loader of its own, so nothing carries over from one read
 * to the next. Constructing a reader also counts the kind of worker it was made in.
 */
#include "engine/html/fileapi/file_reader_sync.h"

#include <iterator>
#include <memory>
#include <utility>

#include "base/metrics/histogram.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/dom/workers/worker_global_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/blob_read_loader.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {
namespace {

// The loader of one read of `blob` of `kind`, run to its end in `state`'s context.
std::unique_ptr<BlobReadLoader> RunRead(ScriptContextState* state, Blob* blob, int32_t kind,
                                        const RefString& label) {
  // The null client is what makes this read synchronous; FileReader passes itself here and gets
  // events instead.
  auto loader = std::make_unique<BlobReadLoader>(kind, nullptr);
  // Without a label the loader keeps the encoding it starts with.
  if (kind == kBlobReadAsText && !label.IsNull() && !label.IsEmpty()) {
    loader->set_encoding(runtime_base::FindTextEncoding(RefStringToUtf8(label)));
  }
  // A data URL names its media type ahead of the data, so only this kind needs the blob's type.
  if (kind == kBlobReadAsDataUrl) loader->set_data_type(blob->type());
  ExecutionContext* context = nullptr;
  {
    // The scope frees the local handle before the read begins. The pointer taken from it is no
    // handle and stays usable after the scope; it stays null if the script context is gone.
    v8::HandleScope handles(state->isolate());
    v8::Local<v8::Context> script_context = state->GetContext();
    if (!script_context.IsEmpty()) context = ResolveScriptContextOwner(script_context);
  }
  // Without a client the loader reads to the end before Start returns.
  loader->Start(context, blob->data_handle());
  // The loader comes back whether the read worked or not, so callers look at error() before they
  // take a result.
  return loader;
}

}  // namespace

// A null context and one that is no worker scope both count as the other context, as does a scope
// kind the switch doesn't list.
int32_t FileReaderSync::WorkerKindCode(ExecutionContext* context) {
  WorkerGlobalScope* scope = context != nullptr ? WorkerGlobalScope::From(context) : nullptr;
  if (scope == nullptr) return kFileReaderSyncInOtherContext;
  switch (scope->kind()) {
    case kDedicatedWorkerScope:
      return kFileReaderSyncInDedicatedWorker;
    case kSharedWorkerScope:
      return kFileReaderSyncInSharedWorker;
    case kServiceWorkerScope:
      return kFileReaderSyncInServiceWorker;
    default:
      return kFileReaderSyncInOtherContext;
  }
}

FileReaderSync* FileReaderSync::Construct(ExecutionContext* context) {
  // Made once, by whichever thread comes first.
  static base::LinearBucketHistogram* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kFileReaderSyncWorkerKindHistogram, 1, 4, 5, base::kReportingFlag);
  // Counted once for each reader constructed, however many reads it then makes.
  if (histogram != nullptr) histogram->Add(WorkerKindCode(context));
  // The context is not handed to the object; RunRead finds it again for each read from the calling
  // script's state.
  return MakeGarbageCollected<FileReaderSync>();
}

// An empty handle comes back once the error is thrown, and ReadMethod then leaves the return value
// unset.
v8::Local<v8::ArrayBuffer> FileReaderSync::ReadAsArrayBuffer(ScriptContextState* state, Blob* blob,
                                                             BindingErrorState* errors) {
  std::unique_ptr<BlobReadLoader> loader = RunRead(state, blob, kBlobReadAsArrayBuffer, {});
  if (loader->error() != kBlobReadNoError) {
    ThrowBlobReadError(errors, loader->error());
    return {};
  }
  return loader->ArrayBufferResult(state->isolate());
}

RefString FileReaderSync::ReadAsText(ScriptContextState* state, Blob* blob, const RefString& label,
                                     BindingErrorState* errors) {
  std::unique_ptr<BlobReadLoader> loader = RunRead(state, blob, kBlobReadAsText, label);
  if (loader->error() != kBlobReadNoError) {
    ThrowBlobReadError(errors, loader->error());
    // The caller learns of the failure from errors and not from this string, because a successful
    // read of an empty blob has no text either.
    return RefString();
  }
  return loader->StringResult();
}

RefString FileReaderSync::ReadAsDataUrl(ScriptContextState* state, Blob* blob,
                                        BindingErrorState* errors) {
  std::unique_ptr<BlobReadLoader> loader = RunRead(state, blob, kBlobReadAsDataUrl, {});
  if (loader->error() != kBlobReadNoError) {
    ThrowBlobReadError(errors, loader->error());
    return RefString();
  }
  return loader->StringResult();
}

// The script interface (workers' only: no window exposes it). ------------------------------------

namespace {

// Indexed by read kind. The second slot only holds a place, as kMethods has no entry for that
// kind; without it the two names after it would move down by one and errors would name the wrong
// method.
constexpr const char* kReadNames[] = {"readAsArrayBuffer", "", "readAsText", "readAsDataURL"};

void Constructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "FileReaderSync", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  FileReaderSync* reader =
      FileReaderSync::Construct(ResolveScriptContextOwner(isolate->GetCurrentContext()));
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, reader, &FileReaderSync::kWrapperTypeRecord, info.This()));
}

// Script waits in this call until the read has ended, so the result or the exception is ready on
// return. Both the argument count and the type are checked before any native pointer is taken.
template <int kKind>
void ReadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "FileReaderSync", kReadNames[kKind]);
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  if (!EngineInstanceData::From(isolate)->HasInstance(&Blob::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError("parameter 1 is not of type 'Blob'.");
    return;
  }
  auto* blob = static_cast<Blob*>(NativeOfWrapper(info[0].As<v8::Object>()));
  auto* reader = static_cast<FileReaderSync*>(NativeOfWrapper(info.Holder()));
  // The state of the context now running is used, which gives RunRead both its isolate and its
  // execution context.
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  if (kKind == kBlobReadAsArrayBuffer) {
    v8::Local<v8::ArrayBuffer> buffer = reader->ReadAsArrayBuffer(state, blob, &errors);
    if (!buffer.IsEmpty()) info.GetReturnValue().Set(buffer);
    return;
  }
  RefString result;
  if (kKind == kBlobReadAsText) {
    RefString label;
    if (info.Length() > 1 && !info[1]->IsUndefined()) {
      label = ConvertToRefString(isolate, info[1], errors);
      // The label's conversion may run script and throw; no read is begun then.
      if (errors.HadError()) return;
    }
    result = reader->ReadAsText(state, blob, label, &errors);
  } else {
    // This branch stands for data URLs alone, because kMethods uses the template with just three
    // kinds. A further kind needs a branch of its own, or it would be read as a data URL.
    result = reader->ReadAsDataUrl(state, blob, &errors);
  }
  // Setting a value is skipped after a throw, so that the pending exception is the call's only
  // outcome.
  if (!errors.HadError()) SetReturnString(info.GetReturnValue(), result);
}

constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
const MethodEntry kMethods[] = {
    {"readAsArrayBuffer", &ReadMethod<kBlobReadAsArrayBuffer>, 1, kMethod},
    {"readAsText", &ReadMethod<kBlobReadAsText>, 1, kMethod},
    {"readAsDataURL", &ReadMethod<kBlobReadAsDataUrl>, 1, kMethod},
};

void InstallFileReaderSync(v8::Isolate* isolate, const ScriptWorld& world,
                           v8::Local<v8::FunctionTemplate> t) {
  // The empty parent template means that this interface inherits from no other, unlike FileReader,
  // which needs EventTarget for its events.
  SetUpInterfaceTemplate(isolate, t, "FileReaderSync", {}, 2);
  t->SetCallHandler(&Constructor);
  // ReadMethod casts the holder without a check and depends on this signature to admit only
  // objects made from this template.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> FileReaderSyncTemplate(v8::Isolate* isolate,
                                                       const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FileReaderSync::kWrapperTypeRecord,
                                       &InstallFileReaderSync);
}

}  // namespace

// The flag keeps the interface off windows, where a blocking read would stall the page. There is
// no pending-activity flag as in FileReader's record, since no read outlasts its call.
const WrapperTypeRecord FileReaderSync::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &FileReaderSyncTemplate, nullptr, nullptr, nullptr, "FileReaderSync",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow};

}  // namespace engine
