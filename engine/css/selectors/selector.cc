/*
 * Turns pseudo names into type numbers, manages the reference behind each record's value pointer,
 * and answers questions about finished selectors: specificity, link state, features used and text.
 * Names go through a binary search over static tables and then prefix tests, and SetPseudoName
 * checks the result against the record's match kind. The setters switch a record to a counted
 * extra-data block when a plain value is not enough. Release and CopyFrom read the flag word to
 * learn what the untyped pointer refers to, so flags and value must change together. The queries
 * walk forward from a given record to the end-of-complex bit, and some also descend into nested
 * lists.
 */
#include "engine/css/selectors/selector.h"

#include <string.h>

#include <new>

#include "base/check/check.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

// Tested only after the table lookup has failed, so a table entry takes precedence over the prefix
// rule.
const char kVendorPseudoPrefix[] = "-vendor-";
const char kInternalPseudoPrefix[] = "-internal-";

namespace {

// One row of a lookup table. The type is kept in 8 bits, the width of the pseudo type field in a
// record's flag word, so enum values must stay below 256.
struct PseudoNameEntry {
  const char* name;
  uint8_t type;
};

// Sorted by name (strcmp order) for binary search.
constexpr PseudoNameEntry kPlainPseudoNames[] = {
    {"active", kPseudoActive},
    {"after", kPseudoAfter},
    {"any-link", kPseudoAnyLink},
    {"autofill", kPseudoAutofill},
    {"backdrop", kPseudoBackdrop},
    {"before", kPseudoBefore},
    {"checked", kPseudoChecked},
    {"content", kPseudoContent},
    {"corner-present", kPseudoCornerPresent},
    {"cue", kPseudoCue},
    {"decrement", kPseudoDecrement},
    {"default", kPseudoDefault},
    {"defined", kPseudoDefined},
    {"disabled", kPseudoDisabled},
    {"double-button", kPseudoDoubleButton},
    {"drag", kPseudoDrag},
    {"empty", kPseudoEmpty},
    {"enabled", kPseudoEnabled},
    {"end", kPseudoEnd},
    {"first", kPseudoFirstPage},
    {"first-child", kPseudoFirstChild},
    {"first-letter", kPseudoFirstLetter},
    {"first-line", kPseudoFirstLine},
    {"first-of-type", kPseudoFirstOfType},
    {"focus", kPseudoFocus},
    {"focus-within", kPseudoFocusWithin},
    {"full-page-media", kPseudoFullPageMedia},
    {"full-screen", kPseudoFullScreen},
    {"full-screen-ancestor", kPseudoFullScreenAncestor},
    {"fullscreen", kPseudoFullScreen},
    {"future", kPseudoFuture},
    {"horizontal", kPseudoHorizontal},
    {"host", kPseudoHost},
    {"host-has-appearance", kPseudoHostHasAppearance},
    {"hover", kPseudoHover},
    {"in-range", kPseudoInRange},
    {"increment", kPseudoIncrement},
    {"indeterminate", kPseudoIndeterminate},
    {"invalid", kPseudoInvalid},
    {"last-child", kPseudoLastChild},
    {"last-of-type", kPseudoLastOfType},
    {"left", kPseudoLeftPage},
    {"link", kPseudoLink},
    {"list-box", kPseudoListBox},
    {"modal", kPseudoModal},
    {"no-button", kPseudoNoButton},
    {"only-child", kPseudoOnlyChild},
    {"only-of-type", kPseudoOnlyOfType},
    {"optional", kPseudoOptional},
    {"out-of-range", kPseudoOutOfRange},
    {"past", kPseudoPast},
    {"paused", kPseudoPaused},
    {"placeholder", kPseudoPlaceholder},
    {"placeholder-shown", kPseudoPlaceholderShown},
    {"playing", kPseudoPlaying},
    {"read-only", kPseudoReadOnly},
    {"read-write", kPseudoReadWrite},
    {"required", kPseudoRequired},
    {"resizer", kPseudoResizer},
    {"right", kPseudoRightPage},
    {"root", kPseudoRoot},
    {"scope", kPseudoScope},
    {"scrollbar", kPseudoScrollbar},
    {"scrollbar-button", kPseudoScrollbarButton},
    {"scrollbar-corner", kPseudoScrollbarCorner},
    {"scrollbar-thumb", kPseudoScrollbarThumb},
    {"scrollbar-track", kPseudoScrollbarTrack},
    {"scrollbar-track-piece", kPseudoScrollbarTrackPiece},
    {"selection", kPseudoSelection},
    {"shadow", kPseudoShadow},
    {"single-button", kPseudoSingleButton},
    {"spatial-navigation-focus", kPseudoSpatialNavigationFocus},
    {"start", kPseudoStart},
    {"target", kPseudoTarget},
    {"unresolved", kPseudoUnresolved},
    {"valid", kPseudoValid},
    {"vertical", kPseudoVertical},
    {"visited", kPseudoVisited},
    {"window-inactive", kPseudoWindowInactive},
};
constexpr uint32_t kPlainPseudoNameCount = sizeof(kPlainPseudoNames) / sizeof(kPlainPseudoNames[0]);
// Adding or removing a name means changing this number too. A row put in the wrong place still
// compiles, but the binary search may then miss it or its neighbours.
static_assert(kPlainPseudoNameCount == 79);

// Names written with parentheses, in the same strcmp order. "cue" and "host" stand in both tables
// with the same type, so has_arguments decides which spellings are accepted, not what they mean.
constexpr PseudoNameEntry kFunctionalPseudoNames[] = {
    {"any", kPseudoAny},
    {"cue", kPseudoCue},
    {"host", kPseudoHost},
    {"host-context", kPseudoHostContext},
    {"lang", kPseudoLang},
    {"not", kPseudoNot},
    {"nth-child", kPseudoNthChild},
    {"nth-last-child", kPseudoNthLastChild},
    {"nth-last-of-type", kPseudoNthLastOfType},
    {"nth-of-type", kPseudoNthOfType},
    {"slotted", kPseudoSlotted},
};
// FindPseudoTypeInTables passes the literal 11 as this table's size; update both together.
static_assert(sizeof(kFunctionalPseudoNames) / sizeof(kFunctionalPseudoNames[0]) == 11);

// Compares an entry's name with characters of either width: <0, 0 or >0 as strcmp does.
template <typename Unit>
int CompareEntry(const char* entry, const Unit* characters, uint32_t length) {
  // The entry ends in NUL while the characters are counted, so the entry's end has to be noticed
  // inside the loop. Entry "first" against "first-child" reaches its NUL at index 5 and sorts
  // lower, giving -1.
  for (uint32_t i = 0; i < length; ++i) {
    char16_t e = static_cast<uint8_t>(entry[i]);
    if (e == 0) return -1;
    char16_t c = characters[i];
    if (e != c) return e < c ? -1 : 1;
  }
  // All characters matched, so the entry has at least `length` characters and this read stays
  // within it. Entry "first-child" against "first" has '-' here and sorts higher, giving 1.
  return entry[length] == 0 ? 0 : 1;
}

// Binary search over the half-open range [low, high). An entry that sorts below the name moves low
// past it, otherwise high comes down to it, so the range shrinks on each pass and an absent name
// ends with low == high.
template <typename Unit>
uint32_t FindInTable(const PseudoNameEntry* table, uint32_t count, const Unit* characters,
                     uint32_t length) {
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    uint32_t middle = (low + high) / 2;
    int order = CompareEntry(table[middle].name, characters, length);
    if (order == 0) return table[middle].type;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return kPseudoUnknown;
}

// Compares case-sensitively, character by character. A name equal to the prefix alone also passes.
bool StartsWith(const RefString& name, const char* prefix) {
  uint32_t length = static_cast<uint32_t>(strlen(prefix));
  if (name.Length() < length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (name[i] != static_cast<char16_t>(prefix[i])) return false;
  }
  return true;
}

// The types that SetPseudoName accepts only on a record of the pseudo-element kind. A new
// pseudo-element type must be added here, or it is treated as a pseudo-class and its "::" form
// resolves to unknown.
bool IsPseudoElementType(uint32_t type) {
  if (IsScrollbarPseudoElement(type)) return true;
  switch (type) {
    case kPseudoFirstLine:
    case kPseudoFirstLetter:
    case kPseudoBefore:
    case kPseudoAfter:
    case kPseudoBackdrop:
    case kPseudoPlaceholder:
    case kPseudoSelection:
    case kPseudoVendorElement:
    case kPseudoInternalElement:
    case kPseudoCue:
    case kPseudoShadow:
    case kPseudoContent:
    case kPseudoSlotted:
      return true;
    default:
      return false;
  }
}

// Looks at the local name alone, so a star with a namespace prefix is universal too and adds
// nothing to specificity.
bool IsUniversalLocalName(const QualifiedName* name) {
  return name->local_name().string().EqualsCString("*");
}

// Appends the text as it is, without escaping; a null string adds nothing. AppendIdentifier is the
// variant for names that must be escaped to parse back.
void AppendRefString(const RefString& text, StringAccumulator* out) {
  if (!text.IsNull()) out->AppendSpan(RefStringSpan::FromRefString(text));
}

void AppendIdentifier(const RefString& text, StringAccumulator* out) {
  if (text.IsNull()) return;
  SerializeStyleIdentifier(RefStringSpan::FromRefString(text), out);
}

void AppendDecimal(int64_t value, StringAccumulator* out) {
  // The longest 64-bit value, "-9223372036854775808", takes 20 characters and the terminating NUL,
  // so 24 bytes are enough.
  char digits[24];
  snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(value));
  out->AppendCString(digits);
}

