// BlockedSwitchTable: the names of the switches that may not follow a URL-like argument on the
// command line of the application mode.
//
//   if (app::IsBlockedSwitchName("inspect")) ...
//
// The table holds every switch that the program, its script runtime and its script engine
// recognise, in lower case and without prefix, sorted in byte order. The negated forms of the
// runtime's and the engine's switches ("no-name", and the engine's "noname") are not listed: the
// lookup reads them as the runtime and the engine do. It is constant data and may be read from any
// thread.

#ifndef APP_HOST_BLOCKED_SWITCH_TABLE_H_
#define APP_HOST_BLOCKED_SWITCH_TABLE_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace app {

// The number of names the table is sized for.
inline constexpr size_t kBlockedSwitchCapacity = 1288;

// The names, in byte order; at most kBlockedSwitchCapacity of them.
std::span<const std::string_view> BlockedSwitchTable();

// True when `name` (already lower case, without prefix and value) equals one of the names (same
// length, same bytes), or is one of them negated: "no", then an optional '-', then the name.
bool IsBlockedSwitchName(std::string_view name);

}  // namespace app

#endif  // APP_HOST_BLOCKED_SWITCH_TABLE_H_
