#include "win/kernel/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel/jobs.h"
#include "win/desktop/modules.h"

namespace win {
namespace {

// Reads everything from `fd` until the writers are gone.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof(buffer))) > 0) out.append(buffer, got);
  return out;
}

TEST(ProcThreadAttributeListTest, SizeQueryAndRefusals) {
  SIZE_T size = 0;
  EXPECT_FALSE(InitializeProcThreadAttributeList(nullptr, 1, 0, &size));
  EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> memory(size);
  auto* list = reinterpret_cast<PROC_THREAD_ATTRIBUTE_LIST*>(memory.data());
  SIZE_T short_size = size - 1;
  EXPECT_FALSE(InitializeProcThreadAttributeList(list, 1, 0, &short_size));
  ASSERT_TRUE(InitializeProcThreadAttributeList(list, 1, 0, &size));

  HANDLE handles[] = {1, 2};
  const struct {
    DWORD flags;
    DWORD_PTR attribute;
    SIZE_T size;
    DWORD error;
  } kRefused[] = {
      {1, kProcThreadAttributeHandleList, sizeof(handles), kErrorInvalidParameter},
      {0, 0x20007, sizeof(handles), kErrorNotSupported},
      {0, kProcThreadAttributeHandleList, 0, kErrorInvalidParameter},
      {0, kProcThreadAttributeHandleList, 3, kErrorInvalidParameter},
  };
  for (const auto& test : kRefused) {
    SCOPED_TRACE(test.attribute);
    EXPECT_FALSE(UpdateProcThreadAttribute(list, test.flags, test.attribute, handles, test.size,
                                           nullptr, nullptr));
    EXPECT_EQ(GetLastError(), test.error);
  }
  EXPECT_TRUE(UpdateProcThreadAttribute(list, 0, kProcThreadAttributeHandleList, handles,
                                        sizeof(handles), nullptr, nullptr));
  // The list holds one attribute: a second is refused.
  EXPECT_FALSE(UpdateProcThreadAttribute(list, 0, kProcThreadAttributeHandleList, handles,
                                         sizeof(handles), nullptr, nullptr));
  DeleteProcThreadAttributeList(list);

  // The same functions are found by name in the system module.
  HMODULE kernel = GetModuleHandleW(u"KERNEL32.DLL");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "UpdateProcThreadAttribute"),
            reinterpret_cast<FARPROC>(&UpdateProcThreadAttribute));
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
  // The executable's own module is a different module that exports nothing.
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_NE(self, kernel);
  EXPECT_EQ(GetProcAddress(self, "UpdateProcThreadAttribute"), nullptr);
}

TEST(CreateProcessTest, EnvironmentDirectoryStandardHandlesAndPathSearch) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = kStartfUseStdHandles;
  startup.hStdInput = 0;
  startup.hStdOutput = output[1];
  startup.hStdError = 2;
  std::u16string command = u"sh -c \"echo $KILN_VALUE; pwd\"";
  const char16_t environment[] = u"KILN_VALUE=seen\0PATH=/usr/bin:/bin\0";
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, 0, 0,
                             const_cast<char16_t*>(environment), u"/tmp", &startup, &info));
  close(output[1]);
  EXPECT_EQ(ReadAll(output[0]), "seen\n/tmp\n");
  close(output[0]);
  EXPECT_GE(info.hProcess, 3);
  EXPECT_EQ(info.hThread, kNullHandle);
  EXPECT_EQ(info.dwThreadId, info.dwProcessId);
  siginfo_t ended = {};
  ASSERT_EQ(waitid(P_PIDFD, static_cast<id_t>(info.hProcess), &ended, WEXITED), 0);
  EXPECT_EQ(ended.si_status, 0);
  CloseHandle(info.hProcess);

  std::u16string missing = u"no-such-program-anywhere";
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                              &startup, &info));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Starts `script` suspended with its output on `output_fd`.
PROCESS_INFORMATION StartSuspended(const char* script, int output_fd) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = kStartfUseStdHandles;
  startup.hStdInput = 0;
  startup.hStdOutput = output_fd;
  startup.hStdError = 2;
  std::u16string command =
      u"/bin/sh -c \"" + std::u16string(script, script + strlen(script)) + u"\"";
  PROCESS_INFORMATION info = {};
  EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, 0, kCreateSuspended,
                             nullptr, nullptr, &startup, &info));
  return info;
}

int ExitStatusOf(HANDLE process) {
  siginfo_t ended = {};
  EXPECT_EQ(waitid(P_PIDFD, static_cast<id_t>(process), &ended, WEXITED), 0);
  return ended.si_status;
}

TEST(CreateProcessTest, ASuspendedChildRunsOnlyOnceResumedAndCanJoinAJobMeanwhile) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  PROCESS_INFORMATION info = StartSuspended("echo ran", output[1]);
  close(output[1]);
  ASSERT_GT(info.hThread, 2);
  // Nothing ran yet: the output pipe has no data and no end.
  pollfd quiet = {output[0], POLLIN, 0};
  EXPECT_EQ(poll(&quiet, 1, 0), 0);

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  EXPECT_EQ(GetJobGroupId(job), 0);
  ASSERT_TRUE(AssignProcessToJobObject(job, info.hProcess));
  EXPECT_EQ(GetJobGroupId(job), static_cast<int>(info.dwProcessId));
  EXPECT_FALSE(AssignProcessToJobObject(job, output[0]));            // no process handle
  EXPECT_FALSE(AssignProcessToJobObject(output[0], info.hProcess));  // no job

  EXPECT_EQ(ResumeThread(info.hThread), 1u);
  EXPECT_EQ(ResumeThread(info.hThread), 0xFFFFFFFFu);  // once only
  EXPECT_EQ(ReadAll(output[0]), "ran\n");
  EXPECT_EQ(getpgid(static_cast<pid_t>(info.dwProcessId)), static_cast<pid_t>(info.dwProcessId));
  EXPECT_EQ(ExitStatusOf(info.hProcess), 0);
  // A program that runs already cannot join a job any more.
  PROCESS_INFORMATION running = StartSuspended("exit 0", 1);
  ASSERT_EQ(ResumeThread(running.hThread), 1u);
  EXPECT_FALSE(AssignProcessToJobObject(job, running.hProcess));
  EXPECT_EQ(ExitStatusOf(running.hProcess), 0);
  for (HANDLE handle : {info.hProcess, info.hThread, running.hProcess, running.hThread, job}) {
    CloseHandle(handle);
  }
  close(output[0]);

  // Letting go of the thread handle without resuming ends the child before its program runs.
  PROCESS_INFORMATION dropped = StartSuspended("exit 0", 1);
  CloseHandle(dropped.hThread);
  EXPECT_EQ(ExitStatusOf(dropped.hProcess), 127);
  CloseHandle(dropped.hProcess);
  EXPECT_EQ(ResumeThread(dropped.hThread), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace win
