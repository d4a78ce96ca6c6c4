// Starting a program through the shell, in our Windows layer.
//
//   win::SHELLEXECUTEINFOW info = {};
//   info.cbSize = sizeof(info);
//   info.fMask = win::kSeeMaskNoCloseProcess;
//   info.lpVerb = u"open";
//   info.lpFile = u"/usr/bin/env";
//   info.lpParameters = u"--version";
//   info.nShow = win::kShowNormal;
//   if (win::ShellExecuteExW(&info)) { ...info.hProcess is a process handle... }
//
// There is no shell that finds a handler for a document: the file must be a program, which is
// started directly with the parameters split by the system's command-line rules
// (win/kernel/command_line_to_argv.h), never through a command interpreter. Only the verbs "open"
// and none are known. The directory, when given, is the program's working directory; the show
// mode and the owner window are recorded nowhere (the desktop is headless). The new process keeps
// only the standard streams. Any thread may call.

#ifndef WIN_SHELL_SHELL_EXECUTE_H_
#define WIN_SHELL_SHELL_EXECUTE_H_

#include <cstdint>

#include "win/kernel/handles.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr DWORD kSeeMaskNoCloseProcess = 0x00000040;  // SEE_MASK_NOCLOSEPROCESS
inline constexpr DWORD kErrorNoAssociation = 1155;           // ERROR_NO_ASSOCIATION

// The record of the shell's execute function, laid out as the system's (112 bytes): handle slots
// are pointer-sized.
struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  DWORD fMask;
  HWND hwnd;
  const char16_t* lpVerb;
  const char16_t* lpFile;
  const char16_t* lpParameters;
  const char16_t* lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  const char16_t* lpClass;
  void* hkeyClass;
  DWORD dwHotKey;
  void* hIcon;
  std::intptr_t hProcess;
};

static_assert(sizeof(SHELLEXECUTEINFOW) == 112);

// Starts lpFile (see the file comment). With kSeeMaskNoCloseProcess, hProcess receives the new
// process's handle (close it with CloseHandle), else the process is not kept. False with the last
// error set for a wrong record size or file, an unknown verb (kErrorNoAssociation) or a program
// that cannot be executed.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

}  // namespace win

#endif  // WIN_SHELL_SHELL_EXECUTE_H_
