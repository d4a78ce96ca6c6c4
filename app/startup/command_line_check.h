// The safety check of the application mode's command line: after the first URL-like argument no
// argument may be a switch that the program, its script runtime or its script engine recognises.
//
//   if (!app::CheckCommandLineArguments(count, arguments)) return -1;
//
// A URL-like argument is one that another program may have handed over (a link opened through a
// protocol handler, say); what follows it must not be able to switch on inspection, engine flags
// or any other behaviour. An argument of exactly two dashes ends the check. Pure functions of
// their arguments; any thread.

#ifndef APP_STARTUP_COMMAND_LINE_CHECK_H_
#define APP_STARTUP_COMMAND_LINE_CHECK_H_

#include <array>
#include <string>
#include <string_view>

namespace app {

// The switch prefixes, tried in this order; the first one an argument starts with decides. The
// empty last prefix matches everything else and means "not a switch".
inline constexpr std::array<std::string_view, 3> kSwitchPrefixTable = {"--", "-", ""};

// The characters that end a switch name and begin its value.
inline constexpr std::string_view kSwitchValueSeparators = "=";

// True when the command line may be used: no argument after the first URL-like one names a
// blocked switch (with any registered prefix, its name compared case-insensitively for A-Z only
// and with '_' read as '-', with or without a value). `arguments` holds `count` arguments, the
// program path first; a count of 0 or less passes.
bool CheckCommandLineArguments(int count, const std::u16string* arguments);

// True when the argument, converted to UTF-8, starts with a switch prefix and names a blocked
// switch.
bool IsBlockedSwitchArgument(std::u16string_view argument);

// True when the argument starts with an ASCII letter followed, before any blank or control
// character 9 to 13, by at least one more character and a ':'.
bool IsUrlLikeArgument(std::u16string_view argument);

}  // namespace app

#endif  // APP_STARTUP_COMMAND_LINE_CHECK_H_
