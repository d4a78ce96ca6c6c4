// The JSON text a traced value writes into a trace, for tests that check what a trace event
// carries.
#ifndef APP_TEST_TRACED_JSON_H_
#define APP_TEST_TRACED_JSON_H_

#include <string>

#include "base/trace/traced_value.h"

namespace app {

inline std::string Json(const base::TracedValue& value) {
  std::string out;
  value.AppendAsJson(&out);
  return out;
}

}  // namespace app

#endif  // APP_TEST_TRACED_JSON_H_
