#include "runtime_base/text/locale_messages.h"

#include <vector>

namespace runtime_base {
namespace {

const char* MessageText(int32_t number) {
  switch (number) {
    case kLocaleMessageChooseFile:
      return "Select a file";
    case kLocaleMessageChooseFiles:
      return "Select files";
    case kLocaleMessageNoFileChosen:
      return "No file selected";
    case kLocaleMessagePatternMismatch:
      return "Please match the requested format.";
    case kLocaleMessageStepMismatchTwo:
      return "Please enter a valid value. The two nearest valid values are $1 and $2.";
    case kLocaleMessageStepMismatchOne:
      return "Please enter a valid value. The nearest valid value is $1.";
    case kLocaleMessageRangeUnderflow:
      return "Value must be greater than or equal to $1.";
    case kLocaleMessageRangeOverflow:
      return "Value must be less than or equal to $1.";
    case kLocaleMessageBadInput:
      return "Please enter a valid value.";
    case kLocaleMessageTypeMismatch:
      return "Please enter a valid value.";
    case kLocaleMessageTooLong:
      return "Please shorten this text to $2 characters or less (you are currently using $1 "
             "characters).";
    case kLocaleMessageTooShort:
      return "Please lengthen this text to $2 characters or more (you are currently using $1 "
             "characters).";
    case kLocaleMessageValueMissing:
      return "Please fill out this field.";
    case kLocaleMessageFileMissing:
      return "Please select a file.";
    case kLocaleMessageFilesMissing:
      return "Please select one or more files.";
    default:
      return "";
  }
}

}  // namespace

std::string FormatLocaleMessage(int32_t number, std::initializer_list<std::string_view> arguments) {
  std::vector<std::string_view> values(arguments);
  std::string_view text = MessageText(number);
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t index = static_cast<size_t>(text[i + 1] - '1');
      if (index < values.size()) result += values[index];
      ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

}  // namespace runtime_base
