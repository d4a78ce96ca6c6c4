/*
 * Turns a call into text for the sink, then either passes it on to the caller or keeps that text
 * until TakeCalls empties the list.
 */
#include "app/api/page/front_end_host.h"

#include <utility>

#include "base/values/json_writer.h"

namespace app {

void FrontEndHost::CallFunction(std::string_view name, const base::Value* first,
                                const base::Value* second, const base::Value* third) {
  std::string call(name);
  call += '(';
  const base::Value* arguments[] = {first, second, third};
  for (size_t i = 0; i < 3 && arguments[i] != nullptr; ++i) {
    if (i > 0) call += ", ";
    std::string json;
    base::JsonWriter::WriteDefault(*arguments[i], &json);
    call += json;
  }
  call += ')';
  // The sink runs before the call is kept, so TakeCalls made inside it misses this one.
  if (sink_) sink_(call);
  if (caller_) {
    caller_(name, first, second, third);
    return;
  }
  calls_.push_back(std::move(call));
}

std::vector<std::string> FrontEndHost::TakeCalls() { return std::exchange(calls_, {}); }

}  // namespace app
