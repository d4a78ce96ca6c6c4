/*
 * Runs a JsonParser over the text and turns the error it records into a message. ReadJson and
 * ReadJsonReportingErrors each build a parser on the stack, so the error has to be copied out
 * before the call returns. JsonReader keeps its parser instead; both ways go through
 * FormatErrorMessage and so share one wording.
 */
#include "base/values/json_reader.h"

#include "base/text/number_conversion.h"

namespace base {

namespace {

std::string FormatErrorMessage(int32_t code, int32_t line, int32_t column) {
  std::string text = JsonErrorText(code);
  // Only when line and column are both zero is the position left out.
  if (line == 0 && column == 0) return text;
  return "Line: " + IntToDecimalString(line) + ", column: " + IntToDecimalString(column) + ", " +
         text;
}

}  // namespace

const char* JsonErrorText(int32_t error_code) {
  switch (error_code) {
    case kJsonInvalidEscape:
      return "Invalid escape sequence.";
    case kJsonSyntaxError:
      return "Syntax error.";
    case kJsonUnexpectedToken:
      return "Unexpected token.";
    case kJsonTrailingComma:
      return "Trailing comma not allowed.";
    case kJsonTooMuchNesting:
      return "Too much nesting.";
    case kJsonUnexpectedDataAfterRoot:
      return "Unexpected data after root element.";
    case kJsonUnsupportedEncoding:
      return "Unsupported encoding. JSON must be UTF-8.";
    case kJsonUnquotedDictionaryKey:
      return "Dictionary keys must be quoted.";
    case kJsonNumberOutOfRange:
      return "Number out of range.";
    // Code 0 and unknown codes end here, so the result is never null and FormatErrorMessage can
    // build a string from it.
    default:
      return "";
  }
}

std::unique_ptr<Value> ReadJson(StringSpan text) {
  JsonParser parser(0);
  return parser.Parse(text);
}

std::unique_ptr<Value> ReadJsonReportingErrors(StringSpan text, int32_t options,
                                               int32_t* error_code, std::string* error_message,
                                               int32_t* error_line, int32_t* error_column) {
  JsonParser parser(options);
  std::unique_ptr<Value> root = parser.Parse(text);
  // Leaving before the outputs are touched keeps the caller's values on success.
  if (root) return root;
  if (error_code != nullptr) *error_code = parser.error_code();
  if (error_message != nullptr) {
    *error_message =
        FormatErrorMessage(parser.error_code(), parser.error_line(), parser.error_column());
  }
  if (error_line != nullptr) *error_line = parser.error_line();
  if (error_column != nullptr) *error_column = parser.error_column();
  return nullptr;
}

std::string JsonReader::ErrorMessage() const {
  return FormatErrorMessage(error_code(), error_line(), error_column());
}

}  // namespace base
