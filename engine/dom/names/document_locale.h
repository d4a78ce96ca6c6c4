// DocumentLocale: the locale that the form controls of one language format their values in,
// named by its language tag in canonical form ("de-CH"). A document keeps one per language tag
// its elements ask for (Document::CachedLocale). The formatting tables themselves (digits,
// separators, date and time patterns) come with the form controls' value formatting, which
// reads them from here; until then a locale is its canonical tag.
//
//   const engine::DocumentLocale& locale = document->CachedLocale(lang);
//   locale.language_tag();   // "pt-BR" for "pt_br"
//
// Main thread only.

#ifndef ENGINE_DOM_NAMES_DOCUMENT_LOCALE_H_
#define ENGINE_DOM_NAMES_DOCUMENT_LOCALE_H_

#include <memory>
#include <string>
#include <utility>

namespace engine {

class DocumentLocale {
 public:
  // The locale `tag` (a language tag or a POSIX locale name) names; one that names no locale
  // gives the application's.
  static std::unique_ptr<DocumentLocale> Create(const std::string& tag);
  // The application's locale, made on first use.
  static const DocumentLocale& Default();

  explicit DocumentLocale(std::string language_tag) : language_tag_(std::move(language_tag)) {}
  DocumentLocale(const DocumentLocale&) = delete;
  DocumentLocale& operator=(const DocumentLocale&) = delete;

  const std::string& language_tag() const { return language_tag_; }

 private:
  std::string language_tag_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOCUMENT_LOCALE_H_
