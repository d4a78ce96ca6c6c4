/*
 * Turns the attributes of a meta element into a text encoding. EncodingFromMetaAttributes walks
 * the list once and holds on to the first non-empty label, taken straight from a charset attribute
 * or cut out of a content value by ExtractCharsetFromContent. After the walk it decides whether
 * that label counts, strips its spaces and looks it up. No state survives a call, and input that
 * names no label yields an empty string or a default-constructed encoding.
 */
#include "engine/dom/parser/meta_charset.h"

#include <string>

#include "engine/dom/names/html_microsyntax.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

constexpr char kCharsetWord[] = "charset";
constexpr uint32_t kCharsetWordLength = 7;

char16_t AsciiLower(char16_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The first position >= `from` where the word starts, compared ignoring ASCII case, or length.
uint32_t FindWordFrom(const RefString& text, uint32_t from) {
  const uint32_t length = text.Length();
  for (uint32_t i = from; i + kCharsetWordLength <= length; ++i) {
    uint32_t k = 0;
    while (k < kCharsetWordLength && AsciiLower(text[i + k]) == kCharsetWord[k]) ++k;
    if (k == kCharsetWordLength) return i;
  }
  // A match starts at length - 7 at the latest, so this value can only mean that the word was not
  // found.
  return length;
}

// The piece keeps the character width of its source; callers keep start + count within the text.
RefString Substring(const RefString& text, uint32_t start, uint32_t count) {
  RefStringRecord* record = text.record();
  return RefString::Adopt(
      record->Is8Bit() ? runtime_base::MakeStringRecord8(record->Characters8() + start, count)
                       : runtime_base::MakeStringRecord16(record->Characters16() + start, count));
}

runtime_base::TextEncoding EncodingFromLabel(const RefString& label) {
  std::string ascii;
  for (uint32_t i = 0; i < label.Length(); ++i) {
    // Units that pass are 1 to 0x7F, so the cast to char below loses nothing.
    if (label[i] == 0 || label[i] >= 0x80) return runtime_base::TextEncoding();
    ascii.push_back(static_cast<char>(label[i]));
  }
  return runtime_base::FindTextEncoding(ascii);
}

RefString MakeName(const char* text) {
  RefString name;
  MakeRefString(&name, text);
  return name;
}

}  // namespace

RefString ExtractCharsetFromContent(const RefString& content) {
  const RefString empty = SharedEmptyString();
  const uint32_t length = content.Length();
  uint32_t position = 0;
  while (position < length) {
    position = FindWordFrom(content, position);
    if (position == length) return empty;
    position += kCharsetWordLength;
    while (position < length && content[position] <= 0x20) ++position;
    // A word without '=' is skipped and the search goes on behind it: in "charset charset=x" the
    // first match leaves position at 8, the second match starts there, and the label is "x".
    if (position >= length || content[position] != '=') continue;
    ++position;
    while (position < length && content[position] <= 0x20) ++position;
    char16_t quote = 0;
    if (position < length && (content[position] == '"' || content[position] == '\'')) {
      quote = content[position++];
    }
    if (position >= length) return empty;
    uint32_t end = position;
    if (quote != 0) {
      while (end < length && content[end] != quote) ++end;
      // An unclosed quote ends the whole search, even if another charset follows.
      if (end == length) return empty;
    } else {
      // For "charset=utf-8; a" position is 8 and end stops at 13, giving "utf-8"; "charset=;"
      // gives an empty label.
      while (end < length && content[end] > 0x20 && content[end] != '"' && content[end] != '\'' &&
             content[end] != ';') {
        ++end;
      }
    }
    return Substring(content, position, end - position);
  }
  return empty;
}

bool MarkupNameMatches(const RefStringRecord* a, const RefStringRecord* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  // Differing hashes settle most mismatches cheaply; equal hashes can still collide, so the texts
  // are compared afterwards.
  if (runtime_base::RecordHash(const_cast<RefStringRecord*>(a)) !=
      runtime_base::RecordHash(const_cast<RefStringRecord*>(b))) {
    return false;
  }
  return runtime_base::StringSpansEqual(RefStringSpan{a, a->Characters(), a->length},
                                        RefStringSpan{b, b->Characters(), b->length});
}

runtime_base::TextEncoding EncodingFromMetaAttributes(
    const std::vector<MetaAttribute>& attributes) {
  enum class Mode { kNone, kCharset, kPragma };
  const RefString http_equiv = MakeName("http-equiv");
  const RefString charset_name = MakeName("charset");
  const RefString content_name = MakeName("content");
  bool got_pragma = false;
  Mode mode = Mode::kNone;
  RefString charset;
  for (const MetaAttribute& attribute : attributes) {
    const RefStringRecord* name = attribute.name.record();
    if (MarkupNameMatches(name, http_equiv.record())) {
      if (EqualsIgnoringAsciiCase(attribute.value, "content-type")) got_pragma = true;
    } else if (charset.IsEmpty()) {
      if (MarkupNameMatches(name, charset_name.record())) {
        charset = attribute.value;
        mode = Mode::kCharset;
      } else if (MarkupNameMatches(name, content_name.record())) {
        // An empty result leaves mode alone and lets a later attribute supply the label.
        charset = ExtractCharsetFromContent(attribute.value);
        if (!charset.IsEmpty()) mode = Mode::kPragma;
      }
    }
  }
  // Tested only after the loop, so http-equiv may follow content in the list.
  if (mode == Mode::kCharset || (mode == Mode::kPragma && got_pragma)) {
    return EncodingFromLabel(StripMarkupSpaces(charset));
  }
  return runtime_base::TextEncoding();
}

}  // namespace engine
