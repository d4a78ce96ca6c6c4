// Writes a generic `Value` tree as JSON text (RFC 8259), compactly or indented.
//
//   std::string json;
//   JsonWriter::WriteDefault(value, &json);                                  // {"a":[1,2.5]}
//   bool ok = JsonWriter::WriteWithFlags(value, JsonIndentedLayout, &json);  // indented
//
// Dictionaries are written in key order. Doubles are written in their shortest round-trip form
// and always read back as doubles (a zero fraction is added to integral ones, a zero in front of a
// leading point). Strings are escaped by EscapeJsonString; invalid UTF-8 becomes U+FFFD without
// failing the write. Binary values cannot be written: they make the result false unless they are
// skipped. A pure function of the value and the options: any thread may write a value it owns.

#ifndef BASE_VALUES_JSON_WRITER_H_
#define BASE_VALUES_JSON_WRITER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/text/string_span.h"
#include "base/values/value.h"

namespace base {

// Option bits of JsonWriter::WriteWithFlags.
enum JsonWriterOption : int32_t {
  // Binary values (and their keys) are left out instead of failing the write.
  JsonSkipBinaryValues = 1,
  // A double that is a whole number in the signed 64-bit range is written as an integer.
  JsonIntegralDoublesAsIntegers = 2,
  // Line breaks, 3-space indentation per dictionary level, spaces, and a final line break.
  JsonIndentedLayout = 4,
};

class JsonWriter {
 public:
  // The line break of the indented layout.
  static constexpr char kLineBreak[] = "\r\n";

  // WriteWithFlags with no options.
  static bool WriteDefault(const Value& value, std::string* out);

  // Replaces *out with the JSON text of `value`. False when a binary value was met without
  // JsonSkipBinaryValues; the text (without that value) is in *out all the same.
  static bool WriteWithFlags(const Value& value, int32_t options, std::string* out);

 private:
  // Bytes of text gathered before they go to the output string in one append.
  static constexpr size_t kStageSize = 8192;

  JsonWriter(int32_t options, std::string* out);

  // Appends the value's text; false when it is or holds a binary value that is not skipped.
  bool WriteNode(const Value& value, int depth);
  // WriteNode for a dictionary's or a list's member.
  bool WriteElement(const Value& value, int depth);
  bool WriteDictionary(const ValueDictionary& dictionary, int depth);
  bool WriteList(const ValueList& list, int depth);
  // A null, boolean or integer value.
  void WriteSmallScalar(const Value& value);
  void WriteDouble(double value);
  // The quoted, escaped text, after a comma when `comma`.
  void WriteString(StringSpan text, bool comma);
  // A dictionary key of the compact layout: the comma when `comma`, the quoted key and the colon.
  void WriteKey(StringSpan key, bool comma);
  void Indent(int depth);

  // The staged output: `length` free bytes at the cursor (at most kStageSize), flushing first
  // when fewer are left.
  char* Room(size_t length) {
    if (static_cast<size_t>(stage_ + kStageSize - at_) < length) Flush();
    return at_;
  }
  void Put(char c) {
    *Room(1) = c;
    ++at_;
  }
  void Put(const char* bytes, size_t length);
  // Hands the staged bytes to the output string.
  void Flush();
  // The output string with every staged byte in it, for writing to it directly.
  std::string* Direct() {
    Flush();
    return out_;
  }

  bool skip_binary_values_;
  bool integral_doubles_as_integers_;
  bool indented_;
  std::string* out_;
  char* at_;
  char stage_[kStageSize];
};

}  // namespace base

#endif  // BASE_VALUES_JSON_WRITER_H_
