/*
 * Replaces %NAME% references in one left-to-right pass, building the whole result before looking
 * at the caller's buffer. Inserted values are not scanned again, so a '%' inside a value stays as
 * it is.
 */
#include "win/environment_strings.h"

#include <stdlib.h>

#include <cstring>
#include <string>

#include "base/text/utf_conversion.h"

namespace win {

DWORD ExpandEnvironmentStringsW(const char16_t* source, char16_t* destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const std::u16string text(source);
  std::u16string expanded;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(u'%', at);
    const std::size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
    // Covers both no '%' left and a lone one, as close copies npos from open.
    if (close == std::u16string::npos) {
      expanded.append(text, at, std::u16string::npos);
      break;
    }
    expanded.append(text, at, open - at);
    const std::u16string name = text.substr(open + 1, close - open - 1);
    const char* value = name.empty() ? nullptr : getenv(base::ConvertWideToUtf8(name).c_str());
    if (value == nullptr) {
      // Not a reference: the first '%' stays, and the second may open the next one.
      expanded.append(text, open, close - open);
      // Resuming at the second '%' lets it open a reference: in "50%%HOME%" the empty name at 2
      // and 3 leaves one '%', then HOME is looked up from 3 to 8.
      at = close;
      continue;
    }
    expanded += base::ConvertUtf8ToWide(value);
    at = close + 1;
  }
  const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
  // Nothing is stored unless the NUL fits too: "ab" needs 3, so a size of 2 leaves the buffer
  // untouched and returns 3.
  if (destination != nullptr && needed <= size) {
    std::memcpy(destination, expanded.c_str(), needed * sizeof(char16_t));
  }
  return needed;
}

}  // namespace win
