/*
 * Turns argument lists or whole command-line texts into a program, a switch map and plain
 * arguments, and writes them back as text that a splitter can take apart again. Loading and
 * merging go through AddSwitchesAndArguments, which hands each switch to AddSwitch and appends the
 * rest to argv_. Two views of a switch are kept: switches_ holds the latest value for lookups,
 * while argv_ holds the written forms from which the output text is built. first_plain_ marks
 * where the next switch goes in argv_. One instance is published through an atomic pointer for the
 * whole process, and InitProcessInstance must run before the text layer can read switches from it.
 */
#include "base/process/command_line.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "base/text/quoted_tokenizer.h"
#include "base/text/text_direction.h"
#include "base/text/utf_conversion.h"
#include "base/text/whitespace_trim.h"
#include "win/kernel/command_line_to_argv.h"

namespace base {

namespace {

// Tried in order: a prefix that begins with another one comes first.
constexpr const char16_t* kWindowsSwitchPrefixes[] = {u"--", u"-", u"/"};
// The first entry is also the prefix AddSwitch writes, under either rule set, for a name that
// carries none.
constexpr const char16_t* kPosixSwitchPrefixes[] = {u"--", u"-"};
constexpr char16_t kSwitchTerminator[] = u"--";
constexpr char16_t kSwitchValueSeparator = u'=';
// Serves both as the blank between written arguments and as the set of characters PrefixWrapper
// splits at, so a change here alters both.
constexpr char16_t kArgumentSeparator[] = u" ";
constexpr char16_t kWrapperQuoteChars[] = u"\"";
constexpr char16_t kQuoteTriggerChars[] = u" \t\n\v\"";

std::atomic<CommandLine*> g_process_command_line{nullptr};

// The text layer's view of this process's switches (the forced interface direction).
bool ReadProcessSwitch(StringSpan name, std::u16string* value) {
  const CommandLine* line = CommandLine::OfThisProcess();
  // On false, *value is left untouched. A switch without a value still returns true, with an empty
  // text.
  if (line == nullptr || !line->HasNamedSwitch(name)) return false;
  *value = line->SwitchValue(name);
  return true;
}

// A backslash alone does not call for quotes: the splitter takes it literally unless a double
// quote follows, so a\b can stay bare.
bool NeedsQuotes(WideStringSpan text, bool quote_placeholders) {
  for (const char16_t unit : text) {
    if (WideStringSpan(kQuoteTriggerChars).Find(unit) != WideStringSpan::kNone ||
        (quote_placeholders && unit == u'%')) {
      return true;
    }
  }
  return false;
}

std::u16string Trimmed(WideStringSpan text) {
  return TrimSetFromEnds(text, WideWhitespaceChars(), kTrimBoth).ToString();
}

// Without a NUL, find gives npos and substr returns the whole text.
std::u16string CutAtNul(const std::u16string& text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

std::vector<std::u16string> ReadProcessArguments() {
  std::vector<std::u16string> arguments;
  // O_CLOEXEC keeps the descriptor out of a program that another thread might start meanwhile.
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return arguments;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof(chunk));
    // A signal can interrupt the read before any byte arrives; that is neither the end of the data
    // nor an error, so the read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  size_t start = 0;
  // Each argument in the record ends with a NUL, so two NULs in a row mean an empty argument. The
  // bytes "a\0\0b\0" give "a", "" and "b"; start is then 5, the size, so the last NUL adds no
  // extra empty entry.
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(ConvertUtf8ToWide(StringSpan(bytes.data() + start, end - start)));
    start = end + 1;
  }
  return arguments;
}

// argv_ starts with one empty string because argv_[0] is read without a check elsewhere; element 0
// must exist at all times.
CommandLine::CommandLine(SwitchRules rules) : argv_(1), rules_(rules) {}

CommandLine::CommandLine(const FilePath& program, SwitchRules rules) : CommandLine(rules) {
  argv_[0] = Trimmed(program.value());
}

CommandLine::~CommandLine() = default;

// Restores the state of a new object without a program, but keeps rules_, so a reloaded line is
// parsed under the same prefixes.
void CommandLine::Reset() {
  argv_.assign(1, std::u16string());
  switches_.clear();
  first_plain_ = 1;
}

// Paths follow the rules of this line rather than those of the host, so a line read under the
// Windows rules gives Windows paths on a POSIX system too.
PathRules CommandLine::path_rules() const {
  switch (rules_) {
    case SwitchRules::kWindows:
      return PathRules::kWindows;
    case SwitchRules::kPosix:
      return PathRules::kPosix;
  }
  return kHostPathRules;
}

void CommandLine::LoadFromArgumentVector(int count, const char16_t* const* arguments) {
  std::vector<std::u16string> list;
  for (int i = 0; i < count; ++i) list.emplace_back(arguments[i]);
  LoadFromArgumentList(list);
}

void CommandLine::LoadFromArgumentList(const std::vector<std::u16string>& arguments) {
  Reset();
  // With an empty list the program stays the empty string that Reset put there.
  if (!arguments.empty()) argv_[0] = Trimmed(CutAtNul(arguments[0]));
  AddSwitchesAndArguments(arguments);
}

// The other line's switches are inserted behind this line's switches and its plain arguments go to
// the end. Where both have a switch, the other line's value wins in switches_.
void CommandLine::AddArgumentsFrom(const CommandLine& other, bool include_program) {
  if (include_program) argv_[0] = Trimmed(CutAtNul(other.argv_[0]));
  AddSwitchesAndArguments(other.argv_);
}

void CommandLine::ParseText(WideStringSpan text) {
  const WideStringSpan trimmed = TrimSetFromEnds(text, WideWhitespaceChars(), kTrimBoth);
  if (trimmed.empty()) return;
  LoadFromArgumentList(win::CommandLineToArgv(trimmed));
}

bool CommandLine::InitProcessInstance() {
  // This early check only saves reading the arguments again; the exchange below decides which
  // caller wins.
  if (g_process_command_line.load(std::memory_order_acquire) != nullptr) return false;
  CommandLine* line = new CommandLine();
  line->LoadFromArgumentList(ReadProcessArguments());
  CommandLine* expected = nullptr;
  // The release half of the exchange makes the fully loaded object visible to the acquire loads in
  // the accessors. A caller that loses the race deletes its own copy, which nobody else has seen.
  if (!g_process_command_line.compare_exchange_strong(expected, line, std::memory_order_acq_rel)) {
    delete line;
    return false;
  }
  // Installed after the pointer is published, and only by the winning caller, so the reader finds
  // an instance from its first call.
  InstallProcessSwitchReader(&ReadProcessSwitch);
  return true;  // never freed: reachable for the life of the process
}

const CommandLine* CommandLine::OfThisProcess() {
  return g_process_command_line.load(std::memory_order_acquire);
}

CommandLine* CommandLine::MutableProcessInstance() {
  return g_process_command_line.load(std::memory_order_acquire);
}

// Returns 0 for an argument without a prefix. For "--foo" the first match is "--", giving 2;
// trying "-" first would give 1 and leave "-foo" as the name.
size_t CommandLine::SwitchPrefixLength(WideStringSpan argument) const {
  auto match = [&](const char16_t* prefix) {
    const WideStringSpan p(prefix);
    return argument.size() >= p.size() && argument.Substring(0, p.size()) == p ? p.size() : 0;
  };
  switch (rules_) {
    case SwitchRules::kWindows:
      for (const char16_t* prefix : kWindowsSwitchPrefixes) {
        if (size_t length = match(prefix)) return length;
      }
      return 0;
    case SwitchRules::kPosix:
      for (const char16_t* prefix : kPosixSwitchPrefixes) {
        if (size_t length = match(prefix)) return length;
      }
      return 0;
  }
  return 0;
}

// The source must not be this object's own argv_, which grows while the loop reads. Element 0 is
// skipped, as callers deal with the program themselves.
void CommandLine::AddSwitchesAndArguments(const std::vector<std::u16string>& source) {
  bool parse_switches = true;
  for (size_t i = 1; i < source.size(); ++i) {
    std::u16string argument = Trimmed(source[i]);
    // Clearing the flag here also makes the prefix 0 for the terminator itself, so it is stored as
    // a plain argument like everything after it.
    if (parse_switches && argument == kSwitchTerminator) parse_switches = false;
    const size_t prefix = parse_switches ? SwitchPrefixLength(argument) : 0;
    if (prefix > 0 && prefix < argument.size()) {
      // Only the first '=' separates: "--a=b=c" gives the name "--a" and the value "b=c". The name
      // keeps its prefix, which AddSwitch needs for the written form.
      const size_t separator = argument.find(kSwitchValueSeparator);
      const std::u16string name = argument.substr(0, separator);
      const std::u16string value =
          separator == std::u16string::npos ? std::u16string() : argument.substr(separator + 1);
      // Note: the name goes through UTF-8 (not a cut to 8 bits), so that a non-ASCII name keeps
      // its written form.
      AddSwitch(ConvertWideToUtf8(name), value);
      continue;
    }
    argv_.push_back(std::move(argument));
  }
}

bool CommandLine::HasNamedSwitch(StringSpan name) const {
  // The map's std::less<> comparator lets the lookup use a view, without building a std::string.
  return switches_.find(std::string_view(name)) != switches_.end();
}

bool CommandLine::ContainsSwitch(const char* name) const {
  return HasNamedSwitch(StringSpan(name));
}

// An absent switch and one without a value look the same here; HasNamedSwitch tells them apart.
std::u16string CommandLine::SwitchValue(StringSpan name) const {
  const auto found = switches_.find(std::string_view(name));
  return found == switches_.end() ? std::u16string() : found->second;
}

std::string CommandLine::SwitchValueNarrow(StringSpan name) const {
  const auto found = switches_.find(std::string_view(name));
  if (found == switches_.end() || !IsWideAscii(found->second)) return std::string();
  return NarrowAscii(found->second);
}

FilePath CommandLine::SwitchValueAsPath(StringSpan name) const {
  return FilePath(SwitchValue(name), path_rules());
}

FilePath CommandLine::ProgramPath() const { return FilePath(argv_[0], path_rules()); }

std::u16string CommandLine::FullText(bool quote_placeholders) const {
  std::u16string text = QuoteArgument(argv_[0], quote_placeholders);
  const std::u16string arguments = ArgumentsText(quote_placeholders);
  if (!arguments.empty()) {
    text += kArgumentSeparator;
    text += arguments;
  }
  return text;
}

// Nothing in argv_ records which entries are switches, so each is classified again by the rules
// used in parsing. For "--name=a b" only the value is quoted, giving --name="a b", while a plain
// "a b" is quoted whole.
std::u16string CommandLine::ArgumentsText(bool quote_placeholders) const {
  std::u16string text;
  if (argv_.size() < 2) return text;
  bool parse_switches = true;
  for (size_t i = 1; i < argv_.size(); ++i) {
    const std::u16string& argument = argv_[i];
    if (i > 1) text += kArgumentSeparator;
    if (parse_switches && argument == kSwitchTerminator) parse_switches = false;
    const size_t prefix = parse_switches ? SwitchPrefixLength(argument) : 0;
    const size_t separator = argument.find(kSwitchValueSeparator);
    // Note: a name that itself needs quoting is written as one quoted argument, so that the
    // splitter does not cut it apart.
    if (prefix > 0 && prefix < argument.size() &&
        !NeedsQuotes(WideStringSpan(argument).Substring(0, separator), quote_placeholders)) {
      text += argument.substr(0, separator);
      if (separator != std::u16string::npos && separator + 1 < argument.size()) {
        text += kSwitchValueSeparator;
        text +=
            QuoteArgument(WideStringSpan(argument).Substring(separator + 1), quote_placeholders);
      }
      continue;
    }
    text += QuoteArgument(argument, quote_placeholders);
  }
  return text;
}

void CommandLine::AddSwitch(StringSpan name, WideStringSpan value) {
  std::string lowered = name.ToString();
  // Only the bytes A to Z change. Bytes of non-ASCII UTF-8 characters are all outside that range,
  // so the text stays valid UTF-8.
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  const std::u16string wide_name = ConvertUtf8ToWide(lowered);
  const size_t prefix = SwitchPrefixLength(wide_name);
  // The prefix is ASCII, so its length in units is its length in bytes.
  switches_[lowered.substr(prefix)] = value.ToString();
  std::u16string written = prefix == 0 ? std::u16string(kPosixSwitchPrefixes[0]) : std::u16string();
  written += wide_name;
  if (!value.empty()) {
    written += kSwitchValueSeparator;
    value.AppendInto(&written);
  }
  // Switches stay ahead of the plain arguments because one of those may be "--", behind which a
  // switch would be read back as plain. With {prog, plain} and first_plain_ 1, adding "name" with
  // "1" gives {prog, --name=1, plain} and first_plain_ 2.
  argv_.insert(argv_.begin() + static_cast<ptrdiff_t>(first_plain_), std::move(written));
  ++first_plain_;
}

void CommandLine::AddSwitchAscii(StringSpan name, StringSpan value) {
  AddSwitch(name, WidenAscii(value));
}

// Names must be lower-case and without a prefix, since they are looked up in the source as given.
// They are therefore written with "--", even if the source had "-name".
void CommandLine::CopySwitchesFrom(const CommandLine& source, const char* const* names,
                                   size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const StringSpan name(names[i]);
    if (source.HasNamedSwitch(name)) AddSwitch(name, source.SwitchValue(name));
  }
}

