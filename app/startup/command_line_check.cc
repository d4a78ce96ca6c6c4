/*
 * One pass over the arguments carries a single flag, whether a URL-like one has gone by. Until
 * then only the URL test runs; afterwards only the switch test does, so a later URL is looked at
 * as a possible switch. The terminator is compared first and ends the pass in either state.
 */
#include "app/startup/command_line_check.h"

#include "app/host/blocked_switch_table.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsDoubleDashTerminator(std::u16string_view argument) {
  return argument.size() == 2 && argument.substr(0, 2) == u"--";
}

}  // namespace

bool IsUrlLikeArgument(std::u16string_view argument) {
  if (argument.empty() || !IsAsciiLetter(argument[0])) return false;
  for (size_t i = 1; i < argument.size(); ++i) {
    char16_t c = argument[i];
    if (c == u' ' || (c >= 9 && c <= 13)) return false;
    // A single letter before the ':' is a drive letter, not a scheme.
    if (c == u':') return i >= 2;
  }
  return false;
}

bool IsBlockedSwitchArgument(std::u16string_view argument) {
  std::string text = base::ConvertWideViewToUtf8(base::WideStringSpan(argument));
  std::string_view view = text;
  // "--" has to be tried before "-": the other way round "--inspect" would leave "-inspect", which
  // is no listed name, and would pass.
  for (std::string_view prefix : kSwitchPrefixTable) {
    if (!view.starts_with(prefix)) continue;
    if (prefix.empty()) return false;
    std::string_view rest = view.substr(prefix.size());
    // Without a '=' the search gives npos, and the whole rest is the name.
    std::string name(rest.substr(0, rest.find_first_of(kSwitchValueSeparators)));
    // The runtime and the engine read '_' in a switch name as '-', and so does the lookup.
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '_') c = '-';
    }
    return IsBlockedSwitchName(name);
  }
  return false;
}

bool CheckCommandLineArguments(int count, const std::u16string* arguments) {
  bool url_seen = false;
  for (int i = 0; i < count; ++i) {
    std::u16string_view argument = arguments[i];
    if (IsDoubleDashTerminator(argument)) return true;
    if (url_seen) {
      if (IsBlockedSwitchArgument(argument)) return false;
    } else if (IsUrlLikeArgument(argument)) {
      url_seen = true;
    }
  }
  return true;
}

}  // namespace app
