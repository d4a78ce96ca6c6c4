// The name checks of the XML productions the document's factories and the element's attribute
// methods rest on: valid names, qualified names split into prefix and local name, and the
// namespace rules of validate and extract.

#include <stdint.h>

#include <unicode/uchar.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/string_concatenation.h"

namespace engine {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The colon counts as a start character here, so the unsplit name check takes names such as
// "a:b:c"; only the qualified-name parser gives colons a meaning.
bool IsAsciiNameStart(char16_t c) { return IsAsciiLetter(c) || c == ':' || c == '_'; }

bool IsAsciiNameChar(char16_t c) {
  return IsAsciiNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Compatibility and font decompositions, and the compatibility block, are no name characters.
bool IsExcludedNameChar(uint32_t c) {
  // The range is refused by number alone, before the decomposition lookup.
  if (c >= 0xF900 && c <= 0xFFFD) return true;
  int32_t type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE);
  return type == U_DT_COMPAT || type == U_DT_FONT;
}

// The code point at `*i` (a surrogate pair joined), advancing `*i` past it.
uint32_t NextCodePoint(const RefString& text, uint32_t* i) {
  char16_t unit = text[*i];
  ++*i;
  // A surrogate without its partner, at the end of the text or before some other unit, comes back
  // as itself. Its general category is surrogate, so both name checks refuse it. A pair is joined:
  // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the index moves by two.
  if (unit >= 0xD800 && unit <= 0xDBFF && *i < text.Length()) {
    char16_t low = text[*i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*i;
      return 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (uint32_t{low} - 0xDC00);
    }
  }
  return unit;
}

// One character as text, for messages.
RefString CodePointText(uint32_t c) {
  if (c < 0x10000) {
    char16_t unit = static_cast<char16_t>(c);
    return MakeRefString16(&unit, 1);
  }
  // The reverse of the joining above: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
  // D83D and lower ten bits 0x200 give DE00.
  char16_t units[2] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                       static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
  return MakeRefString16(units, 2);
}


void Report(BindingErrorState* errors, int32_t code, const char* before, const RefString& name,
            const char* after) {
  RefString message;
  MakeConcatenatedString(CStringPart{before} + name + after, &message);
  errors->ThrowDomException(code, message);
}

// The four namespace rules of validate and extract; true when none fails.
bool NamespaceRulesHold(const InternedString& prefix, const InternedString& local_name,
                        const InternedString& namespace_uri) {
  const DomNames& names = GetDomNames();
  // Made on the first call and never deleted, so later calls share one interned string and no
  // destructor runs at exit.
  static const InternedString* const kXml = new InternedString("xml");
  bool prefix_is_xmlns = prefix == names.xmlns_prefix;
  // An unprefixed name must carry a null prefix, not merely an empty one, to be recognised here;
  // the parser below hands out exactly that.
  bool name_is_xmlns = prefix.IsNull() && local_name == names.xmlns_prefix;
  // A prefix needs a namespace: "a:b" without one fails, while plain "b" passes.
  if (!prefix.string().IsEmpty() && namespace_uri.string().IsEmpty()) return false;
  if (prefix == *kXml && !(namespace_uri == names.xml_namespace)) return false;
  if ((prefix_is_xmlns || name_is_xmlns) && !(namespace_uri == names.xmlns_namespace)) {
    return false;
  }
  // The converse of the rule before: in the xmlns namespace only "xmlns" itself and "xmlns:..."
  // names may live, so a plain "a" there fails.
  if (namespace_uri == names.xmlns_namespace && !prefix_is_xmlns && !name_is_xmlns) return false;
  return true;
}

}  // namespace

// Name checks. ------------------------------------------------------------------------------------

bool IsValidNameStartChar(uint32_t c) {
  if (c == ':' || c == '_') return true;
  // These are modifier letters, a category the switch below leaves out. They may begin a name,
  // while other modifier letters are accepted only from the second character on.
  if (c == 0x06E5 || c == 0x06E6 || (c >= 0x02BB && c <= 0x02C1) || c == 0x0559) return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_OTHER_LETTER:
    case U_LETTER_NUMBER:
      return !IsExcludedNameChar(c);
    default:
      return false;
  }
}

bool IsValidNameChar(uint32_t c) {
  if (IsValidNameStartChar(c)) return true;
  // U+00B7 and U+0387 are punctuation by category, so the switch would refuse them; they are let
  // through by number, as '-' and '.' are.
  if (c == '-' || c == '.' || c == 0x00B7 || c == 0x0387) return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_MODIFIER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
      return !IsExcludedNameChar(c);
    default:
      return false;
  }
}

