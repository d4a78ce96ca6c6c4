#include "win/kernel/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "win/kernel/internal/kernel_objects.h"
#include "win/kernel/command_line_to_argv.h"

extern char** environ;

namespace win {

struct PROC_THREAD_ATTRIBUTE_LIST {
  struct Entry {
    DWORD_PTR attribute;
    void* value;
    SIZE_T size;
  };
  DWORD capacity;
  DWORD count;
  Entry entries[1];
};

namespace {

constexpr int kExecFailedStatus = 127;

SIZE_T ListSize(DWORD attribute_count) {
  DWORD slots = attribute_count == 0 ? 1 : attribute_count;
  return offsetof(PROC_THREAD_ATTRIBUTE_LIST, entries) +
         sizeof(PROC_THREAD_ATTRIBUTE_LIST::Entry) * slots;
}

DWORD ErrorOfExec(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return kErrorFileNotFound;
    default:
      return ErrorFromErrno(error_number);
  }
}

// The program to execute: a name with '/' as it stands, else the first match in PATH.
std::string ResolveProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const char* path = getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

// The environment block as "name=value" texts.
std::vector<std::string> ReadEnvironmentBlock(const char16_t* block) {
  std::vector<std::string> entries;
  while (*block != 0) {
    size_t length = std::char_traits<char16_t>::length(block);
    entries.push_back(base::ConvertWideViewToUtf8(base::WideStringSpan(block, length)));
    block += length + 1;
  }
  return entries;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the child needs, prepared before the fork: after it only async-signal-safe calls
// are made.
struct ChildPlan {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  bool own_environment = false;
  std::string directory;
  std::vector<int> kept;
  bool keep_inheritable = false;
  bool use_std_handles = false;
  int std_handles[3] = {0, 1, 2};
  // The read end of the pipe a suspended child waits on, or -1.
  int resume_fd = -1;
  // The user to become, for a start with a token.
  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

// What the child reports through its report pipe: the errno of the failed step, negated for a
// failed change of user.
int UserSwitchReport(int error_number) { return -error_number; }

[[noreturn]] void RunChild(const ChildPlan& plan, char* const* argv, char* const* envp,
                           int report_fd) {
  int error = 0;
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (plan.resume_fd >= 0) {
    // A suspended start: nothing runs until the parent resumes the child; a parent that lets go
    // of the thread handle instead ends it.
    char go = 0;
    ssize_t got;
    do {
      got = read(plan.resume_fd, &go, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) _exit(kExecFailedStatus);
  }
  if (plan.use_std_handles) {
    for (int target = 0; target < 3; ++target) {
      int source = plan.std_handles[target];
      if (source == target) {
        fcntl(target, F_SETFD, 0);
      } else if (source > 0 || target == 0) {
        if (dup2(source, target) < 0) goto fail;
      }
    }
  }
  if (!plan.keep_inheritable) {
    // Everything above the standard streams goes, except the listed descriptors.
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
      for (int fd = 3; fd < 65536; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    for (int fd : plan.kept) {
      if (fcntl(fd, F_SETFD, 0) != 0) goto fail;
    }
  }
  if (plan.switch_user) {
    // Raw calls: the C library's forms signal every thread of the caller, which the child is not.
    if (syscall(SYS_setgroups, plan.groups.size(), plan.groups.data()) != 0 ||
        syscall(SYS_setresgid, plan.gid, plan.gid, plan.gid) != 0 ||
        syscall(SYS_setresuid, plan.uid, plan.uid, plan.uid) != 0) {
      error = UserSwitchReport(errno);
      goto report;
    }
  }
  if (!plan.directory.empty() && chdir(plan.directory.c_str()) != 0) goto fail;
  execve(plan.program.c_str(), argv, envp);
fail:
  error = errno;
report : {
  ssize_t ignored = write(report_fd, &error, sizeof(error));
  (void)ignored;
  _exit(kExecFailedStatus);
}
}

DWORD ErrorOfReport(int report) {
  if (report >= 0) return ErrorOfExec(report);
  return -report == EPERM ? kErrorPrivilegeNotHeld : ErrorFromErrno(-report);
}

// Reads the child's report until the program runs (end of file: true) or a step failed (false,
// with `*error` the report).
bool AwaitExec(int report_fd, int* report) {
  ssize_t got;
  do {
    got = read(report_fd, report, sizeof(*report));
  } while (got < 0 && errno == EINTR);
  return got != static_cast<ssize_t>(sizeof(*report));
}

void Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool ReadHandleList(const STARTUPINFOW* startup_info, DWORD creation_flags, ChildPlan* plan) {
  if (!(creation_flags & kExtendedStartupInfoPresent)) return true;
  if (startup_info->cb != sizeof(STARTUPINFOEXW)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  const PROC_THREAD_ATTRIBUTE_LIST* list =
      reinterpret_cast<const STARTUPINFOEXW*>(startup_info)->lpAttributeList;
  if (list == nullptr) return true;
  for (DWORD i = 0; i < list->count; ++i) {
    const PROC_THREAD_ATTRIBUTE_LIST::Entry& entry = list->entries[i];
    if (entry.attribute != kProcThreadAttributeHandleList) continue;
    const HANDLE* handles = static_cast<const HANDLE*>(entry.value);
    for (SIZE_T k = 0; k < entry.size / sizeof(HANDLE); ++k) {
      if (handles[k] < 0 || fcntl(handles[k], F_GETFD) < 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
      }
      plan->kept.push_back(handles[k]);
    }
    plan->keep_inheritable = false;
  }
  return true;
}

}  // namespace

BOOL InitializeProcThreadAttributeList(PROC_THREAD_ATTRIBUTE_LIST* list, DWORD attribute_count,
                                       DWORD flags, SIZE_T* size) {
  if (flags != 0 || size == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const SIZE_T needed = ListSize(attribute_count);
  if (list == nullptr || *size < needed) {
    *size = needed;
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  list->capacity = attribute_count;
  list->count = 0;
  return 1;
}

BOOL UpdateProcThreadAttribute(PROC_THREAD_ATTRIBUTE_LIST* list, DWORD flags, DWORD_PTR attribute,
                               void* value, SIZE_T size, void* previous_value,
                               SIZE_T* return_size) {
  if (list == nullptr || flags != 0 || previous_value != nullptr || return_size != nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (attribute != kProcThreadAttributeHandleList) {
    SetLastError(kErrorNotSupported);
    return 0;
  }
  if (value == nullptr || size == 0 || size % sizeof(HANDLE) != 0 ||
      list->count >= list->capacity) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  for (DWORD i = 0; i < list->count; ++i) {
    if (list->entries[i].attribute == attribute) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
  }
  list->entries[list->count++] = {attribute, value, size};
  return 1;
}

void DeleteProcThreadAttributeList(PROC_THREAD_ATTRIBUTE_LIST* list) {
  if (list != nullptr) list->count = 0;
}

namespace {

BOOL StartProcess(const internal::UserTokenObject* user, const char16_t* application_name,
                  char16_t* command_line, BOOL inherit_handles, DWORD creation_flags,
                  void* environment, const char16_t* current_directory, STARTUPINFOW* startup_info,
                  PROCESS_INFORMATION* process_information) {
  if (startup_info == nullptr || process_information == nullptr ||
      (application_name == nullptr && command_line == nullptr)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  ChildPlan plan;
  if (command_line != nullptr) {
    for (const std::u16string& argument : CommandLineToArgv(base::WideStringSpan(command_line))) {
      plan.arguments.push_back(base::ConvertWideToUtf8(argument));
    }
  }
  std::string program = application_name != nullptr
                            ? base::ConvertWideViewToUtf8(base::WideStringSpan(application_name))
                            : (plan.arguments.empty() ? std::string() : plan.arguments[0]);
  if (plan.arguments.empty()) plan.arguments.push_back(program);
  plan.program = ResolveProgram(program);
  if (plan.program.empty()) {
    SetLastError(kErrorFileNotFound);
    return 0;
  }
  if (environment != nullptr) {
    plan.environment = ReadEnvironmentBlock(static_cast<const char16_t*>(environment));
    plan.own_environment = true;
  }
  if (current_directory != nullptr) {
    plan.directory = base::ConvertWideViewToUtf8(base::WideStringSpan(current_directory));
  }
  plan.keep_inheritable = inherit_handles != 0;
  if (inherit_handles && !ReadHandleList(startup_info, creation_flags, &plan)) return 0;
  if (startup_info->dwFlags & kStartfUseStdHandles) {
    plan.use_std_handles = true;
    plan.std_handles[0] = static_cast<int>(startup_info->hStdInput);
    plan.std_handles[1] = static_cast<int>(startup_info->hStdOutput);
    plan.std_handles[2] = static_cast<int>(startup_info->hStdError);
  }
  if (user != nullptr && (user->uid != geteuid() || user->gid != getegid())) {
    plan.switch_user = true;
    plan.uid = user->uid;
    plan.gid = user->gid;
    plan.groups = user->groups;
  }
  const bool suspended = (creation_flags & kCreateSuspended) != 0;
  if (suspended && access(plan.program.c_str(), X_OK) != 0) {
    // A suspended child reports a failed execution only when resumed; a program that is plainly
    // missing fails the start at once, as it does without suspension.
    SetLastError(ErrorOfExec(errno));
    return 0;
  }

  std::vector<char*> argv = PointersTo(plan.arguments);
  std::vector<char*> envp = PointersTo(plan.environment);
  char* const* child_environment = plan.own_environment ? envp.data() : environ;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  int resume[2] = {-1, -1};
  if (suspended && pipe2(resume, O_CLOEXEC) != 0) {
    int error = errno;
    close(report[0]);
    close(report[1]);
    SetLastError(ErrorFromErrno(error));
    return 0;
  }
  plan.resume_fd = resume[0];
  const pid_t pid = fork();
  if (pid < 0) {
    int error = errno;
    for (int fd : {report[0], report[1], resume[0], resume[1]}) {
      if (fd >= 0) close(fd);
    }
    SetLastError(ErrorFromErrno(error));
    return 0;
  }
  if (pid == 0) {
    close(report[0]);
    if (resume[1] >= 0) close(resume[1]);
    RunChild(plan, argv.data(), child_environment, report[1]);
  }
  close(report[1]);
  if (resume[0] >= 0) close(resume[0]);
  if (!suspended) {
    int child_report = 0;
    bool ran = AwaitExec(report[0], &child_report);
    close(report[0]);
    if (!ran) {
      // The program never ran: the child is reaped here, nobody else knows of it.
      Reap(pid);
      SetLastError(ErrorOfReport(child_report));
      return 0;
    }
  }
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0 && pidfd < 3) {
    int moved = fcntl(pidfd, F_DUPFD_CLOEXEC, 3);
    close(pidfd);
    pidfd = moved;
  }
  if (pidfd < 0) {
    // Without a handle the child could never be waited for; it is stopped instead.
    int error = errno;
    kill(pid, SIGKILL);
    Reap(pid);
    if (suspended) {
      close(report[0]);
      close(resume[1]);
    }
    SetLastError(ErrorFromErrno(error));
    return 0;
  }
  HANDLE thread = kNullHandle;
  if (suspended) {
    thread = resume[1];
    internal::RegisterObject(thread, std::make_shared<internal::SuspendedThreadObject>(report[0]));
  }
  process_information->hProcess = pidfd;
  process_information->hThread = thread;
  process_information->dwProcessId = static_cast<DWORD>(pid);
  process_information->dwThreadId = static_cast<DWORD>(pid);
  return 1;
}

}  // namespace

BOOL CreateProcessW(const char16_t* application_name, char16_t* command_line,
                    const void* /*process_attributes*/, const void* /*thread_attributes*/,
                    BOOL inherit_handles, DWORD creation_flags, void* environment,
                    const char16_t* current_directory, STARTUPINFOW* startup_info,
                    PROCESS_INFORMATION* process_information) {
  return StartProcess(nullptr, application_name, command_line, inherit_handles, creation_flags,
                      environment, current_directory, startup_info, process_information);
}

BOOL CreateProcessAsUserW(HANDLE token, const char16_t* application_name, char16_t* command_line,
                          const void* /*process_attributes*/, const void* /*thread_attributes*/,
                          BOOL inherit_handles, DWORD creation_flags, void* environment,
                          const char16_t* current_directory, STARTUPINFOW* startup_info,
                          PROCESS_INFORMATION* process_information) {
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(token);
  if (!object || object->kind() != internal::KernelObject::Kind::kUserToken) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  return StartProcess(static_cast<const internal::UserTokenObject*>(object.get()), application_name,
                      command_line, inherit_handles, creation_flags, environment, current_directory,
                      startup_info, process_information);
}

DWORD ResumeThread(HANDLE thread) {
  constexpr DWORD kFailed = 0xFFFFFFFF;
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(thread);
  if (!object || object->kind() != internal::KernelObject::Kind::kSuspendedThread) {
    SetLastError(kErrorInvalidHandle);
    return kFailed;
  }
  const int report_fd = static_cast<internal::SuspendedThreadObject*>(object.get())->TakeReportFd();
  if (report_fd < 0) {
    SetLastError(kErrorInvalidParameter);
    return kFailed;
  }
  const char go = 1;
  ssize_t written;
  do {
    written = write(thread, &go, 1);
  } while (written < 0 && errno == EINTR);
  if (written != 1) {
    int error = errno;
    close(report_fd);
    SetLastError(ErrorFromErrno(error));
    return kFailed;
  }
  int child_report = 0;
  bool ran = AwaitExec(report_fd, &child_report);
  close(report_fd);
  if (!ran) {
    SetLastError(ErrorOfReport(child_report));
    return kFailed;
  }
  return 1;
}

}  // namespace win
