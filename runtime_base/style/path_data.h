// PathData: path data (the move, line, curve, arc and close commands of a path string) as
// a compact byte stream shared by the values and styles that use it, and the parser that builds
// one from text. PathSegment: one segment decoded from a stream (ReadSegment) or to be appended
// to one (AppendPathSegment). PathDataRef: a counted reference to a stream, as styles hold it.
//
//   runtime_base::PathData* stream = nullptr;
//   if (runtime_base::BuildPathDataFromString(u"M 0 0 L 10 10 Z", &stream)) ...
//   std::string text = stream->ToText();      // "M 0 0 L 10 10 Z"
//   runtime_base::PathData::Release(stream);
//
// The stream holds, per segment, the command letter (upper case absolute, lower case relative)
// and its numbers as 32-bit floats. Segment kinds number the commands: 1 close; 2, 3 move; 4, 5
// line; 6, 7 cubic; 8, 9 quadratic; 10, 11 arc; 12, 13 horizontal; 14, 15 vertical; 16, 17
// smooth cubic; 18, 19 smooth quadratic (of each pair the odd kind is relative). A stream is
// counted (Retain/Release, plain counts) and used on the thread that made it.

#ifndef RUNTIME_BASE_STYLE_PATH_DATA_H_
#define RUNTIME_BASE_STYLE_PATH_DATA_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

// One decoded segment. An arc keeps its x radius, y radius and rotation in control1_x,
// control1_y and control2_x, its large-arc flag in flag1 and its sweep flag in flag2.
struct PathSegment {
  int32_t kind = 0;  // 0: no segment
  float target_x = 0;
  float target_y = 0;
  float control1_x = 0;
  float control1_y = 0;
  float control2_x = 0;
  float control2_y = 0;
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;

  bool operator==(const PathSegment& other) const = default;
};

// The segment kind of a command letter (0 for no command) and the letter of a kind (0 for kinds
// outside 1 to 19).
int32_t PathSegmentKindOfCommand(char command);
char PathCommandOfSegmentKind(int32_t kind);

class PathData {
 public:
  static PathData* Create() { return new PathData(); }
  static void Retain(PathData* stream) { ++stream->count_; }
  // Drops a reference; the last one frees the stream. Null does nothing.
  static void Release(PathData* stream);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool IsEmpty() const { return bytes_.empty(); }
  size_t segment_count() const { return segments_; }
  // Equal bytes: the same commands with the same numbers.
  bool Equals(const PathData& other) const { return bytes_ == other.bytes_; }
  // The commands and numbers as path text, separated by single spaces.
  std::string ToText() const;

  // Appends one segment: the command letter and its numbers.
  void AppendSegment(char command, const float* numbers, int count);
  // Decodes the segment at byte `*offset` into `*segment` and moves `*offset` past it. False at
  // the end of the stream or on bytes that do not hold a whole segment (then nothing moves).
  [[nodiscard]] bool ReadSegment(size_t* offset, PathSegment* segment) const;
  // Appends `segment` in its command's form; a kind outside 1 to 19 appends nothing.
  void AppendPathSegment(const PathSegment& segment);

 private:
  PathData() = default;
  ~PathData() = default;

  int32_t count_ = 1;
  size_t segments_ = 0;
  std::vector<uint8_t> bytes_;
};

// A counted reference to a stream (null allowed): copies retain it, the end releases it.
class PathDataRef {
 public:
  PathDataRef() = default;
  // Takes over the caller's reference.
  static PathDataRef Adopt(PathData* stream) {
    PathDataRef ref;
    ref.stream_ = stream;
    return ref;
  }
  // Adds a reference of its own.
  static PathDataRef Share(PathData* stream) {
    if (stream != nullptr) PathData::Retain(stream);
    return Adopt(stream);
  }
  PathDataRef(const PathDataRef& other) : stream_(other.stream_) {
    if (stream_ != nullptr) PathData::Retain(stream_);
  }
  PathDataRef(PathDataRef&& other) noexcept : stream_(other.stream_) { other.stream_ = nullptr; }
  PathDataRef& operator=(PathDataRef other) noexcept {
    PathData* old = stream_;
    stream_ = other.stream_;
    other.stream_ = old;
    return *this;
  }
  ~PathDataRef() { PathData::Release(stream_); }

  PathData* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }
  // The same stream (styles compare their path by record).
  bool operator==(const PathDataRef& other) const { return stream_ == other.stream_; }

 private:
  PathData* stream_ = nullptr;
};

// Parses path text into a new stream (count 1, stored in *out; an empty text gives an empty
// stream). False, with nothing stored, on the first error: a first command other than a move, an
// unknown command, a missing or malformed number, an arc flag other than 0 or 1.
[[nodiscard]] bool BuildPathDataFromString(std::u16string_view text, PathData** out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_PATH_DATA_H_
