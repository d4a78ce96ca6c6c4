#include "win/shell/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace win {
namespace {

TEST(ShellExecuteTest, StartsTheProgramWithItsParametersOrRefuses) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = kSeeMaskNoCloseProcess;
  info.lpVerb = u"open";
  info.lpFile = u"/bin/sh";
  info.lpParameters = u"-c \"exit 4\"";
  info.lpDirectory = u"/";
  ASSERT_TRUE(ShellExecuteExW(&info));
  ASSERT_GT(info.hProcess, 2);
  siginfo_t ended = {};
  ASSERT_EQ(waitid(P_PIDFD, static_cast<id_t>(info.hProcess), &ended, WEXITED), 0);
  EXPECT_EQ(ended.si_status, 4);
  CloseHandle(static_cast<HANDLE>(info.hProcess));

  const struct {
    const char16_t* verb;
    const char16_t* file;
    DWORD size;
    DWORD error;
  } kRefusals[] = {
      {u"print", u"/bin/sh", sizeof(SHELLEXECUTEINFOW), kErrorNoAssociation},
      {nullptr, u"", sizeof(SHELLEXECUTEINFOW), kErrorInvalidParameter},
      {nullptr, u"/bin/sh", 60, kErrorInvalidParameter},
      {nullptr, u"/nonexistent/program", sizeof(SHELLEXECUTEINFOW), kErrorFileNotFound},
  };
  for (const auto& refusal : kRefusals) {
    SHELLEXECUTEINFOW bad = {};
    bad.cbSize = refusal.size;
    bad.lpVerb = refusal.verb;
    bad.lpFile = refusal.file;
    EXPECT_FALSE(ShellExecuteExW(&bad));
    EXPECT_EQ(GetLastError(), refusal.error);
  }
}

}  // namespace
}  // namespace win
