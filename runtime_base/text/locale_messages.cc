/*
 * Turns a message number and its arguments into a finished English text. FormatLocaleMessage takes
 * the template from MessageText's switch and copies it in one pass, putting arguments in place of
 * the placeholders. No state is kept between calls, and an unknown number yields an empty string
 * rather than an error.
 */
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
      return "The value does not have the form this field asks for.";
    case kLocaleMessageStepMismatchTwo:
      return "The value is not one this field allows; the nearest allowed values are $1 and $2.";
    case kLocaleMessageStepMismatchOne:
      return "The value is not one this field allows; the nearest allowed value is $1.";
    case kLocaleMessageRangeUnderflow:
      return "The value must be $1 or more.";
    case kLocaleMessageRangeOverflow:
      return "The value must be $1 or less.";
    case kLocaleMessageBadInput:
      return "The value cannot be read as what this field holds.";
    case kLocaleMessageTypeMismatch:
      return "The value is not of the kind this field holds.";
    // $1 is the current length and $2 the limit, so callers must pass the arguments in that order;
    // nothing here checks it.
    case kLocaleMessageTooLong:
      return "The text is $1 characters long; this field takes at most $2.";
    case kLocaleMessageTooShort:
      return "The text is $1 characters long; this field needs at least $2.";
    case kLocaleMessageValueMissing:
      return "This field must be filled in.";
    case kLocaleMessageFileMissing:
      return "A file must be chosen.";
    case kLocaleMessageFilesMissing:
      return "At least one file must be chosen.";
    case kLocaleMessageEmailMismatch:
      return "The value must be an e-mail address, such as name@example.com.";
    case kLocaleMessageEmailsMismatch:
      return "Each value must be an e-mail address; separate the addresses with commas.";
    case kLocaleMessageUrlMismatch:
      return "The value must be a whole web address, with its scheme (such as https:).";
    case kLocaleMessageNumberBadInput:
      return "The value must be a number.";
    case kLocaleMessageCheckboxMissing:
      return "This box must be checked.";
    case kLocaleMessageRadioMissing:
      return "One of these options must be chosen.";
    case kLocaleMessageSelectMissing:
      return "An item of the list must be chosen.";
    // Must be a real string, not null: the caller builds a string_view from it, which reads up to
    // the terminator.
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
    // Only $1 to $9 are placeholders: a '$' at the end or before another character is copied as it
    // is, and "$12" would read as $1 followed by a 2. Inserted arguments are not scanned again, so
    // a "$1" inside one stays as text.
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      size_t index = static_cast<size_t>(text[i + 1] - '1');
      if (index < values.size()) result += values[index];
      // Steps onto the digit; the loop's own increment then moves past it.
      ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

}  // namespace runtime_base
