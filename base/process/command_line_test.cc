/*
 * Checks parsing, switch storage, quoting and merging by comparing the exact contents of argv and
 * of the written text. Most cases build a line through Parse, which fixes the POSIX rules so that
 * results do not depend on the host. The round-trip test feeds the written text back through the
 * Windows splitter, tying the quoting code to its counterpart.
 */
#include "base/process/command_line.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/text/utf_conversion.h"
#include "win/kernel/command_line_to_argv.h"

namespace base {
namespace {

using Arguments = std::vector<std::u16string>;

CommandLine Parse(const Arguments& arguments, SwitchRules rules = SwitchRules::kPosix) {
  CommandLine line(rules);
  line.LoadFromArgumentList(arguments);
  return line;
}

TEST(CommandLineTest, UsageExample) {
  // An earlier test of this program may have made the instance already.
  CommandLine::InitProcessInstance();
  // Whoever made the instance, it exists by now, so a further call must refuse and leave it in
  // place.
  EXPECT_FALSE(CommandLine::InitProcessInstance());
  const CommandLine& own = *CommandLine::OfThisProcess();
  EXPECT_TRUE(CommandLine::HasProcessInstance());
  // Holds only in a test program whose path contains this name, since the instance reads the real
  // arguments of the process.
  EXPECT_NE(own.ProgramPath().ToUtf8Text().find("base_unittests"), std::string::npos);

  CommandLine child(FilePath::FromUtf8Text("/usr/bin/kiln"));
  child.AddSwitchAscii("type", "crash-service");
  child.AddArgumentUtf8("dump dir");
  EXPECT_EQ(child.FullText(false), u"/usr/bin/kiln --type=crash-service \"dump dir\"");
}

TEST(CommandLineTest, SwitchesAreLowerCaseWithoutPrefix) {
  const CommandLine line = Parse({u"prog", u"--Foo=v", u"x", u"-Bare", u"--empty="});
  EXPECT_TRUE(line.ContainsSwitch("foo"));
  // Lookups do not fold case or strip prefixes; the caller has to pass the stored form.
  EXPECT_FALSE(line.ContainsSwitch("Foo"));
  EXPECT_FALSE(line.ContainsSwitch("--foo"));
  EXPECT_EQ(line.SwitchValue("foo"), u"v");
  EXPECT_TRUE(line.HasNamedSwitch("bare"));
  EXPECT_EQ(line.SwitchValue("bare"), u"");
  EXPECT_TRUE(line.HasNamedSwitch("empty"));
  // The plain "x" moves behind the switches, and "--empty=" loses its '=' because AddSwitch writes
  // none for an empty value. The program and three switches make first_plain 4.
  EXPECT_EQ(line.argv(), (Arguments{u"prog", u"--foo=v", u"-bare", u"--empty", u"x"}));
  EXPECT_EQ(line.first_plain(), 4u);
  EXPECT_FALSE(line.ContainsSwitch(nullptr));
}

TEST(CommandLineTest, TerminatorTrimmingAndBarePrefixes) {
  const CommandLine line = Parse({u" prog ", u"  --a  ", u"\t", u"-", u"--", u"--b", u"/c", u"x"});
  EXPECT_TRUE(line.HasNamedSwitch("a"));
  EXPECT_FALSE(line.HasNamedSwitch("b"));
  EXPECT_FALSE(line.HasNamedSwitch("c"));
  // The tab is trimmed to an empty argument, which is kept rather than dropped. "-" holds nothing
  // beyond its prefix and so is plain, and "--b" is plain because it follows the terminator.
  EXPECT_EQ(line.argv(), (Arguments{u"prog", u"--a", u"", u"-", u"--", u"--b", u"/c", u"x"}));
  // A '/' prefix counts only under the Windows rules.
  const CommandLine windows = Parse({u"prog", u"/Flag", u"/"}, SwitchRules::kWindows);
  EXPECT_TRUE(windows.HasNamedSwitch("flag"));
  EXPECT_EQ(windows.argv(), (Arguments{u"prog", u"/flag", u"/"}));
  EXPECT_FALSE(Parse({u"prog", u"/usr/lib"}).HasNamedSwitch("usr/lib"));
}

TEST(CommandLineTest, AddingSwitches) {
  CommandLine line(FilePath::FromUtf8Text("prog"));
  line.AddArgumentUtf8("plain");
  line.AddSwitch("Name", u"1");
  line.AddSwitch("-name", u"2");  // a prefix is kept as written
  line.AddBareSwitch("bare");
  EXPECT_EQ(line.SwitchValue("name"), u"2");
  EXPECT_EQ(line.argv(), (Arguments{u"prog", u"--name=1", u"-name=2", u"--bare", u"plain"}));
  // "Name" and "-name" share the key "name", so the map holds that and "bare", although argv keeps
  // three written switches.
  EXPECT_EQ(line.switches().size(), 2u);

  line.AddSwitch("wide", u"\u00E9");
  EXPECT_EQ(line.SwitchValueNarrow("wide"), "");
  EXPECT_EQ(line.SwitchValueNarrow("name"), "2");
  EXPECT_EQ(line.SwitchValueNarrow("missing"), "");
  line.AddSwitchAscii("dir", "/tmp/x");
  EXPECT_EQ(line.SwitchValueAsPath("dir").ToUtf8Text(), "/tmp/x");

  CommandLine child(FilePath::FromUtf8Text("child"));
  const char* const names[] = {"name", "absent", "bare"};
  child.CopySwitchesFrom(line, names, 3);
  // The value comes from the map, so the later "2" is copied and the older "--name=1" is not.
  // "absent" is skipped without leaving an entry.
  EXPECT_EQ(child.argv(), (Arguments{u"child", u"--name=2", u"--bare"}));
}

TEST(CommandLineTest, NonAsciiSwitchNameKeepsItsWrittenForm) {
  const CommandLine line = Parse({u"prog", u"--\u00C9t\u00E9=1"});
  EXPECT_EQ(line.argv()[1], u"--\u00C9t\u00E9=1");
  // The key is the UTF-8 form of the name. Its capital letter is outside A to Z and so is not
  // lowered.
  EXPECT_TRUE(line.HasNamedSwitch("\xC3\x89t\xC3\xA9"));
}

TEST(CommandLineTest, QuoteArgument) {
  struct Case {
    std::u16string text;
    bool placeholders;
    std::u16string expected;
  } cases[] = {
      {u"plain", false, u"plain"},
      {u"a\\b", false, u"a\\b"},
      {u"a b", false, u"\"a b\""},
      {u"a b\\", false, u"\"a b\\\\\""},
      {u"say \"hi\"", false, u"\"say \\\"hi\\\"\""},
      {u"q\"", false, u"\"q\\\"\""},
      {u"", false, u"\"\""},
      {u"100%", false, u"100%"},
      {u"100%", true, u"\"100%\""},
  };
  // Escaping happens only once quotes are needed: a\b stays as it is, while the last backslash of
  // "a b\" is doubled so that it does not escape the closing quote.
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLine::QuoteArgument(c.text, c.placeholders), c.expected);
  }
}

