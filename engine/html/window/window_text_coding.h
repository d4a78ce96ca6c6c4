// TextEncoder and TextDecoder, the window's interfaces between text and the bytes of an encoding,
// for pages with or without the script runtime. The encoder writes UTF-8 only (unpaired
// surrogates become U+FFFD); the decoder reads any encoding a label names (the replacement
// encoding excepted), chunk by chunk when asked to stream, drops a leading byte-order mark of
// UTF-8 and UTF-16 unless told to keep it, and in its fatal mode refuses invalid bytes instead of
// replacing them.
//
//   engine::TextDecoder* decoder = engine::TextDecoder::Create("utf-8", false, false);
//   std::u16string text;
//   bool ok = decoder->Decode(bytes, n, /*stream=*/true, &text);
//   ok = decoder->Decode(nullptr, 0, /*stream=*/false, &text);   // the end
//
// Collected; main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_TEXT_CODING_H_
#define ENGINE_HTML_WINDOW_WINDOW_TEXT_CODING_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/text/text_codec.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

class TextEncoder final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
};

// Encodes as much of `text` as fits in `capacity` bytes at `out` as UTF-8, never splitting a
// character: `*read` UTF-16 units were taken and `*written` bytes written.
void EncodeUtf8Into(std::u16string_view text, uint8_t* out, size_t capacity, size_t* read,
                    size_t* written);

class TextDecoder final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // The decoder of the encoding `label` names; null for an unknown label and the replacement
  // encoding.
  static TextDecoder* Create(std::string_view label, bool fatal, bool ignore_bom);
  TextDecoder(runtime_base::TextEncoding encoding, bool fatal, bool ignore_bom);

  // The encoding's name in lower case ("utf-8", "windows-1252", ...).
  const std::string& encoding() const { return name_; }
  bool fatal() const { return fatal_; }
  bool ignore_bom() const { return ignore_bom_; }

  // Appends the text of `length` more bytes to `*out`; without `stream` the bytes are the last
  // ones and the decoder starts afresh after them. False in the fatal mode when the bytes are not
  // valid (nothing is appended and the decoder starts afresh).
  [[nodiscard]] bool Decode(const uint8_t* bytes, size_t length, bool stream, std::u16string* out);

 private:
  void Reset();

  runtime_base::TextEncoding encoding_;
  std::string name_;
  bool fatal_ = false;
  bool ignore_bom_ = false;
  // Whether the stream's first character has been seen (and a mark dropped).
  bool started_ = false;
  std::unique_ptr<runtime_base::TextCodec> codec_;
};

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_TEXT_CODING_H_