// The normalised An+B text ("2n+1", "-1n+3", "0").
void AppendAnPlusB(int32_t a, int32_t b, StringAccumulator* out) {
  if (a == 0) {
    AppendDecimal(b, out);
    return;
  }
  AppendDecimal(a, out);
  out->AppendByte('n');
  // A negative b brings its own minus sign, so only a positive one needs a '+': a=2, b=-1 gives
  // "2n-1", while a=2, b=0 stops at "2n".
  if (b == 0) return;
  if (b > 0) out->AppendByte('+');
  AppendDecimal(b, out);
}

// A null prefix means that none is written, not even the bar. The star is appended directly
// because identifier serialization would escape it, and an escaped star no longer means any
// namespace.
void AppendNamePrefix(const InternedString& prefix, StringAccumulator* out) {
  if (prefix.IsNull()) return;
  if (prefix.string().EqualsCString("*")) {
    out->AppendByte('*');
  } else {
    AppendIdentifier(prefix.string(), out);
  }
  out->AppendByte('|');
}

// The text of one compound (the records from `first` while the relation is 0); `*stop` is the
// record the walk ended on.
void SerializeCompound(const Selector* first, StringAccumulator* out, const Selector** stop) {
  // A type selector is the first record of its compound, so it is handled before the loop, whose
  // switch passes over kMatchTag. An implicit one was not in the source text and is left out.
  if (first->match() == kMatchTag && !first->IsImplicitTag()) {
    QualifiedName* name = first->TagName();
    AppendNamePrefix(name->prefix(), out);
    if (IsUniversalLocalName(name)) {
      out->AppendByte('*');
    } else {
      AppendIdentifier(name->local_name().string(), out);
    }
  }
  const Selector* record = first;
  while (true) {
    switch (record->match()) {
      case kMatchId:
        out->AppendByte('#');
        AppendIdentifier(record->SerializingValue(), out);
        break;
      case kMatchClass:
        out->AppendByte('.');
        AppendIdentifier(record->SerializingValue(), out);
        break;
      case kMatchPseudoClass:
      case kMatchPagePseudoClass: {
        out->AppendByte(':');
        AppendRefString(record->SerializingValue(), out);
        uint32_t type = record->pseudo_type();
        // Relies on the four nth types being consecutive in the enum (10 to 13). Their numbers
        // live in extra data, so such a record must have been through SetNth before it is
        // serialized.
        if (type >= kPseudoNthChild && type <= kPseudoNthLastOfType) {
          out->AppendByte('(');
          AppendAnPlusB(record->extra_data()->nth_a(), record->extra_data()->nth_b(), out);
          out->AppendByte(')');
        } else if (type == kPseudoLang) {
          out->AppendByte('(');
          if (record->HasExtraData()) AppendRefString(record->extra_data()->argument(), out);
          out->AppendByte(')');
        }
        break;
      }
      case kMatchPseudoElement:
        out->AppendCString("::");
        AppendRefString(record->SerializingValue(), out);
        break;
      case kMatchAttributeExact:
      case kMatchAttributeSet:
      case kMatchAttributeHyphen:
      case kMatchAttributeList:
      case kMatchAttributeContain:
      case kMatchAttributeBegin:
      case kMatchAttributeEnd: {
        const SelectorExtraData* data = record->extra_data();
        out->AppendByte('[');
        AppendNamePrefix(data->attribute()->prefix(), out);
        AppendIdentifier(data->attribute()->local_name().string(), out);
        // Indexed by match kind minus kMatchAttributeExact, so the order must follow the enum:
        // kMatchAttributeHyphen is 9, 9 - 7 = 2, which gives "|=". The empty entry holds the place
        // of the presence-only kind, which writes no operator.
        static const char* const kOperators[] = {"=", "", "|=", "~=", "*=", "^=", "$="};
        if (record->match() != kMatchAttributeSet) {
          out->AppendCString(kOperators[record->match() - kMatchAttributeExact]);
          SerializeStyleString(RefStringSpan::FromRefString(data->serializing_value()), out);
          // Flag 1 is written as the " i" modifier, which asks for a case-insensitive comparison
          // of the value.
          if (data->attribute_flag() == 1) out->AppendCString(" i");
        }
        out->AppendByte(']');
        break;
      }
      default:
        break;
    }
    // Applies to whatever kind of record carries a list. Each nested selector goes through
    // SerializeText again, so recursion here is as deep as the lists are nested, not as long as
    // the selector.
    if (const SelectorList* nested = record->NestedList()) {
      out->AppendByte('(');
      bool first_complex = true;
      for (const Selector* s = nested->First(); s != nullptr; s = SelectorArray::NextComplex(s)) {
        if (!first_complex) out->AppendByte(',');
        first_complex = false;
        RefString text = Selector::SerializeText(s, RefString());
        AppendRefString(text, out);
      }
      out->AppendByte(')');
    }
    // The compound ends at the first record with a nonzero relation, or at the last record of the
    // complex selector. Either way `record` stays on that closing record, whose relation the
    // caller needs.
    if (record->relation() != kRelationSubSelector || record->IsLastInComplexSelector()) break;
    ++record;
  }
  *stop = record;
}

