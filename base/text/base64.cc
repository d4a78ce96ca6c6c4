/*
 * Converts between bytes and padded Base64 by packing three bytes, or four 6-bit values, into the
 * low 24 bits of a word. ValueOf is the inverse of kAlphabet and gives -1 for any other character.
 * Decoding accepts only text the encoder could have produced, so each byte sequence has exactly
 * one valid text.
 */
#include "base/text/base64.h"

namespace base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void EncodeBase64Into(const void* bytes, size_t size, std::string* out) {
  out->clear();
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  // A null pointer encodes as empty text, whatever size was passed.
  if (!in) size = 0;
  out->reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    out->push_back(kAlphabet[v >> 18]);
    out->push_back(kAlphabet[(v >> 12) & 63]);
    out->push_back(kAlphabet[(v >> 6) & 63]);
    out->push_back(kAlphabet[v & 63]);
  }
  // One byte left: 'f' (0x66) gives v = 0x660000, whose top two 6-bit values are 25 and 32, so the
  // text is "Zg==".
  if (size - i == 1) {
    uint32_t v = uint32_t{in[i]} << 16;
    out->push_back(kAlphabet[v >> 18]);
    out->push_back(kAlphabet[(v >> 12) & 63]);
    out->append("==");
  } else if (size - i == 2) {
    uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8;
    out->push_back(kAlphabet[v >> 18]);
    out->push_back(kAlphabet[(v >> 12) & 63]);
    out->push_back(kAlphabet[(v >> 6) & 63]);
    out->push_back('=');
  }
}

std::string EncodeBase64(const void* bytes, size_t size) {
  std::string out;
  EncodeBase64Into(bytes, size, &out);
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  // Decoding into a local keeps `*out` empty on every failing return.
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Padding counts only in the last group; elsewhere '=' reaches ValueOf and is rejected.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = k >= 4 - pad ? 0 : ValueOf(text[i + k]);
      if (d < 0) return false;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    bytes.push_back(static_cast<uint8_t>(v >> 16));
    if (pad == 2) {
      // "Zh==" gives v = 0x661000; the bits below the first byte are not zero, so it fails.
      if (v & 0xffff) return false;
      break;
    }
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    if (pad == 1) {
      if (v & 0xff) return false;
      break;
    }
    bytes.push_back(static_cast<uint8_t>(v));
  }
  *out = std::move(bytes);
  return true;
}

}  // namespace base
