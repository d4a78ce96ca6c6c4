// Change notifications to the shell in our Windows layer. There is no shell to tell here: the
// notifications are recorded, so that callers' tests can see what was announced.
//
//   win::SHChangeNotify(win::kShcneCreate, win::kShcnfPathW, path, nullptr);
//   std::vector<win::ShellChangeNotification> sent = win::TakeShellChangeNotifications();
//
// Any thread may call.

#ifndef WIN_SHELL_CHANGE_NOTIFY_H_
#define WIN_SHELL_CHANGE_NOTIFY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/last_error.h"

namespace win {

inline constexpr std::int32_t kShcneCreate = 0x00000002;        // SHCNE_CREATE
inline constexpr std::int32_t kShcneAssocChanged = 0x08000000;  // SHCNE_ASSOCCHANGED
inline constexpr std::uint32_t kShcnfIdList = 0x0000;           // SHCNF_IDLIST
inline constexpr std::uint32_t kShcnfPathW = 0x0005;            // SHCNF_PATHW

struct ShellChangeNotification {
  std::int32_t event;
  std::uint32_t flags;
  std::u16string path;  // the first item as a path (kShcnfPathW), else empty
};

void SHChangeNotify(std::int32_t event, std::uint32_t flags, const void* item1, const void* item2);

// The notifications recorded since the last call, oldest first.
std::vector<ShellChangeNotification> TakeShellChangeNotifications();

}  // namespace win

#endif  // WIN_SHELL_CHANGE_NOTIFY_H_
