/*
 * Turns path text into a flat byte stream and back. The build function moves a parser over the
 * text: it picks a command, reads as many numbers as that letter takes and appends them as one
 * segment. A segment is the letter's byte followed by raw floats, with no length stored, so
 * writing and reading back depend on the same argument counts. The stream is reference counted,
 * and its creator owns the first reference.
 */
#include "runtime_base/style/path_byte_stream.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace runtime_base {

namespace {

// The number of arguments of a command letter, -1 for no command.
int ArgumentCount(char16_t command) {
  // Setting bit 0x20 folds upper case to lower, so 'M' (0x4D) and 'm' (0x6D) reach the same case.
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't':
      return 2;
    case 'h':
    case 'v':
      return 1;
    case 'c':
      return 6;
    case 's':
    case 'q':
      return 4;
    case 'a':
      return 7;
    case 'z':
      return 0;
    default:
      return -1;
  }
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class PathParser {
 public:
  explicit PathParser(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  // The 0 returned at the end matches no digit, sign or separator, so the reading loops stop there
  // without a bounds check of their own.
  char16_t Peek() const { return AtEnd() ? 0 : text_[position_]; }

  void SkipSpaces() {
    while (!AtEnd() && IsSpace(text_[position_])) ++position_;
  }
  // Whitespace with at most one comma.
  void SkipSeparator() {
    SkipSpaces();
    if (Peek() == ',') {
      ++position_;
      SkipSpaces();
    }
  }
  bool AtNumberStart() const {
    char16_t c = Peek();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }

  bool ReadNumber(float* out) {
    size_t start = position_;
    std::string digits;
    auto take = [&](char16_t c) {
      digits.push_back(static_cast<char>(c));
      ++position_;
    };
    if (Peek() == '+' || Peek() == '-') take(Peek());
    bool any = false;
    while (Peek() >= '0' && Peek() <= '9') {
      take(Peek());
      any = true;
    }
    if (Peek() == '.') {
      take('.');
      while (Peek() >= '0' && Peek() <= '9') {
        take(Peek());
        any = true;
      }
    }
    // A lone sign or dot is no number, so the position goes back to where it began.
    if (!any) {
      position_ = start;
      return false;
    }
    if ((Peek() == 'e' || Peek() == 'E') && position_ + 1 < text_.size()) {
      size_t mark = position_;
      std::string saved = digits;
      take('e');
      if (Peek() == '+' || Peek() == '-') take(Peek());
      bool exponent = false;
      while (Peek() >= '0' && Peek() <= '9') {
        take(Peek());
        exponent = true;
      }
      if (!exponent) {
        // In "2e" no digit follows the 'e': the number ends as 2 and the 'e' is left for the next
        // read.
        position_ = mark;
        digits = saved;
      }
    }
    double value = strtod(digits.c_str(), nullptr);
    if (!isfinite(value) || fabs(value) > 3.4e38) return false;
    *out = static_cast<float>(value);
    return true;
  }

  // Takes exactly one character, so flags may run together: in "a5 5 0 0110 10" they are 0 and 1,
  // and the x that follows is 10.
  bool ReadFlag(float* out) {
    char16_t c = Peek();
    if (c != '0' && c != '1') return false;
    ++position_;
    *out = c == '1' ? 1 : 0;
    return true;
  }

  char16_t ReadCommand() { return text_[position_++]; }

 private:
  std::u16string_view text_;
  size_t position_ = 0;
};

}  // namespace

void PathByteStream::Release(PathByteStream* stream) {
  if (stream == nullptr) return;
  if (--stream->count_ == 0) delete stream;
}

// `count` must be what ArgumentCount gives for `command`; otherwise ToText would take number bytes
// for command letters.
void PathByteStream::AppendSegment(char command, const float* numbers, int count) {
  bytes_.push_back(static_cast<uint8_t>(command));
  for (int i = 0; i < count; ++i) {
    uint8_t raw[sizeof(float)];
    memcpy(raw, &numbers[i], sizeof(float));
    bytes_.insert(bytes_.end(), raw, raw + sizeof(float));
  }
  ++segments_;
}

std::string PathByteStream::ToText() const {
  std::string out;
  size_t i = 0;
  while (i < bytes_.size()) {
    char command = static_cast<char>(bytes_[i++]);
    if (!out.empty()) out.push_back(' ');
    out.push_back(command);
    int count = ArgumentCount(static_cast<char16_t>(command));
    for (int n = 0; n < count && i + sizeof(float) <= bytes_.size(); ++n) {
      float number;
      memcpy(&number, &bytes_[i], sizeof(float));
      i += sizeof(float);
      char buffer[32];
      // %g keeps six significant digits, so 0.1234567 prints as 0.123457 and the text may not
      // parse back to equal bytes.
      snprintf(buffer, sizeof(buffer), " %g", number);
      out += buffer;
    }
  }
  return out;
}

bool BuildPathByteStreamFromString(std::u16string_view text, PathByteStream** out) {
  PathParser parser(text);
  PathByteStream* stream = PathByteStream::Create();
  auto fail = [stream]() {
    PathByteStream::Release(stream);
    return false;
  };
  parser.SkipSpaces();
  char16_t command = 0;
  bool first = true;
  while (!parser.AtEnd()) {
    // A new command letter, or more arguments for the previous one.
    if (!parser.AtNumberStart()) {
      command = parser.ReadCommand();
      if (ArgumentCount(command) < 0) return fail();
      parser.SkipSpaces();
    } else if (command == 0 || (command | 0x20) == 'z') {
      // Numbers need a command that takes some. After a close the count is 0, so without this
      // check nothing would be consumed and the loop would not end.
      return fail();
    }
    if (first && (command | 0x20) != 'm') return fail();
    first = false;
    int count = ArgumentCount(command);
    float numbers[7];
    for (int i = 0; i < count; ++i) {
      bool arc_flag = (command | 0x20) == 'a' && (i == 3 || i == 4);
      if (!(arc_flag ? parser.ReadFlag(&numbers[i]) : parser.ReadNumber(&numbers[i]))) {
        return fail();
      }
      parser.SkipSeparator();
    }
    stream->AppendSegment(static_cast<char>(command), numbers, count);
    if (count == 0) parser.SkipSpaces();
    // Pairs after a move are lines.
    if (command == 'M') command = 'L';
    if (command == 'm') command = 'l';
  }
  *out = stream;
  return true;
}

}  // namespace runtime_base
