#include "base/callback/code_location.h"

namespace base {

__attribute__((noinline)) const void* GetCallerAddress() {
  return __builtin_extract_return_addr(__builtin_return_address(0));
}

std::string CodeLocation::ToText() const {
  std::string text = function_name_;
  text += '@';
  text += file_name_;
  text += ':';
  text += std::to_string(line_);
  return text;
}

}  // namespace base