// The implicit relations fall to the empty string because no combinator was written for them: a
// "div" compound and a "::placeholder" compound joined by one read "div::placeholder".
const char* SeparatorOf(uint32_t relation) {
  switch (relation) {
    case kRelationDescendant:
      return " ";
    case kRelationChild:
      return " > ";
    case kRelationDirectAdjacent:
      return " + ";
    case kRelationIndirectAdjacent:
      return " ~ ";
    case kRelationShadowPiercing:
      return " >>> ";
    case kRelationDeep:
      return " /deep/ ";
    default:
      return "";
  }
}

// Walks a complex selector and every nested list under it; `test` says whether a record counts.
template <typename Test>
bool AnyRecord(const Selector* first, const Test& test) {
  // Combinators do not stop this walk; it covers each compound up to the end-of-complex bit. A
  // record is tested before its nested lists, and the first hit ends the search at every level.
  for (const Selector* record = first;; ++record) {
    if (test(*record)) return true;
    if (const SelectorList* nested = record->NestedList()) {
      for (const Selector* s = nested->First(); s != nullptr; s = SelectorArray::NextComplex(s)) {
        if (AnyRecord(s, test)) return true;
      }
    }
    if (record->IsLastInComplexSelector()) return false;
  }
}

}  // namespace

// The range test needs the scrollbar parts to stay consecutive in the enum (47 to 52). The
// resizer, 44, lies outside that run and is tested by itself.
bool IsScrollbarPseudoElement(uint32_t type) {
  return type == kPseudoResizer || (type >= kPseudoScrollbar && type <= kPseudoScrollbarTrackPiece);
}

