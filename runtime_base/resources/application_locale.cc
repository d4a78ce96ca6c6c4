#include "runtime_base/resources/application_locale.h"

#include <stdlib.h>

#include <unicode/uloc.h>
#include <unicode/utypes.h>

namespace runtime_base {
namespace {

// The user's locale name from the environment; empty when none is set.
std::string EnvironmentLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::string();
}

}  // namespace

std::string CanonicalLocaleTag(const std::string& name) {
  // "de_CH.UTF-8@euro" -> "de_CH": the encoding and the modifier say nothing about the language.
  std::string plain = name.substr(0, name.find_first_of(".@"));
  if (plain.empty() || plain == "C" || plain == "POSIX") return std::string();
  for (char c : plain) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return std::string();
  }
  UErrorCode status = U_ZERO_ERROR;
  char canonical[ULOC_FULLNAME_CAPACITY] = {};
  int32_t length = uloc_canonicalize(plain.c_str(), canonical, sizeof(canonical), &status);
  if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(sizeof(canonical))) {
    return std::string();
  }
  char language[ULOC_LANG_CAPACITY] = {};
  status = U_ZERO_ERROR;
  uloc_getLanguage(canonical, language, sizeof(language), &status);
  // Only a real language code names a locale ("und" and empty do not).
  if (U_FAILURE(status) || language[0] == '\0' || std::string(language) == "und") {
    return std::string();
  }
  char tag[ULOC_FULLNAME_CAPACITY] = {};
  status = U_ZERO_ERROR;
  length = uloc_toLanguageTag(canonical, tag, sizeof(tag), /*strict=*/true, &status);
  if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(sizeof(tag))) {
    return std::string();
  }
  return std::string(tag, static_cast<size_t>(length));
}

std::string GetApplicationLocale(const std::string& preferred) {
  std::string tag = CanonicalLocaleTag(preferred);
  if (tag.empty()) tag = CanonicalLocaleTag(EnvironmentLocale());
  return tag.empty() ? std::string(kFallbackApplicationLocale) : tag;
}

}  // namespace runtime_base
