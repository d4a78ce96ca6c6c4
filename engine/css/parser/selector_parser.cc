/*
 * Turns a stream of style tokens into a packed SelectorList, or an invalid list when any part does
 * not parse. Control descends from ParseSelector through the list, complex, compound and simple
 * levels, each consuming tokens from one shared range and handing back a chain of builder nodes. A
 * complex selector's chain runs right to left, so its rightmost compound comes first and the
 * combinator sits on the last record of the compound to its right. Errors travel two ways: a null
 * chain ends the current level, while the sticky failed_ flag rejects the whole list even where a
 * null alone would read as a normal end. The optional names_ caches are consulted before attribute
 * and pseudo names are resolved, and feature use is counted only once the whole input has parsed.
 */
#include "engine/css/parser/selector_parser.h"

#include <math.h>
#include <string.h>

#include <limits>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/selectors/style_namespace_map.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// Pseudo-elements that are joined to the compound on their left by an implicit relation.
bool TakesImplicitRelation(uint32_t type) {
  return type == kPseudoPlaceholder || type == kPseudoVendorElement ||
         type == kPseudoInternalElement || type == kPseudoCue || type == kPseudoContent ||
         type == kPseudoSlotted;
}

// The flags a record gives its compound: bit 0 for a pseudo-element that only the rightmost
// compound may hold, bit 1 for the one that marks the relation to its right.
uint32_t CompoundFlagsOf(const Selector& record, bool user_agent_sheet) {
  // A result of 0 lets further compounds follow on the right: ParseComplexSelector refuses a
  // combinator after a compound with bit 0 and sets kRelationMark after one with bit 1. Vendor
  // elements give 0 in user agent sheets, so there they may stand left of a combinator.
  if (record.match() != kMatchPseudoElement) return 0;
  uint32_t type = record.pseudo_type();
  if (type == kPseudoShadow) return 2;
  if (type == kPseudoContent) return 0;
  if (type == kPseudoVendorElement && user_agent_sheet) return 0;
  return 1;
}

// Decides whether `simple` may follow `pseudo_element` within one compound. ParseCompoundSelector
// asks this for each later simple selector once a pseudo-element has been seen, except in user
// agent sheets, and a false answer fails the whole parse.
bool AllowedAfterPseudoElement(const Selector& simple, uint32_t pseudo_element) {
  if (pseudo_element == kPseudoShadow) return simple.match() != kMatchPseudoElement;
  if (simple.match() != kMatchPseudoClass) return false;
  uint32_t type = simple.pseudo_type();
  // A negation is judged by the first record of its argument, so after a scrollbar part
  // ":not(:hover)" is accepted exactly when ":hover" is.
  if (type == kPseudoNot && simple.NestedList() != nullptr) {
    type = simple.NestedList()->First()->pseudo_type();
  }
  if (IsScrollbarPseudoElement(pseudo_element)) {
    // The range test relies on the enumerators from kPseudoWindowInactive to kPseudoNoButton being
    // contiguous; a value inserted between them becomes acceptable here too. The kPseudoFocus to
    // kPseudoActive test below has the same dependence.
    return type == kPseudoHover || type == kPseudoActive || type == kPseudoEnabled ||
           type == kPseudoDisabled || (type >= kPseudoWindowInactive && type <= kPseudoNoButton);
  }
  switch (pseudo_element) {
    case kPseudoSelection:
      return type == kPseudoWindowInactive;
    case kPseudoVendorElement:
    case kPseudoInternalElement:
      return type == kPseudoHover || (type >= kPseudoFocus && type <= kPseudoActive);
    // After any other pseudo-element nothing may follow, not even a pseudo-class.
    default:
      return false;
  }
}

// A token's number truncated toward zero and saturated at the ends of the 32-bit range.
int64_t TruncatedNumber(double value) {
  if (isnan(value)) return 0;
  // Casting a double outside the int64_t range is undefined, so large magnitudes are cut to a
  // value that still fits and can still be negated. Callers then narrow the result with
  // Saturate32.
  if (value >= 9.2e18) return INT64_C(9200000000000000000);
  if (value <= -9.2e18) return -INT64_C(9200000000000000000);
  return static_cast<int64_t>(value);
}

// Clamps instead of wrapping, so an enormous step or offset keeps its sign: 3000000000 becomes
// 2147483647.
int32_t Saturate32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Works from how the number was tokenized, through HasFraction, and not from its value alone.
bool IsIntegerNumber(const StyleToken& token) {
  return token.type() == kNumberToken && !token.HasFraction();
}

