#include "app/startup/process_argument_list.h"

namespace app {

namespace {
// Constructed by this file's static initialiser, which also registers its destructor with the
// C runtime's at-exit list.
std::vector<std::u16string> g_process_argument_list;
}  // namespace

const std::vector<std::u16string>& ProcessArgumentList() { return g_process_argument_list; }

void AssignProcessArgumentList(const std::u16string* first, const std::u16string* end) {
  g_process_argument_list.assign(first, end);
}

void ClearProcessArgumentList() { g_process_argument_list.clear(); }

}  // namespace app
