#include "engine/dom/names/shared_text_searcher.h"

#include <unicode/usearch.h>

#include <string>

#include "base/text/locale_names.h"

namespace engine {

namespace {

// The pattern and text a searcher holds between searches (ICU refuses empty ones).
constexpr char16_t kDummy[] = {u'\u0001'};

// Selects the collation tailored for searching: a keyword of its own after the name, or one
// more keyword when the name already carries a variant ("en-US@posix").
std::string SearchLocaleName() {
  std::string name = base::DefaultLocaleName();
  name += name.find('@') == std::string::npos ? "@collation=search" : ";collation=search";
  return name;
}

}  // namespace

UStringSearch* SharedTextSearcher::Create() {
  const std::string locale = SearchLocaleName();
  UErrorCode status = U_ZERO_ERROR;
  UStringSearch* searcher = usearch_open(kDummy, 1, kDummy, 1, locale.c_str(), nullptr, &status);
  // Note: a failed open may still hand back a handle; it is closed and never used.
  if (U_FAILURE(status)) {
    if (searcher != nullptr) usearch_close(searcher);
    return nullptr;
  }
  return searcher;
}

UStringSearch** SharedTextSearcher::Instance() {
  static UStringSearch* searcher = Create();
  return &searcher;
}

int32_t SharedTextSearcher::FindFirst(const char16_t* pattern, int32_t pattern_length,
                                      const char16_t* text, int32_t text_length) {
  return FindFirstWith(*Instance(), pattern, pattern_length, text, text_length);
}

int32_t SharedTextSearcher::FindFirstWith(UStringSearch* searcher, const char16_t* pattern,
                                          int32_t pattern_length, const char16_t* text,
                                          int32_t text_length) {
  if (searcher == nullptr || pattern_length <= 0 || text_length <= 0) return -1;
  UErrorCode status = U_ZERO_ERROR;
  usearch_setText(searcher, text, text_length, &status);
  usearch_setPattern(searcher, pattern, pattern_length, &status);
  int32_t found = U_SUCCESS(status) ? usearch_first(searcher, &status) : USEARCH_DONE;
  if (U_FAILURE(status)) found = USEARCH_DONE;
  // Put the dummies back, so the searcher keeps no pointer into the caller's text.
  UErrorCode reset_status = U_ZERO_ERROR;
  usearch_setPattern(searcher, kDummy, 1, &reset_status);
  usearch_setText(searcher, kDummy, 1, &reset_status);
  return found == USEARCH_DONE ? -1 : found;
}

}  // namespace engine
