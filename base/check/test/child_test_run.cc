/*
 * Starts the running executable again with a filter for one test, merges the given environment
 * entries over the inherited ones, and blocks until the child ends. Failures to start or wait and
 * death by a signal all come back as -1, which no normal exit code can equal.
 */
#include "base/check/test/child_test_run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace base::test {

int RunTestInChild(const std::string& test_name, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) {
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  if (length <= 0) return -1;
  executable[length] = '\0';

  std::vector<std::string> argv_text = {executable, "--gtest_filter=" + test_name};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must not grow or change until the spawn is done.
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  // The given entries replace inherited ones of the same name.
  std::vector<std::string> env_text = environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string inherited = *entry;
    // The name keeps its '=', so a given "AB=1" does not replace an inherited "A=2".
    const std::string name = inherited.substr(0, inherited.find('=') + 1);
    bool replaced = false;
    for (const std::string& given : environment)
      replaced |= given.compare(0, name.size(), name) == 0;
    if (!replaced) env_text.push_back(inherited);
  }
  std::vector<char*> envp;
  for (std::string& text : env_text) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawn(&child, executable, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly instead of setting errno.
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal handled here can interrupt the wait while the child still runs, so only other
    // errors give up.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace base::test
