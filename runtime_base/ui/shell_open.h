// Opening folders and files in the desktop's other programs: the fall-backs of the shell
// operations, one call of the desktop's opener each (win/shell/shell_opener.h).
//
//   runtime_base::OpenFolderInShell(u"/home/me/Documents");        // a folder window
//   runtime_base::OpenFileWithDefaultApplication(u"/home/me/a.txt");
//
// Both hand the path as one argument to the opener and never go through a command interpreter.
// False when the path is not absolute, names nothing, or the opener cannot be started. Any
// thread.

#ifndef RUNTIME_BASE_UI_SHELL_OPEN_H_
#define RUNTIME_BASE_UI_SHELL_OPEN_H_

#include <string>

namespace runtime_base {

bool OpenFolderInShell(const std::u16string& directory);
bool OpenFileWithDefaultApplication(const std::u16string& path);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SHELL_OPEN_H_
