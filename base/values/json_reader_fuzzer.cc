// Feeds arbitrary bytes to ReadJsonReportingErrors under every option combination. Whatever reads
// must write back and read again as the same tree, and a text that reads as one number must read
// as the exact big-integer conversion reads it.

#include <stddef.h>
#include <stdint.h>

#include <string.h>

#include <memory>
#include <string>

#include "base/check/check.h"
#include "base/text/internal/exact_double_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the options: trailing commas and invalid-character replacement.
  int32_t options =
      data[0] & (base::kJsonAllowTrailingCommas | base::kJsonReplaceInvalidCharacters);
  base::StringSpan text(reinterpret_cast<const char*>(data + 1), size - 1);
  int32_t code = -1;
  std::string message;
  int32_t line = -1;
  int32_t column = -1;
  std::unique_ptr<base::Value> value =
      base::ReadJsonReportingErrors(text, options, &code, &message, &line, &column);
  if (!value) {
    KILN_CHECK(code >= 0 && code <= base::kJsonNumberOutOfRange, "error code out of range");
    return 0;
  }
  KILN_CHECK(code == -1 && line == -1 && column == -1, "outputs touched on success");
  double number = 0;
  if (value->type() == base::Value::kDouble && value->AsDouble(&number)) {
    // The number's text alone, without the white space around it.
    std::string number_text(text.data(), text.size());
    const size_t first = number_text.find_first_not_of(" \t\r\n");
    const size_t last = number_text.find_last_not_of(" \t\r\n");
    number_text = number_text.substr(first, last - first + 1);
    if (number_text.find_first_not_of("0123456789+-.eE") == std::string::npos) {
      const double exact = base::internal::StringToDoubleExact(number_text.c_str(), nullptr);
      KILN_CHECK(memcmp(&exact, &number, sizeof(number)) == 0,
                 "a number read otherwise than by the exact conversion");
    }
  }
  std::string written;
  KILN_CHECK(base::JsonWriter::WriteDefault(*value, &written), "a read tree must write");
  std::unique_ptr<base::Value> again = base::ReadJson(written);
  KILN_CHECK(again != nullptr, "written JSON must read back");
  KILN_CHECK(base::Value::SameAs(*value, *again), "round trip changed the tree");
  base::JsonWriter::WriteWithFlags(*value, base::JsonIndentedLayout, &written);
  return 0;
}
