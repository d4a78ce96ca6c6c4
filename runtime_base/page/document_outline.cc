/*
 * Reads markup in one forward pass and collects its title, its text, its scripts and its frames. A
 * single position moves through the input: text up to the next '<' is decoded into the outline,
 * then what starts there is skipped, read as a tag or kept as a literal character. Elements whose
 * content is not markup have that content consumed whole, so tags written inside them yield no
 * items. Input that ends early closes whatever was open, and the position advances on every pass,
 * so the scan ends.
 */
#include "runtime_base/page/document_outline.h"

#include <ctype.h>
#include <stdint.h>

#include <algorithm>
#include <map>

#include "base/text/utf_conversion.h"

namespace runtime_base {

namespace {

// Changes ASCII letters and nothing else, so the bytes of a multi-byte UTF-8 character pass
// through unaltered.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The position of `needle` (lower-case ASCII) in `text` from `from`, ignoring ASCII case.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  // The needle's size is added to the index, not subtracted from the text's size, so the unsigned
  // arithmetic cannot wrap below zero.
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// A character reference's code point; NUL, surrogates and values past the last code point become
// the replacement character.
void AppendUtf8(uint32_t code_point, std::string* out) {
  // The decoder caps overlong numbers at 0x110000, which lands here and becomes U+FFFD like the
  // other invalid values.
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = 0xFFFD;
  }
  base::AppendCodePointAsUtf8(code_point, out);
}

// One tag: its lower-case name, whether it closes, and its attributes (names lower-case).
struct Tag {
  std::string name;
  bool closing = false;
  std::map<std::string, std::string> attributes;
};

// Reads the tag that starts at `markup[*pos]` ('<'); false when no tag starts there.
bool ReadTag(std::string_view markup, size_t* pos, Tag* tag) {
  // Works on a local index: on false the caller's position is unchanged, and the caller then keeps
  // the '<' as text.
  size_t i = *pos + 1;
  if (i < markup.size() && markup[i] == '/') {
    tag->closing = true;
    ++i;
  }
  const size_t name_start = i;
  while (i < markup.size() &&
         (isalnum(static_cast<unsigned char>(markup[i])) || markup[i] == '-')) {
    tag->name.push_back(Lower(markup[i]));
    ++i;
  }
  // The emptiness test comes first because name_start may lie at the end of the input. A name has
  // to begin with a letter, so the '<' of "a < b" starts no tag.
  if (i == name_start || !isalpha(static_cast<unsigned char>(markup[name_start]))) return false;
  while (i < markup.size() && markup[i] != '>') {
    // A slash separates attributes just as white space does, so a self-closing tag gains no
    // attribute from it.
    if (IsSpace(markup[i]) || markup[i] == '/') {
      ++i;
      continue;
    }
    std::string name;
    // The name is empty when the attribute begins with '='. The branch below still steps over that
    // sign, so the loop moves on, and the nameless value is dropped.
    while (i < markup.size() && !IsSpace(markup[i]) && markup[i] != '=' && markup[i] != '>' &&
           markup[i] != '/') {
      name.push_back(Lower(markup[i]));
      ++i;
    }
    while (i < markup.size() && IsSpace(markup[i])) ++i;
    std::string value;
    if (i < markup.size() && markup[i] == '=') {
      ++i;
      while (i < markup.size() && IsSpace(markup[i])) ++i;
      if (i < markup.size() && (markup[i] == '"' || markup[i] == '\'')) {
        const char quote = markup[i++];
        // A quoted value may hold '>' and white space. Without its closing quote it runs to the
        // end of the input, and the tag still counts as read.
        const size_t end = markup.find(quote, i);
        const size_t stop = end == std::string_view::npos ? markup.size() : end;
        value = DecodeCharacterReferences(markup.substr(i, stop - i));
        i = end == std::string_view::npos ? stop : stop + 1;
      } else {
        // An unquoted value ends at white space or '>', not at a slash, so src=/lib.js keeps its
        // path whole.
        const size_t start = i;
        while (i < markup.size() && !IsSpace(markup[i]) && markup[i] != '>') ++i;
        value = DecodeCharacterReferences(markup.substr(start, i - start));
      }
    }
    // emplace leaves an existing entry alone, so the first of two attributes with the same name
    // wins.
    if (!name.empty()) tag->attributes.emplace(std::move(name), std::move(value));
  }
  *pos = i < markup.size() ? i + 1 : markup.size();
  return true;
}

// The raw text of an element whose content is not markup, up to its closing tag (consumed).
std::string_view ReadRawText(std::string_view markup, size_t* pos, std::string_view name) {
  // The '>' is left out of the search text, so a closing tag with white space before its '>' is
  // found too. The name has to be lower-case, as FindNoCase expects of its needle.
  const std::string closing = "</" + std::string(name);
  const size_t end = FindNoCase(markup, closing, *pos);
  // An element that is never closed takes the rest of the input as its text.
  const size_t stop = end == std::string_view::npos ? markup.size() : end;
  std::string_view text = markup.substr(*pos, stop - *pos);
  *pos = stop;
  if (end != std::string_view::npos) {
    const size_t close = markup.find('>', stop);
    *pos = close == std::string_view::npos ? markup.size() : close + 1;
  }
  return text;
}

// Holds a run of white space back as one pending space and writes it before the next other
// character. Leading and trailing runs therefore vanish: "\n A &\tB " becomes "A & B".
std::u16string CollapseWhiteSpace(std::string_view text) {
  std::string collapsed;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      // Stays false while nothing has been written, which is what drops leading white space.
      space = !collapsed.empty();
      continue;
    }
    if (space) collapsed.push_back(' ');
    space = false;
    collapsed.push_back(c);
  }
  return base::ConvertUtf8ToWide(base::StringSpan(collapsed.data(), collapsed.size()));
}

