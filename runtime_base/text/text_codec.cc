#include "runtime_base/text/text_codec.h"

#include <string.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "base/check/check.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The Encoding Standard's UTF-8 decoder, one byte at a time with its state kept across chunks.
class Utf8Codec final : public TextCodec {
 public:
  void Decode(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error, bool* saw_error,
              std::u16string* out) override {
    out->reserve(out->size() + length);
    size_t i = 0;
    while (i < length) {
      // Optimization: runs of ASCII outside a sequence are copied without the state machine.
      if (needed_ == 0) {
        while (i < length && bytes[i] < 0x80) out->push_back(bytes[i++]);
        if (i == length) break;
      }
      uint8_t byte = bytes[i];
      if (needed_ == 0) {
        ++i;
        if (byte >= 0xC2 && byte <= 0xDF) {
          needed_ = 1;
          code_point_ = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
          if (byte == 0xE0) lower_ = 0xA0;
          if (byte == 0xED) upper_ = 0x9F;
          needed_ = 2;
          code_point_ = byte & 0xF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
          if (byte == 0xF0) lower_ = 0x90;
          if (byte == 0xF4) upper_ = 0x8F;
          needed_ = 3;
          code_point_ = byte & 0x7;
        } else {
          if (!Error(stop_on_error, saw_error, out)) return;
        }
        continue;
      }
      if (byte < lower_ || byte > upper_) {
        // The byte is not consumed: it starts over after the error.
        Reset();
        if (!Error(stop_on_error, saw_error, out)) return;
        continue;
      }
      ++i;
      lower_ = 0x80;
      upper_ = 0xBF;
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (++seen_ == needed_) {
        AppendCodePointAsUtf16(out, code_point_);
        Reset();
      }
    }
    if (flush && needed_ != 0) {
      Reset();
      (void)Error(stop_on_error, saw_error, out);
    }
  }

  // Optimization: ASCII runs of at least kLongAsciiRun bytes become 8-bit records copied
  // straight from the bytes; what lies between them (wider characters with the short ASCII runs
  // around them) goes through the state machine above into records of their own, so a document
  // with a few wide characters keeps nearly all of its text 8-bit.
  void DecodeToRecords(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error,
                       bool* saw_error, std::vector<RefStringRecord*>* out) override {
    size_t i = 0;
    while (i < length) {
      size_t run = needed_ == 0 ? AsciiRunLength(bytes + i, length - i) : 0;
      if (run != 0 && (run >= kLongAsciiRun || i + run == length)) {
        out->push_back(MakeStringRecord8(bytes + i, static_cast<uint32_t>(run)));
        i += run;
        continue;
      }
      // Up to the next long ASCII run; at least one byte, so every step moves on.
      size_t end = NextLongAsciiRun(bytes, i + 1, length);
      std::u16string text;
      bool error = false;
      Decode(bytes + i, end - i, false, stop_on_error, &error, &text);
      if (!text.empty()) out->push_back(MakeStringRecordFromUtf16(text.data(), text.size()));
      if (error) {
        *saw_error = true;
        // Decode dropped the rest of the stretch at the error; the bytes after it go too.
        if (stop_on_error) return;
      }
      i = end;
    }
    if (flush && needed_ != 0) {
      std::u16string text;
      Decode(nullptr, 0, true, stop_on_error, saw_error, &text);
      if (!text.empty()) out->push_back(MakeStringRecordFromUtf16(text.data(), text.size()));
    }
  }

 private:
  void Reset() {
    needed_ = seen_ = 0;
    code_point_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
  }
  // Records an error: U+FFFD, unless the caller stops at the first one (then false).
  static bool Error(bool stop_on_error, bool* saw_error, std::u16string* out) {
    *saw_error = true;
    if (stop_on_error) return false;
    out->push_back(kReplacement);
    return true;
  }

  static constexpr size_t kLongAsciiRun = 64;

  static size_t AsciiRunLength(const uint8_t* bytes, size_t length) {
    size_t n = 0;
    // Eight bytes at a time while they are all ASCII.
    while (n + 8 <= length) {
      uint64_t word;
      memcpy(&word, bytes + n, 8);
      if ((word & 0x8080808080808080ull) != 0) break;
      n += 8;
    }
    while (n < length && bytes[n] < 0x80) ++n;
    return n;
  }

