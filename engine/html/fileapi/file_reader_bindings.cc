// The script interface of FileReader: its constructor, the four read methods, abort, the
// readyState, result and error readers, the EMPTY, LOADING and DONE constants and the six event
// handler attributes.

#include <v8.h>

#include <iterator>

#include "engine/bindings/callbacks/hidden_references.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/private_script_property.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/script_interfaces/event_handler_property.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/file_reader.h"

namespace engine {
namespace {

constexpr char kReaderInterface[] = "FileReader";
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked: it holds only for a holder that wraps a FileReader. The signature that
// InstallReader passes along with the accessors and methods is there to keep other receivers out.
FileReader* HolderReader(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FileReader*>(NativeOfWrapper(info.Holder()));
}

void ConstructReader(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kReaderInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // The reader belongs to the context the constructor runs in. Without an owner the reader is
  // still made, but ReadInternal then throws code 17 on its reads.
  FileReader* reader = FileReader::Create(ResolveScriptContextOwner(isolate->GetCurrentContext()));
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, reader, &FileReader::kWrapperTypeRecord, info.This()));
}

// Indexed by read kind, so the order has to follow the kinds' values. A swapped pair would still
// read correctly but would put the wrong method name into the error messages.
constexpr const char* kReadNames[] = {"readAsArrayBuffer", "readAsBinaryString", "readAsText",
                                      "readAsDataURL"};

// One body serves the four read methods. Arguments are checked before the reader's state, so a
// call without arguments throws a TypeError even while the reader is loading; the state errors
// come last, from ReadInternal.
template <int kKind>
void ReadMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kReaderInterface, kReadNames[kKind]);
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  // This has to come before the casts below, which take the argument for a Blob's wrapper without
  // looking.
  if (!EngineInstanceData::From(isolate)->HasInstance(&Blob::kWrapperTypeRecord, info[0])) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Blob").c_str());
    return;
  }
  auto* blob = static_cast<Blob*>(NativeOfWrapper(info[0].As<v8::Object>()));
  FileReader* reader = HolderReader(info);
  // Each text read sets the label anew, also to none: after readAsText(b, "utf-16"), a plain
  // readAsText(b) stores a null label, and ExecutePendingRead then leaves the loader's encoding
  // alone.
  if (kKind == kBlobReadAsText) {
    RefString label;
    if (info.Length() > 1 && !info[1]->IsUndefined()) {
      // Converting an object can run script, such as its toString, and can throw. In that case the
      // call ends with the reader's label and state untouched.
      label = ConvertToRefString(isolate, info[1], errors);
      if (errors.HadError()) return;
    }
    // The label must be on the reader before ReadInternal, because the throttling may start the
    // read within that call and ExecutePendingRead takes the encoding from the reader.
    reader->SetEncoding(label);
  }
  reader->ReadInternal(blob, kKind, &errors);
}

// Calling this with no read pending or running is no error: FileReader::Abort returns at once and
// fires nothing.
void AbortMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { HolderReader(info)->Abort(); }

void ReadyStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderReader(info)->ready_state());
}

// A finished read's array buffer is one object: it is kept on the reader's wrapper with the read
// it belongs to, so a later read makes its own.
v8::Local<v8::Value> ArrayBufferResult(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                                       FileReader* reader, BlobReadLoader* loader) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Private symbols keep both values out of script's sight, and storing them on the wrapper lets
  // the buffer live as long as the wrapper does.
  v8::Local<v8::Private> buffer_key = CreateRegisteredPrivateSymbol(isolate, "FileReader#result");
  v8::Local<v8::Private> read_key = CreateRegisteredPrivateSymbol(isolate, "FileReader#resultRead");
  // The read number tells a kept buffer's owner. If read 1 stored its buffer with 1, then once
  // read 2 has finished the kept 1 no longer equals 2, and a new buffer is made and kept with 2.
  double read = static_cast<double>(reader->read_generation());
  // Only a finished read has its final bytes. Before that, the loader is asked again on each call
  // and nothing is kept, so script may get a different object each time.
  if (loader->finished()) {
    v8::Local<v8::Value> kept_read = PrivatePropertyKey(read_key, isolate).GetFrom(holder);
    v8::Local<v8::Value> kept = PrivatePropertyKey(buffer_key, isolate).GetFrom(holder);
    if (!kept_read.IsEmpty() && kept_read->IsNumber() &&
        kept_read.As<v8::Number>()->Value() == read && !kept.IsEmpty() && kept->IsArrayBuffer()) {
      return kept;
    }
  }
  v8::Local<v8::ArrayBuffer> buffer = loader->ArrayBufferResult(isolate);
  if (buffer.IsEmpty()) return v8::Null(isolate);
  if (loader->finished()) {
    (void)holder->SetPrivate(context, buffer_key, buffer);
    (void)holder->SetPrivate(context, read_key, v8::Number::New(isolate, read));
  }
  return buffer;
}

void ResultGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FileReader* reader = HolderReader(info);
  BlobReadLoader* loader = reader->loader();
  // There is no loader until a first read begins to run, and none after Terminate. An error hides
  // whatever a failed or aborted read had gathered, even while its loader is still there.
  if (loader == nullptr || reader->error() != nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  if (reader->read_kind() == kBlobReadAsArrayBuffer) {
    info.GetReturnValue().Set(ArrayBufferResult(isolate, info.Holder(), reader, loader));
    return;
  }
  // Unlike the array buffer, a string has no identity that script could compare, so nothing is
  // kept on the wrapper for it.
  RefString text = loader->StringResult();
  info.GetReturnValue().Set(RefStringToEngineString(isolate, RefStringSpan::FromRefString(text)));
}

void ErrorGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DomException* error = HolderReader(info)->error();
  if (error == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(error, info.Holder(), info.GetIsolate());
  // An empty handle means that no wrapper could be made; the return value then stays undefined.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The handler templates take an index into this list, so its order is tied to kReaderAccessors:
// HandlerGetter<3> serves onabort and must find "abort" at 3. The names have to match those that
// FileReader passes to FireEvent.
constexpr const char* kHandlerTypes[] = {"loadstart", "progress", "load",
                                         "abort",     "error",    "loadend"};
template <int kIndex>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, HolderReader(info), kHandlerTypes[kIndex]);
}

template <int kIndex>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, HolderReader(info), kHandlerTypes[kIndex]);
}

// The first three entries have no setter, since script may only read them.
const MemberEntry kReaderAccessors[] = {
    {"readyState", &ReadyStateGetter, nullptr, nullptr, nullptr, kReader},
    {"result", &ResultGetter, nullptr, nullptr, nullptr, kReader},
    {"error", &ErrorGetter, nullptr, nullptr, nullptr, kReader},
    {"onloadstart", &HandlerGetter<0>, &HandlerSetter<0>, nullptr, nullptr, kReader},
    {"onprogress", &HandlerGetter<1>, &HandlerSetter<1>, nullptr, nullptr, kReader},
    {"onload", &HandlerGetter<2>, &HandlerSetter<2>, nullptr, nullptr, kReader},
    {"onabort", &HandlerGetter<3>, &HandlerSetter<3>, nullptr, nullptr, kReader},
    {"onerror", &HandlerGetter<4>, &HandlerSetter<4>, nullptr, nullptr, kReader},
    {"onloadend", &HandlerGetter<5>, &HandlerSetter<5>, nullptr, nullptr, kReader},
};
// readAsText is entered with 1 like its siblings, as its label is optional and ReadMethod requires
// just the blob.
const MethodEntry kReaderMethods[] = {
    {"readAsArrayBuffer", &ReadMethod<kBlobReadAsArrayBuffer>, 1, kMethod},
    {"readAsBinaryString", &ReadMethod<kBlobReadAsBinaryString>, 1, kMethod},
    {"readAsText", &ReadMethod<kBlobReadAsText>, 1, kMethod},
    {"readAsDataURL", &ReadMethod<kBlobReadAsDataUrl>, 1, kMethod},
    {"abort", &AbortMethod, 0, kMethod},
};
// Taken from the same constants as ready_state(), so script can compare readyState with
// FileReader.DONE directly.
const ConstantEntry kReaderConstants[] = {
    {"EMPTY", FileReader::kEmpty, 0, kConstantUnsigned32},
    {"LOADING", FileReader::kLoading, 0, kConstantUnsigned32},
    {"DONE", FileReader::kDone, 0, kConstantUnsigned32},
};

void InstallReader(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kReaderInterface, EventTargetTemplate(isolate, world), 2);
  t->SetCallHandler(&ConstructReader);
  // V8 checks a receiver against this signature before it calls a function that carries it, which
  // is what HolderReader's cast depends on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineConstants(isolate, t, t->PrototypeTemplate(), kReaderConstants,
                  std::size(kReaderConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kReaderAccessors, std::size(kReaderAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kReaderMethods, std::size(kReaderMethods));
}

// InstallReader is handed over as a callback, for when the isolate and world have no template for
// this record yet.
v8::Local<v8::FunctionTemplate> ReaderTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FileReader::kWrapperTypeRecord,
                                       &InstallReader);
}

}  // namespace

// A reading or event-firing reader keeps its wrapper (FileReader::HasPendingActivity).
const WrapperTypeRecord FileReader::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &ReaderTemplate,
    nullptr,
    nullptr,
    nullptr,
    kReaderInterface,
    (kWrapperClassIdOther << 1) | kWrapperMayHavePendingActivity};

}  // namespace engine
