/*
 * Classifies MIME type strings as XML, JSON, script or plain text. The tests that take a RefString
 * first make a lowered ASCII copy and then compare whole strings, prefixes or suffixes; nothing
 * parses parameters into parts. IsTextMimeType combines the script, JSON and plain-text tests.
 */
#include "engine/dom/names/document_mime_types.h"

#include <string>
#include <string_view>

namespace engine {
namespace {

// The type with ASCII letters lowered; a unit outside ASCII becomes 0x7F, which no test accepts.
std::string LowerAscii(const RefString& type) {
  std::string text;
  text.reserve(type.Length());
  for (uint32_t i = 0; i < type.Length(); ++i) {
    char16_t c = type[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    // One char is written per unit, so the copy keeps the input's length.
    text.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
  }
  return text;
}

// The slash is not in this set; IsXmlMimeType handles it separately.
bool IsXmlTypeCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`{|}~").find(c) != std::string_view::npos;
}

}  // namespace

// Matches the whole string, so "text/javascript;charset=utf-8" is not found here.
bool IsJavaScriptMimeType(std::string_view type) {
  static constexpr std::string_view kScriptTypes[] = {"application/ecmascript",
                                                      "application/javascript",
                                                      "application/x-ecmascript",
                                                      "application/x-javascript",
                                                      "text/ecmascript",
                                                      "text/javascript",
                                                      "text/javascript1.0",
                                                      "text/javascript1.1",
                                                      "text/javascript1.2",
                                                      "text/javascript1.3",
                                                      "text/javascript1.4",
                                                      "text/javascript1.5",
                                                      "text/jscript",
                                                      "text/livescript",
                                                      "text/x-ecmascript",
                                                      "text/x-javascript"};
  for (std::string_view known : kScriptTypes) {
    if (type == known) return true;
  }
  return false;
}

bool IsAsciiSpaceOrControlSpace(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

bool IsXmlMimeType(const RefString& type) {
  const std::string text = LowerAscii(type);
  if (text == "text/xml" || text == "application/xml" || text == "text/xsl") return true;
  const size_t length = text.size();
  // The shortest accepted form is "a/b+xml", 7 characters. The index length - 5 is the character
  // just before "+xml", so "ab/+xml", with an empty subtype, is refused; the length test also
  // keeps that index in range.
  if (length < 7 || text[0] == '/' || text[length - 5] == '/') return false;
  if (text.compare(length - 4, 4, "+xml") != 0) return false;
  bool seen_slash = false;
  // Checks what precedes "+xml", allowing one slash at most: for "image/svg+xml" that is the first
  // 9 characters.
  for (size_t i = 0; i < length - 4; ++i) {
    const char c = text[i];
    if (IsXmlTypeCharacter(c)) continue;
    if (c == '/' && !seen_slash) {
      seen_slash = true;
      continue;
    }
    return false;
  }
  return true;
}

bool IsJsonMimeType(const RefString& type) {
  const std::string text = LowerAscii(type);
  // A prefix test, so parameters may follow, as in "application/json; charset=utf-8".
  if (text.starts_with("application/json")) return true;
  if (!text.starts_with("application/")) return false;
  // The search starts at 12, the length of "application/".
  const size_t suffix = text.find("+json", 12);
  if (suffix == std::string::npos) return false;
  const size_t semicolon = text.find(';');
  // The suffix must come before the first semicolon. In "application/ld+json;v=1" they are at 14
  // and 19, so it passes; in "application/x;a=+json" the semicolon at 13 precedes the suffix at
  // 16, so it fails.
  if (semicolon != std::string::npos) return semicolon > suffix;
  const size_t after = suffix + 5;
  // Without a semicolon, "+json" must end the string or be followed by a space or control space.
  return after == text.size() || IsAsciiSpaceOrControlSpace(static_cast<char16_t>(text[after]));
}

bool IsPlainTextMimeType(const RefString& type) {
  const std::string text = LowerAscii(type);
  return text.starts_with("text/") && text != "text/html" && text != "text/xml" &&
         text != "text/xsl";
}

bool IsTextMimeType(const RefString& type) {
  // The script test expects lower case, hence the lowering here; the other two lower their own
  // copy.
  return IsJavaScriptMimeType(LowerAscii(type)) || IsJsonMimeType(type) ||
         IsPlainTextMimeType(type);
}

}  // namespace engine
