/*
 * Builds interface locale names from ICU locales and adjusts requests for Spanish. LocaleNameOf
 * puts the name together; DefaultLocaleName and LocaleNameFor only choose the locale it gets.
 * CanonicalLocaleName works on the requested text and reads ICU's default locale only for
 * "es-419", so that answer depends on the default at the time of the call.
 */
#include "base/text/locale_names.h"

#include <unicode/locid.h>

#include "base/text/ascii_case.h"

namespace base {

namespace {

// The Spanish adjustment of CanonicalLocaleName.
constexpr char kSpanish[] = "es";
constexpr char kSpanishOfSpain[] = "es-ES";
constexpr char kLatinAmericanSpanish[] = "es-419";

}  // namespace

std::string LocaleNameOf(const icu::Locale& locale) {
  std::string name = locale.getLanguage();
  if (name.empty()) name = kFallbackLanguage;
  const std::string country = locale.getCountry();
  if (!country.empty()) name += "-" + country;
  const std::string variant = locale.getVariant();
  if (!variant.empty()) name += "@" + LowerAsciiLetters(variant);
  return name;
}

std::string DefaultLocaleName() { return LocaleNameOf(icu::Locale::getDefault()); }

std::string LocaleNameFor(StringSpan name) {
  return LocaleNameOf(icu::Locale(std::string(name.data(), name.size()).c_str()));
}

std::string CanonicalLocaleName(StringSpan name) {
  if (!HasTextPrefix(name, kSpanish, CaseMatching::kIgnoreAsciiCase)) {
    return std::string(name.data(), name.size());
  }
  // The prefix matched, so two characters mean "es" in some letter case.
  if (name.size() == 2) return kSpanishOfSpain;
  if (EqualIgnoringAsciiCase(name, kLatinAmericanSpanish)) {
    const icu::Locale& system = icu::Locale::getDefault();
    if (!EqualIgnoringAsciiCase(system.getLanguage(), kSpanish)) return kLatinAmericanSpanish;
    const StringSpan country = system.getCountry();
    // Note: a system Spanish without a country also keeps the regional name ("es-" names no
    // locale).
    if (country.empty() || EqualIgnoringAsciiCase(country, kSpanish)) {
      // Spain's country code is the language code in capitals, so kSpanish serves for both
      // comparisons.
      return kLatinAmericanSpanish;
    }
    // A system locale of es_MX gives "es-MX".
    return std::string(kSpanish) + "-" + std::string(country.data(), country.size());
  }
  return std::string(name.data(), name.size());
}

}  // namespace base
