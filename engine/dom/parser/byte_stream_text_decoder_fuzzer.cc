// Feeds arbitrary bytes to the byte-stream decoder as plain text, markup, XML and a style sheet,
// in chunks whose sizes the first bytes pick. Every input must decode; for plain text (where only
// a byte-order mark can change the encoding) the text must not depend on where the input was cut,
// and every byte is accounted for (the decoder holds nothing back after the flush).
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "engine/dom/parser/byte_stream_text_decoder.h"

namespace {

constexpr const char* kTypes[] = {"text/plain", "text/html", "application/xml", "text/css"};
constexpr const char* kDefaults[] = {"windows-1252", "utf-8", "utf-16be", "shift_jis", "koi8-r"};

std::u16string Units(const engine::RefString& text) {
  std::u16string units;
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return units;
}

std::u16string DecodeInChunks(const char* type, runtime_base::TextEncoding encoding,
                              const uint8_t* data, size_t size, size_t chunk) {
  engine::ByteStreamTextDecoder decoder(type, encoding, engine::kDetectAll, "https://a.test/");
  std::u16string text;
  for (size_t offset = 0; offset < size; offset += chunk) {
    size_t n = chunk < size - offset ? chunk : size - offset;
    text += Units(decoder.Decode(data + offset, n));
  }
  text += Units(decoder.Flush());
  if (decoder.buffered_byte_count() != 0) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t chunk = 1 + data[0] % 37;
  runtime_base::TextEncoding encoding =
      runtime_base::FindTextEncoding(kDefaults[data[1] % std::size(kDefaults)]);
  data += 2;
  size -= 2;
  for (const char* type : kTypes) {
    std::u16string chunked = DecodeInChunks(type, encoding, data, size, chunk);
    if (type == kTypes[0] && encoding.kind() != runtime_base::TextCodecKind::kIcu) {
      if (DecodeInChunks(type, encoding, data, size, size == 0 ? 1 : size) != chunked) {
        std::abort();
      }
    }
  }
  return 0;
}
