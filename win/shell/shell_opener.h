// The desktop's opener: the one way this layer hands an item, a folder or an address to another
// program, and the recorder that stands in for it on the headless desktop.
//
//   win::InstallShellOpenRecorder();                        // tests, headless runs
//   win::ShellExecuteW(nullptr, u"open", u"https://example.org/a b", nullptr, nullptr,
//                      win::kSwShowNormal);                   // > 32: handed over
//   for (const win::ShellOpenRequest& request : win::GetShellOpenRequests()) ...
//
// Every request ends in one call of the opener program ("xdg-open") with the target as its only
// argument, started with an argument vector and never through a command interpreter, so no text
// of the target can become a command. Nobody waits for the opener: it is reaped on a thread of its
// own. With the recorder installed nothing is started and each request is kept instead, in order,
// for checks and for the desktop's dump.
//
// Item id lists here are task-allocator blocks (win/com/com_memory.h) holding the absolute path as
// NUL-terminated UTF-16; only existing items can be parsed into one.
//
// Any thread may call.

#ifndef WIN_SHELL_SHELL_OPENER_H_
#define WIN_SHELL_SHELL_OPENER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/com/com.h"
#include "win/desktop/window.h"
#include "win/desktop/window_state.h"

namespace win {

// The values ShellExecuteW answers at or below 32 for a failure.
inline constexpr std::intptr_t kSeErrFileNotFound = 2;    // SE_ERR_FNF
inline constexpr std::intptr_t kSeErrNoAssociation = 31;  // SE_ERR_NOASSOC

// One request handed to the opener.
struct ShellOpenRequest {
  // "open" for an item, a folder or an address; "reveal" for a folder with an item selected.
  std::string kind;
  // The verb asked for ("open", "explore"), empty for "reveal".
  std::u16string verb;
  std::u16string target;
  // For "reveal": the item selected in the folder.
  std::u16string selected;
};

// From now on requests are recorded, not started (for the rest of the process).
void InstallShellOpenRecorder();
bool IsShellOpenRecorderInstalled();
// The recorded requests, oldest first; clearing forgets them.
std::vector<ShellOpenRequest> GetShellOpenRequests();
void ClearShellOpenRequests();

// Opens `file` (an absolute path that must exist, or an address "scheme:...") with its default
// handler. The verbs null, "open" and "explore" are known; parameters must be empty (a document
// takes none). Gives a value above 32 when the opener was started or recorded, else
// kSeErrFileNotFound for a missing path, kSeErrNoAssociation for an unknown verb or parameters,
// or 0 when the opener could not be started. The owner window, directory and show mode change
// nothing on this desktop.
HINSTANCE ShellExecuteW(HWND owner, const char16_t* verb, const char16_t* file,
                        const char16_t* parameters, const char16_t* directory, int show);

struct ITEMIDLIST;
// The item list of an existing absolute path (free it with CoTaskMemFree). kHresultFileNotFound
// for a path that names nothing, kEInvalidArg for a relative or empty one. The bind context is
// unused; the attribute words, when given, are cleared.
HRESULT SHParseDisplayName(const char16_t* name, void* bind_context, ITEMIDLIST** list,
                           std::uint32_t attributes_in, std::uint32_t* attributes_out);
// Opens the folder with the given items (inside it) selected; with no items, the folder alone.
// kEInvalidArg for a null folder or a count without items. The flags are unused.
HRESULT SHOpenFolderAndSelectItems(const ITEMIDLIST* folder, std::uint32_t count,
                                   const ITEMIDLIST* const* items, std::uint32_t flags);
// The path an item list holds.
std::u16string PathOfItemList(const ITEMIDLIST* list);

}  // namespace win

#endif  // WIN_SHELL_SHELL_OPENER_H_
