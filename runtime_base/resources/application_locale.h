// The locale service: which locale the application runs in, as a language tag ("de-CH").
//
//   std::string locale = runtime_base::GetApplicationLocale("");   // the user's, e.g. "pt-BR"
//   runtime_base::GetApplicationLocale("iw_IL");                   // "he-IL"
//
// A locale asked for by name is used when it names one; an empty name (or one that names no
// locale) takes the user's from the environment: the first set of LC_ALL, LC_MESSAGES and LANG,
// its encoding (".UTF-8") and modifier ("@euro") dropped. The name is put into ICU's canonical
// form and written as a language tag (deprecated codes replaced, letter case fixed, '_' becoming
// '-'). "C", "POSIX", nothing set, or a name ICU cannot read gives "en-US". Later work adds the
// locales this program ships resources for, falling back to the nearest of them. Any thread.

#ifndef RUNTIME_BASE_RESOURCES_APPLICATION_LOCALE_H_
#define RUNTIME_BASE_RESOURCES_APPLICATION_LOCALE_H_

#include <string>

namespace runtime_base {

// The locale used when nothing better is known.
inline constexpr char kFallbackApplicationLocale[] = "en-US";

std::string GetApplicationLocale(const std::string& preferred);

// `name` (a POSIX locale such as "de_CH.UTF-8@euro", or a language tag) in ICU's canonical form as
// a language tag; empty when it names no locale.
std::string CanonicalLocaleTag(const std::string& name);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_RESOURCES_APPLICATION_LOCALE_H_