uint32_t FindPseudoTypeInTables(const RefString& name, bool has_arguments) {
  if (name.IsNull()) return kPseudoUnknown;
  // An interned name has the width of the first text that made its record, so a name spelled in
  // 8-bit characters may still come in a 16-bit record: both widths are looked up.
  const PseudoNameEntry* table = has_arguments ? kFunctionalPseudoNames : kPlainPseudoNames;
  uint32_t count = has_arguments ? 11 : kPlainPseudoNameCount;
  uint32_t type = name.Is8Bit()
                      ? FindInTable(table, count, name.record()->Characters8(), name.Length())
                      : FindInTable(table, count, name.record()->Characters16(), name.Length());
  // With the switch off, "defined" resolves as if it had no row in the table. PseudoTypeFromName
  // then tries the prefixes, which it does not match, and reports unknown.
  if (type == kPseudoDefined && !IsStyleSwitchOn(StyleSwitch::kDefinedPseudo))
    return kPseudoUnknown;
  return type;
}

// The has_arguments choice affects only the table step; the prefix tests are the same for both
// forms. A name that fits neither gives kPseudoUnknown.
uint32_t PseudoTypeFromName(const RefString& name, bool has_arguments) {
  uint32_t type = FindPseudoTypeInTables(name, has_arguments);
  if (type != kPseudoUnknown) return type;
  if (StartsWith(name, kVendorPseudoPrefix)) return kPseudoVendorElement;
  if (StartsWith(name, kInternalPseudoPrefix)) return kPseudoInternalElement;
  return kPseudoUnknown;
}

// Being a pseudo-element for parsing does not imply an id here: kPseudoPlaceholder, kPseudoCue and
// kPseudoSlotted, for example, fall to 0.
int32_t PseudoElementIdOf(uint32_t pseudo_type) {
  switch (pseudo_type) {
    case kPseudoFirstLine:
      return 1;
    case kPseudoFirstLetter:
      return 2;
    case kPseudoBefore:
      return 3;
    case kPseudoAfter:
      return 4;
    case kPseudoBackdrop:
      return 5;
    case kPseudoSelection:
      return 6;
    case kPseudoScrollbar:
      return 8;
    case kPseudoScrollbarThumb:
      return 9;
    case kPseudoScrollbarButton:
      return 10;
    case kPseudoScrollbarTrack:
      return 11;
    case kPseudoScrollbarTrackPiece:
      return 12;
    case kPseudoScrollbarCorner:
      return 13;
    case kPseudoResizer:
      return 14;
    default:
      return 0;
  }
}

// Strips up to two leading colons by offsetting into the characters, so "::before", ":before" and
// "before" all give 3. Only the plain table is searched, and a name found there that has no style
// id, such as "hover", gives 0 just like an unknown one.
int32_t PseudoElementIdFromName(const RefString& name) {
  uint32_t skip = 0;
  if (name.Length() >= 2 && name[0] == ':' && name[1] == ':') {
    skip = 2;
  } else if (name.Length() >= 1 && name[0] == ':') {
    skip = 1;
  }
  if (name.IsNull()) return 0;
  uint32_t type = name.Is8Bit()
                      ? FindInTable(kPlainPseudoNames, kPlainPseudoNameCount,
                                    name.record()->Characters8() + skip, name.Length() - skip)
                      : FindInTable(kPlainPseudoNames, kPlainPseudoNameCount,
                                    name.record()->Characters16() + skip, name.Length() - skip);
  if (type == kPseudoDefined && !IsStyleSwitchOn(StyleSwitch::kDefinedPseudo)) return 0;
  return PseudoElementIdOf(type);
}

// Solves position = a*n + b for some n >= 0. With 2n+1, position 5 passes since 5 >= 1 and (5 - 1)
// % 2 is 0. With -1n+3, positions 1, 2 and 3 pass and 4 fails the p <= b test. The work is done in
// 64 bits so that neither p - b nor -a can overflow at the ends of the 32-bit range.
bool SelectorExtraData::MatchesAnPlusB(int32_t position) const {
  int64_t a = nth_.a;
  int64_t b = nth_.b;
  int64_t p = position;
  // Handled first because a is the divisor below; a zero there would be a division by zero.
  if (a == 0) return p == b;
  if (a > 0) return p >= b && (p - b) % a == 0;
  return p <= b && (b - p) % (-a) == 0;
}

