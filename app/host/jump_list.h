// The application's jump list: custom categories of tasks and files, the known recent and
// frequent categories, the user tasks, and the items the user removed from the list.
//
//   app::JumpList list(u"Kiln.Desktop.Notes");
//   int32_t slots = 0;
//   std::vector<app::JumpListItem> removed;
//   if (list.Begin(&slots, &removed)) {
//     app::JumpListResult result = list.AppendCategories(categories);   // 0 when all went in
//     list.Commit();
//   }
//
// Results fold so that the first specific error (3 a separator outside the tasks category, 4 a
// file type not registered to the application, 5 custom categories not allowed) wins over the
// generic 2. Failures are logged with the category or item named. Main thread only (the shell's
// objects are used from one thread); the list owns its destination-list object.

#ifndef APP_HOST_JUMP_LIST_H_
#define APP_HOST_JUMP_LIST_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "win/shell/destination_list.h"

namespace app {

struct JumpListItem {
  enum Type : int32_t { kTask = 0, kSeparator = 1, kFile = 2 };
  int32_t type = kTask;
  std::u16string path;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  std::u16string icon_path;
  int32_t icon_index = 0;

  friend bool operator==(const JumpListItem&, const JumpListItem&) = default;
};

struct JumpListCategory {
  enum Type : int32_t { kCustom = 0, kFrequent = 1, kRecent = 2, kTasks = 3 };
  int32_t type = kCustom;
  std::u16string name;
  std::vector<JumpListItem> items;
};

enum JumpListResult : int32_t {
  kJumpListSuccess = 0,
  kJumpListGenericError = 2,
  kJumpListCustomSeparatorError = 3,
  kJumpListMissingFileTypeRegistrationError = 4,
  kJumpListCustomCategoryAccessDeniedError = 5,
};

// The input of SetJumpListTasks: one user task.
struct UserTask {
  std::u16string program;
  std::u16string arguments;
  std::u16string title;
  std::u16string description;
  std::u16string icon_path;
  int32_t icon_index = 0;
};

// The overall result after a category gave `category_result`.
JumpListResult FoldJumpListResult(JumpListResult overall, JumpListResult category_result);

class JumpList {
 public:
  // Makes the destination list of the desktop for the application id.
  explicit JumpList(std::u16string app_id);
  // Takes one reference of `list` (null: the list is absent and every operation fails).
  JumpList(std::u16string app_id, win::ICustomDestinationList* list);
  JumpList(const JumpList&) = delete;
  JumpList& operator=(const JumpList&) = delete;
  ~JumpList();

  // Starts a new list. `removed`, when given, receives the items the user removed.
  bool Begin(int32_t* minimum_slots, std::vector<JumpListItem>* removed);
  JumpListResult AppendCategory(const JumpListCategory& category);
  JumpListResult AppendCategories(const std::vector<JumpListCategory>& categories);
  // Writes the list built since Begin.
  bool Commit();
  // Forgets it.
  bool Abort();

 private:
  JumpListResult AppendKnownCategory(const JumpListCategory& category, int known);

  std::u16string app_id_;
  win::ICustomDestinationList* list_ = nullptr;
};

// The items of an array of removed destinations: shell items become file items, shell links
// task items (a link whose target cannot be read is skipped), anything else is skipped.
void ReadRemovedJumpListItems(win::IObjectArray* array, std::vector<JumpListItem>* items);

// Replaces the user tasks of the application's jump list; true when the list was committed.
bool SetJumpListTasks(const std::u16string& app_id, const std::vector<UserTask>& tasks);

}  // namespace app

#endif  // APP_HOST_JUMP_LIST_H_
