/*
 * Implements the script classes TextEncoder and TextDecoder. Encoding walks UTF-16 units through
 * NextCodePoint and Utf8Of, either into a fresh array or, by way of EncodeUtf8Into, into memory
 * the caller owns. Decoding copies the input bytes and passes them to TextDecoder::Decode, whose
 * codec carries an unfinished character from one streaming call to the next. The encoder keeps no
 * state, while a decoder holds its codec and a started_ flag that Reset renews together. Callbacks
 * first check their holder with HolderOf, and the templates are created on demand through the
 * wrapper records at the end.
 */
#include "engine/html/window/window_text_coding.h"

#include <v8.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr char kEncoderInterface[] = "TextEncoder";
constexpr char kDecoderInterface[] = "TextDecoder";
// Members sit on the prototype, in the main world and the others, so instances share them.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// A high surrogate must come first and a low one second; together they encode one code point above
// U+FFFF.
bool IsHighSurrogate(char16_t c) { return c >= 0xd800 && c <= 0xdbff; }
bool IsLowSurrogate(char16_t c) { return c >= 0xdc00 && c <= 0xdfff; }

// The code point at `text[*i]` (U+FFFD for an unpaired surrogate); `*i` moves past it.
uint32_t NextCodePoint(std::u16string_view text, size_t* i) {
  // The caller must ensure that *i is inside the text. The index moves before the pair test, so
  // text[*i] below is the following unit and needs its own bound check.
  const char16_t c = text[(*i)++];
  if (IsHighSurrogate(c) && *i < text.size() && IsLowSurrogate(text[*i])) {
    // For D83D DE00: 0x3d << 10 is 0xf400, plus 0x200, plus 0x10000, gives U+1F600.
    return 0x10000 + ((static_cast<uint32_t>(c) - 0xd800) << 10) + (text[(*i)++] - 0xdc00);
  }
  // Only the unpaired unit is consumed. In D83D 0041 the first call gives U+FFFD and the next one
  // still gives 'A'.
  if (IsHighSurrogate(c) || IsLowSurrogate(c)) return 0xfffd;
  return c;
}