// A missing or empty type counts as script. The comparison ignores ASCII case but takes the whole
// value, so a type with parameters after it does not match.
bool IsScriptType(const Tag& tag) {
  auto type = tag.attributes.find("type");
  if (type == tag.attributes.end() || type->second.empty()) return true;
  std::string lower;
  for (char c : type->second) lower.push_back(Lower(c));
  return lower == "text/javascript" || lower == "application/javascript" || lower == "module";
}

}  // namespace

std::string DecodeCharacterReferences(std::string_view text) {
  // The transparent comparator lets a string_view be looked up without building a string. Names
  // match by exact case.
  static const std::map<std::string, uint32_t, std::less<>> kNamed = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    const size_t semicolon = text.find(';', amp);
    // The limit leaves at most nine characters between '&' and ';', so an ampersand far from the
    // next semicolon is plain text.
    if (semicolon == std::string_view::npos || semicolon - amp > 10) {
      out.push_back('&');
      // Moves past the ampersand alone, so a reference right behind it is still found. In "& &lt;"
      // the first '&' pairs with the semicolon, matches no name and is kept; the second then
      // decodes to '<'.
      i = amp + 1;
      continue;
    }
    std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
    uint32_t code_point = 0;
    bool known = false;
    if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      std::string_view digits = name.substr(hex ? 2 : 1);
      // A bare "#" or "#x" has no digits and stays as written.
      known = !digits.empty();
      for (char c : digits) {
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0) {
          known = false;
          break;
        }
        code_point = code_point * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        // Capping just past the last code point keeps the next multiplication within 32 bits, and
        // the value remains invalid whatever digits follow.
        if (code_point > 0x10FFFF) code_point = 0x110000;
      }
    } else if (auto found = kNamed.find(name); found != kNamed.end()) {
      code_point = found->second;
      known = true;
    }
    if (!known) {
      out.push_back('&');
      i = amp + 1;
      continue;
    }
    AppendUtf8(code_point, &out);
    i = semicolon + 1;
  }
  return out;
}

DocumentOutline ReadDocumentOutline(std::string_view markup) {
  DocumentOutline outline;
  size_t pos = 0;
  // The line breaks before `counted`.
  int32_t lines = 0;
  size_t counted = 0;
  while (pos < markup.size()) {
    const size_t open = markup.find('<', pos);
    const size_t text_end = open == std::string_view::npos ? markup.size() : open;
    outline.text += DecodeCharacterReferences(markup.substr(pos, text_end - pos));
    pos = text_end;
    if (pos >= markup.size()) break;
    // The search for the end starts behind the four opening characters; an unclosed comment
    // swallows the rest.
    if (markup.substr(pos, 4) == "<!--") {
      const size_t end = markup.find("-->", pos + 4);
      pos = end == std::string_view::npos ? markup.size() : end + 3;
      continue;
    }
    if (markup.substr(pos, 2) == "<!" || markup.substr(pos, 2) == "<?") {
      const size_t end = markup.find('>', pos);
      pos = end == std::string_view::npos ? markup.size() : end + 1;
      continue;
    }
    Tag tag;
    size_t after = pos;
    // Nothing was read as a tag, so the '<' goes to the text and scanning resumes one character
    // later.
    if (!ReadTag(markup, &after, &tag)) {
      outline.text.push_back('<');
      pos += 1;
      continue;
    }
    pos = after;
    if (tag.closing) continue;
    if (tag.name == "script") {
      // The lines before the script's text, counted on from where the last count stopped.
      lines +=
          static_cast<int32_t>(std::count(markup.begin() + counted, markup.begin() + pos, '\n'));
      // Remembering where counting stopped means that no part of the markup is counted twice,
      // however many scripts there are.
      counted = pos;
      const int32_t first_line = lines;
      // The content is consumed before the type is checked, so the body of a skipped script is not
      // scanned as markup.
      std::string_view source = ReadRawText(markup, &pos, "script");
      if (!IsScriptType(tag)) continue;
      DocumentItem item;
      item.kind = DocumentItem::Kind::kScript;
      auto src = tag.attributes.find("src");
      item.has_src = src != tag.attributes.end();
      // A script with a src keeps no inline text, even when the element has some.
      if (item.has_src)
        item.src = src->second;
      else
        item.text = std::string(source);
      item.line = first_line;
      outline.items.push_back(std::move(item));
    } else if (tag.name == "title" || tag.name == "textarea" || tag.name == "style") {
      // Style content is read and dropped, while a textarea's content joins the document's text.
      std::string_view raw = ReadRawText(markup, &pos, tag.name);
      if (tag.name == "title") {
        // An empty first title still sets the optional, so a later title does not replace it.
        // References are decoded first, so a space written as a reference collapses too.
        if (!outline.title) outline.title = CollapseWhiteSpace(DecodeCharacterReferences(raw));
      } else if (tag.name == "textarea") {
        outline.text += DecodeCharacterReferences(raw);
      }
    } else if (tag.name == "iframe" || tag.name == "frame") {
      DocumentItem item;
      item.kind = DocumentItem::Kind::kFrame;
      auto src = tag.attributes.find("src");
      item.has_src = src != tag.attributes.end();
      if (item.has_src) item.src = src->second;
      auto srcdoc = tag.attributes.find("srcdoc");
      item.has_srcdoc = srcdoc != tag.attributes.end();
      if (item.has_srcdoc) item.srcdoc = srcdoc->second;
      outline.items.push_back(std::move(item));
      // What stands between the iframe's tags is fallback content; skipping it keeps its text and
      // elements out of the outline.
      if (tag.name == "iframe") ReadRawText(markup, &pos, "iframe");
    }
  }
  return outline;
}

}  // namespace runtime_base
