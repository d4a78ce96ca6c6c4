// The relaunch handshake in this process: quoting and joining against the system's splitter, the
// parent check, and the agent's side of the ready event when there is no parent to wait for.

#include "app/api/process/relaunch_handshake.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "win/kernel/handles.h"
#include "win/kernel/command_line_to_argv.h"
#include "win/kernel/synch.h"

namespace app {
namespace {

TEST(RelaunchHandshakeTest, QuotingAndJoiningSurviveTheSplitter) {
  const struct {
    std::vector<std::u16string> arguments;  // after the program
    std::u16string line;                    // the joined command line
  } kCases[] = {
      // Nothing quotable passes unchanged; backslashes alone change nothing.
      {{u"plain", u"c:\\dir\\"}, u"kiln plain c:\\dir\\"},
      // An empty argument is written as "", so the splitter keeps it.
      {{u""}, u"kiln \"\""},
      {{u"a", u"", u"b"}, u"kiln a \"\" b"},
      // Space, tab and double quote each quote the argument; an inner quote gets a backslash.
      {{u"a b"}, u"kiln \"a b\""},
      {{u"a\tb"}, u"kiln \"a\tb\""},
      {{u"say \"hi\""}, u"kiln \"say \\\"hi\\\"\""},
      {{u"x\"y"}, u"kiln \"x\\\"y\""},
      // Two backslashes at the end become four before the closing quote.
      {{u"a b\\\\"}, u"kiln \"a b\\\\\\\\\""},
      // Two backslashes before a quote become five and the quote.
      {{u"a \\\\\"b"}, u"kiln \"a \\\\\\\\\\\"b\""},
      // Backslashes not before a quote stay as they are inside quotes too.
      {{u"a\\b c"}, u"kiln \"a\\b c\""},
      // The separator and switches are plain arguments to the splitter.
      {{u"---", u"--type=page"}, u"kiln --- --type=page"},
      // Only the program: no space.
      {{}, u"kiln"},
  };
  for (const auto& test : kCases) {
    std::vector<std::u16string> arguments = {u"kiln"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    SCOPED_TRACE(base::ConvertWideToUtf8(test.line));
    const std::u16string line = JoinCommandLineArguments(arguments);
    EXPECT_EQ(line, test.line);
    EXPECT_EQ(win::CommandLineToArgv(line), arguments);
  }
  EXPECT_EQ(JoinCommandLineArguments({}), u"");
  EXPECT_EQ(QuoteCommandLineArgument(u"\"\""), u"\"\\\"\\\"\"");
}

TEST(RelaunchHandshakeTest, EventNamesDifferByProcess) {
  EXPECT_EQ(MakeRelaunchEventName(42), MakeRelaunchEventName(42));
  EXPECT_NE(MakeRelaunchEventName(42), MakeRelaunchEventName(43));
  EXPECT_NE(MakeRelaunchEventName(42).find(u"42"), std::u16string::npos);
}

TEST(RelaunchHandshakeTest, TheParentIsOpenedOnlyWhenItIsTheNamedOne) {
  base::Process parent = OpenParentProcess(0);
  ASSERT_TRUE(parent.IsValid());
  EXPECT_EQ(parent.Id(), static_cast<int32_t>(getppid()));
  EXPECT_TRUE(OpenParentProcess(static_cast<int32_t>(getppid())).IsValid());
  // A named process that is not the parent (here this process itself) is taken for ended.
  EXPECT_FALSE(OpenParentProcess(static_cast<int32_t>(getpid())).IsValid());
}

// Without a parent to wait for the agent's side sets the ready event and returns at once.
TEST(RelaunchHandshakeTest, ReadyIsSetAndNoParentMeansNoWait) {
  const std::u16string name = MakeRelaunchEventName(static_cast<int32_t>(getpid()));
  const win::HANDLE ready = win::CreateEventW(nullptr, 1, 0, name.c_str());
  ASSERT_GT(ready, 0);
  ASSERT_EQ(win::WaitForSingleObject(ready, 0), win::kWaitTimeout);
  base::Process none;
  WaitForRelaunchParent(&none);
  EXPECT_EQ(win::WaitForSingleObject(ready, 0), win::kWaitObject0);
  win::CloseHandle(ready);
}

}  // namespace
}  // namespace app
