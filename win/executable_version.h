// The executable's own version information: a version block (win/version_block.h) describing
// this program, carried as data. The module resource table (win/desktop/module_resources.h) holds it as
// the executable's version resource (type 16, id 1), and the file version calls
// (win/desktop/version_info.h) answer it for the executable's own file.
//
//   const std::vector<std::uint8_t>& block = win::ExecutableVersionBlock();
//
// Built once on first use and kept for the process; any thread may read it.

#ifndef WIN_EXECUTABLE_VERSION_H_
#define WIN_EXECUTABLE_VERSION_H_

#include <cstdint>
#include <vector>

namespace win {

// The version resource's type and id.
inline constexpr std::uint16_t kVersionResourceType = 16;  // RT_VERSION
inline constexpr std::uint16_t kVersionResourceId = 1;

const std::vector<std::uint8_t>& ExecutableVersionBlock();

}  // namespace win

#endif  // WIN_EXECUTABLE_VERSION_H_
