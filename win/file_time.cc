/*
 * Converts a Unix time to 100-nanosecond units counted from 1601 and splits the sum into two
 * halves.
 */
#include "win/file_time.h"

namespace win {

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  constexpr std::int64_t kUnitsFrom1601To1970 = 116444736000000000;
  // Whole units only: 199 nanoseconds add 1 unit.
  const std::uint64_t units =
      static_cast<std::uint64_t>(kUnitsFrom1601To1970 + seconds * 10000000 + nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

}  // namespace win
