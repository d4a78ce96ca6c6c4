/*
 * Scans the text once from left to right with a single index: the program name is read by its own
 * simpler rules, then each round of the outer loop skips blanks and collects one argument.
 */
#include "win/kernel/command_line_to_argv.h"

namespace win {

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

std::vector<std::u16string> CommandLineToArgv(base::WideStringSpan command_line) {
  std::vector<std::u16string> arguments;
  const size_t length = command_line.size();
  if (length == 0) return arguments;
  size_t at = 0;

  // The program: no escapes, only a leading quote.
  std::u16string program;
  // The next argument may start right after the closing quote: "a b"c gives a b and c. A text
  // starting with a blank gives an empty program.
  if (command_line[0] == u'"') {
    for (at = 1; at < length && command_line[at] != u'"'; ++at) program.push_back(command_line[at]);
    if (at < length) ++at;  // the closing quote
  } else {
    for (; at < length && !IsBlank(command_line[at]); ++at) program.push_back(command_line[at]);
  }
  arguments.push_back(std::move(program));

  for (;;) {
    while (at < length && IsBlank(command_line[at])) ++at;
    if (at >= length) break;
    std::u16string argument;
    bool in_quotes = false;
    // Blanks end an argument only outside quotes, and quoted and plain parts join: a"b c"d gives
    // ab cd. An unclosed quote runs to the end of the text.
    while (at < length && (in_quotes || !IsBlank(command_line[at]))) {
      const char16_t unit = command_line[at];
      if (unit == u'\\') {
        size_t backslashes = 0;
        while (at < length && command_line[at] == u'\\') {
          ++backslashes;
          ++at;
        }
        if (at < length && command_line[at] == u'"') {
          // Three backslashes and a quote give one backslash and a literal quote; two give one
          // backslash, and the quote then opens or closes a run.
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument.push_back(u'"');
            ++at;
          }
          // With an even count the quote is handled as a quote on the next round.
        } else {
          argument.append(backslashes, u'\\');
        }
        continue;
      }
      if (unit == u'"') {
        if (in_quotes && at + 1 < length && command_line[at + 1] == u'"') {
          argument.push_back(u'"');
          // Both quotes are consumed and the run stays open: "a""b c" gives a"b c.
          at += 2;
          continue;
        }
        in_quotes = !in_quotes;
        ++at;
        continue;
      }
      argument.push_back(unit);
      ++at;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace win
