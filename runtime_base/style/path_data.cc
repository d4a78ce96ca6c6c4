/*
 * Parses path text into a counted byte stream, prints it back, and converts between stream bytes
 * and decoded segments. Parsing and AppendPathSegment both end in AppendSegment, which writes the
 * command letter and then its raw floats. ReadSegment goes the other way, taking the length of a
 * segment from its letter because the stream stores none. The argument counts, the two switches
 * over segment kinds and the letter table therefore describe one format and have to change
 * together.
 */
#include "runtime_base/style/path_data.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace runtime_base {

namespace {

// The number of arguments of a command letter, -1 for no command.
int ArgumentCount(char16_t command) {
  // Only bit 0x20 is changed, so a character above the ASCII range keeps its high bits and falls
  // to the default.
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

  // Collects sign, digits, fraction and exponent into a narrow string for strtod. It stops at the
  // first character that cannot continue the number, so "1.5.5" reads as 1.5 and then .5, and
  // "10-5" as 10 and then -5.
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
    if (!any) {
      position_ = start;
      return false;
    }
    if ((Peek() == 'e' || Peek() == 'E') && position_ + 1 < text_.size()) {
      // Both position and digits are saved, because an exponent without digits has to be undone in
      // each.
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
        position_ = mark;
        digits = saved;
      }
    }
    double value = strtod(digits.c_str(), nullptr);
    // 1e999 becomes infinity in strtod and is refused. The 3.4e38 limit lies just below the
    // largest float, so the cast that follows stays in range.
    if (!isfinite(value) || fabs(value) > 3.4e38) return false;
    *out = static_cast<float>(value);
    return true;
  }

  bool ReadFlag(float* out) {
    char16_t c = Peek();
    if (c != '0' && c != '1') return false;
    ++position_;
    *out = c == '1' ? 1 : 0;
    return true;
  }

  // Does not check for the end of the text; the caller must have seen AtEnd() return false.
  char16_t ReadCommand() { return text_[position_++]; }

 private:
  std::u16string_view text_;
  size_t position_ = 0;
};

}  // namespace

void PathData::Release(PathData* stream) {
  if (stream == nullptr) return;
  // The count starts at 1 for the creator, so one Release without any Retain already deletes the
  // stream.
  if (--stream->count_ == 0) delete stream;
}

// The letter and `count` are stored unchecked. An arc takes 1 + 7 * 4 = 29 bytes, its flags being
// stored as floats like the other numbers.
void PathData::AppendSegment(char command, const float* numbers, int count) {
  bytes_.push_back(static_cast<uint8_t>(command));
  for (int i = 0; i < count; ++i) {
    uint8_t raw[sizeof(float)];
    memcpy(raw, &numbers[i], sizeof(float));
    bytes_.insert(bytes_.end(), raw, raw + sizeof(float));
  }
  ++segments_;
}

namespace {

// The numbers of a segment in its command's text order.
int SegmentNumbers(const PathSegment& s, float* n) {
  switch (s.kind) {
    case 1:
      return 0;
    case 2:
    case 3:
    case 4:
    case 5:
    case 18:
    case 19:
      n[0] = s.target_x;
      n[1] = s.target_y;
      return 2;
    case 6:
    case 7:
      n[0] = s.control1_x;
      n[1] = s.control1_y;
      n[2] = s.control2_x;
      n[3] = s.control2_y;
      n[4] = s.target_x;
      n[5] = s.target_y;
      return 6;
    case 8:
    case 9:
      n[0] = s.control1_x;
      n[1] = s.control1_y;
      n[2] = s.target_x;
      n[3] = s.target_y;
      return 4;
    case 10:
    case 11:
      n[0] = s.control1_x;
      n[1] = s.control1_y;
      n[2] = s.control2_x;
      // Any nonzero flag is written as 1, so equal arcs give equal bytes, which Equals compares.
      n[3] = s.flag1 != 0 ? 1 : 0;
      n[4] = s.flag2 != 0 ? 1 : 0;
      n[5] = s.target_x;
      n[6] = s.target_y;
      return 7;
    case 12:
    case 13:
      n[0] = s.target_x;
      return 1;
    case 14:
    case 15:
      n[0] = s.target_y;
      return 1;
    case 16:
    case 17:
      // A smooth cubic's text carries only the second control point, so control1 is ignored here
      // and stays 0 when decoded.
      n[0] = s.control2_x;
      n[1] = s.control2_y;
      n[2] = s.target_x;
      n[3] = s.target_y;
      return 4;
    default:
      return -1;
  }
}

// Expects `s->kind` to be set and the other fields to be at their defaults. Fields the command
// lacks are left alone: a horizontal line sets target_x and keeps target_y at 0, not at the
// current y.
void FillSegment(const float* n, PathSegment* s) {
  switch (s->kind) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 18:
    case 19:
      s->target_x = n[0];
      s->target_y = n[1];
      break;
    case 6:
    case 7:
      s->control1_x = n[0];
      s->control1_y = n[1];
      s->control2_x = n[2];
      s->control2_y = n[3];
      s->target_x = n[4];
      s->target_y = n[5];
      break;
    case 8:
    case 9:
      s->control1_x = n[0];
      s->control1_y = n[1];
      s->target_x = n[2];
      s->target_y = n[3];
      break;
    case 10:
    case 11:
      s->control1_x = n[0];
      s->control1_y = n[1];
      s->control2_x = n[2];
      s->flag1 = n[3] != 0 ? 1 : 0;
      s->flag2 = n[4] != 0 ? 1 : 0;
      s->target_x = n[5];
      s->target_y = n[6];
      break;
    case 12:
    case 13:
      s->target_x = n[0];
      break;
    case 14:
    case 15:
      s->target_y = n[0];
      break;
    case 16:
    case 17:
      s->control2_x = n[0];
      s->control2_y = n[1];
      s->target_x = n[2];
      s->target_y = n[3];
      break;
    // A close arrives here. It has no numbers, so the caller's unfilled array is not read.
    default:
      break;
  }
}