// Returns a block with a count of 1, owned by the caller. Both values start out equal, and
// StoreValue separates them when case matters.
SelectorExtraData* SelectorExtraData::Create(const RefString& value) {
  void* memory =
      runtime_base::PartitionedAllocator::Allocate(sizeof(SelectorExtraData), "SelectorExtraData");
  SelectorExtraData* data = new (memory) SelectorExtraData();
  data->matching_value_ = value;
  data->serializing_value_ = value;
  // The attribute pointer is never left null, so Release can drop it without a test and
  // SetAttribute can replace it the same way.
  data->attribute_ = QualifiedName::AnyName();
  QualifiedName::AddReference(data->attribute_);
  return data;
}

// Drops one reference and tears the block down only when the last one goes. The names are raw
// counted pointers that the destructor does not release, so they must be given up before it runs.
void SelectorExtraData::Release(SelectorExtraData* data) {
  if (data == nullptr || --data->count_ > 0) return;
  if (data->nested_ != nullptr) {
    // AttachNestedList builds the list with placement new in its own allocation, so destruction
    // and freeing are two separate steps here. The destructor in turn destroys the nested array.
    data->nested_->~SelectorList();
    runtime_base::PartitionedAllocator::Free(data->nested_);
  }
  QualifiedName::Release(data->attribute_);
  if (data->written_tag_ != nullptr) QualifiedName::Release(data->written_tag_);
  data->~SelectorExtraData();
  runtime_base::PartitionedAllocator::Free(data);
}

// Drops the one reference the record holds, choosing the type of the pointer from the extra-data
// bit first and the match kind second. The bits are left unchanged, so a caller that goes on using
// the record must still read the old bits here and rewrite them afterwards.
void Selector::Release() {
  if (value_ == nullptr) return;
  if (HasExtraData()) {
    SelectorExtraData::Release(static_cast<SelectorExtraData*>(value_));
  } else if (match() == kMatchTag) {
    QualifiedName::Release(static_cast<QualifiedName*>(value_));
  } else {
    // Adopting takes over the record's reference without adding one; it is given back when this
    // local goes out of scope.
    RefString adopted = RefString::Adopt(static_cast<RefStringRecord*>(value_));
  }
  value_ = nullptr;
}

QualifiedName* Selector::TagName() const {
  KILN_CHECK(match() == kMatchTag, "selector record is not a type selector");
  // With extra data, value_ points to the block and the type name sits in its attribute field,
  // where InitTag put it.
  if (HasExtraData()) return extra_data()->attribute();
  return static_cast<QualifiedName*>(value_);
}

// Falls back to TagName when no separate spelling was kept, so callers get a name in either case.
QualifiedName* Selector::WrittenTagName() const {
  KILN_CHECK(match() == kMatchTag, "selector record is not a type selector");
  if (HasExtraData() && extra_data()->written_tag() != nullptr) return extra_data()->written_tag();
  return TagName();
}

RefString Selector::SerializingValue() const {
  if (HasExtraData()) return extra_data()->serializing_value();
  // The value of a plain type selector is a QualifiedName; casting it to a string record as below
  // would misread memory, so a null string is returned.
  if (match() == kMatchTag) return RefString();
  return RefString(static_cast<RefStringRecord*>(value_));
}

RefString Selector::MatchingValue() const {
  if (HasExtraData()) return extra_data()->matching_value();
  if (match() == kMatchTag) return RefString();
  return RefString(static_cast<RefStringRecord*>(value_));
}

const SelectorList* Selector::NestedList() const {
  return HasExtraData() ? extra_data()->nested_list() : nullptr;
}

// Makes the record a type selector whatever it held before. Release must run before the bits
// change, because it reads them to tell what the old value is.
void Selector::InitTag(QualifiedName* name, bool implicit, QualifiedName* written) {
  Release();
  bits_ &= ~kHasExtraData;
  SetMatch(kMatchTag);
  QualifiedName::AddReference(name);
  if (written != nullptr && written != name) {
    SelectorExtraData* data = SelectorExtraData::Create(RefString());
    // Create has already placed a counted any-name in the attribute field. It is released before
    // being overwritten, and the reference added to `name` above passes to the block.
    QualifiedName::Release(data->attribute_);
    data->attribute_ = name;
    QualifiedName::AddReference(written);
    data->written_tag_ = written;
    value_ = data;
    bits_ |= kHasExtraData;
  } else {
    value_ = name;
  }
  SetFlag(kImplicitTag, implicit);
}

// Keeps the plain one-pointer form where possible. "Foo" with lower-case matching gets extra data
// with matching value "foo" and serializing value "Foo", while "foo" stays a plain interned
// string. A record that already has extra data keeps it and has both values overwritten.
void Selector::StoreValue(const RefString& value, bool lower_case_matching) {
  if (lower_case_matching && !HasExtraData() && ContainsAsciiUpperCase(value)) EnsureExtraData();
  if (HasExtraData()) {
    SelectorExtraData* data = extra_data();
    data->matching_value_ = lower_case_matching ? AsciiLowerCase(value).ToInterned() : value;
    data->serializing_value_ = value;
    return;
  }
  if (value_ != nullptr) Release();
  // Leak hands the interned string's reference to the raw pointer; Release later takes it back
  // with Adopt.
  value_ = value.ToInterned().Leak();
}

