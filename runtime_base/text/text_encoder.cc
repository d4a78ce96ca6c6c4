/*
 * Picks one of three ways to make bytes from the encoding's kind: hand-written UTF-8, the
 * x-user-defined byte range, or an ICU converter. The first two walk the text through
 * ForEachCodePoint, while ICU reads the UTF-16 units itself and calls back for what it cannot map.
 * Both ways that can meet an unencodable character write it through AppendUnencodable, so its form
 * is the same in each. A failed ICU conversion is not reported to the caller; the whole text is
 * encoded as UTF-8 instead.
 */
#include "runtime_base/text/text_encoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace runtime_base {
namespace {

// Expects a code point up to U+10FFFF that is no surrogate, which ForEachCodePoint ensures.
// Example: U+00E9 takes two bytes, 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string* out, uint32_t code_point) {
  if (code_point < 0x80) {
    *out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out += static_cast<char>(0xC0 | (code_point >> 6));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out += static_cast<char>(0xE0 | (code_point >> 12));
    *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code_point >> 18));
    *out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Calls `each` with every code point of `text`; an unpaired surrogate is U+FFFD.
template <typename Each>
void ForEachCodePoint(std::u16string_view text, Each each) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t unit = text[i];
    // The bound on i + 1 makes a high surrogate at the very end count as unpaired.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      each(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The low half is used up here; otherwise the next round would see it alone and add a
      // U+FFFD.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      each(0xFFFD);
    } else {
      each(unit);
    }
  }
}

// Works on code points, not units, so the surrogate pair of U+1F600 gives a single "&#128512;" or
// a single "?".
void AppendUnencodable(std::string* out, uint32_t code_point, UnencodableHandling handling) {
  switch (handling) {
    case kUnencodableAsQuestionMark:
      *out += '?';
      return;
    case kUnencodableAsEntities:
      *out += "&#" + std::to_string(code_point) + ";";
      return;
  }
}

std::string EncodeUserDefined(std::u16string_view text, UnencodableHandling handling) {
  std::string out;
  ForEachCodePoint(text, [&](uint32_t code_point) {
    if (code_point < 0x80) {
      out += static_cast<char>(code_point);
    } else if (code_point >= 0xF780 && code_point <= 0xF7FF) {
      // U+F780 to U+F7FF become bytes 0x80 to 0xFF. U+00E9 would fit in a byte but lies outside
      // this range, so it goes to the branch below.
      out += static_cast<char>(code_point - 0xF780 + 0x80);
    } else {
      AppendUnencodable(&out, code_point, handling);
    }
  });
  return out;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The converter's callback: the code point of the unencodable character in the chosen form.
void OnUnencodable(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t,
                   UChar32 code_point, UConverterCallbackReason reason, UErrorCode* status) {
  // ICU also calls for reset, close and clone, where there is no character to write.
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  // The mode travels as the context pointer's value, so there is no object behind it to keep
  // alive.
  auto handling = static_cast<UnencodableHandling>(reinterpret_cast<intptr_t>(context));
  std::string text;
  // A lone surrogate stands for U+FFFD, as in UTF-8 output.
  bool replaced = code_point < 0 || (code_point >= 0xD800 && code_point <= 0xDFFF);
  AppendUnencodable(&text, replaced ? 0xFFFD : static_cast<uint32_t>(code_point), handling);
  *status = U_ZERO_ERROR;
  // ICU enters with a failing status, under which this write would do nothing and the conversion
  // would stop, so the status is cleared first.
  ucnv_cbFromUWriteBytes(args, text.data(), static_cast<int32_t>(text.size()), 0, status);
}

// Through an ICU converter; false when there is none for the name.
bool EncodeWithIcu(const char* name, std::u16string_view text, UnencodableHandling handling,
                   std::string* out) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name, &status));
  // ICU warnings, such as the one for an ambiguous alias, do not count as failures.
  if (U_FAILURE(status) || converter == nullptr) return false;
  ucnv_setFromUCallBack(converter.get(), &OnUnencodable,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(handling)), nullptr,
                        nullptr, &status);
  if (U_FAILURE(status)) return false;
  const UChar* source = reinterpret_cast<const UChar*>(text.data());
  const UChar* source_end = source + text.size();
  char buffer[1024];
  do {
    // ICU calls return at once on a failing status, so the overflow of the last round must be
    // cleared. `source` keeps its place between rounds: 3000 single-byte characters leave in
    // pieces of 1024, 1024 and 952 bytes.
    status = U_ZERO_ERROR;
    char* target = buffer;
    ucnv_fromUnicode(converter.get(), &target, buffer + sizeof(buffer), &source, source_end,
                     nullptr, /*flush=*/true, &status);
    out->append(buffer, target - buffer);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  return U_SUCCESS(status);
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](uint32_t code_point) { AppendUtf8(&out, code_point); });
  return out;
}

}  // namespace

std::string EncodeText(TextEncoding encoding, std::u16string_view text,
                       UnencodableHandling handling) {
  // Must come before kind(), which reads through the record pointer.
  if (!encoding.IsValid()) return EncodeUtf8(text);
  switch (encoding.kind()) {
    case TextCodecKind::kUtf8:
    case TextCodecKind::kUtf16Le:
    case TextCodecKind::kUtf16Be:
    case TextCodecKind::kUtf32Le:
    case TextCodecKind::kUtf32Be:
    case TextCodecKind::kReplacement:
      return EncodeUtf8(text);
    case TextCodecKind::kUserDefined:
      return EncodeUserDefined(text, handling);
    case TextCodecKind::kWindows1252:
    case TextCodecKind::kIcu: {
      // windows-1252 has a null icu_name and goes by its own name; a null name would make ICU open
      // its default converter.
      const char* name =
          encoding.record()->icu_name != nullptr ? encoding.record()->icu_name : encoding.name();
      std::string out;
      // On failure `out` may already hold the start of the text, so it is dropped and the encoding
      // starts again in UTF-8.
      if (EncodeWithIcu(name, text, handling, &out)) return out;
      return EncodeUtf8(text);
    }
  }
  return EncodeUtf8(text);
}

std::string NormalizeLineBreaksToCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r') {
      out += "\r\n";
      // Takes the LF of a CR LF together with its CR, so the pair gives one break and text already
      // in CR LF form stays as it is.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace runtime_base
