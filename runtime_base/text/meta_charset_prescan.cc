#include "runtime_base/text/meta_charset_prescan.h"

#include <algorithm>
#include <string>
#include <vector>

namespace runtime_base {
namespace {

bool IsSpace(uint32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }
uint32_t Lower(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }
bool IsAsciiLetter(uint32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

template <typename Char>
std::string NarrowLabel(const Char* begin, const Char* end) {
  std::string label;
  for (const Char* p = begin; p != end; ++p) {
    // Labels are ASCII; anything else makes the label name nothing.
    if (static_cast<uint32_t>(*p) >= 0x80) return std::string();
    label.push_back(static_cast<char>(*p));
  }
  return label;
}

template <typename Char>
TextEncoding ExtractCharset(const Char* text, size_t length) {
  static constexpr char kCharset[] = "charset";
  size_t position = 0;
  while (true) {
    // Find "charset" at or after the position, without regard to case.
    size_t found = length;
    for (size_t i = position; i + 7 <= length; ++i) {
      size_t k = 0;
      while (k < 7 && Lower(static_cast<uint32_t>(text[i + k])) == uint32_t(kCharset[k])) ++k;
      if (k == 7) {
        found = i;
        break;
      }
    }
    if (found == length) return TextEncoding();
    size_t i = found + 7;
    while (i < length && IsSpace(text[i])) ++i;
    if (i >= length || text[i] != '=') {
      // Not a declaration: look again from here.
      position = i;
      continue;
    }
    ++i;
    while (i < length && IsSpace(text[i])) ++i;
    if (i >= length) return TextEncoding();
    if (text[i] == '"' || text[i] == '\'') {
      Char quote = text[i];
      const Char* begin = text + i + 1;
      const Char* end = std::find(begin, text + length, quote);
      if (end == text + length) return TextEncoding();
      return FindTextEncoding(NarrowLabel(begin, end));
    }
    size_t end = i;
    while (end < length && !IsSpace(text[end]) && text[end] != ';') ++end;
    return FindTextEncoding(NarrowLabel(text + i, text + end));
  }
}

// The prescan over a fixed run of bytes, as one cursor with peek and next.
class PrescanCursor {
 public:
  // `more_may_come`: the bytes are a prefix of what the prescan may read, so a meta tag that
  // runs to their end may still change.
  PrescanCursor(const uint8_t* bytes, size_t length, bool more_may_come)
      : bytes_(bytes), length_(length), more_may_come_(more_may_come) {}

  // Whether the run ended inside a meta tag whose end has not arrived.
  bool cut_off() const { return cut_off_; }

  // The declared encoding, or the invalid one when the bytes hold no declaration.
  TextEncoding Run() {
    while (position_ < length_) {
      if (StartsWith("<!--")) {
        SkipComment();
      } else if (StartsWithIgnoringCase("<meta") && position_ + 5 < length_ &&
                 (IsSpace(bytes_[position_ + 5]) || bytes_[position_ + 5] == '/')) {
        position_ += 6;
        TextEncoding found = ReadMeta();
        if (found.IsValid()) return found;
      } else if (Peek(0) == '<' && (IsAsciLetterAt(1) || (Peek(1) == '/' && IsAsciLetterAt(2)))) {
        SkipTag();
      } else if (Peek(0) == '<' && (Peek(1) == '!' || Peek(1) == '/' || Peek(1) == '?')) {
        while (position_ < length_ && bytes_[position_] != '>') ++position_;
        ++position_;
      } else {
        ++position_;
      }
    }
    return TextEncoding();
  }

 private:
  struct Attribute {
    std::string name;
    std::string value;
  };

  uint32_t Peek(size_t offset) const {
    return position_ + offset < length_ ? bytes_[position_ + offset] : 0x100;
  }
  bool IsAsciLetterAt(size_t offset) const {
    uint32_t c = Peek(offset);
    return c < 0x100 && IsAsciiLetter(c);
  }
  bool StartsWith(const char* text) const {
    for (size_t i = 0; text[i] != 0; ++i) {
      if (Peek(i) != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
  }
  bool StartsWithIgnoringCase(const char* text) const {
    for (size_t i = 0; text[i] != 0; ++i) {
      if (Lower(Peek(i)) != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
  }

  // To the '>' that ends the first "-->" after the '<' (so "<!-->" is a whole comment).
  void SkipComment() {
    size_t i = position_ + 2;
    while (i + 2 < length_ && !(bytes_[i] == '-' && bytes_[i + 1] == '-' && bytes_[i + 2] == '>')) {
      ++i;
    }
    position_ = i + 3;
  }

  // Another tag: its name, then its attributes, which are read and dropped.
  void SkipTag() {
    while (position_ < length_ && !IsSpace(bytes_[position_]) && bytes_[position_] != '>') {
      ++position_;
    }
    Attribute attribute;
    while (ReadAttribute(&attribute)) {
    }
  }

  TextEncoding ReadMeta() {
    std::vector<std::string> seen;
    bool got_pragma = false;
    int need_pragma = -1;  // -1 null, 0 false, 1 true
    TextEncoding charset;
    Attribute attribute;
    while (ReadAttribute(&attribute)) {
      if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end()) continue;
      seen.push_back(attribute.name);
      if (attribute.name == "http-equiv") {
        if (attribute.value == "content-type") got_pragma = true;
      } else if (attribute.name == "content") {
        TextEncoding extracted = ExtractCharset(attribute.value.data(), attribute.value.size());
        if (extracted.IsValid() && !charset.IsValid()) {
          charset = extracted;
          need_pragma = 1;
        }
      } else if (attribute.name == "charset") {
        charset = FindTextEncoding(attribute.value);
        need_pragma = 0;
      }
    }
    if (position_ >= length_ && more_may_come_) {
      // The tag's '>' has not arrived: its last attribute may still grow.
      cut_off_ = true;
      return TextEncoding();
    }
    if (need_pragma == -1 || (need_pragma == 1 && !got_pragma) || !charset.IsValid()) {
      return TextEncoding();
    }
    charset = charset.ClosestByteBasedEquivalent();
    if (charset.kind() == TextCodecKind::kUserDefined) charset = Latin1Encoding();
    return charset;
  }

  // The standard's "get an attribute": false when the tag ends, or when the bytes end before the
  // attribute does (a name or value cut off may have been longer, so it is not taken).
  bool ReadAttribute(Attribute* attribute) {
    attribute->name.clear();
    attribute->value.clear();
    while (position_ < length_ && (IsSpace(bytes_[position_]) || bytes_[position_] == '/')) {
      ++position_;
    }
    if (position_ >= length_ || bytes_[position_] == '>') return false;
    // The name.
    while (true) {
      if (position_ >= length_) return false;
      uint8_t c = bytes_[position_];
      if (c == '=' && !attribute->name.empty()) {
        ++position_;
        return ReadValue(attribute);
      }
      if (IsSpace(c)) break;
      if (c == '/' || c == '>') return true;
      attribute->name.push_back(static_cast<char>(Lower(c)));
      ++position_;
    }
    while (position_ < length_ && IsSpace(bytes_[position_])) ++position_;
    if (position_ >= length_) return false;
    if (bytes_[position_] != '=') return true;
    ++position_;
    return ReadValue(attribute);
  }

  bool ReadValue(Attribute* attribute) {
    while (position_ < length_ && IsSpace(bytes_[position_])) ++position_;
    if (position_ >= length_) return false;
    uint8_t c = bytes_[position_];
    if (c == '"' || c == '\'') {
      uint8_t quote = c;
      while (++position_ < length_) {
        if (bytes_[position_] == quote) {
          ++position_;
          return true;
        }
        attribute->value.push_back(static_cast<char>(Lower(bytes_[position_])));
      }
      return false;  // no closing quote
    }
    if (c == '>') return true;
    while (position_ < length_) {
      c = bytes_[position_];
      if (IsSpace(c) || c == '>') return true;
      attribute->value.push_back(static_cast<char>(Lower(c)));
      ++position_;
    }
    return false;  // cut off
  }

  const uint8_t* bytes_;
  size_t length_;
  bool more_may_come_;
  bool cut_off_ = false;
  size_t position_ = 0;
};

}  // namespace

MetaCharsetPrescanner::Result MetaCharsetPrescanner::Scan(const uint8_t* bytes, size_t length,
                                                          bool end_of_data) {
  size_t usable = std::min(length, kPrescanLimit);
  bool more_may_come = length < kPrescanLimit && !end_of_data;
  PrescanCursor cursor(bytes, usable, more_may_come);
  TextEncoding found = cursor.Run();
  if (cursor.cut_off()) return kNeedMoreBytes;
  if (found.IsValid()) {
    encoding_ = found;
    return kFound;
  }
  return more_may_come ? kNeedMoreBytes : kNotFound;
}

TextEncoding ExtractCharsetFromMetaContent(std::string_view content) {
  return ExtractCharset(content.data(), content.size());
}

TextEncoding ExtractCharsetFromMetaContent(std::u16string_view content) {
  return ExtractCharset(content.data(), content.size());
}

}  // namespace runtime_base
