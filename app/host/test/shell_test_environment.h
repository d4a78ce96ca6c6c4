// A desktop data folder of a test's own for shell tests: a new temporary directory becomes
// $XDG_DATA_HOME (trash, recent documents, jump-list records) and holds the registry file, and
// the opener recorder is installed and emptied, until the object goes.
//
//   app::test::ShellTestEnvironment environment;
//   ASSERT_TRUE(environment.Create());
//   ...environment.data_path() + "/Trash/files/..."
//
// One thread; the variables are process-wide.

#ifndef APP_HOST_TEST_SHELL_TEST_ENVIRONMENT_H_
#define APP_HOST_TEST_SHELL_TEST_ENVIRONMENT_H_

#include <string>

#include "base/files/temporary_directory.h"

namespace app::test {

class ShellTestEnvironment {
 public:
  ShellTestEnvironment() = default;
  ShellTestEnvironment(const ShellTestEnvironment&) = delete;
  ShellTestEnvironment& operator=(const ShellTestEnvironment&) = delete;
  ~ShellTestEnvironment();

  bool Create();
  // The data folder ($XDG_DATA_HOME).
  const std::string& data_path() const { return data_path_; }
  // A folder for the test's own files, on the same file system as the data folder.
  const std::string& files_path() const { return files_path_; }

 private:
  base::TemporaryDirectory directory_;
  std::string data_path_;
  std::string files_path_;
  std::string previous_;
  bool had_previous_ = false;
  bool set_ = false;
};

}  // namespace app::test

#endif  // APP_HOST_TEST_SHELL_TEST_ENVIRONMENT_H_