// The UTF-8 bytes of `code_point` at `out` (room for four); their count.
size_t Utf8Of(uint32_t code_point, uint8_t* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<uint8_t>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<uint8_t>(0xc0 | (code_point >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (code_point & 0x3f));
    return 2;
  }
  // The first byte's high bits tell the length and each later byte carries six bits. U+20AC gives
  // 0xe2, 0x82, 0xac. Surrogates do not arrive here from NextCodePoint, which has already replaced
  // them.
  if (code_point < 0x10000) {
    out[0] = static_cast<uint8_t>(0xe0 | (code_point >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((code_point >> 6) & 0x3f));
    out[2] = static_cast<uint8_t>(0x80 | (code_point & 0x3f));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xf0 | (code_point >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((code_point >> 12) & 0x3f));
  out[2] = static_cast<uint8_t>(0x80 | ((code_point >> 6) & 0x3f));
  out[3] = static_cast<uint8_t>(0x80 | (code_point & 0x3f));
  return 4;
}

// The UTF-16 units of a script string.
std::u16string UnitsOf(v8::Isolate* isolate, v8::Local<v8::String> text) {
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  if (!units.empty()) {
    // The units are copied out as they are, unpaired surrogates included; replacing those is left
    // to NextCodePoint.
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0, text->Length(),
                v8::String::NO_NULL_TERMINATION);
  }
  return units;
}

// The string argument at `index` (absent or undefined: `absent`); false with the error thrown.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState& errors, const char* absent, v8::Local<v8::String>* out) {
  v8::Isolate* isolate = info.GetIsolate();
  // Only a missing or undefined argument takes the default. Null is converted, so encode(null)
  // encodes the four letters "null".
  if (info.Length() <= index || info[index]->IsUndefined()) {
    *out = v8::String::NewFromUtf8(isolate, absent).ToLocalChecked();
    return true;
  }
  // Catches what the argument's toString throws so that it can be passed on through `errors`, the
  // same object that reports the callback's other failures.
  v8::TryCatch try_catch(isolate);
  if (!info[index]->ToString(isolate->GetCurrentContext()).ToLocal(out)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  return true;
}

// One boolean member of an options dictionary (absent: false); false with the error thrown.
bool ReadFlag(v8::Isolate* isolate, v8::Local<v8::Value> options, const char* name,
              BindingErrorState& errors, bool* out) {
  *out = false;
  // An empty handle is how callers pass a missing argument. It has to be tested first, because
  // calling a method on an empty handle is not allowed.
  if (options.IsEmpty() || options->IsNullOrUndefined()) return true;
  // A primitive such as true or "x" is refused here, while null and undefined have already counted
  // as no options.
  if (!options->IsObject()) {
    errors.ThrowTypeError("The options must be an object.");
    return false;
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  if (!options.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), MemberName(isolate, name))
           .ToLocal(&value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  *out = value->BooleanValue(isolate);
  // The value was read by truthiness, so an absent member, which Get returns as undefined, gives
  // false.
  return true;
}

// The native object behind the call's holder, or null when it is not exactly a T. The field count
// is tested before NativeOfWrapper reads the holder, and the record's address before the cast.
// Callers return at once on null, so script sees undefined and no exception.
template <typename T>
T* HolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &T::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<T*>(native);
}

void ReturnUnits(const v8::FunctionCallbackInfo<v8::Value>& info, const std::u16string& text) {
  v8::Local<v8::String> made;
  // The length is passed explicitly, so U+0000 inside the text is kept. If V8 cannot make the
  // string, the return value is left unset.
  if (v8::String::NewFromTwoByte(info.GetIsolate(), reinterpret_cast<const uint16_t*>(text.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(text.size()))
          .ToLocal(&made)) {
    info.GetReturnValue().Set(made);
  }
}

// TextEncoder. ------------------------------------------------------------------------------------

void ConstructEncoder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kEncoderInterface, nullptr);
  // On false there is nothing left to do here, and no native object is created.
  if (!BeginScriptConstructor(info, errors)) return;
  auto* encoder = MakeGarbageCollected<TextEncoder>();
  // Ties the new native object to info.This(), the object V8 made for the `new` call, which
  // HolderOf later unwraps.
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, encoder, &TextEncoder::kWrapperTypeRecord, info.This()));
}

void EncoderEncodingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderOf<TextEncoder>(info) == nullptr) return;
  info.GetReturnValue().Set(v8::String::NewFromUtf8Literal(info.GetIsolate(), "utf-8"));
}

// encode(optional USVString input = ""): a new Uint8Array of the input's UTF-8 bytes.
void EncodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderOf<TextEncoder>(info) == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kEncoderInterface, "encode");
  v8::Local<v8::String> input;
  if (!TextArgument(info, 0, errors, "", &input)) return;
  const std::u16string units = UnitsOf(isolate, input);
  std::vector<uint8_t> bytes;
  // A lower bound, since n units never give fewer than n bytes. A character outside ASCII may need
  // more, and the vector then grows.
  bytes.reserve(units.size());
  uint8_t buffer[4];
  // The loop has no step of its own: NextCodePoint moves i by one unit, or by two for a pair.
  for (size_t i = 0; i < units.size();) {
    const size_t n = Utf8Of(NextCodePoint(units, &i), buffer);
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  v8::Local<v8::ArrayBuffer> array = v8::ArrayBuffer::New(isolate, bytes.size());
  // An empty buffer may have no data pointer, which memcpy must not be given even for zero bytes.
  if (!bytes.empty()) {
    std::memcpy(array->GetBackingStore()->Data(), bytes.data(), bytes.size());
  }
  info.GetReturnValue().Set(v8::Uint8Array::New(array, 0, bytes.size()));
}