bool Document::IsValidName(const RefString& name) {
  uint32_t n = name.Length();
  if (n == 0) return false;
  // Fast path: a plain ASCII name is accepted without any Unicode lookup. Failing it settles
  // nothing, since the name may hold other letters, so the slow path starts again at the first
  // character.
  bool ascii = IsAsciiNameStart(name[0]);
  for (uint32_t i = 1; ascii && i < n; ++i) ascii = IsAsciiNameChar(name[i]);
  if (ascii) return true;
  uint32_t i = 0;
  if (!IsValidNameStartChar(NextCodePoint(name, &i))) return false;
  while (i < n) {
    if (!IsValidNameChar(NextCodePoint(name, &i))) return false;
  }
  return true;
}

// The outputs are written only on success; on failure they keep their old values and the reason is
// in the error state.
bool Document::ParseQualifiedName(const RefString& qualified_name, InternedString* prefix,
                                  InternedString* local_name, BindingErrorState* errors) {
  uint32_t n = qualified_name.Length();
  if (n == 0) {
    errors->ThrowDomException(kInvalidCharacterErrorCode, "The qualified name is empty.");
    return false;
  }
  int32_t colon = -1;
  bool at_start = true;
  uint32_t i = 0;
  while (i < n) {
    // The index is taken before the character is read, so that the colon's own position can be
    // stored.
    uint32_t at = i;
    uint32_t c = NextCodePoint(qualified_name, &i);
    // Colons are handled before the character check, which would accept one as a valid start
    // character.
    if (c == ':') {
      if (colon >= 0) {
        Report(errors, kNamespaceErrorCode, "The qualified name '", qualified_name,
               "' contains more than one colon.");
        return false;
      }
      colon = static_cast<int32_t>(at);
      // The local name must begin like a name too: "a:1" fails on '1', although "a1" is fine.
      at_start = true;
      continue;
    }
    bool valid = at_start ? IsValidNameStartChar(c) : IsValidNameChar(c);
    at_start = false;
    if (!valid) {
      RefString message;
      MakeConcatenatedString(CStringPart{"The qualified name '"} + qualified_name +
                                 "' contains the invalid character '" + CodePointText(c) + "'.",
                             &message);
      errors->ThrowDomException(kInvalidCharacterErrorCode, message);
      return false;
    }
  }
  // Reached only when every character was valid, so ":1" reports the character and ":a" the empty
  // prefix. Without a colon the value is -1, which matches neither test because the name is not
  // empty here.
  if (colon == 0 || colon == static_cast<int32_t>(n) - 1) {
    Report(errors, kNamespaceErrorCode, "The qualified name '", qualified_name,
           colon == 0 ? "' has an empty prefix." : "' has an empty local name.");
    return false;
  }
  if (colon < 0) {
    *prefix = InternedString();
    *local_name = InternedString(qualified_name);
    return true;
  }
  uint32_t split = static_cast<uint32_t>(colon);
  RefString text = qualified_name;
  std::u16string units;
  // The units are copied into one contiguous buffer so that both halves can be cut from it.
  // Positions count UTF-16 units, as the colon's does: "ab:c" has length 4 and split 2, giving 2
  // units from 0 and 1 unit from 3.
  for (uint32_t j = 0; j < n; ++j) units.push_back(text[j]);
  *prefix = InternedString(MakeRefString16(units.data(), split));
  *local_name = InternedString(MakeRefString16(units.data() + split + 1, n - split - 1));
  return true;
}

QualifiedName* Document::ValidateQualifiedNameForNamespace(const RefString& namespace_uri,
                                                           const RefString& qualified_name,
                                                           BindingErrorState* errors) {
  InternedString prefix;
  InternedString local_name;
  if (!ParseQualifiedName(qualified_name, &prefix, &local_name, errors)) return nullptr;
  // An empty namespace string is turned into the null namespace, so both spellings meet the same
  // rules and yield the same name.
  InternedString ns = namespace_uri.IsEmpty() ? InternedString() : InternedString(namespace_uri);
  if (!NamespaceRulesHold(prefix, local_name, ns)) {
    RefString message;
    MakeConcatenatedString(CStringPart{"The namespace '"} + namespace_uri +
                               "' is not valid for the qualified name '" + qualified_name + "'.",
                           &message);
    errors->ThrowDomException(kNamespaceErrorCode, message);
    return nullptr;
  }
  return QualifiedName::Create(prefix, local_name, ns);
}

// Tests only how the parts fit together: the characters are not checked again, and no error is
// reported.
bool Document::IsQualifiedNameConsistent(const QualifiedName* name) {
  return NamespaceRulesHold(name->prefix(), name->local_name(), name->namespace_uri());
}

}  // namespace engine