// Moves a record from a plain value to an extra-data block, and does nothing if it has one. An
// existing string becomes both values of the block, so the name stored earlier survives a later
// SetNth, SetArgument or AttachNestedList.
void Selector::EnsureExtraData() {
  if (HasExtraData()) return;
  RefString value;
  if (match() != kMatchTag && value_ != nullptr) {
    value = RefString::Adopt(static_cast<RefStringRecord*>(value_)).ToInterned();
  } else if (match() == kMatchTag) {
    Release();
  }
  value_ = SelectorExtraData::Create(value);
  // Set only once value_ points to the block; extra_data() trusts this bit when it casts.
  bits_ |= kHasExtraData;
}

// The caller's list is left empty. Attaching a second time reuses the SelectorList object, and its
// move assignment destroys the earlier array.
void Selector::AttachNestedList(SelectorList* list) {
  EnsureExtraData();
  SelectorExtraData* data = extra_data();
  if (data->nested_ == nullptr) {
    void* memory =
        runtime_base::PartitionedAllocator::Allocate(sizeof(SelectorList), "SelectorList");
    data->nested_ = new (memory) SelectorList();
  }
  *data->nested_ = std::move(*list);
}

void Selector::SetAttribute(QualifiedName* name, int32_t flag) {
  EnsureExtraData();
  SelectorExtraData* data = extra_data();
  // The new name is referenced before the old one is released, so passing the name already held
  // cannot free it in between.
  QualifiedName::AddReference(name);
  QualifiedName::Release(data->attribute_);
  data->attribute_ = name;
  // The flag shares its field with the An+B step, so one record can carry an attribute flag or nth
  // numbers, not both.
  data->nth_.a = flag;
}

void Selector::SetNth(int32_t a, int32_t b) {
  EnsureExtraData();
  extra_data()->nth_.a = a;
  extra_data()->nth_.b = b;
}

void Selector::SetArgument(const RefString& argument) {
  EnsureExtraData();
  extra_data()->argument_ = argument;
}

void Selector::ResolvePseudoName(const RefString& name, bool has_arguments) {
  SetPseudoName(name, PseudoTypeFromName(name, has_arguments));
}

// The match kind must be set before this call, since it decides whether the type is accepted. A
// rejected name keeps its text as the value and only its type becomes unknown, so callers should
// test pseudo_type() afterwards.
void Selector::SetPseudoName(const RefString& name, uint32_t type) {
  StoreValue(name, false);
  SetPseudoType(type);
  if (type > kLastPseudoType) return;
  // CSS allows these four pseudo-elements with a single colon. ":before" arrives as a pseudo-class
  // and is turned into a pseudo-element here, before the kind check, which would otherwise reject
  // it.
  bool legacy = type == kPseudoFirstLine || type == kPseudoFirstLetter || type == kPseudoBefore ||
                type == kPseudoAfter;
  if (legacy && match() == kMatchPseudoClass) SetMatch(kMatchPseudoElement);
  // Each type belongs to exactly one kind. "::hover" arrives as a pseudo-element but needs
  // kMatchPseudoClass, so it becomes unknown; ":first" is accepted only on a page pseudo-class
  // record.
  uint32_t required = kMatchPseudoClass;
  if (IsPseudoElementType(type)) {
    required = kMatchPseudoElement;
  } else if (type >= kPseudoLeftPage && type <= kPseudoFirstPage) {
    required = kMatchPagePseudoClass;
  }
  if (match() != required) SetPseudoType(kPseudoUnknown);
}

void Selector::CopyFrom(const Selector& source) {
  Release();
  // The bits are copied first because the tests below read this record's own flags to find which
  // counter to raise.
  bits_ = source.bits_ & kCopiedBits;
  value_ = source.value_;
  if (value_ == nullptr) return;
  if (HasExtraData()) {
    // The block is shared rather than cloned, so a setter used on one copy would change the others
    // as well.
    ++static_cast<SelectorExtraData*>(value_)->count_;
  } else if (match() == kMatchTag) {
    QualifiedName::AddReference(static_cast<QualifiedName*>(value_));
  } else {
    ++static_cast<RefStringRecord*>(value_)->count;
  }
}

// The reference travels with the pointer, so no count changes. The source is left with a null
// value and fresh bits, and its destructor has nothing to release.
void Selector::MoveFrom(Selector* source) {
  Release();
  bits_ = source->bits_;
  value_ = std::exchange(source->value_, nullptr);
  source->bits_ = kLastInComplex;
}

// Packs the weight as 0xIICCTT: ids in bits 16 to 23, class-like selectors in bits 8 to 15, type
// selectors in the low byte. ComputeSpecificity relies on these byte positions when it sums
// records.
uint32_t Selector::SimpleSpecificity() const {
  if (IsAttributeSelector()) return 0x100;
  switch (match()) {
    case kMatchTag:
      return IsUniversalLocalName(TagName()) ? 0 : 1;
    case kMatchId:
      return 0x10000;
    case kMatchPseudoClass: {
      uint32_t type = pseudo_type();
      if (type == kPseudoNot) {
        const SelectorList* nested = NestedList();
        // :not() adds no weight of its own, only that of the first selector in its argument:
        // "div:not(#b)" is 1 + 0x10000 = 0x10001.
        return nested != nullptr && nested->IsValid() ? nested->First()->ComputeSpecificity() : 0;
      }
      if (type == kPseudoHost || type == kPseudoHostContext) return 0;
      return 0x100;
    }
    case kMatchClass:
    case kMatchPseudoElement:
      return 0x100;
    default:
      return 0;
  }
}

