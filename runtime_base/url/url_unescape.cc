/*
 * Decodes percent escapes in one pass from left to right. Plain characters are copied, ASCII
 * escapes are decided one at a time, and neighbouring non-ASCII escapes are gathered and checked
 * together as UTF-8. Decoded output is not read again, so "%2541" under kUnescapeUrlSpecial gives
 * "%41", not "A".
 */
#include "runtime_base/url/url_unescape.h"

namespace runtime_base {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at `at`, or -1 when no well-formed escape starts there.
int EscapedByte(std::string_view text, size_t at) {
  // Both digits must be inside the text: in "%4", 0 + 2 reaches the size 2, so the '%' counts as a
  // plain character.
  if (at + 2 >= text.size() || text[at] != '%') return -1;
  int high = HexDigit(text[at + 1]);
  int low = HexDigit(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool IsUrlSpecial(int byte) {
  switch (byte) {
    case '#':
    case '%':
    case '&':
    case '+':
    case ';':
    case '=':
    case '?':
      return true;
    default:
      return false;
  }
}

// Whether an ASCII byte (0x00-0x7F) may be decoded under `rules`.
bool MayDecodeAscii(int byte, uint32_t rules) {
  if (byte == 0) return false;
  if (byte < 0x20 || byte == 0x7F) return (rules & kUnescapeControls) != 0;
  if (byte == ' ') return (rules & kUnescapeSpaces) != 0;
  if (byte == '/' || byte == '\\') return (rules & kUnescapePathSeparators) != 0;
  if (IsUrlSpecial(byte)) return (rules & kUnescapeUrlSpecial) != 0;
  return true;
}

// The length of the UTF-8 sequence that `bytes` starts with, or 0 when it is not one.
size_t Utf8SequenceLength(const std::string& bytes, size_t at) {
  unsigned char lead = static_cast<unsigned char>(bytes[at]);
  // Leads 0x80-0xC1 give 0, as continuation bytes or starts of overlong pairs, so the overlong
  // test below needs just lengths 3 and 4. Leads from 0xF5 get 3 here and are turned away on the
  // next line.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || at + length > bytes.size()) return 0;
  // Keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9 gives 3, then
  // 3 * 64 + 0x29 = 0xE9.
  uint32_t code = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

}  // namespace

std::string UnescapeUrlComponent(std::string_view text, uint32_t rules) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    int byte = EscapedByte(text, at);
    if (byte < 0) {
      char c = text[at++];
      out.push_back(c == '+' && (rules & kUnescapePlusAsSpace) ? ' ' : c);
      continue;
    }
    if (byte < 0x80) {
      if (MayDecodeAscii(byte, rules)) {
        out.push_back(static_cast<char>(byte));
      } else {
        out.append(text.substr(at, 3));
      }
      at += 3;
      continue;
    }
    // A run of escaped non-ASCII bytes: decoded sequence by sequence where it is UTF-8.
    size_t run_begin = at;
    std::string run;
    while (at < text.size() && (byte = EscapedByte(text, at)) >= 0x80) {
      run.push_back(static_cast<char>(byte));
      at += 3;
    }
    for (size_t i = 0; i < run.size();) {
      size_t length = (rules & kUnescapeNonAscii) ? Utf8SequenceLength(run, i) : 0;
      if (length == 0) {
        // Byte i of the run came from the three characters at run_begin + i * 3. Only one byte is
        // skipped, since a valid sequence may start at the next: %FF%C3%A9 keeps %FF and decodes
        // the rest.
        out.append(text.substr(run_begin + i * 3, 3));
        ++i;
      } else {
        out.append(run, i, length);
        i += length;
      }
    }
  }
  return out;
}

}  // namespace runtime_base
