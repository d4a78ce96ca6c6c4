// Locale messages: the user-visible texts of form controls, looked up by message number and
// filled in with their arguments ($1, $2).
//
//   std::string text = runtime_base::FormatLocaleMessage(
//       runtime_base::kLocaleMessageStepMismatchTwo, {"3", "6"});
//   // "The value is not one this field allows; the nearest allowed values are 3 and 6."
//
// The texts are the English ones of every locale for now.
// FIXME: per-locale texts come with the application's translated resource packs.
// Pure functions; any thread.

#ifndef RUNTIME_BASE_TEXT_LOCALE_MESSAGES_H_
#define RUNTIME_BASE_TEXT_LOCALE_MESSAGES_H_

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace runtime_base {

inline constexpr int32_t kLocaleMessageChooseFile = 65;
inline constexpr int32_t kLocaleMessageChooseFiles = 66;
inline constexpr int32_t kLocaleMessageNoFileChosen = 67;
inline constexpr int32_t kLocaleMessagePatternMismatch = 104;
inline constexpr int32_t kLocaleMessageStepMismatchTwo = 109;
inline constexpr int32_t kLocaleMessageStepMismatchOne = 110;
inline constexpr int32_t kLocaleMessageRangeUnderflow = 111;
inline constexpr int32_t kLocaleMessageRangeOverflow = 112;
inline constexpr int32_t kLocaleMessageBadInput = 113;
inline constexpr int32_t kLocaleMessageTypeMismatch = 114;
// The texts of one kind of control: an e-mail field (one address, several), a URL field, a
// number field that cannot read its text, a required checkbox, radio group and select.
inline constexpr int32_t kLocaleMessageEmailMismatch = 115;
inline constexpr int32_t kLocaleMessageEmailsMismatch = 116;
inline constexpr int32_t kLocaleMessageUrlMismatch = 117;
inline constexpr int32_t kLocaleMessageNumberBadInput = 120;
inline constexpr int32_t kLocaleMessageCheckboxMissing = 126;
inline constexpr int32_t kLocaleMessageRadioMissing = 129;
inline constexpr int32_t kLocaleMessageSelectMissing = 130;
inline constexpr int32_t kLocaleMessageTooLong = 118;
inline constexpr int32_t kLocaleMessageTooShort = 119;
inline constexpr int32_t kLocaleMessageValueMissing = 125;
inline constexpr int32_t kLocaleMessageFileMissing = 127;
inline constexpr int32_t kLocaleMessageFilesMissing = 128;

// The text of message `number` with $1, $2, ... replaced by the arguments (a missing argument
// by nothing); the empty text for a number without a message.
std::string FormatLocaleMessage(int32_t number, std::initializer_list<std::string_view> arguments);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_LOCALE_MESSAGES_H_
