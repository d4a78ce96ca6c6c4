// Recent documents of our Windows layer, kept in the user's shared list of recently used files
// (the XBEL file $XDG_DATA_HOME/recently-used.xbel, else ~/.local/share/recently-used.xbel), and
// the process's explicit application id.
//
//   win::SHARDAPPIDINFO info = {item, u"Kiln.App"};
//   win::SHAddToRecentDocs(win::kShardAppIdInfo, &info);   // the file now lists the item
//   win::RemoveRecentDocumentsOf(u"Kiln.App");              // and no longer does
//
// Each document is a <bookmark> with its file URI and times, whose applications list names the
// application id with a use count. Entries of other applications are kept as they are; a
// document used again gets a new time and a higher count. The file is rewritten atomically; one
// that cannot be read as such a list is left alone and nothing is added. Any thread may call.

#ifndef WIN_SHELL_RECENT_DOCUMENTS_H_
#define WIN_SHELL_RECENT_DOCUMENTS_H_

#include <string>

#include "win/com/com.h"
#include "win/shell/shell_item.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr UINT kShardPathW = 3;      // SHARD_PATHW
inline constexpr UINT kShardAppIdInfo = 4;  // SHARD_APPIDINFO

struct SHARDAPPIDINFO {
  IShellItem* psi;
  const char16_t* pszAppID;
};

// Adds a document: with kShardAppIdInfo `data` is a SHARDAPPIDINFO, with kShardPathW a path
// (listed under the process's explicit id, or "kiln" without one). Other flags, a null item or a
// missing document add nothing.
void SHAddToRecentDocs(UINT flags, const void* data);

// Forgets every document of the application (documents listed by other applications too keep
// those). False when the file exists but cannot be read or written.
bool RemoveRecentDocumentsOf(const std::u16string& app_id);

// The path of the list, for checks.
std::string RecentDocumentsFilePath();

// The explicit application id of the process (empty until set; empty text is refused with
// kEInvalidArg).
HRESULT SetCurrentProcessExplicitAppUserModelID(const char16_t* app_id);
// The id in task-allocator memory the caller frees; kEFail (null) while none is set.
HRESULT GetCurrentProcessExplicitAppUserModelID(char16_t** app_id);
// Forgets the explicit id, as at the start of the process.
void ResetCurrentProcessExplicitAppUserModelIDForTesting();

}  // namespace win

#endif  // WIN_SHELL_RECENT_DOCUMENTS_H_