// Every argument comes back unchanged from the Windows splitter.
TEST(CommandLineTest, TextsRoundTripThroughTheWindowsSplitter) {
  // The order matters: entries before "--" that look like switches are written as name and quoted
  // value, while those after it are quoted as whole arguments. Backslashes appear before a quote,
  // at the end and in the middle, since each position is escaped differently.
  const Arguments arguments = {
      u"with space",    u"tab\there",
      u"quote\"inside", u"\"quoted\"",
      u"trailing\\",    u"a\\\\b",
      u"x\\\"y",        u"",
      u"dir\\ with\\",  u"--switch=value with space",
      u"--s=a\"b\\",    u"--",
      u"-after",        u"\u00E9\u4E2D",
      u"--x y=z",
  };
  CommandLine line(FilePath::FromUtf8Text("/bin/prog"));
  for (const std::u16string& argument : arguments) {
    // Added as plain arguments so that no trimming, lower-casing or reordering changes them before
    // they are written.
    line.AddArgumentUtf8(ConvertWideToUtf8(argument));
  }
  const Arguments split = win::CommandLineToArgv(line.FullText(false));
  ASSERT_EQ(split.size(), arguments.size() + 1);
  EXPECT_EQ(split[0], u"/bin/prog");
  for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(split[i + 1], arguments[i]) << i;

  // Switches parsed from a line are written back so that parsing the text gives them again.
  const CommandLine parsed = Parse({u"prog", u"--Dir=C:\\My Files\\", u"--e=", u"x"});
  CommandLine reparsed;
  // The text between is prog --dir="C:\My Files\\" --e x. The doubled backslash keeps the closing
  // quote a quote, and the splitter turns it back into one.
  reparsed.ParseText(parsed.FullText(false));
  EXPECT_EQ(reparsed.SwitchValue("dir"), u"C:\\My Files\\");
  EXPECT_EQ(reparsed.argv(), parsed.argv());
}