// Uses its own scale, unrelated to the packed bytes of SimpleSpecificity: a page name counts 4,
// :first 2, :left or :right 1. A named page with :first therefore gives 6 and outranks either part
// alone.
uint32_t Selector::PageSpecificity() const {
  uint32_t total = 0;
  for (const Selector* record = this;; ++record) {
    if (record->match() == kMatchTag && !IsUniversalLocalName(record->TagName())) total += 4;
    if (record->match() == kMatchPagePseudoClass) {
      uint32_t type = record->pseudo_type();
      if (type == kPseudoLeftPage || type == kPseudoRightPage) total += 1;
      if (type == kPseudoFirstPage) total += 2;
    }
    if (record->IsLastInComplexSelector()) return total;
  }
}

uint32_t Selector::ComputeSpecificity() const {
  if (IsPageSelector()) return PageSpecificity() & 0xFFFFFF;
  uint32_t total = 0;
  for (const Selector* record = this;; ++record) {
    // A byte that got smaller after the addition has wrapped. With 255 classes the total is
    // 0xFF00; one more gives 0x10000, whose middle byte 0 is below 0xFF, so the total stays 0xFF00
    // instead of counting as an id.
    uint32_t temp = total + record->SimpleSpecificity();
    // A component that would carry into the next one saturates at 255 instead.
    if ((temp & 0xFF0000) < (total & 0xFF0000)) {
      total |= 0xFF0000;
    } else if ((temp & 0xFF00) < (total & 0xFF00)) {
      total |= 0xFF00;
    } else if ((temp & 0xFF) < (total & 0xFF)) {
      total |= 0xFF;
    } else {
      total = temp;
    }
    if (record->IsLastInComplexSelector()) return total & 0xFFFFFF;
  }
}

// Starts with both link states possible and removes one for each restriction met. ":link" leaves
// 1, ":visited" leaves 2, and inside :not() the effect is reversed, so ":not(:visited)" leaves 1.
uint32_t Selector::LinkStateMask() const {
  uint32_t mask = 3;
  for (const Selector* record = this;; ++record) {
    uint32_t type = record->pseudo_type();
    if (type == kPseudoLink) mask &= ~2u;
    if (type == kPseudoVisited) mask &= ~1u;
    if (type == kPseudoNot && record->NestedList() != nullptr) {
      for (const Selector* inner = record->NestedList()->First();; ++inner) {
        if (inner->pseudo_type() == kPseudoVisited) mask &= ~2u;
        if (inner->pseudo_type() == kPseudoLink) mask &= ~1u;
        if (inner->IsLastInComplexSelector()) break;
      }
    }
    uint32_t relation = record->relation();
    // The walk moves on to another compound only across a descendant or child combinator, and only
    // while nothing has been restricted. "a:visited b" reaches the ancestor and gives 2;
    // "a:visited + b" stops at the sibling combinator and gives 3.
    if (relation != kRelationSubSelector &&
        !((relation == kRelationDescendant || relation == kRelationChild) && mask == 3)) {
      return mask;
    }
    if (record->IsLastInComplexSelector()) return mask;
  }
}

