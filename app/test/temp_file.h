// ScopedTempFile: a file under /tmp with given contents for one test, removed when it goes.
//
//   app::ScopedTempFile file("kiln-blob", "0123456789");
//   ASSERT_TRUE(file.ok());
//   Read(file.path());
//
// Test thread only.

#ifndef APP_TEST_TEMP_FILE_H_
#define APP_TEST_TEMP_FILE_H_

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace app {

class ScopedTempFile {
 public:
  ScopedTempFile(std::string_view prefix, std::string_view contents) {
    std::string pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    int file = mkstemp(pattern.data());
    if (file < 0) return;
    bool written =
        write(file, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    close(file);
    path_ = pattern;
    ok_ = written;
  }
  ScopedTempFile(const ScopedTempFile&) = delete;
  ScopedTempFile& operator=(const ScopedTempFile&) = delete;
  ~ScopedTempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace app

#endif  // APP_TEST_TEMP_FILE_H_