// encodeInto(USVString source, Uint8Array destination): {read, written}.
void EncodeIntoMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (HolderOf<TextEncoder>(info) == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kEncoderInterface, "encodeInto");
  // Counted explicitly because TextArgument would take a missing text as "" instead of reporting
  // it.
  if (info.Length() < 2) {
    errors.ThrowTypeError("Two arguments are needed: the text and the array to write into.");
    return;
  }
  v8::Local<v8::String> source;
  if (!TextArgument(info, 0, errors, "", &source)) return;
  if (!info[1]->IsUint8Array()) {
    errors.ThrowTypeError("The destination must be a Uint8Array.");
    return;
  }
  v8::Local<v8::Uint8Array> destination = info[1].As<v8::Uint8Array>();
  const std::u16string units = UnitsOf(isolate, source);
  size_t read = 0;
  size_t written = 0;
  // Measured after the source was converted, since its toString can run script that detaches or
  // resizes the array. The capacity and the pointer below therefore describe the array as it is
  // now.
  const size_t capacity = destination->ByteLength();
  // With no room the block is skipped and both counts stay 0, however long the text is.
  if (capacity > 0) {
    // Holding the backing store keeps the memory alive while it is written.
    std::shared_ptr<v8::BackingStore> store = destination->Buffer()->GetBackingStore();
    // A view may begin inside its buffer, so its offset is added: a view at offset 8 writes from
    // the buffer's ninth byte.
    auto* out = static_cast<uint8_t*>(store->Data()) + destination->ByteOffset();
    EncodeUtf8Into(units, out, capacity, &read, &written);
  }
  // `read` counts UTF-16 units, not characters, so a caller can go on with source.slice(read).
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  (void)result
      ->Set(context, MemberName(isolate, "read"),
            v8::Number::New(isolate, static_cast<double>(read)))
      .FromMaybe(false);
  (void)result
      ->Set(context, MemberName(isolate, "written"),
            v8::Number::New(isolate, static_cast<double>(written)))
      .FromMaybe(false);
  info.GetReturnValue().Set(result);
}

const MemberEntry kEncoderAccessors[] = {
    {"encoding", &EncoderEncodingGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kEncoderMethods[] = {
    {"encode", &EncodeMethod, 0, kMethod},
    {"encodeInto", &EncodeIntoMethod, 2, kMethod},
};

void InstallEncoder(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kEncoderInterface, {}, 2);
  t->SetCallHandler(&ConstructEncoder);
  // The signature ties the accessors and methods to objects made from this template, so V8 can
  // refuse a call on any other receiver.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kEncoderAccessors, std::size(kEncoderAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kEncoderMethods, std::size(kEncoderMethods));
}

v8::Local<v8::FunctionTemplate> EncoderTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextEncoder::kWrapperTypeRecord,
                                       &InstallEncoder);
}

// TextDecoder. ------------------------------------------------------------------------------------

// constructor(optional DOMString label = "utf-8", optional {fatal, ignoreBOM}).
void ConstructDecoder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kDecoderInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  v8::Local<v8::String> label;
  if (!TextArgument(info, 0, errors, "utf-8", &label)) return;
  bool fatal = false;
  bool ignore_bom = false;
  // info[1] is read only when it was passed; the empty handle tells ReadFlag there are no options.
  v8::Local<v8::Value> options = info.Length() > 1 ? info[1] : v8::Local<v8::Value>();
  // The || stops at the first failure, so the ignoreBOM getter does not run once reading fatal has
  // thrown.
  if (!ReadFlag(isolate, options, "fatal", errors, &fatal) ||
      !ReadFlag(isolate, options, "ignoreBOM", errors, &ignore_bom)) {
    return;
  }
  // Converted after the options are read, so an error in them is reported before an unknown label.
  v8::String::Utf8Value label_text(isolate, label);
  TextDecoder* decoder =
      *label_text == nullptr
          ? nullptr
          : TextDecoder::Create(std::string_view(*label_text, label_text.length()), fatal,
                                ignore_bom);
  // Null stands for a label that could not be turned into UTF-8 as well as for one that Create
  // refused.
  if (decoder == nullptr) {
    errors.ThrowSecondNativeError("The label names no encoding this decoder can read.");
    return;
  }
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, decoder, &TextDecoder::kWrapperTypeRecord, info.This()));
}

void DecoderEncodingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextDecoder* decoder = HolderOf<TextDecoder>(info)) {
    info.GetReturnValue().Set(
        v8::String::NewFromUtf8(info.GetIsolate(), decoder->encoding().c_str()).ToLocalChecked());
  }
}

void FatalGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextDecoder* decoder = HolderOf<TextDecoder>(info)) {
    info.GetReturnValue().Set(decoder->fatal());
  }
}

void IgnoreBomGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (TextDecoder* decoder = HolderOf<TextDecoder>(info)) {
    info.GetReturnValue().Set(decoder->ignore_bom());
  }
}

// decode(optional BufferSource input, optional {stream}).
void DecodeMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  TextDecoder* decoder = HolderOf<TextDecoder>(info);
  if (decoder == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kDecoderInterface, "decode");
  // These values stay when no input is given. decode() then passes zero bytes, which still ends a
  // stream and brings out what the codec held back.
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  std::shared_ptr<v8::BackingStore> store;
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    v8::Local<v8::Value> input = info[0];
    if (input->IsArrayBuffer()) {
      v8::Local<v8::ArrayBuffer> buffer = input.As<v8::ArrayBuffer>();
      // The shared pointer holds the memory until the bytes are copied below.
      store = buffer->GetBackingStore();
      length = buffer->ByteLength();
      bytes = static_cast<const uint8_t*>(store->Data());
    } else if (input->IsSharedArrayBuffer()) {
      v8::Local<v8::SharedArrayBuffer> buffer = input.As<v8::SharedArrayBuffer>();
      store = buffer->GetBackingStore();
      length = buffer->ByteLength();
      bytes = static_cast<const uint8_t*>(store->Data());
    } else if (input->IsArrayBufferView()) {
      // Covers typed arrays and DataView. Only the view's own window is decoded: ByteLength()
      // bytes from its offset, not the whole buffer.
      v8::Local<v8::ArrayBufferView> view = input.As<v8::ArrayBufferView>();
      store = view->Buffer()->GetBackingStore();
      length = view->ByteLength();
      // The data pointer can be null, and an offset must not be added to a null pointer.
      bytes = store->Data() == nullptr
                  ? nullptr
                  : static_cast<const uint8_t*>(store->Data()) + view->ByteOffset();
    } else {
      errors.ThrowTypeError("The input must be an ArrayBuffer or a view of one.");
      return;
    }
  }
  // Keeps pointer and length in agreement, so that the copy below is made from an empty range when
  // there is no data.
  if (bytes == nullptr) length = 0;
  bool stream = false;
  if (!ReadFlag(isolate, info.Length() > 1 ? info[1] : v8::Local<v8::Value>(), "stream", errors,
                &stream)) {
    return;
  }
  // The bytes are copied first: a getter of the options could not change them, but a shared
  // buffer may change while the codec reads.
  std::vector<uint8_t> copy(bytes, bytes + length);
  std::u16string text;
  // Decode returns false only for a fatal decoder; otherwise bad input does not stop the call and
  // the text is returned.
  if (!decoder->Decode(copy.data(), copy.size(), stream, &text)) {
    errors.ThrowTypeError("The data is not valid in the decoder's encoding.");
    return;
  }
  ReturnUnits(info, text);
}

const MemberEntry kDecoderAccessors[] = {
    {"encoding", &DecoderEncodingGetter, nullptr, nullptr, nullptr, kReader},
    {"fatal", &FatalGetter, nullptr, nullptr, nullptr, kReader},
    {"ignoreBOM", &IgnoreBomGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kDecoderMethods[] = {
    {"decode", &DecodeMethod, 0, kMethod},
};

void InstallDecoder(v8::Isolate* isolate, const ScriptWorld& world,
                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kDecoderInterface, {}, 2);
  t->SetCallHandler(&ConstructDecoder);
  // Plays the same part as in InstallEncoder: it binds the members to receivers built from this
  // template.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDecoderAccessors, std::size(kDecoderAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kDecoderMethods, std::size(kDecoderMethods));
}

v8::Local<v8::FunctionTemplate> DecoderTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TextDecoder::kWrapperTypeRecord,
                                       &InstallDecoder);
}

}  // namespace