  // The start of the first ASCII run of kLongAsciiRun bytes (or one that reaches the end) at or
  // after `from`, or `length`.
  static size_t NextLongAsciiRun(const uint8_t* bytes, size_t from, size_t length) {
    size_t i = from;
    while (i < length) {
      if (bytes[i] >= 0x80) {
        ++i;
        continue;
      }
      size_t run = AsciiRunLength(bytes + i, length - i);
      if (run >= kLongAsciiRun || i + run == length) return i;
      i += run;
    }
    return length;
  }

  uint32_t code_point_ = 0;
  uint8_t needed_ = 0;
  uint8_t seen_ = 0;
  uint8_t lower_ = 0x80;
  uint8_t upper_ = 0xBF;
};

// UTF-16 of either byte order: pairs of bytes, surrogate pairs joined, lone surrogates U+FFFD.
class Utf16Codec final : public TextCodec {
 public:
  explicit Utf16Codec(bool big_endian) : big_endian_(big_endian) {}

  void Decode(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error, bool* saw_error,
              std::u16string* out) override {
    for (size_t i = 0; i < length; ++i) {
      if (!have_byte_) {
        byte_ = bytes[i];
        have_byte_ = true;
        continue;
      }
      have_byte_ = false;
      char16_t unit = big_endian_ ? static_cast<char16_t>((byte_ << 8) | bytes[i])
                                  : static_cast<char16_t>((bytes[i] << 8) | byte_);
      if (lead_ != 0) {
        char16_t lead = lead_;
        lead_ = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          out->push_back(lead);
          out->push_back(unit);
          continue;
        }
        *saw_error = true;
        if (stop_on_error) return;
        out->push_back(kReplacement);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        lead_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        *saw_error = true;
        if (stop_on_error) return;
        out->push_back(kReplacement);
      } else {
        out->push_back(unit);
      }
    }
    if (flush && (have_byte_ || lead_ != 0)) {
      have_byte_ = false;
      lead_ = 0;
      *saw_error = true;
      if (!stop_on_error) out->push_back(kReplacement);
    }
  }

 private:
  bool big_endian_;
  bool have_byte_ = false;
  uint8_t byte_ = 0;
  char16_t lead_ = 0;
};

// UTF-32 of either byte order: groups of four bytes; surrogates and values above U+10FFFF give
// U+FFFD.
class Utf32Codec final : public TextCodec {
 public:
  explicit Utf32Codec(bool big_endian) : big_endian_(big_endian) {}

  void Decode(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error, bool* saw_error,
              std::u16string* out) override {
    for (size_t i = 0; i < length; ++i) {
      pending_[count_++] = bytes[i];
      if (count_ < 4) continue;
      count_ = 0;
      uint32_t c = big_endian_ ? (uint32_t{pending_[0]} << 24) | (pending_[1] << 16) |
                                     (pending_[2] << 8) | pending_[3]
                               : (uint32_t{pending_[3]} << 24) | (pending_[2] << 16) |
                                     (pending_[1] << 8) | pending_[0];
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *saw_error = true;
        if (stop_on_error) return;
        out->push_back(kReplacement);
        continue;
      }
      AppendCodePointAsUtf16(out, c);
    }
    if (flush && count_ != 0) {
      count_ = 0;
      *saw_error = true;
      if (!stop_on_error) out->push_back(kReplacement);
    }
  }

 private:
  bool big_endian_;
  uint8_t pending_[4] = {};
  uint8_t count_ = 0;
};

// windows-1252: Latin-1 with the printable characters of 0x80-0x9F.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

class Windows1252Codec final : public TextCodec {
 public:
  void Decode(const uint8_t* bytes, size_t length, bool, bool, bool*,
              std::u16string* out) override {
    out->reserve(out->size() + length);
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = bytes[i];
      out->push_back(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t{b});
    }
  }
};

// The replacement encoding: any non-empty stream is one U+FFFD (an encoding that could hide
// markup from filters, so its text is never read).
class ReplacementCodec final : public TextCodec {
 public:
  void Decode(const uint8_t*, size_t length, bool flush, bool, bool* saw_error,
              std::u16string* out) override {
    if (length != 0 && !emitted_) {
      emitted_ = true;
      *saw_error = true;
      out->push_back(kReplacement);
    }
    if (flush) emitted_ = false;
  }

 private:
  bool emitted_ = false;
};

