// LogCapture: while one lives, every logged message is kept (severity and the text after the
// header) instead of reaching the log's destinations. For tests that check what was logged.
//
//   base::test::LogCapture capture;
//   DoSomethingThatWarns();
//   EXPECT_TRUE(capture.Contains(base::kLogWarning, "no key"));
//
// One at a time, on the test's thread; the capture installs the process's log handler and puts
// none back when it goes.

#ifndef BASE_TEST_LOG_CAPTURE_H_
#define BASE_TEST_LOG_CAPTURE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/process/logging.h"

namespace base::test {

class LogCapture {
 public:
  LogCapture() {
    current() = this;
    InstallLogHandler(&Capture);
  }
  ~LogCapture() {
    InstallLogHandler(nullptr);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::pair<int32_t, std::string>>& messages() const { return messages_; }
  void Clear() { messages_.clear(); }

  // True when a message of `severity` contains `part`.
  bool Contains(int32_t severity, std::string_view part) const {
    for (const auto& [logged_severity, text] : messages_) {
      if (logged_severity == severity && text.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static bool Capture(int32_t severity, const char*, int32_t, size_t start,
                      const std::string& text) {
    if (current() != nullptr) current()->messages_.emplace_back(severity, text.substr(start));
    return true;
  }

  std::vector<std::pair<int32_t, std::string>> messages_;
};

}  // namespace base::test

#endif  // BASE_TEST_LOG_CAPTURE_H_
