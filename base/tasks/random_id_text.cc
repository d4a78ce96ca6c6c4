/*
 * Formats two 64-bit random draws as an identifier, and checks identifier texts with one routine
 * shared by both public validators.
 */
#include "base/tasks/random_id_text.h"

#include <inttypes.h>

#include "base/process/random_bytes.h"
#include "base/text/format_string.h"

namespace base {

namespace {

// Checks the shape only: the version and variant digits may be any hexadecimal digit.
bool IsValid(StringSpan text, bool lower_case_only) {
  if (text.size() != 36) return false;
  for (uint64_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                       (!lower_case_only && c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

}  // namespace

std::string GenerateRandomIdText() {
  const uint64_t a = GetRandomUint64();
  const uint64_t b = GetRandomUint64();
  // The masks keep 12 and 14 random bits beside the fixed ones: top bits of `b` equal to 0xffff
  // become 0x3fff, then 0xbfff, so that group starts with 8, 9, a or b.
  return FormatString("%08" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%012" PRIx64,
                      a >> 32, (a >> 16) & 0xffff, (a & 0x0fff) | 0x4000,
                      ((b >> 48) & 0x3fff) | 0x8000, b & uint64_t{0x0000ffffffffffff});
}

bool IsValidRandomIdText(StringSpan text) { return IsValid(text, false); }

bool IsValidRandomIdTextLowerCase(StringSpan text) { return IsValid(text, true); }

}  // namespace base
