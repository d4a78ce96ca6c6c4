/*
 * Splits a data URL at its first comma into metadata and payload, and builds such URLs from bytes.
 * ParseDataUrl walks the metadata by semicolons, settles type and character set, then
 * percent-decodes the payload and, if it is marked so, passes the result to DecodeBase64. Results
 * are gathered in locals and reach the caller's strings only after the last check.
 */
#include "runtime_base/media/data_url.h"

#include "base/text/ascii_case.h"
#include "base/text/base64.h"

namespace runtime_base {

namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as an ordinary character: "%41" gives "A",
    // while "%4" and "%zz" stay as they are.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool DecodeBase64(std::string_view text, std::string* out) {
  std::string result;
  result.reserve(text.size() / 4 * 3);
  uint32_t accumulator = 0;
  int bits = 0;
  size_t padding = 0;
  size_t count = 0;
  for (char c : text) {
    if (IsWhiteSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    int value = Base64Value(c);
    // Only the '+' and '/' alphabet is known, so '-' and '_' are refused here.
    if (value < 0 || padding != 0) return false;  // data after padding is refused too
    ++count;
    // Old bits run off the top of the unsigned word harmlessly, as fewer than 8 are pending
    // between characters. "QQ" gives 16 and 16, so 1040 with 12 bits; 1040 >> 4 is 65, "A", and
    // the 4 bits left over are dropped.
    accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      result.push_back(static_cast<char>((accumulator >> bits) & 255));
    }
  }
  // A lone sixth of a group carries no byte; padding never exceeds what the group lacks.
  if (count % 4 == 1 || padding > 2 || (padding != 0 && (count + padding) % 4 != 0)) return false;
  *out = std::move(result);
  return true;
}

bool ParseDataUrl(const ParsedUrl& url, std::string* media_type, std::string* charset,
                  std::string* data, DataUrlReading reading) {
  const bool network = reading == DataUrlReading::kNetwork;
  if (!url.is_valid() || !url.SchemeIs("data")) return false;
  // `rest`, `metadata` and `payload` are views into this string, so it must stay alive and
  // unchanged until the payload is decoded.
  std::string text = url.SpecWithoutFragment();
  std::string_view rest(text);
  rest.remove_prefix(5);  // "data:"
  size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view metadata = rest.substr(0, comma);
  std::string_view payload = rest.substr(comma + 1);

  bool base64 = false;
  std::string type;
  std::string set;
  size_t start = 0;
  bool first = true;
  // The bound includes the end so that empty metadata, or an empty part after a final ';', still
  // gets its turn.
  while (start <= metadata.size()) {
    size_t semicolon = metadata.find(';', start);
    std::string_view part = metadata.substr(
        start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start);
    part = Trim(part);
    if (first) {
      // The first part is taken as the type whatever it says, so "data:base64,x" is not marked as
      // base64.
      type.assign(part);
    } else if (base::EqualIgnoringAsciiCase(part, "base64") &&
               semicolon == std::string_view::npos) {
      // Counts only as the last part; "a/b;base64;charset=x" leaves the payload merely
      // percent-decoded.
      base64 = true;
    } else if (part.size() > 8 && base::EqualIgnoringAsciiCase(part.substr(0, 8), "charset=")) {
      // A later charset replaces an earlier one, and "charset=" with no value is skipped by the
      // length test.
      set.assign(part.substr(8));
    }
    first = false;
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  if (network) {
    type = base::LowerAsciiLetters(type);
    set = base::LowerAsciiLetters(set);
  }
  bool bad_type = !type.empty() && type.find('/') == std::string::npos;
  if (bad_type && !network) return false;
  if (type.empty() || bad_type) {
    type = "text/plain";
    // A charset given without a type is kept: ";charset=utf-8" reads as text/plain in utf-8. With
    // a usable type and no charset, the set stays empty.
    if (set.empty()) set = network ? "us-ascii" : "US-ASCII";
  }
  // Percent-decoding comes first, so base64 padding written as "%3D" is seen as '='.
  std::string bytes = PercentDecode(payload);
  if (base64) {
    std::string decoded;
    if (!DecodeBase64(bytes, &decoded)) return false;
    bytes = std::move(decoded);
  }
  *media_type = std::move(type);
  *charset = std::move(set);
  *data = std::move(bytes);
  return true;
}

std::string MakeDataUrl(std::string_view media_type, const void* bytes, size_t size) {
  std::string url = "data:";
  url += media_type;
  url += ";base64,";
  url += base::EncodeBase64(bytes, size);
  return url;
}

}  // namespace runtime_base
