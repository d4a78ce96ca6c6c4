/*
 * Scales a byte count down by 1024 until it fits a unit, then prints it as ASCII and widens the
 * result.
 */
#include "base/text/byte_count_text.h"

#include "base/text/format_string.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

constexpr double kUnitThreshold = 1024.0;
constexpr double kUnitStep = 1.0 / 1024.0;
constexpr double kOneDecimalLimit = 100.0;
constexpr const char* kUnitSuffixes[6] = {"B", "kB", "MB", "GB", "TB", "PB"};

}  // namespace

std::u16string FormatByteCount(int64_t bytes) {
  double amount = static_cast<double>(bytes);
  int dimension = 0;
  // Index 5 is the last suffix, so 2^60 stays at 1024 PB; negative counts are never scaled.
  while (amount >= kUnitThreshold && dimension < 5) {
    amount *= kUnitStep;
    ++dimension;
  }
  char buffer[64];
  // 1536 gives 1.5 kB, 102400 gives 100 kB.
  if (bytes != 0 && dimension > 0 && amount < kOneDecimalLimit) {
    FormatIntoBuffer(buffer, sizeof(buffer), "%.1f %s", amount, kUnitSuffixes[dimension]);
  } else {
    FormatIntoBuffer(buffer, sizeof(buffer), "%.0f %s", amount, kUnitSuffixes[dimension]);
  }
  return WidenAscii(buffer);
}

}  // namespace base
