// Feeds arbitrary bytes to ReadJsonReportingErrors under every option combination. Whatever reads
// must write back and read again as the same tree.

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "base/check/check.h"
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
  std::string written;
  KILN_CHECK(base::JsonWriter::WriteDefault(*value, &written), "a read tree must write");
  std::unique_ptr<base::Value> again = base::ReadJson(written);
  KILN_CHECK(again != nullptr, "written JSON must read back");
  KILN_CHECK(base::Value::SameAs(*value, *again), "round trip changed the tree");
  base::JsonWriter::WriteWithFlags(*value, base::JsonIndentedLayout, &written);
  return 0;
}
