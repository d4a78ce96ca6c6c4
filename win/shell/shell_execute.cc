#include "win/shell/shell_execute.h"

#include <string>

#include "win/kernel/processes.h"

namespace win {

namespace {

bool IsKnownVerb(const char16_t* verb) {
  return verb == nullptr || verb[0] == 0 || std::u16string_view(verb) == u"open";
}

// The program quoted for the splitter (its first argument ends at the next quote).
std::u16string QuotedProgram(const char16_t* file) { return u"\"" + std::u16string(file) + u"\""; }

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW) || info->lpFile == nullptr ||
      info->lpFile[0] == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (!IsKnownVerb(info->lpVerb)) {
    SetLastError(kErrorNoAssociation);
    return 0;
  }
  std::u16string line = QuotedProgram(info->lpFile);
  if (info->lpParameters != nullptr && info->lpParameters[0] != 0) {
    line.push_back(u' ');
    line.append(info->lpParameters);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = kStartfUseShowWindow;
  startup.wShowWindow = static_cast<WORD>(info->nShow);
  PROCESS_INFORMATION process = {};
  const char16_t* directory =
      info->lpDirectory != nullptr && info->lpDirectory[0] != 0 ? info->lpDirectory : nullptr;
  if (!CreateProcessW(info->lpFile, line.data(), nullptr, nullptr, /*inherit_handles=*/0, 0,
                      nullptr, directory, &startup, &process)) {
    return 0;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(33));
  if (info->fMask & kSeeMaskNoCloseProcess) {
    info->hProcess = process.hProcess;
  } else {
    info->hProcess = 0;
    CloseHandle(process.hProcess);
  }
  return 1;
}

}  // namespace win
