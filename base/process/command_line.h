// A parsed command line: the program, the switches and the plain arguments.
//
//   CommandLine::InitProcessInstance();                       // once, at start-up
//   const CommandLine& line = *CommandLine::OfThisProcess();
//   if (line.HasNamedSwitch("verbose")) ...                   // from "--verbose" or "-Verbose"
//   std::u16string level = line.SwitchValue("log-level");     // from "--log-level=2"
//
//   CommandLine child(FilePath::FromUtf8Text("/usr/bin/kiln"));
//   child.AddSwitchAscii("type", "crash-service");
//   child.AddArgumentUtf8("dump dir");
//   child.FullText(false);        // u"/usr/bin/kiln --type=crash-service \"dump dir\""
//
// argv keeps the program first, then the switches in their written form, then the plain
// arguments. Switch names are ASCII-case-insensitive: they are stored lower-cased without their
// prefix, and lookups take names in that form. A switch is an argument that begins with one of
// the switch prefixes ("--" and "-"; under the Windows rules also "/") and holds more than the
// prefix; "name=value" gives a value. An argument "--" ends switch parsing and stays as a plain
// argument. Texts built for children quote what needs quoting so that the Windows splitter
// (win/kernel/command_line_to_argv.h) gives every argument back unchanged.
//
// The process-wide instance is built once before other threads start and is read-only after
// start-up (which may still add switches to it); other instances belong to the thread that
// builds them.

#ifndef BASE_PROCESS_COMMAND_LINE_H_
#define BASE_PROCESS_COMMAND_LINE_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/path/file_path.h"
#include "base/text/string_span.h"

namespace base {

enum class SwitchRules : uint8_t {
  kWindows,  // prefixes "--", "-" and "/"
  kPosix,    // prefixes "--" and "-": '/' would turn absolute paths into switches
};

#if defined(_WIN32)
inline constexpr SwitchRules kHostSwitchRules = SwitchRules::kWindows;
#else
inline constexpr SwitchRules kHostSwitchRules = SwitchRules::kPosix;
#endif

class CommandLine {
 public:
  using SwitchMap = std::map<std::string, std::u16string, std::less<>>;

  // No program: argv holds one empty string.
  explicit CommandLine(SwitchRules rules = kHostSwitchRules);
  // The program's text trimmed of whitespace.
  explicit CommandLine(const FilePath& program, SwitchRules rules = kHostSwitchRules);
  CommandLine(const CommandLine&) = default;
  CommandLine& operator=(const CommandLine&) = default;
  ~CommandLine();

  // Replace everything: the first element is the program, the rest are parsed.
  void LoadFromArgumentVector(int count, const char16_t* const* arguments);
  void LoadFromArgumentList(const std::vector<std::u16string>& arguments);
  // Parses the other line's arguments (re-reading its switches from their written form) after
  // this one's; with include_program, its program replaces this one's.
  void AddArgumentsFrom(const CommandLine& other, bool include_program);
  // Splits a whole command-line text with the Windows splitter and loads it; a text of only
  // whitespace changes nothing.
  void ParseText(WideStringSpan text);

  // Builds the process-wide instance from the process's own arguments; false when it exists.
  static bool InitProcessInstance();
  // Null before InitProcessInstance.
  static const CommandLine* OfThisProcess();
  // The same instance for start-up code that adds switches to it, before other threads read it
  // (a start mode that fixes some of its own switches). Null before InitProcessInstance.
  static CommandLine* MutableProcessInstance();
  static bool HasProcessInstance() { return OfThisProcess() != nullptr; }

  bool HasNamedSwitch(StringSpan name) const;
  // A null name counts as the empty name.
  bool ContainsSwitch(const char* name) const;
  // Empty when the switch is absent.
  std::u16string SwitchValue(StringSpan name) const;
  // Empty when absent or when the value holds a non-ASCII unit.
  std::string SwitchValueNarrow(StringSpan name) const;
  FilePath SwitchValueAsPath(StringSpan name) const;
  FilePath ProgramPath() const;
  // The quoted program, then the arguments text.
  std::u16string FullText(bool quote_placeholders) const;
  // The text a child process is started with: the program and every argument, each quoted for
  // the system's splitter where needed, separated by single blanks; placeholders are not quoted.
  std::u16string CommandLineText() const { return FullText(false); }
  // Switch names as written, their values and the plain arguments quoted where needed; with
  // quote_placeholders, texts holding '%' are quoted too.
  std::u16string ArgumentsText(bool quote_placeholders) const;

  // Adds (or replaces the value of) a switch; the name is lower-cased and may carry a prefix
  // (the default "--" is written when it has none). A second written form goes into argv
  // before the plain arguments.
  void AddSwitch(StringSpan name, WideStringSpan value);
  void AddBareSwitch(StringSpan name) { AddSwitch(name, WideStringSpan()); }
  void AddSwitchAscii(StringSpan name, StringSpan value);
  // Adds each named switch that the source holds, with the source's value.
  void CopySwitchesFrom(const CommandLine& source, const char* const* names, size_t count);
  // Appends a plain argument at the end of argv (not parsed).
  void AddArgumentUtf8(StringSpan text);
  // Splits the wrapper text at spaces (keeping quoted runs together) and puts its tokens in
  // front of the program: the first token becomes the program.
  void PrefixWrapper(WideStringSpan wrapper);

  // The argument in double quotes, escaped for the Windows splitter, when it holds white space,
  // a double quote, '%' with quote_placeholders, or nothing at all; else unchanged.
  static std::u16string QuoteArgument(WideStringSpan argument, bool quote_placeholders);

  const std::vector<std::u16string>& argv() const { return argv_; }
  const SwitchMap& switches() const { return switches_; }
  size_t first_plain() const { return first_plain_; }
  SwitchRules rules() const { return rules_; }

 private:
  void Reset();
  void AddSwitchesAndArguments(const std::vector<std::u16string>& source);
  size_t SwitchPrefixLength(WideStringSpan argument) const;
  PathRules path_rules() const;

  std::vector<std::u16string> argv_;
  SwitchMap switches_;
  size_t first_plain_ = 1;
  SwitchRules rules_;
};

// The process's own arguments, program first, in the order the kernel received them, each read as
// UTF-8 (invalid sequences become U+FFFD); empty when the system's record cannot be read.
std::vector<std::u16string> ReadProcessArguments();

// The argument always in double quotes, with its backslashes and double quotes escaped so that
// the Windows splitter (win/kernel/command_line_to_argv.h) gives it back exactly as one argument.
std::u16string QuoteForCommandLineSplitter(WideStringSpan argument);

}  // namespace base

#endif  // BASE_PROCESS_COMMAND_LINE_H_