TEST(CommandLineTest, ParseText) {
  CommandLine line;
  line.ParseText(u"  prog --a=1 \"b c\"  ");
  EXPECT_EQ(line.argv(), (Arguments{u"prog", u"--a=1", u"b c"}));
  line.ParseText(u" \t ");
  EXPECT_EQ(line.argv(), (Arguments{u"prog", u"--a=1", u"b c"}));  // unchanged
  const char16_t* const vector[] = {u"p", u"--k=v"};
  line.LoadFromArgumentVector(2, vector);
  EXPECT_EQ(line.SwitchValue("k"), u"v");
  // With a count of 0 the null pointer is never read; the reset alone leaves the single empty
  // program entry.
  line.LoadFromArgumentVector(0, nullptr);
  EXPECT_EQ(line.argv(), (Arguments{u""}));
}

TEST(CommandLineTest, ArgumentsTextQuotesOnlyValues) {
  const CommandLine line = Parse({u"p", u"--name=a b", u"plain arg", u"--", u"--raw x"});
  // The last argument begins like a switch but follows "--", so it is quoted whole instead of
  // being split into name and value.
  EXPECT_EQ(line.ArgumentsText(false), u"--name=\"a b\" \"plain arg\" -- \"--raw x\"");
  EXPECT_EQ(Parse({u"p"}).ArgumentsText(false), u"");
}

TEST(CommandLineTest, CopiesAndWrappers) {
  auto source = std::make_unique<CommandLine>(Parse({u"prog", u"--k=v", u"x"}));
  const CommandLine copy(*source);
  // Destroying the source first shows that the copy owns its strings and map.
  source.reset();
  EXPECT_EQ(copy.SwitchValue("k"), u"v");

  CommandLine wrapped = copy;
  wrapped.PrefixWrapper(u"gdb  \"--args x\"");
  // The double blank makes no empty token, and the quoted run stays one token with its quotes
  // still on it.
  EXPECT_EQ(wrapped.argv(), (Arguments{u"gdb", u"\"--args x\"", u"prog", u"--k=v", u"x"}));
  // Two tokens in front move the mark from 2 to 4, just behind "--k=v".
  EXPECT_EQ(wrapped.first_plain(), 4u);
  EXPECT_EQ(wrapped.ProgramPath().ToUtf8Text(), "gdb");
  wrapped.PrefixWrapper(u"");
  EXPECT_EQ(wrapped.argv().size(), 5u);

  CommandLine merged(FilePath::FromUtf8Text("first"));
  merged.AddArgumentsFrom(copy, false);
  EXPECT_EQ(merged.argv(), (Arguments{u"first", u"--k=v", u"x"}));
  merged.AddArgumentsFrom(copy, true);
  EXPECT_EQ(merged.argv()[0], u"prog");
  // The second merge adds "--k=v" and "x" to argv once more, but the map still has the one key
  // "k".
  EXPECT_EQ(merged.switches().size(), 1u);
}

}  // namespace
}  // namespace base
