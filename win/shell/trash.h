// The user's trash of the desktop: moving a file or folder there so that it can be restored,
// laid out as file managers expect (a "files" folder with the item and an "info" folder with a
// ".trashinfo" record naming its original path and the time of deletion).
//
//   std::string error;
//   if (!win::MoveToTrash("/home/me/notes.txt", &error)) ...the item is where it was...
//
// The home trash is $XDG_DATA_HOME/Trash (else ~/.local/share/Trash) and takes items on the
// same file system. An item on another file system goes to that file system's own trash
// ($top/.Trash/<uid> when the administrator made $top/.Trash sticky and not a link, else
// $top/.Trash-<uid>) only when that trash already exists: a file system without one has no
// trash, and the item stays. Nothing is ever deleted for good: the record is made first under
// a name no other item holds, then the item is renamed into "files"; when that fails the record
// is removed again. Every item trashed in this process is kept for the desktop's dump.
//
// Any thread may call; each call blocks on the file system.

#ifndef WIN_SHELL_TRASH_H_
#define WIN_SHELL_TRASH_H_

#include <string>
#include <vector>

namespace win {

// One item this process put into a trash.
struct TrashedItem {
  std::string original_path;
  // The trash folder (holding "files" and "info") and the item's name in it.
  std::string trash_directory;
  std::string name;
};

// True when `path` (absolute; "." and ".." are refused) was moved into a trash. False, with the
// item untouched and `error` (when given) saying why, otherwise.
bool MoveToTrash(const std::string& path, std::string* error);
// Whether the item could go into a trash now, and the trash folder it would go to.
bool FindTrashFor(const std::string& path, std::string* trash_directory);

std::vector<TrashedItem> GetTrashedItems();

}  // namespace win

#endif  // WIN_SHELL_TRASH_H_