void EncodeUtf8Into(std::u16string_view text, uint8_t* out, size_t capacity, size_t* read,
                    size_t* written) {
  *read = 0;
  *written = 0;
  uint8_t buffer[4];
  for (size_t i = 0; i < text.size();) {
    // A trial index: i and the counts move only once the whole character is known to fit.
    size_t next = i;
    const size_t n = Utf8Of(NextCodePoint(text, &next), buffer);
    // Never writes part of a character. With capacity 4 and two U+20AC of three bytes each, the
    // first is written and the second would need 6, so the result is read 1, written 3. Later,
    // shorter characters are not tried.
    if (*written + n > capacity) break;
    std::memcpy(out + *written, buffer, n);
    *written += n;
    i = next;
    *read = i;
  }
}

TextDecoder* TextDecoder::Create(std::string_view label, bool fatal, bool ignore_bom) {
  runtime_base::TextEncoding encoding = runtime_base::FindTextEncoding(label);
  // The replacement kind is a known encoding but is refused like an unknown label, so no decoder
  // is ever built for it.
  if (!encoding.IsValid() || encoding.kind() == runtime_base::TextCodecKind::kReplacement) {
    return nullptr;
  }
  return MakeGarbageCollected<TextDecoder>(encoding, fatal, ignore_bom);
}

TextDecoder::TextDecoder(runtime_base::TextEncoding encoding, bool fatal, bool ignore_bom)
    : encoding_(encoding), fatal_(fatal), ignore_bom_(ignore_bom) {
  // Lowers ASCII letters only, which turns a name like "UTF-8" into "utf-8".
  for (const char* c = encoding.name(); *c != '\0'; ++c) {
    name_.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c);
  }
  // Decode uses codec_ without a null test, so the constructor has to create it here.
  Reset();
}

void TextDecoder::Reset() {
  // A new codec drops any unfinished bytes of the old one. Clearing started_ with it makes the
  // next output count as the start of a stream again, where a byte order mark may be removed.
  codec_ = runtime_base::MakeTextCodec(encoding_);
  started_ = false;
}

bool TextDecoder::Decode(const uint8_t* bytes, size_t length, bool stream, std::u16string* out) {
  std::u16string text;
  bool saw_error = false;
  // Flushing tells the codec that no more input follows. In a stream, the UTF-8 bytes e2 82 are
  // held back, and a following ac completes U+20AC; with flush they are an error.
  codec_->Decode(length > 0 ? bytes : nullptr, length, /*flush=*/!stream, fatal_, &saw_error,
                 &text);
  // Resets even in the middle of a stream, so the next call starts afresh instead of continuing
  // after bad bytes. Nothing has been added to *out at this point.
  if (saw_error && fatal_) {
    Reset();
    return false;
  }
  size_t first = 0;
  // Waits for the first actual output, not the first call: if a mark arrives split over two
  // chunks, the first gives no text and started_ stays false.
  if (!started_ && !text.empty()) {
    started_ = true;
    const runtime_base::TextCodecKind kind = encoding_.kind();
    const bool unicode = kind == runtime_base::TextCodecKind::kUtf8 ||
                         kind == runtime_base::TextCodecKind::kUtf16Le ||
                         kind == runtime_base::TextCodecKind::kUtf16Be;
    // Only one mark is dropped, and only at the start. A second U+FEFF, or one later in the
    // stream, stays in the text. With ignore_bom_ set, the first is kept too.
    if (unicode && !ignore_bom_ && text[0] == u'\ufeff') first = 1;
  }
  // Adds to *out without clearing it; DecodeMethod passes an empty string.
  out->append(text, first, std::u16string::npos);
  // A call without `stream` ends the text, so the same decoder can take an unrelated input next.
  if (!stream) Reset();
  return true;
}

// HolderOf compares the address of this record to recognise the class, so there must be just one
// per class. It also names the function that supplies the interface's template.
const WrapperTypeRecord TextEncoder::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &EncoderTemplate,         nullptr, nullptr, nullptr,
    kEncoderInterface,      kWrapperClassIdOther << 1};
const WrapperTypeRecord TextDecoder::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DecoderTemplate,         nullptr, nullptr, nullptr,
    kDecoderInterface,      kWrapperClassIdOther << 1};

}  // namespace engine
