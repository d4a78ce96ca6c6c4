// PathByteStream: path data (the move, line, curve, arc and close commands of a path string) as
// a compact byte stream shared by the values and styles that use it, and the parser that builds
// one from text.
//
//   runtime_base::PathByteStream* stream = nullptr;
//   if (runtime_base::BuildPathByteStreamFromString(u"M 0 0 L 10 10 Z", &stream)) ...
//   std::string text = stream->ToText();      // "M 0 0 L 10 10 Z"
//   runtime_base::PathByteStream::Release(stream);
//
// The stream holds, per segment, the command letter (upper case absolute, lower case relative)
// and its numbers as 32-bit floats. A stream is counted (Retain/Release, plain counts) and used
// on the thread that made it.

#ifndef RUNTIME_BASE_STYLE_PATH_BYTE_STREAM_H_
#define RUNTIME_BASE_STYLE_PATH_BYTE_STREAM_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

class PathByteStream {
 public:
  static PathByteStream* Create() { return new PathByteStream(); }
  static void Retain(PathByteStream* stream) { ++stream->count_; }
  // Drops a reference; the last one frees the stream. Null does nothing.
  static void Release(PathByteStream* stream);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool IsEmpty() const { return bytes_.empty(); }
  size_t segment_count() const { return segments_; }
  // Equal bytes: the same commands with the same numbers.
  bool Equals(const PathByteStream& other) const { return bytes_ == other.bytes_; }
  // The commands and numbers as path text, separated by single spaces.
  std::string ToText() const;

  // Appends one segment: the command letter and its numbers.
  void AppendSegment(char command, const float* numbers, int count);

 private:
  PathByteStream() = default;
  ~PathByteStream() = default;

  int32_t count_ = 1;
  size_t segments_ = 0;
  std::vector<uint8_t> bytes_;
};

// Parses path text into a new stream (count 1, stored in *out; an empty text gives an empty
// stream). False, with nothing stored, on the first error: a first command other than a move, an
// unknown command, a missing or malformed number, an arc flag other than 0 or 1.
[[nodiscard]] bool BuildPathByteStreamFromString(std::u16string_view text, PathByteStream** out);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_PATH_BYTE_STREAM_H_
