// TextCodec: the streaming decoder of one encoding, which turns chunks of bytes into UTF-16 text
// and keeps an incomplete sequence at a chunk's end for the next chunk.
//
//   std::unique_ptr<runtime_base::TextCodec> codec = runtime_base::MakeTextCodec(encoding);
//   std::u16string text;
//   bool saw_error = false;
//   codec->Decode(bytes, n, /*flush=*/false, /*stop_on_error=*/false, &saw_error, &text);
//   codec->Decode(nullptr, 0, /*flush=*/true, false, &saw_error, &text);   // the end
//
// Bytes that are invalid in the encoding become U+FFFD (one per maximal invalid subpart, as the
// Encoding Standard's decoders do) and set the saw-error flag; with stop_on_error the codec stops
// at the first invalid sequence instead and drops the rest of that call's bytes. Flushing turns a
// trailing incomplete sequence into U+FFFD and resets the codec. A codec belongs to one caller.

#ifndef RUNTIME_BASE_TEXT_TEXT_CODEC_H_
#define RUNTIME_BASE_TEXT_TEXT_CODEC_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_base/strings/ref_string_record.h"
#include "runtime_base/text/text_encoding.h"

namespace runtime_base {

class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // Appends the text of `length` bytes to `*out`. `bytes` may be null when `length` is 0.
  virtual void Decode(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error,
                      bool* saw_error, std::u16string* out) = 0;

  // Decodes like Decode, appending the text as counted records (count 1 each, owned by the
  // caller) in order; no record is empty. Each record is 8-bit when its characters fit, and a
  // codec may cut the text where that changes, so that long runs of Latin-1 text stay 8-bit when
  // a few wider characters sit among them. This one appends at most one record.
  virtual void DecodeToRecords(const uint8_t* bytes, size_t length, bool flush, bool stop_on_error,
                               bool* saw_error, std::vector<RefStringRecord*>* out);
};

// The codec of a valid encoding.
std::unique_ptr<TextCodec> MakeTextCodec(TextEncoding encoding);

// Appends a code point (at most U+10FFFF) as one unit or a surrogate pair.
void AppendCodePointAsUtf16(std::u16string* out, uint32_t code_point);

// A record of count 1 holding `text`: 8-bit when every unit is below 256, else 16-bit.
RefStringRecord* MakeStringRecordFromUtf16(const char16_t* text, size_t length);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_TEXT_CODEC_H_