// x-user-defined: ASCII, and bytes 0x80-0xFF in the private-use range U+F780-U+F7FF.
class UserDefinedCodec final : public TextCodec {
 public:
  void Decode(const uint8_t* bytes, size_t length, bool, bool, bool*,
              std::u16string* out) override {
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = bytes[i];
      out->push_back(b < 0x80 ? char16_t{b} : static_cast<char16_t>(0xF780 + b - 0x80));
    }
  }
};

// The legacy encodings, through an ICU converter whose error callback writes U+FFFD and notes the
// error.
class IcuCodec final : public TextCodec {
 public:
  explicit IcuCodec(const char* icu_name) {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(icu_name, &status);
    KILN_CHECK(U_SUCCESS(status) && converter_ != nullptr,
               "an available encoding's converter does not open");
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter_, &IcuCodec::OnError, this, nullptr, nullptr, &status);
  }
  ~IcuCodec() override { ucnv_close(converter_); }

  void Decode(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error, bool* saw_error,
              std::u16string* out) override {
    stop_on_error_ = stop_on_error;
    error_ = false;
    const char* source = reinterpret_cast<const char*>(bytes);
    const char* source_end = source + length;
    UChar buffer[1024];
    while (true) {
      UChar* target = buffer;
      UErrorCode status = U_ZERO_ERROR;
      ucnv_toUnicode(converter_, &target, buffer + std::size(buffer), &source, source_end, nullptr,
                     flush, &status);
      out->append(reinterpret_cast<const char16_t*>(buffer), target - buffer);
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        // Only the stopping callback fails the call: the rest of the bytes are dropped.
        ucnv_reset(converter_);
      }
      break;
    }
    if (error_) *saw_error = true;
    if (flush) ucnv_resetToUnicode(converter_);
  }

 private:
  static void OnError(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
    auto* self = static_cast<IcuCodec*>(const_cast<void*>(context));
    self->error_ = true;
    if (self->stop_on_error_) return;  // the error status stays: conversion stops
    *status = U_ZERO_ERROR;
    const UChar replacement = kReplacement;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
  }

  UConverter* converter_ = nullptr;
  bool stop_on_error_ = false;
  bool error_ = false;
};

}  // namespace

std::unique_ptr<TextCodec> MakeTextCodec(TextEncoding encoding) {
  KILN_CHECK(encoding.IsValid(), "a codec of the invalid encoding");
  switch (encoding.kind()) {
    case TextCodecKind::kUtf8:
      return std::make_unique<Utf8Codec>();
    case TextCodecKind::kUtf16Le:
      return std::make_unique<Utf16Codec>(false);
    case TextCodecKind::kUtf16Be:
      return std::make_unique<Utf16Codec>(true);
    case TextCodecKind::kUtf32Le:
      return std::make_unique<Utf32Codec>(false);
    case TextCodecKind::kUtf32Be:
      return std::make_unique<Utf32Codec>(true);
    case TextCodecKind::kWindows1252:
      return std::make_unique<Windows1252Codec>();
    case TextCodecKind::kReplacement:
      return std::make_unique<ReplacementCodec>();
    case TextCodecKind::kUserDefined:
      return std::make_unique<UserDefinedCodec>();
    case TextCodecKind::kIcu:
      return std::make_unique<IcuCodec>(encoding.record()->icu_name);
  }
  KILN_NOTREACHED("unknown codec kind");
}

void AppendCodePointAsUtf16(std::u16string* out, uint32_t c) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
  out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

void TextCodec::DecodeToRecords(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error,
                                bool* saw_error, std::vector<RefStringRecord*>* out) {
  std::u16string text;
  Decode(bytes, length, flush, stop_on_error, saw_error, &text);
  if (!text.empty()) out->push_back(MakeStringRecordFromUtf16(text.data(), text.size()));
}

RefStringRecord* MakeStringRecordFromUtf16(const char16_t* text, size_t length) {
  KILN_CHECK(length <= UINT32_MAX, "text longer than 2^32 - 1 units");
  char16_t all = 0;
  for (size_t i = 0; i < length; ++i) all |= text[i];
  auto count = static_cast<uint32_t>(length);
  if (all >= 0x100) return MakeStringRecord16(text, count);
  uint8_t* characters = nullptr;
  RefStringRecord* record = MakeUninitializedStringRecord8(count, &characters);
  for (uint32_t i = 0; i < count; ++i) characters[i] = static_cast<uint8_t>(text[i]);
  return record;
}

}  // namespace runtime_base
