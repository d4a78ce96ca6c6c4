#include "app/startup/program_main.h"

#include <stdlib.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "app/startup/process_argument_list.h"
#include "app/startup/unicode_data.h"

namespace app {
namespace {

TEST(ProgramMainTest, EnvironmentVariableNamesKeepTheirLengths) {
  EXPECT_LE(std::string(kScriptRuntimeVariable).size(), 23u);
  EXPECT_LE(std::string(kNoConsoleVariable).size(), 31u);
  EXPECT_LE(std::string(kCrashServiceVariable).size(), 31u);
  EXPECT_EQ(std::string(kUnicodeDataFileName).size(), 10u);
}

TEST(ProgramMainTest, ArgumentsAreDuplicatedAsUtf8) {
  const std::u16string arguments[] = {u"kiln", u"caf\u00e9", std::u16string(1, u'\xD800'), u""};
  char* out[4] = {};
  EXPECT_EQ(DuplicateArgumentsAsUtf8(arguments, arguments + 4, out), out + 4);
  EXPECT_STREQ(out[0], "kiln");
  EXPECT_STREQ(out[1], "caf\xc3\xa9");
  EXPECT_STREQ(out[2], "\xef\xbf\xbd");  // an unpaired surrogate becomes U+FFFD
  EXPECT_STREQ(out[3], "");
  for (char* argument : out) free(argument);
}

TEST(ProgramMainTest, ProcessArgumentListIsReplacedAndCleared) {
  EXPECT_TRUE(ProcessArgumentList().empty()) << "filled before the entry ran";
  const std::u16string arguments[] = {u"kiln", u"--x"};
  AssignProcessArgumentList(arguments, arguments + 2);
  AssignProcessArgumentList(arguments, arguments + 1);
  EXPECT_EQ(ProcessArgumentList(), (std::vector<std::u16string>{u"kiln"}));
  ClearProcessArgumentList();
  EXPECT_TRUE(ProcessArgumentList().empty());
}

// The test executables sit beside kiln and its data file in the build folder.
[[noreturn]] void InstallUnicodeDataTwiceAndExit() {
  InitializeUnicodeData();
  InitializeUnicodeData();
  bool usable = GetUnicodeDataLoadState() == UnicodeDataLoadState::kLoaded &&
                u_toupper(0x00e9) == 0x00c9 && u_isalpha(0x4e00);
  _exit(usable ? 0 : 1);
}

TEST(ProgramMainDeathTest, UnicodeDataIsInstalledOnceFromTheProgramDirectory) {
  EXPECT_EXIT(InstallUnicodeDataTwiceAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace app
