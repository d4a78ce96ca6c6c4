/*
 * Turns a directive value into a set of type/subtype strings and answers lookups and list
 * comparisons from that set. The constructor widens the text to UTF-16 and parses it in one pass,
 * sending malformed entries to the policy while the good ones still go in. Lookups and comparisons
 * afterwards only read the set, with no case folding and no wildcards.
 */
#include "engine/html/csp/csp_media_type_list.h"

#include <string>

#include "base/check/check.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// The token characters of media types: letters, digits and !#$%&'*+-.^_`|~.
bool IsMediaTypeCharacter(char16_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

}  // namespace

CspMediaTypeList* CspMediaTypeList::Create(const RefString& name, const RefString& value,
                                           CspPolicyHooks* policy) {
  return MakeGarbageCollected<CspMediaTypeList>(name, value, policy);
}

CspMediaTypeList::CspMediaTypeList(const RefString& name, const RefString& value,
                                   CspPolicyHooks* policy)
    : CspDirective(name, value, policy) {
  std::u16string units = CspWidenText(value);
  Parse(units.data(), units.data() + units.size());
}

CspMediaTypeList::~CspMediaTypeList() = default;

void CspMediaTypeList::Parse(const char16_t* begin, const char16_t* end) {
  // Only a value of no characters at all is reported as empty, with a null entry; one of blanks
  // alone passes this test and leaves through the return below without a report.
  if (begin == end) {
    policy()->ReportInvalidMediaType(RefString());
    return;
  }
  const char16_t* position = begin;
  for (;;) {
    while (position < end && IsCspWhitespace(*position)) ++position;
    if (position == end) return;
    const char16_t* entry = position;
    // type "/" subtype, then the end or whitespace.
    const char16_t* type_end = position;
    while (type_end < end && IsMediaTypeCharacter(*type_end)) ++type_end;
    bool well_formed = false;
    position = type_end;
    // For "a/b/c" the subtype stops at the second slash, which is neither the end nor whitespace,
    // so the entry is malformed; "a/" fails because its subtype has no characters.
    if (type_end > entry && type_end < end && *type_end == '/') {
      const char16_t* subtype = type_end + 1;
      position = subtype;
      while (position < end && IsMediaTypeCharacter(*position)) ++position;
      well_formed = position > subtype && (position == end || IsCspWhitespace(*position));
    }
    if (!well_formed) {
      // Reported whole: up to the next whitespace.
      while (position < end && !IsCspWhitespace(*position)) ++position;
      policy()->ReportInvalidMediaType(
          MakeRefString16(entry, static_cast<uint32_t>(position - entry)));
      continue;
    }
    RefString type = MakeRefString16(entry, static_cast<uint32_t>(position - entry));
    types_.Add(type.record());
  }
}

bool CspMediaTypeList::Allows(const RefString& type) const {
  // A null string is refused before its record is looked up.
  return !type.IsNull() && types_.Contains(type.record());
}

CspMediaTypeSet CspMediaTypeList::IntersectTypes(const CspMediaTypeSet& types) const {
  CspMediaTypeSet result;
  types_.ForEach([&](const auto& bucket) {
    if (types.Contains(bucket.key)) result.Add(bucket.key);
  });
  return result;
}

bool CspMediaTypeList::Subsumes(const std::vector<const CspMediaTypeList*>& others) const {
  KILN_CHECK(!others.empty(), "media-type subsumption needs another list");
  // Intersecting the first list with itself copies its set, which each further list then narrows:
  // "a/b c/d" and "a/b e/f" leave just a/b. An empty result is subsumed by any list.
  CspMediaTypeSet common = others[0]->IntersectTypes(others[0]->types_);
  for (size_t i = 1; i < others.size(); ++i) common = others[i]->IntersectTypes(common);
  if (types_.size() == 0) return common.size() == 0;
  bool subsumed = true;
  common.ForEach([&](const auto& bucket) {
    if (!types_.Contains(bucket.key)) subsumed = false;
  });
  return subsumed;
}

}  // namespace engine
