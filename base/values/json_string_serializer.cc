/*
 * Forwards to the JSON writer and reader with the stored settings.
 */
#include "base/values/json_string_serializer.h"

#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

namespace base {

bool JsonStringSerializer::Serialize(const Value& value) {
  // Tested here because the writer clears the string at once.
  if (out_ == nullptr) return false;
  return JsonWriter::WriteWithFlags(value, pretty_print_ ? JsonIndentedLayout : 0, out_);
}

std::unique_ptr<Value> JsonStringDeserializer::Deserialize(int32_t* error_code,
                                                           std::string* error_message) {
  // The position has no output of its own but still appears in the message.
  return ReadJsonReportingErrors(text_, options_, error_code, error_message, nullptr, nullptr);
}

}  // namespace base
