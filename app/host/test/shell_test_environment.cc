/*
 * Points the process's data folder variable and registry file into a fresh temporary directory,
 * and puts the variable back as it was on destruction.
 */
#include "app/host/test/shell_test_environment.h"

#include <stdlib.h>
#include <sys/stat.h>

#include "win/registry/registry.h"
#include "win/shell/shell_opener.h"

namespace app::test {

ShellTestEnvironment::~ShellTestEnvironment() {
  // Without a completed Create there is nothing to undo.
  if (!set_) return;
  win::SetRegistryFileForTesting(std::string());
  if (had_previous_) {
    setenv("XDG_DATA_HOME", previous_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  win::ClearShellOpenRequests();
}

bool ShellTestEnvironment::Create() {
  if (!directory_.CreateUnique()) return false;
  const std::string root = directory_.path().ToUtf8Text();
  data_path_ = root + "/data";
  files_path_ = root + "/files";
  if (mkdir(data_path_.c_str(), 0700) != 0 || mkdir(files_path_.c_str(), 0700) != 0) return false;
  const char* previous = getenv("XDG_DATA_HOME");
  // A variable that was unset must be unset again, not set to empty; the value is copied because
  // setenv may invalidate getenv's pointer.
  had_previous_ = previous != nullptr;
  if (had_previous_) previous_ = previous;
  setenv("XDG_DATA_HOME", data_path_.c_str(), 1);
  win::SetRegistryFileForTesting(root + "/registry.json");
  win::InstallShellOpenRecorder();
  win::ClearShellOpenRequests();
  set_ = true;
  return true;
}

}  // namespace app::test
