/*
 * Compares markup tokens with the text of the request after bringing both to one form, and reports
 * the first part of a token that repeats script. Init() stores the decoded and folded request;
 * Filter() folds the parts of a token the same way and searches the stored text for them through
 * Repeats(). While the stored text is empty, Filter() finds nothing.
 */
#include "engine/dom/parser/reflected_script_filter.h"

namespace engine {

namespace {

bool IsAsciiSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The -1 for anything but a hex digit lets DecodeRequest() tell a real escape from a stray percent
// sign.
int HexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string ReflectedScriptFilter::Fold(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Dropping white space and case together turns "<SCRIPT src=x.js>" into "<scriptsrc=x.js>".
    if (IsAsciiSpace(c)) continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + ('a' - 'A')) : c);
  }
  return out;
}

std::u16string ReflectedScriptFilter::DecodeRequest(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == '+') {
      out.push_back(' ');
      continue;
    }
    // Needs two units after the percent sign. "%3C" gives 3 * 16 + 12 = 60, which is '<'; a
    // cut-off "%3" or a malformed "%zz" is copied as it stands.
    if (c == '%' && i + 2 < text.size()) {
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char16_t>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

void ReflectedScriptFilter::Init(std::u16string_view request) {
  // Decoded twice: an address escaped once more still carries the same markup.
  request_ = Fold(DecodeRequest(DecodeRequest(request)));
}

bool ReflectedScriptFilter::Repeats(const std::u16string& folded) const {
  // Expects text from Fold(), and measures it in that form: "a b c" counts as three characters.
  return folded.size() >= kMinimumSnippet && request_.find(folded) != std::u16string::npos;
}

std::optional<ReflectedScriptFinding> ReflectedScriptFilter::Filter(
    const runtime_base::MarkupToken& token, std::u16string_view source, bool in_script_data) const {
  using Kind = ReflectedScriptFinding::Kind;
  if (!enabled()) return std::nullopt;
  if (token.type() == runtime_base::kCharacterToken) {
    if (!in_script_data) return std::nullopt;
    std::u16string folded = Fold(token.characters());
    if (Repeats(folded)) return ReflectedScriptFinding{Kind::kScriptText, std::move(folded)};
    return std::nullopt;
  }
  if (token.type() != runtime_base::kStartTagToken) return std::nullopt;
  // A script tag that is not repeated as a whole still has its attributes checked below.
  if (token.characters() == u"script") {
    std::u16string folded = Fold(source);
    if (Repeats(folded)) return ReflectedScriptFinding{Kind::kScriptTag, std::move(folded)};
  }
  for (uint32_t i = 0; i < token.attribute_count(); ++i) {
    const runtime_base::MarkupTokenAttribute& attribute = token.attribute(i);
    std::u16string name = Fold(attribute.name.view());
    std::u16string value = Fold(attribute.value.ToUtf16());
    if (StartsWith(name, u"on")) {
      if (Repeats(value)) return ReflectedScriptFinding{Kind::kEventHandler, std::move(value)};
    } else if (StartsWith(value, u"javascript:")) {
      if (Repeats(value)) return ReflectedScriptFinding{Kind::kScriptAddress, std::move(value)};
    }
  }
  return std::nullopt;
}

}  // namespace engine