// Even a text that looks like a switch is not entered in switches_, and it is not trimmed.
// Appending at the end leaves first_plain_ correct.
void CommandLine::AddArgumentUtf8(StringSpan text) { argv_.push_back(ConvertUtf8ToWide(text)); }

void CommandLine::PrefixWrapper(WideStringSpan wrapper) {
  if (wrapper.empty()) return;
  QuotedTokenizer<char16_t> tokenizer(wrapper.begin(), wrapper.end(), kArgumentSeparator);
  tokenizer.SetQuoteChars(kWrapperQuoteChars);
  std::vector<std::u16string> tokens;
  while (tokenizer.NextToken()) {
    tokens.emplace_back(tokenizer.token_begin(), tokenizer.token_end());
  }
  argv_.insert(argv_.begin(), tokens.begin(), tokens.end());
  // Moves the insertion point along with the program, so later switches still land behind the
  // wrapped program's own. Switches among the tokens are not entered in switches_.
  first_plain_ += tokens.size();
}

std::u16string CommandLine::QuoteArgument(WideStringSpan argument, bool quote_placeholders) {
  // Note: an empty argument is quoted as well; unquoted it would vanish from the text.
  if (!argument.empty() && !NeedsQuotes(argument, quote_placeholders)) return argument.ToString();
  return QuoteForCommandLineSplitter(argument);
}

std::u16string QuoteForCommandLineSplitter(WideStringSpan argument) {
  std::u16string quoted(1, u'"');
  for (size_t i = 0; i < argument.size();) {
    if (argument[i] == u'\\') {
      size_t end = i;
      while (end < argument.size() && argument[end] == u'\\') ++end;
      const size_t run = end - i;
      const bool before_quote_or_end = end == argument.size() || argument[end] == u'"';
      quoted.append(before_quote_or_end ? 2 * run : run, u'\\');
      i = end;
      continue;
    }
    if (argument[i] == u'"') quoted.push_back(u'\\');
    quoted.push_back(argument[i]);
    ++i;
  }
  quoted.push_back(u'"');
  return quoted;
}

}  // namespace base
