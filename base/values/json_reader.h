// Entry points for reading JSON text into `Value` trees, with readable error messages.
//
//   int32_t code;
//   std::string message;
//   std::unique_ptr<Value> settings =
//       ReadJsonReportingErrors(text, kJsonAllowTrailingCommas, &code, &message, nullptr, nullptr);
//   if (!settings) Warn(message);   // "Line: 3, column: 9, Syntax error."
//
// Each call reads with a parser of its own (JsonParser), so any thread may read at any time. The
// returned tree belongs to the caller; null means the text was not read.

#ifndef BASE_VALUES_JSON_READER_H_
#define BASE_VALUES_JSON_READER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/text/string_span.h"
#include "base/values/json_parser.h"
#include "base/values/value.h"

namespace base {

// Reads the text with no options; null on any error.
std::unique_ptr<Value> ReadJson(StringSpan text);

// Reads the text with the parser options (JsonParserOption bits). On success the outputs are left
// untouched. On failure null is returned and each output that is not null receives the error code,
// the message (the code's text, prefixed by the line and column when either is known), the line
// and the column.
std::unique_ptr<Value> ReadJsonReportingErrors(StringSpan text, int32_t options,
                                               int32_t* error_code, std::string* error_message,
                                               int32_t* error_line, int32_t* error_column);

// The fixed text of error codes 1 to 9; the empty text for any other code.
const char* JsonErrorText(int32_t error_code);

// A reader that keeps its parser, and so the error of its last read, for the caller to inspect.
class JsonReader {
 public:
  explicit JsonReader(int32_t options) : parser_(options) {}

  std::unique_ptr<Value> ParseText(StringSpan text) { return parser_.Parse(text); }

  int32_t error_code() const { return parser_.error_code(); }
  int32_t error_line() const { return parser_.error_line(); }
  int32_t error_column() const { return parser_.error_column(); }
  // The message for the last error, as ReadJsonReportingErrors gives it.
  std::string ErrorMessage() const;

 private:
  JsonParser parser_;
};

}  // namespace base

#endif  // BASE_VALUES_JSON_READER_H_
