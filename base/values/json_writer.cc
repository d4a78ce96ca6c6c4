#include "base/values/json_writer.h"

#include <string.h>

#include "base/text/double_conversion.h"
#include "base/text/number_conversion.h"
#include "base/values/json_string_escaping.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {

namespace {

// Spaces per dictionary level of the indented layout.
constexpr int kIndentWidth = 3;

// Makes the shortest text of a double read back as a double in JSON.
constexpr char kZeroFraction[] = ".0";

// Appends the decimal text of `value` (as IntToDecimalString writes it), without a temporary
// string.
void AppendInteger(int32_t value, std::string* out) {
  char digits[12];
  char* at = digits + sizeof(digits);
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  out->append(at, static_cast<size_t>(digits + sizeof(digits) - at));
}

// Keys up to this long are written through a stack piece.
constexpr size_t kShortKeyLength = 60;

// Appends a separating comma (unless first), the quoted key and the colon; the key needs no
// escape and is at most kShortKeyLength bytes long.
void AppendPlainKey(const std::string& key, bool first, std::string* out) {
  char piece[kShortKeyLength + 4];
  size_t length = 0;
  if (!first) piece[length++] = ',';
  piece[length++] = '"';
  memcpy(piece + length, key.data(), key.size());
  length += key.size();
  piece[length++] = '"';
  piece[length++] = ':';
  out->append(piece, length);
}

}  // namespace

JsonWriter::JsonWriter(int32_t options, std::string* out)
    : skip_binary_values_((options & JsonSkipBinaryValues) != 0),
      integral_doubles_as_integers_((options & JsonIntegralDoublesAsIntegers) != 0),
      indented_((options & JsonIndentedLayout) != 0),
      out_(out) {}

bool JsonWriter::WriteDefault(const Value& value, std::string* out) {
  return WriteWithFlags(value, 0, out);
}

bool JsonWriter::WriteWithFlags(const Value& value, int32_t options, std::string* out) {
  out->clear();
  out->reserve(1024);
  JsonWriter writer(options, out);
  bool result = writer.WriteNode(value, 0);
  if (writer.indented_) out->append(kLineBreak);
  return result;
}

void JsonWriter::Indent(int depth) { out_->append(static_cast<size_t>(depth) * kIndentWidth, ' '); }

void JsonWriter::WriteDouble(double value) {
  // -2^63 <= value < 2^63, and a whole number.
  if (integral_doubles_as_integers_ && value >= -9223372036854775808.0 &&
      value < 9223372036854775808.0 && value == static_cast<double>(static_cast<int64_t>(value))) {
    out_->append(Int64ToDecimalString(static_cast<int64_t>(value)));
    return;
  }
  char buffer[kShortestDoubleBufferSize];
  const char* text = FormatDoubleShortest(buffer, value);
  size_t length = strlen(text);
  if (text[0] == '.') {
    out_->push_back('0');
  } else if (length > 1 && text[0] == '-' && text[1] == '.') {
    out_->append("-0");
    ++text;
    --length;
  }
  out_->append(text, length);
  if (strpbrk(text, ".eE") == nullptr) out_->append(kZeroFraction);
}

bool JsonWriter::WriteNode(const Value& value, int depth) {
  switch (static_cast<Value::Type>(value.type())) {
    case Value::kNone:
      out_->append("null");
      return true;
    case Value::kBoolean: {
      bool flag = false;
      value.AsBoolean(&flag);
      out_->append(flag ? "true" : "false");
      return true;
    }
    case Value::kInteger: {
      int32_t number = 0;
      value.AsInteger(&number);
      AppendInteger(number, out_);
      return true;
    }
    case Value::kDouble: {
      double number = 0;
      value.AsDouble(&number);
      WriteDouble(number);
      return true;
    }
    case Value::kString: {
      StringSpan text;
      value.AsString(&text);
      EscapeJsonString(text, true, out_);
      return true;
    }
    case Value::kBinary:
      return skip_binary_values_;
    case Value::kDictionary: {
      bool result = true;
      out_->push_back('{');
      if (indented_) out_->append(kLineBreak);
      bool first = true;
      const ValueDictionary* dictionary = nullptr;
      if (value.AsDictionary(&dictionary)) {
        for (const ValueDictionaryEntry& entry : *dictionary) {
          if (skip_binary_values_ && entry.value.type() == Value::kBinary) continue;
          // Optimization: a short key written as it is goes out with its separators in one piece.
          if (!indented_ && entry.key.size() <= kShortKeyLength &&
              PlainJsonPrefixLength(entry.key) == entry.key.size()) {
            AppendPlainKey(entry.key, first, out_);
            first = false;
            if (!WriteNode(entry.value, depth + 1)) result = false;
            continue;
          }
          if (!first) {
            out_->push_back(',');
            if (indented_) out_->append(kLineBreak);
          }
          first = false;
          if (indented_) Indent(depth + 1);
          EscapeJsonString(entry.key, true, out_);
          out_->push_back(':');
          if (indented_) out_->push_back(' ');
          if (!WriteNode(entry.value, depth + 1)) result = false;
        }
      }
      if (indented_) {
        out_->append(kLineBreak);
        Indent(depth);
      }
      out_->push_back('}');
      return result;
    }
    case Value::kList: {
      bool result = true;
      out_->push_back('[');
      if (indented_) out_->push_back(' ');
      bool first = true;
      const ValueList* list = nullptr;
      value.AsList(&list);
      for (const Value& element : *list) {
        if (skip_binary_values_ && element.type() == Value::kBinary) continue;
        if (!first) {
          out_->push_back(',');
          if (indented_) out_->push_back(' ');
        }
        first = false;
        // Lists add no indentation level.
        if (!WriteNode(element, depth)) result = false;
      }
      if (indented_) out_->push_back(' ');
      out_->push_back(']');
      return result;
    }
  }
  return false;
}

}  // namespace base