// Index: segment kind; close (1) writes the upper-case letter.
constexpr char kCommandOfKind[] = "\0ZMmLlCcQqAaHhVvSsTt";

}  // namespace

int32_t PathSegmentKindOfCommand(char command) {
  // The table holds only 'Z' for a close, so the lower-case letter is matched by hand. A 'z' that
  // is decoded and appended again becomes 'Z'.
  if (command == 'z') return 1;
  // Starts at 1, since entry 0 is a zero byte and not a command.
  for (int32_t kind = 1; kind <= 19; ++kind) {
    if (kCommandOfKind[kind] == command) return kind;
  }
  return 0;
}

char PathCommandOfSegmentKind(int32_t kind) {
  if (kind < 1 || kind > 19) return 0;
  return kCommandOfKind[kind];
}

bool PathData::ReadSegment(size_t* offset, PathSegment* segment) const {
  size_t at = *offset;
  if (at >= bytes_.size()) return false;
  // Decoding goes into locals, and the caller's segment and offset are written only at the end, so
  // a failure leaves both as they were.
  PathSegment decoded;
  decoded.kind = PathSegmentKindOfCommand(static_cast<char>(bytes_[at]));
  int count = ArgumentCount(static_cast<char16_t>(bytes_[at]));
  if (decoded.kind == 0 || count < 0) return false;
  ++at;
  // `at` is at most the size here, so the subtraction cannot wrap. An 'L' needs 8 bytes after its
  // letter; with 7 left the read fails.
  if (bytes_.size() - at < static_cast<size_t>(count) * sizeof(float)) return false;
  float numbers[7];
  for (int i = 0; i < count; ++i) {
    // Floats follow a single letter byte and are often unaligned, hence the copy instead of a
    // pointer cast.
    memcpy(&numbers[i], &bytes_[at], sizeof(float));
    at += sizeof(float);
  }
  FillSegment(numbers, &decoded);
  *segment = decoded;
  *offset = at;
  return true;
}

void PathData::AppendPathSegment(const PathSegment& segment) {
  float numbers[7];
  int count = SegmentNumbers(segment, numbers);
  char command = PathCommandOfSegmentKind(segment.kind);
  // Tested before appending, because a count of -1 means that `numbers` was not filled.
  if (count < 0 || command == 0) return;
  AppendSegment(command, numbers, count);
}

std::string PathData::ToText() const {
  std::string out;
  size_t i = 0;
  while (i < bytes_.size()) {
    char command = static_cast<char>(bytes_[i++]);
    if (!out.empty()) out.push_back(' ');
    out.push_back(command);
    int count = ArgumentCount(static_cast<char16_t>(command));
    // The bounds test ends the loop early when the last segment is cut short, so no byte past the
    // end is read.
    for (int n = 0; n < count && i + sizeof(float) <= bytes_.size(); ++n) {
      float number;
      memcpy(&number, &bytes_[i], sizeof(float));
      i += sizeof(float);
      char buffer[32];
      snprintf(buffer, sizeof(buffer), " %g", number);
      out += buffer;
    }
  }
  return out;
}

bool BuildPathDataFromString(std::u16string_view text, PathData** out) {
  PathParser parser(text);
  PathData* stream = PathData::Create();
  // The stream is still private to this function, so this release frees it and `*out` is left
  // untouched.
  auto fail = [stream]() {
    PathData::Release(stream);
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
      // Reached by text that starts with a number, or by "Z 5", where a close would take no
      // argument and the parser would not advance.
      return fail();
    }
    if (first && (command | 0x20) != 'm') return fail();
    first = false;
    int count = ArgumentCount(command);
    float numbers[7];
    for (int i = 0; i < count; ++i) {
      // Arguments 3 and 4 of an arc are its flags, after the two radii and the rotation.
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
    // Case is kept, so "m 1 1 5 5" gives the segments m 1 1 and l 5 5.
    if (command == 'm') command = 'l';
  }
  *out = stream;
  return true;
}

}  // namespace runtime_base
