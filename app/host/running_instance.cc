#include "app/host/running_instance.h"

#include <cstring>

#include "base/files/file_system_queries.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "win/kernel/command_line_to_argv.h"

namespace app {

namespace {

constexpr std::size_t kMarkerLength = sizeof(kLaunchMarker) / sizeof(char16_t) - 1;

std::u16string ProcessCommandLine() {
  std::u16string line;
  for (const std::u16string& argument : base::ReadProcessArguments()) {
    if (!line.empty()) line.push_back(u' ');
    line += base::QuoteForCommandLineSplitter(argument);
  }
  return line;
}

}  // namespace

bool BuildLaunchMessage(std::u16string* text) {
  base::FilePath directory;
  if (!base::ReadWorkingDirectory(&directory)) return false;
  *text = std::u16string(kLaunchMarker) + u'\0' + directory.value() + u'\0' + ProcessCommandLine() +
          u'\0';
  return true;
}

RunningInstanceResult NotifyRunningInstance(win::RemoteMessageWindow* window,
                                            win::UINT milliseconds) {
  if (window == nullptr || window->thread_id() == 0 || window->process_id() == 0) {
    return kRunningInstanceFailed;
  }
  std::u16string text;
  if (!BuildLaunchMessage(&text)) return kRunningInstanceFailed;
  // The payload includes the terminating NUL. (The desktop has no foreground lock to lift for
  // the receiver.)
  win::LRESULT answer = 0;
  switch (window->SendCopyData(text.c_str(), (text.size() + 1) * sizeof(char16_t), milliseconds,
                               &answer)) {
    case win::RemoteMessageWindow::kAnswered:
      return answer != 0 ? kRunningInstanceTookLaunch : kRunningInstanceFailed;
    case win::RemoteMessageWindow::kTimedOut:
    case win::RemoteMessageWindow::kFailed:
      return window->IsAlive() ? kRunningInstanceNotResponding : kRunningInstanceFailed;
  }
  return kRunningInstanceFailed;
}

bool ParseLaunchMessage(const void* bytes, std::size_t size, std::vector<std::u16string>* arguments,
                        std::u16string* current_directory) {
  if (size % 2 != 0 || size < 14) {
    KILN_LOG(base::kLogInfo) << "A launch message of " << size << " bytes is refused";
    return false;
  }
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), bytes, size);
  const std::size_t first = text.find(u'\0');
  if (first == std::u16string::npos || first == 0) {
    KILN_LOG(base::kLogInfo) << "A launch message without its marker is refused";
    return false;
  }
  if (first != kMarkerLength || text.compare(0, first, kLaunchMarker) != 0) return false;
  const std::size_t second = text.find(u'\0', first + 1);
  if (second == std::u16string::npos || second == first + 1) {
    KILN_LOG(base::kLogInfo) << "A launch message without a current directory is refused";
    return false;
  }
  *current_directory = text.substr(first + 1, second - first - 1);
  std::size_t third = text.find(u'\0', second + 1);
  if (third == std::u16string::npos) {
    KILN_LOG(base::kLogInfo) << "A launch message's command line runs to its end";
    third = text.size();
  }
  *arguments =
      win::CommandLineToArgv(base::WideStringSpan(text.data() + second + 1, third - second - 1));
  return true;
}

}  // namespace app
