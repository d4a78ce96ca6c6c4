// Names of ICU locales as the interface uses them ("en-US", "sr-RS@latin"), and the canonical
// form of a requested interface locale name.
//
//   std::string name = base::DefaultLocaleName();            // "de-CH"
//   std::string ui = base::CanonicalLocaleName("es-419");    // follows the system's Spanish
//
// ICU's default locale is process-wide: it is set once at start-up (base/text/text_direction.h,
// SetUiLocale) before other threads read it. The functions are otherwise pure.

#ifndef BASE_TEXT_LOCALE_NAMES_H_
#define BASE_TEXT_LOCALE_NAMES_H_

#include <unicode/uversion.h>

#include <string>

#include "base/text/string_span.h"

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace base {

// The language code of locales that have none.
inline constexpr char kFallbackLanguage[] = "en";

// language ("en" when empty), then '-' and the country when there is one, then '@' and the
// variant in ASCII lower case when there is one.
std::string LocaleNameOf(const icu::Locale& locale);
// LocaleNameOf ICU's default locale, or of the locale ICU makes from `name`.
std::string DefaultLocaleName();
std::string LocaleNameFor(StringSpan name);

// The locale name to use for an interface locale request. Only Spanish is adjusted: "es" (any
// case) is Spain's Spanish, and the regional Latin American request "es-419" becomes the
// system's own Spanish locale when the system runs Spanish of a country other than Spain (Spain
// or no country keeps "es-419"). Every other name is given back unchanged.
std::string CanonicalLocaleName(StringSpan name);

}  // namespace base

#endif  // BASE_TEXT_LOCALE_NAMES_H_
