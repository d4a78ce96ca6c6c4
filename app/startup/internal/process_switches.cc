#include "app/startup/internal/process_switches.h"

#include "base/text/utf_conversion.h"
#include "win/process/process_arguments.h"

namespace app::internal {

const std::vector<std::u16string>& ProcessArguments() {
  static const std::vector<std::u16string>* arguments = [] {
    auto* list = new std::vector<std::u16string>;
    win::GetProcessArguments(list);
    return list;
  }();
  return *arguments;
}

std::u16string ProcessSwitchValue(std::string_view name) {
  std::u16string value;
  const std::vector<std::u16string>& arguments = ProcessArguments();
  for (size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = base::ConvertWideToUtf8(arguments[i]);
    if (argument == "--") break;
    std::string_view text = argument;
    if (text.starts_with("--")) {
      text.remove_prefix(2);
    } else if (text.starts_with("-")) {
      text.remove_prefix(1);
    } else {
      continue;
    }
    size_t separator = text.find('=');
    std::string switch_name(text.substr(0, separator));
    for (char& c : switch_name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (switch_name != name) continue;
    value = separator == std::string_view::npos
                ? std::u16string()
                : base::ConvertUtf8ToWide(text.substr(separator + 1));
  }
  return value;
}

}  // namespace app::internal