// Reads the whole of `text` from `start` as a signed 32-bit decimal integer.
bool ParseInt32(const RefString& text, uint32_t start, int32_t* out) {
  // Out-of-range text fails here instead of saturating, as do empty text, a lone sign and any
  // character that is not a digit. `*out` is written only on success.
  uint32_t i = start;
  bool negative = false;
  if (i < text.Length() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.Length()) return false;
  int64_t value = 0;
  for (; i < text.Length(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is. The
    // bound is one above the largest int32_t because "-2147483648" must pass; the same digits
    // without a minus are turned away after the loop.
    if (value > INT64_C(2147483648)) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

RefString MakeText(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

const RefString& UniversalName() {
  // Allocated once and deliberately not freed, so the reference stays valid for the life of the
  // process and no destructor runs at exit.
  static const RefString* universal = new RefString(MakeText("*").ToInterned());
  return *universal;
}

// Empty, not null: ParseName uses it for the missing part in "|a", where an empty prefix means
// something other than having no prefix at all.
const RefString& EmptyName() {
  static const RefString* empty = new RefString(MakeText("").ToInterned());
  return *empty;
}

// A null `prefix` stands for a name written without one. Adopt takes over the reference that
// Create returns, so the caller holds the name through the result alone.
QualifiedNameRef MakeName(const RefString& prefix, const RefString& local,
                          const InternedString& uri) {
  return QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(prefix), InternedString(local), uri));
}

// Whether the token can start a simple selector other than a type selector (what
// ParseSimpleSelector reads).
bool StartsSimpleSelector(const StyleToken& token) {
  StyleTokenType type = token.type();
  return type == kHashToken || type == kLeftBracketToken || type == kColonToken ||
         token.IsDelimiter('.');
}

// Cuts the compound before the first record after its first one that takes an implicit
// relation; that part becomes the head, the records before it follow it.
SelectorChain SplitAtImplicitRelation(SelectorChain compound) {
  // The compound must not be null. Its first record is not examined, because a split there would
  // leave nothing on the left; AddTypeSelectorToCompound has already put a tag in front when the
  // first record takes an implicit relation. For "div.x::placeholder" the records div, .x,
  // ::placeholder become ::placeholder followed by div, .x.
  SelectorBuilderNode* previous = compound.get();
  for (SelectorBuilderNode* node = previous->next; node != nullptr; node = node->next) {
    uint32_t type = node->selector->pseudo_type();
    if (TakesImplicitRelation(type)) {
      // The link is cut before `head` takes the node, so that the two chains do not both own the
      // tail.
      previous->next = nullptr;
      SelectorChain head(node);
      uint32_t relation =
          type == kPseudoSlotted ? kRelationImplicitSlotted : kRelationImplicitPseudo;
      SelectorBuilderNode::AppendWithRelation(head.get(), relation, compound.release());
      return head;
    }
    previous = node;
  }
  return compound;
}

}  // namespace

// Reads the argument of the nth pseudo-classes as a step `a` and an offset `b`. The tokenizer may
// split one formula in several ways: "2n+1" is a dimension and a signed number, "2n-1" is a single
// dimension with unit "n-1", and "2n + 1" has a separate "+" delimiter. On false the outputs may
// already be partly written, and tokens after the formula are left for the caller to check.
bool ParseAnPlusB(StyleTokenRange& range, int32_t* a, int32_t* b) {
  const StyleToken& first = range.Consume();
  if (IsIntegerNumber(first)) {
    *a = 0;
    *b = Saturate32(TruncatedNumber(first.number()));
    return true;
  }
  if (first.type() == kIdentToken && first.TextEqualsIgnoringCase("odd")) {
    *a = 2;
    *b = 1;
    return true;
  }
  if (first.type() == kIdentToken && first.TextEqualsIgnoringCase("even")) {
    *a = 2;
    *b = 0;
    return true;
  }

  // The n-part: "+n...", "<integer>n...", "-n..." or "n...".
  RefString text;
  // The identifier has to follow the plus directly: in "+ n" the next token is whitespace, so none
  // of the branches match and the formula is refused.
  if (first.IsDelimiter('+') && range.Peek().type() == kIdentToken) {
    *a = 1;
    text = range.Consume().TextString();
  } else if (first.type() == kDimensionToken && !first.HasFraction()) {
    *a = Saturate32(TruncatedNumber(first.number()));
    text = first.TextString();
  } else if (first.type() == kIdentToken) {
    // A leading minus belongs to the identifier token, so it is taken off here: "-n-3" gives a =
    // -1 and leaves "n-3", the same form that a dimension's unit has.
    RefString whole = first.TextString();
    if (whole.Length() > 0 && whole[0] == '-') {
      *a = -1;
      StringAccumulator rest;
      for (uint32_t i = 1; i < whole.Length(); ++i) rest.AppendUnit16(whole[i]);
      rest.ToString(&text);
      if (text.IsNull()) text = MakeText("");
    } else {
      *a = 1;
      text = whole;
    }
  } else {
    return false;
  }
  range.ConsumeWhitespace();

  // From here `text` must be "n", "n-" or "n-" followed by digits, with the n in either case.
  if (text.Length() == 0 || (text[0] != 'n' && text[0] != 'N')) return false;
  if (text.Length() > 1 && text[1] != '-') return false;
  // The offset is inside the token: for "2n-1" the text is "n-1", and reading from index 1 gives
  // "-1", so b = -1.
  if (text.Length() > 2) return ParseInt32(text, 1, b);

  // Exactly "n-" carries the sign; after "n" a "+" or "-" delimiter may follow.
  int sign = 0;
  if (text.Length() == 2) {
    sign = -1;
  } else if (range.Peek().type() == kDelimiterToken) {
    char16_t delimiter = range.ConsumeIncludingWhitespace().delimiter();
    if (delimiter == '+') {
      sign = 1;
    } else if (delimiter == '-') {
      sign = -1;
    } else {
      return false;
    }
  }
  // With no sign so far and no number next, the formula is the n-part alone, as in "2n", and
  // whatever follows is left unread.
  if (sign == 0 && range.Peek().type() != kNumberToken) {
    *b = 0;
    return true;
  }
  const StyleToken& number = range.Consume();
  if (!IsIntegerNumber(number)) return false;
  // Exactly one sign must join the two parts, either on the number or before it. "2n +1" passes
  // with the sign on the number and "2n + 1" with the delimiter, while "2n 1" has none and "2n +
  // +1" has two, so both are refused.
  bool written_sign = number.sign() != kTokenSignNone;
  if (written_sign != (sign == 0)) return false;
  // Negated in 64 bits so that the saturated end of the range never overflows.
  int64_t value = TruncatedNumber(number.number());
  *b = Saturate32(sign < 0 ? -value : value);
  return true;
}

namespace {

// The text's first eight units as one little-endian word, zero-padded. Only the text's own units
// are read: from four units on as two four-unit loads that may overlap, which put the units they
// share in the same places.
uint64_t HeadOf(const uint8_t* text, uint32_t length) {
  if (length >= 8) {
    uint64_t head;
    memcpy(&head, text, 8);
    return head;
  }
  // For the six units "abcdef", `low` holds "abcd" and `high` holds "cdef" shifted by 16 bits, so
  // "cd" lands on itself and the OR changes nothing.
  if (length >= 4) {
    uint32_t low;
    uint32_t high;
    memcpy(&low, text, 4);
    memcpy(&high, text + length - 4, 4);
    return uint64_t{low} | (uint64_t{high} << (8 * (length - 4)));
  }
  uint64_t head = 0;
  for (uint32_t i = 0; i < length; ++i) head |= uint64_t{text[i]} << (8 * i);
  return head;
}

}  // namespace

// Compares the name as written, so two spellings that differ in case are separate entries. The
// returned pointer refers to a slot in the cache and describes this name only until a later Add
// reuses that slot.
const SelectorNameCache::Entry* SelectorNameCache::Find(const uint8_t* text, uint32_t length,
                                                        uint32_t kind) const {
  uint64_t head = HeadOf(text, length);
  auto matches = [&](const Entry& entry) {
    // The length is compared before the memcmp, which matters twice: zero padding can make two
    // heads equal for different lengths, and a text longer than the slots can hold must not reach
    // the read of entry.text. Up to eight units the head already covers the whole name.
    return entry.head == head && entry.length == length && entry.kind == kind &&
           (length <= 8 || memcmp(entry.text + 8, text + 8, length - 8) == 0);
  };
  // The name found last is tried first: a sheet's rules often repeat one name in a row.
  if (last_found_ < count_ && matches(entries_[last_found_])) return &entries_[last_found_];
  for (uint32_t i = 0; i < count_; ++i) {
    if (matches(entries_[i])) {
      last_found_ = i;
      return &entries_[i];
    }
  }
  return nullptr;
}

// Fills the next slot in ring order, replacing the oldest entry once the cache is full, and
// returns it with an empty name, null attribute and zero type for the caller to set. It does not
// look for an equal entry, so callers try Find first.
SelectorNameCache::Entry* SelectorNameCache::Add(const uint8_t* text, uint32_t length,
                                                 uint32_t kind) {
  // A null result only means the name stays uncached; callers go on with the value they have
  // resolved.
  if (length > kMaxLength) return nullptr;
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % kEntries;
  if (count_ < kEntries) ++count_;
  // Both references are dropped first, so a reused slot does not keep the earlier name's objects
  // or show them under the new key.
  entry.name = RefString();
  entry.attribute = QualifiedNameRef();
  entry.head = HeadOf(text, length);
  entry.type = 0;
  entry.length = length;
  entry.kind = kind;
  memcpy(entry.text, text, length);
  return &entry;
}

SelectorList SelectorParser::ParseSelector(StyleTokenRange range, const StyleParserContext& context,
                                           const StyleNamespaceMap* namespaces) {
  range.ConsumeWhitespace();
  SelectorParser parser(context, namespaces);
  SelectorList list = parser.ParseSelectorList(range);
  // A list followed by unread tokens is invalid as a whole: in "a }" the first selector parses,
  // yet nothing is returned for it.
  if (!range.AtEnd()) return SelectorList();
  if (list.IsValid()) parser.CountSelectorFeatures(list);
  return list;
}

SelectorList SelectorParser::ParseSelector(const RefString& text, const StyleParserContext& context,
                                           const StyleNamespaceMap* namespaces) {
  // The tokenizer owns the tokens that the range points into, so it has to outlive the call below.
  StyleTokenizer tokenizer(text);
  return ParseSelector(tokenizer.Range(), context, namespaces);
}

SelectorList SelectorParser::ParseSelectorList(StyleTokenRange& range) {
  return ParseList(range, false);
}

SelectorList SelectorParser::ParseCompoundSelectorList(StyleTokenRange& range) {
  return ParseList(range, true);
}

// Parses comma-separated members up to the first token that is not a comma, which is left for the
// caller to judge. One bad member invalidates the entire list, including a missing one after a
// trailing comma as in "a,".
SelectorList SelectorParser::ParseList(StyleTokenRange& range, bool compounds) {
  // Optimization: a list of one class selector alone (".name", whitespace after it allowed), the
  // usual rule of a generated utility sheet, is made as its one record, without a builder node
  // and the packing of the chains: a class record, last in its complex selector and in the list,
  // which is what the general path below makes of it.
  if (!compounds && !failed_ && range.end() - range.begin() >= 2) {
    const StyleToken* first = range.begin();
    if (first[0].IsDelimiter('.') && first[1].type() == kIdentToken) {
      const StyleToken* after = first + 2;
      while (after != range.end() && after->type() == kWhitespaceToken) ++after;
      // With a specific default namespace the general path would put a tag record in front of the
      // class, so a single record would be wrong. If anything but whitespace follows, the range
      // has not been touched and the general path starts from the same token.
      if (after == range.end() && DefaultNamespaceIsAny()) {
        Selector* record = SelectorArray::Allocate(1);
        record->SetMatch(kMatchClass);
        record->StoreValue(first[1].InternedText(), context_.match_mode() == kQuirksParserMode);
        record->SetFlag(Selector::kLastInList, true);
        // Leaves an empty range, so that callers testing AtEnd see all tokens as consumed.
        range = StyleTokenRange(after, after);
        return SelectorList(record);
      }
    }
  }
  SelectorBuilderNodeVector chains;
  while (true) {
    SelectorChain chain = compounds ? ParseCompoundSelector(range) : ParseComplexSelector(range);
    if (chain == nullptr) return SelectorList();
    // Whitespace after a complex selector has already been taken by ParseCombinator; a compound
    // member has no such step, so "a , b" would otherwise stop before the comma.
    if (compounds) range.ConsumeWhitespace();
    chains.Append(std::move(chain));
    if (range.AtEnd() || range.Peek().type() != kCommaToken) break;
    range.ConsumeIncludingWhitespace();
  }
  // Needed although each chain was non-null: an error in a compound after a descendant combinator
  // still returns the chain to its left and is recorded in failed_ alone.
  if (failed_) return SelectorList();
  return SelectorList::AdoptSelectorVector(&chains);
}

// Adds each new compound in front of the chain built so far. For "a > b.c" the chain starts as a;
// then .c, the last record of the new compound, gets the child relation and is linked to a, giving
// b, .c, a.
SelectorChain SelectorParser::ParseComplexSelector(StyleTokenRange& range) {
  SelectorChain chain = ParseCompoundSelector(range);
  if (chain == nullptr) return nullptr;
  bool user_agent = context_.IsUserAgentSheet();
  uint32_t previous_flags = 0;
  for (SelectorBuilderNode* node = chain.get(); node != nullptr; node = node->next) {
    previous_flags = CompoundFlagsOf(*node->selector, user_agent);
    if (previous_flags != 0) break;
  }
  while (true) {
    uint32_t relation = ParseCombinator(range);
    if (relation == kRelationSubSelector) return chain;
    SelectorChain compound = ParseCompoundSelector(range);
    // Trailing whitespace looks like a descendant combinator, so in "a , b" the missing compound
    // before the comma is a normal end and the chain is returned. After an explicit combinator
    // such as ">" a compound is required.
    if (compound == nullptr) return relation == kRelationDescendant ? std::move(chain) : nullptr;
    // Tested only after a compound was found, so "a::before " with trailing whitespace is still
    // valid while "a::before b" is not.
    if ((previous_flags & 1) != 0) return nullptr;
    uint32_t flags = 0;
    SelectorBuilderNode* last = compound.get();
    for (SelectorBuilderNode* node = compound.get(); node != nullptr; node = node->next) {
      flags |= CompoundFlagsOf(*node->selector, user_agent);
      last = node;
    }
    // The last record is the one that links to the left neighbour. A split compound fits this too:
    // "b::placeholder" is ::placeholder, b, so b carries the combinator.
    last->selector->SetRelation(relation);
    if ((previous_flags & 2) != 0) last->selector->SetFlag(Selector::kRelationMark, true);
    last->next = chain.release();
    chain = std::move(compound);
    previous_flags = flags;
  }
}

// Reads an optional type name, then simple selectors until a token that cannot start one. Null
// with failed_ unset means that no compound starts here, which ParseComplexSelector may accept;
// null with failed_ set is an error.
SelectorChain SelectorParser::ParseCompoundSelector(StyleTokenRange& range) {
  RefString name;
  RefString prefix;
  SelectorChain compound;
  uint32_t pseudo_element = kPseudoUnknown;
  // Optimization: only an identifier, "*" or "|" can start a name.
  const StyleToken& first = range.Peek();
  bool may_name = first.type() == kIdentToken || first.IsDelimiter('*') || first.IsDelimiter('|');
  if (!may_name || !ParseName(range, &name, &prefix)) {
    compound = ParseSimpleSelector(range);
    if (compound == nullptr) return nullptr;
    if (compound->selector->match() == kMatchPseudoElement) {
      pseudo_element = compound->selector->pseudo_type();
    }
  }
  // Matched lower-cased against HTML elements, as written against the elements of other
  // namespaces.
  RefString written_name = name;
  // `name` and `written_name` differ only for an HTML document and a name containing upper case;
  // both are null when no type name was read.
  if (context_.is_html_document() && !name.IsNull()) name = AsciiLowerCase(name);

  SelectorBuilderNode* last = compound.get();
  // Whether a record of the compound takes an implicit relation: only then may it be split.
  bool implicit_relation =
      compound != nullptr && TakesImplicitRelation(compound->selector->pseudo_type());
  // Optimization: the token after the compound ends the loop here, without a call.
  while (StartsSimpleSelector(range.Peek())) {
    SelectorChain simple = ParseSimpleSelector(range);
    // StartsSimpleSelector has already accepted the token, so a null here means malformed content
    // and ParseSimpleSelector has set failed_, which is tested after the loop.
    if (simple == nullptr) break;
    implicit_relation |= TakesImplicitRelation(simple->selector->pseudo_type());
    if (pseudo_element != kPseudoUnknown && !context_.IsUserAgentSheet() &&
        !AllowedAfterPseudoElement(*simple->selector, pseudo_element)) {
      failed_ = true;
      return nullptr;
    }
    if (simple->selector->match() == kMatchPseudoElement) {
      pseudo_element = simple->selector->pseudo_type();
    }
    SelectorBuilderNode* added = simple.release();
    if (last == nullptr) {
      compound.reset(added);
    } else {
      last->next = added;
    }
    last = added;
  }
  if (failed_) return nullptr;

  if (compound == nullptr) {
    InternedString uri;
    if (!ResolveNamespace(prefix, &uri)) {
      failed_ = true;
      return nullptr;
    }
    // A prefix that resolves to the default namespace is dropped, so the name is built the same
    // way as one written without it.
    if (uri == DefaultNamespace()) prefix = RefString();
    QualifiedNameRef qualified = MakeName(prefix, name, uri);
    QualifiedNameRef written = MakeName(prefix, written_name, uri);
    return NewTagSelectorBuilderNode(qualified.get(), false, written.get());
  }
  // Optimization: a compound with no type name and no record that takes an implicit relation,
  // in a sheet whose default namespace is any, stands as parsed (the usual case).
  if (!implicit_relation && name.IsNull() && DefaultNamespaceIsAny()) {
    return compound;
  }
  compound = AddTypeSelectorToCompound(prefix, name, std::move(compound), written_name);
  if (compound == nullptr) return nullptr;
  if (!implicit_relation) return compound;
  // The split comes after the tag is added, so the type name ends up with the records on the left
  // of the implicit relation.
  return SplitAtImplicitRelation(std::move(compound));
}

// Puts a tag record in front of a non-empty compound when one is needed. It can be left out if it
// would match any element, except in two cases: a first record that takes an implicit relation
// needs something to its left, and a name written before a host pseudo-class is kept even when it
// is "*". So "::placeholder" gains a "*" tag, while ".x" in the any namespace does not.
SelectorChain SelectorParser::AddTypeSelectorToCompound(const RefString& prefix,
                                                        const RefString& name,
                                                        SelectorChain compound,
                                                        const RefString& written_name) {
  uint32_t first_type = compound->selector->pseudo_type();
  bool implicit_relation = TakesImplicitRelation(first_type);
  if (name.IsNull() && DefaultNamespace() == StyleNamespaceMap::Universal() && !implicit_relation) {
    return compound;
  }
  const RefString& element_name = name.IsNull() ? UniversalName() : name;
  InternedString uri;
  if (!ResolveNamespace(prefix, &uri)) {
    failed_ = true;
    return nullptr;
  }
  RefString written_prefix = uri == DefaultNamespace() ? RefString() : prefix;
  bool explicit_type =
      (first_type == kPseudoHost || first_type == kPseudoHostContext) && !name.IsNull();
  QualifiedNameRef qualified = MakeName(written_prefix, element_name, uri);
  // A pointer comparison is enough only because equal names share one object. This is where "*.x"
  // is reduced to the records of ".x" when "*" stands for any namespace.
  if (qualified.get() == QualifiedName::AnyName() && !explicit_type && !implicit_relation) {
    return compound;
  }
  bool implicit = written_prefix.IsNull() && element_name.EqualsCString("*") && !explicit_type;
  QualifiedNameRef written;
  if (!written_name.IsNull() && written_name != name)
    written = MakeName(written_prefix, written_name, uri);
  Selector::PrependTag(compound.get(), qualified.get(), implicit, written.get());
  return compound;
}

// Dispatches on the first token. A token that starts none of the four forms gives null without
// touching failed_, since it may simply end the compound; once a form has begun, failure to finish
// it is recorded.
SelectorChain SelectorParser::ParseSimpleSelector(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  SelectorChain simple;
  if (token.type() == kHashToken) {
    simple = ParseIdSelector(range);
  } else if (token.IsDelimiter('.')) {
    simple = ParseClassSelector(range);
  } else if (token.type() == kLeftBracketToken) {
    simple = ParseAttributeSelector(range);
  } else if (token.type() == kColonToken) {
    simple = ParsePseudo(range);
  } else {
    return nullptr;
  }
  if (simple == nullptr) failed_ = true;
  return simple;
}

// Reads "a", "*", "ns|a", "*|a" or "|a". The prefix is null when no bar was written and empty for
// "|a", a difference that ResolveNamespace acts on. In the "|a" case the bar is left unread by the
// first branch, so that the common code below consumes it.
bool SelectorParser::ParseName(StyleTokenRange& range, RefString* name, RefString* prefix) {
  *name = RefString();
  *prefix = RefString();
  const StyleToken& first = range.Peek();
  if (first.type() == kIdentToken) {
    *name = range.Consume().InternedText();
  } else if (first.IsDelimiter('*')) {
    range.Consume();
    *name = UniversalName();
  } else if (first.IsDelimiter('|')) {
    *name = EmptyName();
  } else {
    return false;
  }
  if (!range.Peek().IsDelimiter('|')) return true;
  range.Consume();
  *prefix = *name;
  const StyleToken& local = range.Consume();
  if (local.type() == kIdentToken) {
    *name = local.InternedText();
  } else if (local.IsDelimiter('*')) {
    *name = UniversalName();
  } else {
    *name = RefString();
    *prefix = RefString();
    return false;
  }
  return true;
}

SelectorChain SelectorParser::ParseIdSelector(StyleTokenRange& range) {
  const StyleToken& token = range.Consume();
  // A hash token whose text is not an identifier, such as "#1a", is a valid token but not an id
  // selector.
  if (token.payload.hash_kind != kHashKindId) return nullptr;
  SelectorChain node = NewSelectorBuilderNode();
  node->selector->SetMatch(kMatchId);
  node->selector->StoreValue(token.InternedText(), context_.match_mode() == kQuirksParserMode);
  return node;
}

SelectorChain SelectorParser::ParseClassSelector(StyleTokenRange& range) {
  range.Consume();
  if (range.Peek().type() != kIdentToken) return nullptr;
  SelectorChain node = NewSelectorBuilderNode();
  node->selector->SetMatch(kMatchClass);
  node->selector->StoreValue(range.Consume().InternedText(),
                             context_.match_mode() == kQuirksParserMode);
  return node;
}

// ConsumeBlock moves the outer range past the closing bracket at once, so the rest works on the
// block alone and any token left in it makes the selector invalid.
SelectorChain SelectorParser::ParseAttributeSelector(StyleTokenRange& range) {
  StyleTokenRange block = range.ConsumeBlock();
  block.ConsumeWhitespace();
  QualifiedNameRef attribute = CachedAttributeName(block);
  if (!attribute) {
    // A name without a prefix is kept for the next selectors of the sheet that name it.
    const StyleToken& first = block.Peek();
    // Prefixed names stay out of the cache because their meaning depends on the namespace
    // declarations. "[a|=b]" is still eligible, since "|=" is a single dash-match token and not a
    // bar delimiter.
    bool cached = names_ != nullptr && first.type() == kIdentToken && first.Is8Bit() &&
                  !block.Peek(1).IsDelimiter('|');
    RefString name;
    RefString prefix;
    if (!ParseName(block, &name, &prefix) || name.EqualsCString("*")) return nullptr;
    if (context_.is_html_document()) name = AsciiLowerCase(name);
    InternedString uri;
    if (!ResolveNamespace(prefix, &uri)) return nullptr;
    // The default namespace does not apply to attributes, so a name without a prefix gets a null
    // uri whatever was resolved above.
    attribute = prefix.IsNull() ? MakeName(RefString(), name, InternedString())
                                : MakeName(prefix, name, uri);
    if (cached) {
      // Keyed by the token's own characters, before lower-casing, because CachedAttributeName
      // looks names up by the same raw text.
      if (SelectorNameCache::Entry* entry =
              names_->attribute_names.Add(first.characters8(), first.length, 0)) {
        entry->attribute = attribute;
      }
    }
  }
  block.ConsumeWhitespace();

  SelectorChain node = NewSelectorBuilderNode();
  Selector* record = node->selector;
  if (block.AtEnd()) {
    record->SetMatch(kMatchAttributeSet);
    record->SetAttribute(attribute.get(), 0);
    return node;
  }
  record->SetMatch(ParseAttributeOperator(block));
  const StyleToken& value = block.ConsumeIncludingWhitespace();
  if (value.type() != kIdentToken && value.type() != kStringToken) return nullptr;
  record->StoreValue(value.InternedText(), false);
  record->SetAttribute(attribute.get(), ParseAttributeFlags(block));
  if (!block.AtEnd()) return nullptr;
  return node;
}

// Consumes the name only on a hit; on a null result the block is unchanged and the caller parses
// the name in full.
QualifiedNameRef SelectorParser::CachedAttributeName(StyleTokenRange& block) {
  if (names_ == nullptr) return QualifiedNameRef();
  const StyleToken& first = block.Peek();
  if (first.type() != kIdentToken || !first.Is8Bit() || block.Peek(1).IsDelimiter('|')) {
    return QualifiedNameRef();
  }
  const SelectorNameCache::Entry* entry =
      names_->attribute_names.Find(first.characters8(), first.length, 0);
  if (entry == nullptr) return QualifiedNameRef();
  block.Consume();
  return entry->attribute;
}

uint32_t SelectorParser::ParseAttributeOperator(StyleTokenRange& range) {
  const StyleToken& token = range.ConsumeIncludingWhitespace();
  switch (token.type()) {
    case kIncludeMatchToken:
      return kMatchAttributeList;
    case kDashMatchToken:
      return kMatchAttributeHyphen;
    case kPrefixMatchToken:
      return kMatchAttributeBegin;
    case kSuffixMatchToken:
      return kMatchAttributeEnd;
    case kSubstringMatchToken:
      return kMatchAttributeContain;
    default:
      // An unknown operator still returns a match type; failed_ is what rejects the selector,
      // through the checks at the compound and list levels.
      if (!token.IsDelimiter('=')) failed_ = true;
      return kMatchAttributeExact;
  }
}

int32_t SelectorParser::ParseAttributeFlags(StyleTokenRange& range) {
  if (range.Peek().type() != kIdentToken) return 0;
  const StyleToken& flag = range.ConsumeIncludingWhitespace();
  if (flag.TextEqualsIgnoringCase("i")) return 1;
  failed_ = true;
  return 0;
}

// Entered at the first colon; a second one directly after it selects a pseudo-element. The name is
// resolved into the record first, because its type decides which kind of argument is read.
SelectorChain SelectorParser::ParsePseudo(StyleTokenRange& range) {
  range.Consume();
  uint32_t match = kMatchPseudoClass;
  if (range.Peek().type() == kColonToken) {
    range.Consume();
    match = kMatchPseudoElement;
  }
  const StyleToken& token = range.Peek();
  if (token.type() != kIdentToken && token.type() != kFunctionToken) return nullptr;
  bool has_arguments = token.type() == kFunctionToken;

  SelectorChain node = NewSelectorBuilderNode();
  Selector* record = node->selector;
  record->SetMatch(match);
  ResolvePseudoToken(token, has_arguments, record);
  uint32_t type = record->pseudo_type();
  if (type == kPseudoFocusWithin && !IsStyleSwitchOn(StyleSwitch::kFocusWithin)) return nullptr;
  if (record->match() == kMatchPseudoElement && disallow_pseudo_elements_) return nullptr;

  if (!has_arguments) {
    range.Consume();
    if (type == kPseudoUnknown) return nullptr;
    return node;
  }

  // The whole argument block leaves the outer range here, so each case must itself check that
  // `arguments` was used up.
  StyleTokenRange arguments = range.ConsumeBlock();
  arguments.ConsumeWhitespace();
  // Nested selector arguments recurse; their depth is bounded so outside text cannot exhaust
  // the stack.
  if (nesting_ >= kMaxNesting) {
    failed_ = true;
    return nullptr;
  }
  // Restores the depth and the pseudo-element ban on each way out, including the early null
  // returns. The ban is saved and not cleared, so a ":not()" inside ":host()" still refuses
  // pseudo-elements.
  struct NestingScope {
    explicit NestingScope(SelectorParser* parser)
        : parser(parser), saved_disallow(parser->disallow_pseudo_elements_) {
      ++parser->nesting_;
    }
    ~NestingScope() {
      --parser->nesting_;
      parser->disallow_pseudo_elements_ = saved_disallow;
    }
    SelectorParser* parser;
    bool saved_disallow;
  };

  switch (type) {
    case kPseudoNthChild:
    case kPseudoNthOfType:
    case kPseudoNthLastChild:
    case kPseudoNthLastOfType: {
      int32_t a = 0;
      int32_t b = 0;
      if (!ParseAnPlusB(arguments, &a, &b)) return nullptr;
      arguments.ConsumeWhitespace();
      if (!arguments.AtEnd()) return nullptr;
      record->SetNth(a, b);
      return node;
    }
    case kPseudoAny:
    case kPseudoCue:
    case kPseudoHost:
    case kPseudoHostContext: {
      NestingScope scope(this);
      disallow_pseudo_elements_ = true;
      SelectorList list = ParseCompoundSelectorList(arguments);
      if (!list.IsValid() || !arguments.AtEnd()) return nullptr;
      record->AttachNestedList(&list);
      return node;
    }
    case kPseudoLang: {
      const StyleToken& identifier = arguments.ConsumeIncludingWhitespace();
      if (identifier.type() != kIdentToken || !arguments.AtEnd()) return nullptr;
      record->SetArgument(identifier.TextString());
      return node;
    }
    case kPseudoNot:
    case kPseudoSlotted: {
      NestingScope scope(this);
      if (type == kPseudoSlotted) disallow_pseudo_elements_ = true;
      // Takes a single compound, not a list, so a comma in the argument leaves tokens behind and
      // the selector is refused.
      SelectorChain inner = ParseCompoundSelector(arguments);
      arguments.ConsumeWhitespace();
      if (inner == nullptr || !arguments.AtEnd()) return nullptr;
      if (type == kPseudoNot && !SelectorBuilderNode::IsUniversalChain(inner.get())) {
        return nullptr;
      }
      SelectorBuilderNodeVector one;
      one.Append(std::move(inner));
      SelectorList list = SelectorList::AdoptSelectorVector(&one);
      record->AttachNestedList(&list);
      return node;
    }
    default:
      return nullptr;
  }
}

void SelectorParser::ResolvePseudoToken(const StyleToken& token, bool has_arguments,
                                        Selector* record) {
  bool cached = names_ != nullptr && token.Is8Bit();
  // The argument form is part of the key because PseudoTypeFromName depends on it; the same word
  // with and without parentheses may have different types.
  uint32_t kind = has_arguments ? 1 : 0;
  if (cached) {
    const SelectorNameCache::Entry* entry =
        names_->pseudo_names.Find(token.characters8(), token.length, kind);
    if (entry != nullptr) {
      record->SetPseudoName(entry->name, entry->type);
      return;
    }
  }
  // Optimization: the name is interned as written, which finds the record a sheet's earlier
  // pseudo names already made; lower-casing makes a new text only for a name with upper case.
  RefString name = AsciiLowerCase(token.InternedText()).ToInterned();
  uint32_t type = PseudoTypeFromName(name, has_arguments);
  // Unknown names are stored as well, with their type, so a repeated one is also resolved without
  // another lookup by name.
  if (cached) {
    if (SelectorNameCache::Entry* entry =
            names_->pseudo_names.Add(token.characters8(), token.length, kind)) {
      entry->name = name;
      entry->type = type;
    }
  }
  record->SetPseudoName(name, type);
}

// Returns kRelationSubSelector when nothing separates the compounds. Whitespace is only
// provisionally a descendant combinator: in "a > b" the delimiter after it takes over.
uint32_t SelectorParser::ParseCombinator(StyleTokenRange& range) {
  uint32_t relation = kRelationSubSelector;
  if (range.Peek().type() == kWhitespaceToken) {
    range.ConsumeWhitespace();
    relation = kRelationDescendant;
  }
  const StyleToken& token = range.Peek();
  if (token.type() != kDelimiterToken) return relation;
  switch (token.delimiter()) {
    case '+':
      range.ConsumeIncludingWhitespace();
      return kRelationDirectAdjacent;
    case '~':
      range.ConsumeIncludingWhitespace();
      return kRelationIndirectAdjacent;
    case '>':
      // Three signs in a row form one combinator, read only under this switch and a non-zero
      // profile. After the first Consume, Peek(1) is the third token. For ">>" alone the second
      // sign stays unread, so the next compound is missing and the child relation makes the
      // selector fail.
      if (IsStyleSwitchOn(StyleSwitch::kShadowPiercing) && context_.profile() != 0 &&
          range.Peek(1).IsDelimiter('>')) {
        range.Consume();
        if (!range.Peek(1).IsDelimiter('>')) return kRelationChild;
        range.Consume();
        range.ConsumeIncludingWhitespace();
        return kRelationShadowPiercing;
      }
      range.ConsumeIncludingWhitespace();
      return kRelationChild;
    case '/': {
      range.Consume();
      const StyleToken& word = range.Consume();
      // A malformed word or closing slash does not stop the reading; failed_ is set and
      // invalidates the list later.
      if (word.type() != kIdentToken || !word.TextEqualsIgnoringCase("deep")) failed_ = true;
      if (!range.ConsumeIncludingWhitespace().IsDelimiter('/')) failed_ = true;
      return kRelationDeep;
    }
    default:
      return relation;
  }
}

// The answer is computed on first use and kept, with a negative value meaning not yet known, so
// the namespace map's default must not change while this parser is in use.
bool SelectorParser::DefaultNamespaceIsAny() {
  if (default_namespace_is_any_ < 0) {
    default_namespace_is_any_ = DefaultNamespace() == StyleNamespaceMap::Universal() ? 1 : 0;
  }
  return default_namespace_is_any_ != 0;
}

const InternedString& SelectorParser::DefaultNamespace() const {
  return namespaces_ != nullptr ? namespaces_->default_namespace() : StyleNamespaceMap::Universal();
}

// Without a map, only three prefixes have a meaning: none and "*" give any namespace, and the
// empty one from "|a" gives the empty uri. Any other prefix is undeclared and returns false, which
// callers turn into a parse failure.
bool SelectorParser::ResolveNamespace(const RefString& prefix, InternedString* uri) const {
  InternedString interned(prefix);
  if (namespaces_ != nullptr) return namespaces_->Resolve(interned, uri);
  if (prefix.IsNull() || prefix.EqualsCString("*")) {
    *uri = StyleNamespaceMap::Universal();
    return true;
  }
  if (prefix.IsEmpty()) {
    *uri = interned;
    return true;
  }
  return false;
}

namespace {

// Feature-use numbers of the pseudo types the engine counts (0: none).
uint16_t FeatureOf(const Selector& record, bool user_agent) {
  // Several types count only outside user agent sheets, so the engine's own style rules do not add
  // to the numbers for pages.
  switch (record.pseudo_type()) {
    case kPseudoAny:
      return 1250;
    case kPseudoReadOnly:
      return user_agent ? 0 : 1377;
    case kPseudoReadWrite:
      return user_agent ? 0 : 1378;
    case kPseudoInRange:
      return 629;
    case kPseudoOutOfRange:
      return 628;
    case kPseudoVendorElement:
      return !user_agent && record.MatchingValue().EqualsCString("-vendor-legacy-marker") ? 1064
                                                                                          : 0;
    case kPseudoUnresolved:
      return 466;
    case kPseudoDefined:
      return 1383;
    case kPseudoShadow:
      return 468;
    case kPseudoHost:
      return 469;
    case kPseudoHostContext:
      return 470;
    case kPseudoSpatialNavigationFocus:
      return user_agent ? 0 : 1065;
    case kPseudoListBox:
      return user_agent ? 0 : 1062;
    case kPseudoSlotted:
      return 1118;
    default:
      return 0;
  }
}

void CountList(const SelectorList& list, Document* document, bool user_agent) {
  // Nested lists are at most kMaxNesting deep, so this recursion is bounded.
  const Selector* first = list.First();
  // The length covers the records of all selectors in the list, so one flat loop visits each of
  // them; nested lists hang off single records and are visited by recursion.
  uint32_t length = SelectorArray::Length(first);
  for (uint32_t i = 0; i < length; ++i) {
    const Selector& record = first[i];
    uint16_t feature = FeatureOf(record, user_agent);
    if (feature != 0) document->CountFeatureUse(feature);
    if (record.relation() == kRelationIndirectAdjacent) document->CountFeatureUse(1153);
    if (const SelectorList* nested = record.NestedList()) CountList(*nested, document, user_agent);
  }
}

}  // namespace

void SelectorParser::CountSelectorFeatures(const SelectorList& list) const {
  Document* document = context_.owner();
  // Without an owning document there is nowhere to count, and an invalid list has no records for
  // CountList to walk.
  if (document == nullptr || !list.IsValid()) return;
  CountList(list, document, context_.IsUserAgentSheet());
}

}  // namespace engine
