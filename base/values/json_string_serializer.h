// Adaptors that bind a string to the JSON writer and reader.
//
//   std::string out;
//   JsonStringSerializer serializer(&out);
//   serializer.set_pretty_print(true);
//   serializer.Serialize(value);
//
//   JsonStringDeserializer deserializer(StringSpan(out), 0);
//   std::unique_ptr<Value> back = deserializer.Deserialize(&code, &message);
//
// Neither owns the string it is given; it must outlive the adaptor. One thread at a time.

#ifndef BASE_VALUES_JSON_STRING_SERIALIZER_H_
#define BASE_VALUES_JSON_STRING_SERIALIZER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/text/string_span.h"
#include "base/values/value.h"

namespace base {

class JsonStringSerializer {
 public:
  // `out` may be null, and then every Serialize fails.
  explicit JsonStringSerializer(std::string* out) : out_(out) {}
  virtual ~JsonStringSerializer() = default;

  void set_pretty_print(bool pretty_print) { pretty_print_ = pretty_print; }

  // Writes the value into the string (indented when pretty printing); false without a string or
  // when the writer fails.
  virtual bool Serialize(const Value& value);

 private:
  std::string* out_;
  bool pretty_print_ = false;
};

class JsonStringDeserializer {
 public:
  JsonStringDeserializer(StringSpan text, int32_t options) : text_(text), options_(options) {}
  virtual ~JsonStringDeserializer() = default;

  // Reads the held text; on failure null, with the code and message in the outputs (each may be
  // null).
  virtual std::unique_ptr<Value> Deserialize(int32_t* error_code, std::string* error_message);

 private:
  StringSpan text_;
  int32_t options_;
};

}  // namespace base

#endif  // BASE_VALUES_JSON_STRING_SERIALIZER_H_
