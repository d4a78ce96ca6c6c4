// Gives a test a user runtime directory of its own: a new temporary directory becomes
// $XDG_RUNTIME_DIR (and with it the home of named events and pipes, win/kernel/named_pipe_path.h) until
// the object goes, when the previous value comes back and the directory is deleted.
//
//   win::test::ScopedRuntimeDirectory runtime;
//   ASSERT_TRUE(runtime.Create());
//   // child processes started now inherit the variable and meet this test there
//
// For one thread; the variable is process-wide, so tests that use it must not run other threads
// that read it meanwhile.

#ifndef WIN_TEST_SCOPED_RUNTIME_DIRECTORY_H_
#define WIN_TEST_SCOPED_RUNTIME_DIRECTORY_H_

#include <string>


namespace win::test {

class ScopedRuntimeDirectory {
 public:
  ScopedRuntimeDirectory() = default;
  ScopedRuntimeDirectory(const ScopedRuntimeDirectory&) = delete;
  ScopedRuntimeDirectory& operator=(const ScopedRuntimeDirectory&) = delete;
  ~ScopedRuntimeDirectory();

  // Makes the directory and sets the variable; false when the directory cannot be made.
  bool Create();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool had_previous_ = false;
  bool set_ = false;
};

}  // namespace win::test

#endif  // WIN_TEST_SCOPED_RUNTIME_DIRECTORY_H_
