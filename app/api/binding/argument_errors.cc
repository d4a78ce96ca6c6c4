// The argument errors of ArgumentCursor (app/api/binding/argument_cursor.h): what a failed
// parameter conversion throws into the engine.

#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/text/format_string.h"

namespace app {

v8::Local<v8::Value> ArgumentCursor::ThrowError() const {
  if (insufficient_) return ThrowMessage(kInsufficientArgumentsMessage);
  std::string description = DescribeScriptValue(isolate_, ArgumentAt(next_index_));
  return ThrowMessage(base::FormatString(kArgumentErrorFormat, next_index_, description.c_str()));
}

v8::Local<v8::Value> ArgumentCursor::ThrowMessage(std::string_view message) const {
  isolate_->ThrowException(MakeErrorKindA(isolate_, message));
  return v8::Undefined(isolate_);
}

}  // namespace app