// An allow list: kinds and pseudo types not named here are refused, pseudo-elements among them, so
// a newly added pseudo type stays refused until it is listed.
bool Selector::AllowedInSingleCompound() const {
  if (IsAttributeSelector()) return true;
  switch (match()) {
    case kMatchTag:
    case kMatchId:
    case kMatchClass:
      return true;
    case kMatchPseudoClass:
    case kMatchPagePseudoClass:
      switch (pseudo_type()) {
        case kPseudoEmpty:
        case kPseudoFirstChild:
        case kPseudoFirstOfType:
        case kPseudoLastChild:
        case kPseudoLastOfType:
        case kPseudoOnlyOfType:
        case kPseudoNthChild:
        case kPseudoNthOfType:
        case kPseudoNthLastChild:
        case kPseudoNthLastOfType:
        case kPseudoLink:
        case kPseudoVisited:
        case kPseudoChecked:
        case kPseudoEnabled:
        case kPseudoDisabled:
        case kPseudoIndeterminate:
        case kPseudoTarget:
        case kPseudoNot:
        case kPseudoHost:
        case kPseudoHostContext:
        case kPseudoSpatialNavigationFocus:
        case kPseudoListBox:
        case kPseudoHostHasAppearance:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

bool Selector::IsSingleCompound() const {
  for (const Selector* record = this;; ++record) {
    if (!record->AllowedInSingleCompound()) return false;
    // Tested before the relation, so the relation bits of the last record play no part in the
    // answer.
    if (record->IsLastInComplexSelector()) return true;
    if (record->relation() != kRelationSubSelector) return false;
  }
}

bool Selector::AnyRelationMark() const {
  return AnyRecord(this, [](const Selector& s) { return s.HasRelationMark(); });
}

bool Selector::UsesPseudoType86() const {
  return AnyRecord(this, [](const Selector& s) { return s.pseudo_type() == kPseudoSlotted; });
}

// The kPseudoContent type counts as well as the two written combinators, and since AnyRecord
// descends, a use inside a nested list is found too.
bool Selector::UsesDeepRelation() const {
  return AnyRecord(this, [](const Selector& s) {
    return s.relation() == kRelationShadowPiercing || s.relation() == kRelationDeep ||
           s.pseudo_type() == kPseudoContent;
  });
}

bool Selector::UsesMarkOrPseudoType81Or86() const {
  return AnyRecord(this, [](const Selector& s) {
    return s.HasRelationMark() || s.pseudo_type() == kPseudoSlotted ||
           s.pseudo_type() == kPseudoHostContext;
  });
}

RefString Selector::SerializeText(const Selector* first, const RefString& right_side) {
  // Compounds are found from the subject leftwards; their texts are then joined from the left
  // end, so a chain of any length is written without recursion.
  struct Piece {
    // Text of one compound, without any combinator.
    RefString text;
    uint32_t relation;  // to the compound on the left
  };
  BufferVector<Piece> pieces;
  const Selector* record = first;
  while (true) {
    StringAccumulator compound;
    const Selector* stop = nullptr;
    SerializeCompound(record, &compound, &stop);
    Piece piece;
    compound.ToString(&piece.text);
    bool more = !stop->IsLastInComplexSelector();
    // The leftmost compound has nothing on its left, so it gets the neutral value, which the
    // joining loop never reads.
    piece.relation = more ? stop->relation() : kRelationSubSelector;
    pieces.Append(std::move(piece));
    if (!more) break;
    record = stop + 1;
  }
  StringAccumulator out;
  // Pieces are stored subject first and written from the back. For "div.a > span#b", piece 0 is
  // "span#b" with relation child and piece 1 is "div.a": the loop writes piece 1, then " > " taken
  // from piece 0, then piece 0. The condition tests before decrementing, so the unsigned index
  // ends cleanly after 0.
  for (uint32_t i = pieces.size(); i-- > 0;) {
    AppendRefString(pieces[i].text, &out);
    if (i > 0) out.AppendCString(SeparatorOf(pieces[i - 1].relation));
  }
  AppendRefString(right_side, &out);
  RefString text;
  out.ToString(&text);
  return text;
}

// Accepts a record anywhere inside a complex selector, not just its first. The end-of-list bit is
// looked at only on the record that ends the complex selector, so both bits must be set on the
// final record of an array.
const Selector* SelectorArray::NextComplex(const Selector* record) {
  while (!record->IsLastInComplexSelector()) ++record;
  return record->IsLastInSelectorList() ? nullptr : record + 1;
}

// Needs a non-null array whose last record has the end-of-list bit; that bit is the only record of
// the array's size.
uint32_t SelectorArray::Length(const Selector* first) {
  uint32_t count = 1;
  while (!first[count - 1].IsLastInSelectorList()) ++count;
  return count;
}

// Records come back fresh, without the end-of-list bit. The caller must set it on the last one
// before Length, Copy or Destroy sees the array, or the count would run past the block.
Selector* SelectorArray::Allocate(uint32_t count) {
  KILN_CHECK(count > 0 && count <= (1u << 27), "selector array size out of range");
  // Widened to 64 bits before multiplying; the largest allowed count, 2^27 records of 16 bytes,
  // comes to 2^31 bytes.
  void* memory = runtime_base::PartitionedAllocator::Allocate(uint64_t{count} * sizeof(Selector),
                                                              "SelectorArray");
  Selector* array = static_cast<Selector*>(memory);
  for (uint32_t i = 0; i < count; ++i) new (&array[i]) Selector();
  return array;
}

Selector* SelectorArray::Copy(const Selector* source) {
  if (source == nullptr) return nullptr;
  uint32_t count = Length(source);
  Selector* array = Allocate(count);
  // The end-of-list bit is among the bits CopyFrom takes over, so the new array is terminated
  // without a further step.
  for (uint32_t i = 0; i < count; ++i) array[i].CopyFrom(source[i]);
  return array;
}

void SelectorArray::Destroy(Selector* array) {
  if (array == nullptr) return;
  // Counted while the records are still alive, since the length can only be read from their flag
  // bits.
  uint32_t count = Length(array);
  for (uint32_t i = 0; i < count; ++i) array[i].~Selector();
  runtime_base::PartitionedAllocator::Free(array);
}

uint32_t SelectorList::ComplexCount() const {
  uint32_t count = 0;
  for (const Selector* s = array_; s != nullptr; s = SelectorArray::NextComplex(s)) ++count;
  return count;
}

// The array is new but extra-data blocks and names are shared by count. An empty list gives an
// empty copy.
SelectorList SelectorList::Copy() const { return SelectorList(SelectorArray::Copy(array_)); }

RefString SelectorList::ToText() const {
  StringAccumulator out;
  for (const Selector* s = array_; s != nullptr; s = SelectorArray::NextComplex(s)) {
    // Top-level selectors are joined with a comma and a space, whereas SerializeCompound joins
    // those of a nested list with a bare comma.
    if (s != array_) out.AppendCString(", ");
    AppendRefString(Selector::SerializeText(s, RefString()), &out);
  }
  RefString text;
  out.ToString(&text);
  // Callers get an empty string rather than a null one when nothing was written.
  if (text.IsNull()) MakeRefString(&text, "");
  return text;
}

}  // namespace engine
