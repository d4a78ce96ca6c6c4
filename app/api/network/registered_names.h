// The process-wide lists of the scheme names the application declares: RegisteredNameList (the
// names given to the runtime before the application is ready; sessions treat their requests as
// cookie-able) and SharedNameListText (the names, joined, that page processes are told about).
//
//   app::SetRegisteredNameList({"app", "kiln-asset"});
//   for (const std::string& name : app::RegisteredNameList()) ...
//
// Main thread only.

#ifndef APP_API_NETWORK_REGISTERED_NAMES_H_
#define APP_API_NETWORK_REGISTERED_NAMES_H_

#include <string>
#include <vector>

namespace app {

// The separator of joined name lists.
inline constexpr char kNameListSeparator = ',';

// The last list given; empty before the first.
const std::vector<std::string>& RegisteredNameList();
void SetRegisteredNameList(std::vector<std::string> names);

const std::string& SharedNameListText();
void SetSharedNameListText(std::string text);

// The names joined with kNameListSeparator.
std::string JoinNameList(const std::vector<std::string>& names);

}  // namespace app

#endif  // APP_API_NETWORK_REGISTERED_NAMES_H_
