// ProcessArgumentList: the process-wide copy of the program's wide arguments, program path first.
//
//   const std::vector<std::u16string>& arguments = app::ProcessArgumentList();
//
// The list exists (empty) before the program entry runs and is destroyed at process exit. The
// entry fills it in the application mode, right before it hands over to the application main
// routine; nothing else writes it, so readers on any thread see a fixed list after start-up.

#ifndef APP_STARTUP_PROCESS_ARGUMENT_LIST_H_
#define APP_STARTUP_PROCESS_ARGUMENT_LIST_H_

#include <string>
#include <vector>

namespace app {

const std::vector<std::u16string>& ProcessArgumentList();

// Replaces the contents by copies of the arguments in [first, end).
void AssignProcessArgumentList(const std::u16string* first, const std::u16string* end);

// Empties the list.
void ClearProcessArgumentList();

}  // namespace app

#endif  // APP_STARTUP_PROCESS_ARGUMENT_LIST_H_
