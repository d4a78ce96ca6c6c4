/*
 * Gives the window atob, btoa and queueMicrotask, along with the base64 functions behind the first
 * two. Binary data travels as strings whose code units each stand for one byte, 0 to 255: atob
 * produces such strings and btoa refuses any other. Both read their argument through FirstText,
 * which leaves an exception pending when it returns false, so the callbacks simply return.
 */
#include "engine/html/window/window_text_bindings.h"

#include <stdint.h>

#include <iterator>

#include "base/text/base64.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"

namespace engine {
namespace {

// Maps a base64 digit to its value from 0 to 63, or -1 for anything else, '=' included. For
// example 'G' is 6 and 'k' is 10 + 26 = 36.
int32_t SextetOf(char16_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsAsciiWhiteSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The script string's UTF-16 code units.
std::u16string UnitsOf(v8::Isolate* isolate, v8::Local<v8::String> text) {
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  if (!units.empty()) {
    // The buffer has room for exactly Length() units, so V8 must not add a terminating zero.
    text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0, text->Length(),
                v8::String::NO_NULL_TERMINATION);
  }
  return units;
}

// The call's first argument as a string (its ToString); false when missing or when that threw.
bool FirstText(const v8::FunctionCallbackInfo<v8::Value>& info, const char* operation,
               std::u16string* out) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    BindingErrorState errors(isolate, kOperationContext, "Window", operation);
    errors.ThrowTypeError("One argument is needed.");
    return false;
  }
  v8::Local<v8::String> text;
  // Script's toString may throw here, and a symbol always does; that exception stays pending as it
  // is.
  if (!info[0]->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  *out = UnitsOf(isolate, text);
  return true;
}

void AtobMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::u16string text;
  if (!FirstText(info, "atob", &text)) return;
  std::string bytes;
  if (!DecodeBase64ForWindow(text, &bytes)) {
    BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "atob");
    errors.ThrowDomException(kInvalidCharacterErrorCode, "The text to decode is not valid base64.");
    return;
  }
  v8::Local<v8::String> result;
  // Reads each byte as one Latin-1 character, so byte 0xe9 becomes U+00E9. A UTF-8 reading would
  // merge or replace bytes above 0x7f.
  if (v8::String::NewFromOneByte(info.GetIsolate(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(bytes.size()))
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

void BtoaMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  std::u16string text;
  if (!FirstText(info, "btoa", &text)) return;
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) {
    // U+00E9 fits in one byte, while U+20AC does not and ends the call before anything is encoded.
    if (unit > 0xff) {
      BindingErrorState errors(info.GetIsolate(), kOperationContext, "Window", "btoa");
      errors.ThrowDomException(kInvalidCharacterErrorCode,
                               "The text to encode holds a character beyond one byte.");
      return;
    }
    bytes.push_back(static_cast<char>(unit));
  }
  const std::string encoded = EncodeBase64ForWindow(bytes);
  v8::Local<v8::String> result;
  if (v8::String::NewFromUtf8(info.GetIsolate(), encoded.data(), v8::NewStringType::kNormal,
                              static_cast<int>(encoded.size()))
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

// queueMicrotask (callback): the callback runs as a microtask of the calling context; what it
// throws is reported as any uncaught exception is.
void QueueMicrotaskMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    BindingErrorState errors(isolate, kOperationContext, "Window", "queueMicrotask");
    errors.ThrowTypeError("The argument must be a function.");
    return;
  }
  isolate->GetCurrentContext()->GetMicrotaskQueue()->EnqueueMicrotask(isolate,
                                                                      info[0].As<v8::Function>());
}

constexpr uint32_t kWindowMethod = kMemberOnInstance | kMethodMainWorld | kMethodOtherWorlds;
const MethodEntry kTextMethods[] = {
    {"atob", &AtobMethod, 1, kWindowMethod},
    {"btoa", &BtoaMethod, 1, kWindowMethod},
    {"queueMicrotask", &QueueMicrotaskMethod, 1, kWindowMethod},
};

}  // namespace

bool DecodeBase64ForWindow(std::u16string_view text, std::string* bytes) {
  std::u16string kept;
  kept.reserve(text.size());
  for (char16_t c : text) {
    if (!IsAsciiWhiteSpace(c)) kept.push_back(c);
  }
  // Padding is removed only when the length without spaces is a multiple of four. "YQ=" keeps its
  // '=', which SextetOf then rejects; "====" loses two and fails on the rest.
  if (kept.size() % 4 == 0 && !kept.empty() && kept.back() == '=') {
    kept.pop_back();
    if (!kept.empty() && kept.back() == '=') kept.pop_back();
  }
  // A lone last digit carries 6 bits, too few for a byte. Two or three left over give one or two
  // bytes.
  if (kept.size() % 4 == 1) return false;
  bytes->clear();
  uint32_t buffer = 0;
  int32_t bits = 0;
  for (char16_t c : kept) {
    const int32_t sextet = SextetOf(c);
    // A bad digit is found midway, so on false *bytes may already hold a prefix: "aG=k" leaves
    // "h".
    if (sextet < 0) return false;
    // Only the low `bits` bits still matter; older ones shift out of the top harmlessly. For
    // "aGk", 26 and 6 make 12 bits: 0x68 goes out and 4 stay. Adding 36 makes 10: 0x69 goes out
    // and the last 2 are dropped unchecked.
    buffer = (buffer << 6) | static_cast<uint32_t>(sextet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes->push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return true;
}

std::string EncodeBase64ForWindow(std::string_view bytes) {
  return base::EncodeBase64(bytes.data(), bytes.size());
}

void InstallWindowTextMembers(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> window_template) {
  DefineMethods(isolate, world, window_template->InstanceTemplate(),
                window_template->PrototypeTemplate(), window_template, {}, kTextMethods,
                std::size(kTextMethods));
}

}  // namespace engine
