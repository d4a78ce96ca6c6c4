/*
 * Folds a rel value into one LinkRelTokens. The string overload converts to UTF-8 and hands over
 * to the view overload, which cuts the tokens from left to right and passes each to AddToken. That
 * tries the icon keywords first and then the flag table. Token order matters only among the icon
 * keywords and between stylesheet and import.
 */
#include "engine/html/elements/link_rel_tokens.h"

#include <string>

#include "engine/html/html_names.h"

namespace engine {
namespace {

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Only `token` is folded, so `keyword` must already be lower case; bytes outside A to Z are
// compared as they are.
bool Is(std::string_view token, std::string_view keyword) {
  if (token.size() != keyword.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

struct FlagKeyword {
  const char* keyword;
  // Picks the flag byte that `bit` belongs to. The value alone cannot tell, as kLinkRelStyleSheet
  // and kLinkKindImport are both 0x01.
  bool kind_byte;
  uint8_t bit;
};

constexpr FlagKeyword kFlagKeywords[] = {
    {"stylesheet", false, kLinkRelStyleSheet}, {"alternate", false, kLinkRelAlternate},
    {"manifest", false, kLinkRelManifest},     {"dns-prefetch", false, kLinkRelDnsPrefetch},
    {"preconnect", false, kLinkRelPreconnect}, {"prefetch", false, kLinkRelPrefetch},
    {"preload", false, kLinkRelPreload},       {"modulepreload", false, kLinkRelModulePreload},
    {"import", true, kLinkKindImport},         {"prerender", true, kLinkKindNotify},
    {"client", true, kLinkKindClient},
};

void AddToken(std::string_view token, LinkRelTokens* rel) {
  // The icon keywords; "shortcut icon" is "icon" with a token that means nothing on its own.
  if (Is(token, "icon")) {
    // A later icon keyword replaces an earlier one: "icon touch-icon" ends as kTouchIcon.
    rel->icon_kind = kFaviconIcon;
    return;
  }
  if (Is(token, "touch-icon")) {
    rel->icon_kind = kTouchIcon;
    return;
  }
  if (Is(token, "touch-icon-precomposed")) {
    rel->icon_kind = kTouchPrecomposedIcon;
    return;
  }
  for (const FlagKeyword& entry : kFlagKeywords) {
    if (!Is(token, entry.keyword)) continue;
    // A link is a style sheet or an import, never both: the keyword that came first decides.
    if (entry.bit == kLinkRelStyleSheet && !entry.kind_byte && rel->IsImport()) return;
    // So "stylesheet import" leaves type_flags at 0x01 and kind_flags at 0.
    if (entry.bit == kLinkKindImport && entry.kind_byte && rel->IsStyleSheet()) return;
    (entry.kind_byte ? rel->kind_flags : rel->type_flags) |= entry.bit;
    return;
  }
}

}  // namespace

LinkRelTokens ParseLinkRelTokens(std::string_view rel) {
  LinkRelTokens tokens;
  size_t position = 0;
  while (position < rel.size()) {
    while (position < rel.size() && IsAsciiWhitespace(rel[position])) ++position;
    size_t start = position;
    while (position < rel.size() && !IsAsciiWhitespace(rel[position])) ++position;
    // After trailing whitespace, as in "icon ", the last round finds an empty token, which is
    // dropped here.
    if (position > start) AddToken(rel.substr(start, position - start), &tokens);
  }
  return tokens;
}

LinkRelTokens ParseLinkRelTokens(const RefString& rel) {
  if (rel.IsNull() || rel.IsEmpty()) return LinkRelTokens();
  // Kept in a local because the view points into its bytes during the parse; the result holds no
  // reference to them.
  std::string text = Utf8Text(rel);
  return ParseLinkRelTokens(std::string_view(text));
}

}  // namespace engine
