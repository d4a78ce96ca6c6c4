// TextEncoding: the one-word handle of a character encoding the engine can decode, and the
// lookup of encodings by the labels of the Encoding Standard.
//
//   runtime_base::TextEncoding encoding = runtime_base::FindTextEncoding("latin1");
//   encoding.name();                         // "windows-1252"
//   if (!encoding.IsValid()) ...             // unknown labels give the invalid handle
//   runtime_base::TextEncoding utf8 = runtime_base::Utf8Encoding();
//
// Encodings are the Encoding Standard's, under its names: UTF-8, UTF-16LE and UTF-16BE, the
// single-byte encodings (windows-1252 for every Latin-1 label), the legacy multi-byte ones,
// replacement and x-user-defined, plus UTF-32LE and UTF-32BE, which only byte-order marks and the
// first characters of an XML declaration select (no label names them). An encoding whose bytes are
// converted by ICU exists only when ICU 72 opens a converter for it; its labels give the invalid
// handle otherwise. Records are static; handles are plain values for any thread.

#ifndef RUNTIME_BASE_TEXT_TEXT_ENCODING_H_
#define RUNTIME_BASE_TEXT_TEXT_ENCODING_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace runtime_base {

// How an encoding's bytes become text.
enum class TextCodecKind : uint8_t {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kUtf32Le,
  kUtf32Be,
  kWindows1252,
  kReplacement,
  kUserDefined,
  kIcu,
};

struct TextEncodingRecord {
  const char* name;      // the Encoding Standard's name
  const char* icu_name;  // the converter name for kIcu, else null
  TextCodecKind kind;
};

class TextEncoding {
 public:
  constexpr TextEncoding() = default;
  constexpr explicit TextEncoding(const TextEncodingRecord* record) : record_(record) {}

  // A handle whose name is null is invalid.
  bool IsValid() const { return record_ != nullptr; }
  const char* name() const { return record_ != nullptr ? record_->name : nullptr; }
  const TextEncodingRecord* record() const { return record_; }
  // Requires a valid handle.
  TextCodecKind kind() const { return record_->kind; }
  // UTF-16 and UTF-32 are not: their ASCII characters take more than one byte.
  bool IsAsciiCompatible() const;
  // The HTML Standard's rule for encodings named inside the bytes themselves (a meta tag, an XML
  // declaration, a charset rule): UTF-16 and UTF-32 of either order become UTF-8; every other
  // encoding is its own equivalent.
  TextEncoding ClosestByteBasedEquivalent() const;

  friend bool operator==(TextEncoding a, TextEncoding b) { return a.record_ == b.record_; }

 private:
  const TextEncodingRecord* record_ = nullptr;
};

TextEncoding Utf8Encoding();
TextEncoding Utf16LeEncoding();
TextEncoding Utf16BeEncoding();
TextEncoding Utf32LeEncoding();
TextEncoding Utf32BeEncoding();
// The default of Latin-1 text: windows-1252.
TextEncoding Latin1Encoding();

// The encoding a label names (surrounding ASCII whitespace is ignored and letters are compared
// without regard to case), or the invalid handle.
TextEncoding FindTextEncoding(std::string_view label);

// The content detector: whether the bytes alone tell their encoding. It has no statistics, so
// it always answers false and leaves `*encoding` as it was.
[[nodiscard]] bool DetectTextEncoding(const uint8_t* bytes, size_t length,
                                      const char* hint_encoding, std::string_view hint_url,
                                      const char* hint_language, TextEncoding* encoding);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_TEXT_ENCODING_H_
