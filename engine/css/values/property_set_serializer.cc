/*
 * Turns a set of property declarations into CSS text and folds longhands into a shorthand where a
 * single text can stand for them. The constructor looks for an "all" declaration and decides
 * whether it must be expanded into longhands. That choice fixes what a position means for the rest
 * of the class: an index into the set, or a property id counted from the first id. AsText walks
 * these positions, asks GetShorthandValue for each shorthand a longhand belongs to, and falls back
 * to writing the longhand alone. GetShorthandValue first lets CommonShorthandValue settle or
 * reject the shorthand, and only then picks a builder by shorthand id.
 */
#include "engine/css/values/property_set_serializer.h"

#include "base/check/check.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

// Bit positions and expanded walk positions count from this id, so id 3 is position 0 and id 10 is
// position 7.
constexpr int32_t kFirstId = 3;
// The highest id with shorthands of its own.
constexpr int32_t kLastLonghandWithShorthands = 406;

constexpr const char kSpace[] = " ";
constexpr const char kCommaText[] = ", ";
constexpr const char kSlashText[] = " / ";
constexpr const char kImportantMarker[] = " !important";
// A layer's repeat pair that reads as one keyword.
constexpr const char kRepeatAcross[] = "repeat-x";
constexpr const char kRepeatDown[] = "repeat-y";
// The position a size needs before it when the layer wrote none.
constexpr const char kDefaultPositionAndSlash[] = "0% 0% / ";
constexpr const char kNamedDeclarationPrefix[] = "@apply ";
constexpr const char kNoLigatures[] = "none";
constexpr const char kDefaultVariant[] = "normal";

// Null and empty text carry different meanings here. From CommonShorthandValue, null means
// "undecided, go on to a builder", while empty is a final answer that the shorthand has no text.
RefString NullText() { return RefString(); }

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

RefString TextOf(StringAccumulator& text) {
  RefString out;
  text.ToString(&out);
  return out;
}

// Null text adds nothing, so callers can pass the result of ValueText on without testing it.
void AppendText(const RefString& text, StringAccumulator* out) {
  if (text.IsNull()) return;
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

bool Same(const StyleValue* a, const StyleValue* b) { return StyleValue::MembersEqual(a, b); }

// Writes top, right, bottom, left in the shortest of the one to four value forms.
void AppendFourSides(const StyleValue* const sides[4], StringAccumulator* text) {
  const StyleValue* top = sides[0];
  const StyleValue* right = sides[1];
  const StyleValue* bottom = sides[2];
  const StyleValue* left = sides[3];
  // Decided from the last side backwards, because a later value can only be written if those
  // before it are. Sides 1px 2px 1px 2px need neither left nor bottom, but right differs from top,
  // giving "1px 2px". Sides 1px 1px 1px 2px need left, which forces all four.
  bool write_left = !Same(left, right);
  bool write_bottom = !Same(bottom, top) || write_left;
  bool write_right = write_bottom || !Same(right, top);
  AppendText(top->ToText(), text);
  if (write_right) {
    text->AppendByte(' ');
    AppendText(right->ToText(), text);
  }
  if (write_bottom) {
    text->AppendByte(' ');
    AppendText(bottom->ToText(), text);
  }
  if (write_left) {
    text->AppendByte(' ');
    AppendText(left->ToText(), text);
  }
}

bool IsClass(const StyleValue* value, StyleValueClass c) {
  return value != nullptr && value->IsA(c);
}

bool IsKeyword(const StyleValue* value, int32_t keyword) {
  return IsClass(value, StyleValueClass::kIdentifier) &&
         To<IdentifierStyleValue>(*value).keyword() == keyword;
}

// Tests a range of the class enum rather than one class, so it depends on the enum's order: list
// classes must stay at 39 or above, and other classes below.
bool IsListValue(const StyleValue* value) {
  return value != nullptr && static_cast<uint32_t>(value->value_class()) >= 39;
}

// A pending substitution stands for a longhand whose shorthand was written with variable
// references. Its text is therefore that of the whole shorthand value, not of the single longhand.
RefString ValueText(const StyleValue* value) {
  if (value == nullptr) return NullText();
  if (value->IsA(StyleValueClass::kPendingSubstitution)) {
    const ValueWithReferences* shorthand_value = To<PendingSubstitutionValue>(*value).value();
    return shorthand_value == nullptr ? EmptyText() : shorthand_value->ToText();
  }
  return value->ToText();
}

// Null equals only null, so an absent value never matches one whose text is empty.
bool TextsEqual(const RefString& a, const RefString& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a == b;
}

// An id below kFirstId wraps to a huge number, which the range checks in Has and Add then reject.
uint32_t Bit(int32_t id) { return static_cast<uint32_t>(id - kFirstId); }

bool IsPositionLonghand(int32_t id) {
  return id == kPropertyBackgroundPositionX || id == kPropertyBackgroundPositionY ||
         id == kPropertyWebkitMaskPositionX || id == kPropertyWebkitMaskPositionY;
}

// The value a layer takes from a repeat longhand: a list's item, or a single value.
const StyleValue* RepeatItem(const StyleValue* value, uint32_t i) {
  // Shorter lists repeat from their start: with two items, layer 3 takes item 1. An empty list
  // would divide by zero, so RepeatLayersValue returns before calling this when either length is
  // 0.
  if (IsClass(value, StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    return list.item(i % list.size());
  }
  return value;
}

void AppendRepeatPair(const StyleValue* x, const StyleValue* y, StringAccumulator* out) {
  const StyleValue* initial_repeat =
      StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordRepeat);
  // An initial value is replaced by the keyword it stands for, so the pair can still shorten:
  // initial across with no-repeat down gives "repeat-x".
  if (IsClass(x, StyleValueClass::kInitial)) x = initial_repeat;
  if (IsClass(y, StyleValueClass::kInitial)) y = initial_repeat;
  if (x->IsA(StyleValueClass::kIdentifier) && y->IsA(StyleValueClass::kIdentifier)) {
    int32_t a = To<IdentifierStyleValue>(*x).keyword();
    int32_t b = To<IdentifierStyleValue>(*y).keyword();
    if (a == b) {
      AppendText(x->ToText(), out);
      return;
    }
    if (a == kKeywordRepeat && b == kKeywordNoRepeat) {
      out->AppendCString(kRepeatAcross);
      return;
    }
    if (a == kKeywordNoRepeat && b == kKeywordRepeat) {
      out->AppendCString(kRepeatDown);
      return;
    }
  }
  // Pairs without a one-word form keep both values, horizontal first, as in "space round".
  AppendText(x->ToText(), out);
  out->AppendByte(' ');
  AppendText(y->ToText(), out);
}

uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b) {
  while (b != 0) {
    uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

bool PropertyIdBits::Has(uint32_t bit) const {
  KILN_CHECK(bit < kCount, "property id outside the bit set");
  // Each word holds 64 ids, so bit 130 is bit 2 of word 2.
  return (words_[bit / 64] >> (bit % 64)) & 1;
}

void PropertyIdBits::Add(uint32_t bit) {
  KILN_CHECK(bit < kCount, "property id outside the bit set");
  // The one must be 64 bits wide, because the shift can reach 63.
  words_[bit / 64] |= uint64_t{1} << (bit % 64);
}

// CSS keeps direction, unicode-bidi and custom properties out of the reach of "all". The
// constructor and ShouldWritePropertyAt both rely on this test, so they must agree on it for the
// walk to be consistent.
bool IsAffectedByAll(int32_t id) {
  return id != kPropertyAll && IsPropertyEnabled(id) && id != kPropertyVariable &&
         IsAssignableLonghand(id) && id != kPropertyUnicodeBidi && id != kPropertyDirection;
}

// For the shorthands listed, CommonShorthandValue lets a longhand that is initial through to the
// builder. For any other shorthand, an initial longhand beside different values means no shorthand
// text.
bool AcceptsInitialLonghands(int32_t shorthand) {
  switch (shorthand) {
    case 45:
    case 61:
    case 62:
    case 76:
    case 81:
    case 87:
    case 113:
    case 119:
    case 135:
    case 138:
    case 149:
    case 153:
    case 157:
    case 158:
    case 180:
    case 193:
    case 207:
    case 210:
    case 221:
    case 285:
    case 360:
    case 364:
    case 398:
    case 404:
      return true;
    default:
      return false;
  }
}

// Returns 0 for an entry that was not set through a shorthand.
int32_t ShorthandIdOfEntry(uint32_t metadata) {
  if ((metadata & kMetadataFromShorthand) == 0) return 0;
  int32_t id = static_cast<int32_t>(metadata & kMetadataIdMask);
  // Two bits hold the position, so it can tell apart at most four shorthands of one longhand.
  // Position 1 picks the second one in the order MatchingShorthandsForLonghand gives, so that
  // order must match the one used when the metadata was written.
  uint32_t position = (metadata >> kMetadataShorthandIndexShift) & 3;
  ShorthandsOfLonghand shorthands;
  if (id >= kFirstId && id <= kLastLonghandWithShorthands) {
    shorthands = MatchingShorthandsForLonghand(id);
  }
  KILN_CHECK(position < shorthands.count, "shorthand position beyond the longhand's list");
  return shorthands.shorthands[position];
}

// --- Single declarations ---

RefString WriteDeclaration(int32_t id, const RefString& value_text, bool important,
                           bool not_first) {
  // The separating space goes in front of a declaration, not after it, so the finished text has no
  // trailing space. A second declaration comes out like " top: 1px !important;".
  StringAccumulator text;
  if (not_first) text.AppendByte(' ');
  StyleNameText name = PropertyNameText(id);
  text.AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
  text.AppendCString(": ");
  AppendText(value_text, &text);
  if (important) text.AppendCString(kImportantMarker);
  text.AppendByte(';');
  return TextOf(text);
}

RefString WriteCustomPropertyDeclaration(const SerializedProperty& property, bool not_first) {
  StringAccumulator text;
  if (not_first) text.AppendByte(' ');
  const StyleValue* value = property.value;
  if (IsClass(value, StyleValueClass::kCustomPropertyDeclaration)) {
    const auto& custom = To<CustomPropertyDeclarationValue>(*value);
    AppendText(custom.name().string(), &text);
    text.AppendByte(':');
    // Without token data the value is a single keyword, which needs the space written here. Token
    // data is appended right after the colon, with no space added.
    if (custom.data() == nullptr) {
      text.AppendByte(' ');
      AppendText(KeywordNameString(custom.keyword()), &text);
    } else {
      AppendText(custom.data()->Serialize(), &text);
    }
  } else if (value != nullptr) {
    // A custom property holding an ordinary value (a registered property's computed form).
    text.AppendCString(": ");
    AppendText(value->ToText(), &text);
  }
  if (property.important) text.AppendCString(kImportantMarker);
  text.AppendByte(';');
  return TextOf(text);
}

RefString WriteNamedDeclaration(const StyleValue* value, bool not_first) {
  StringAccumulator text;
  if (not_first) text.AppendByte(' ');
  text.AppendCString(kNamedDeclarationPrefix);
  if (IsClass(value, StyleValueClass::kCustomIdent)) {
    AppendText(To<CustomIdentStyleValue>(*value).text().string(), &text);
  }
  text.AppendByte(';');
  return TextOf(text);
}

// --- The walk ---

PropertySetSerializer::PropertySetSerializer(const PropertySet& set) : set_(set) {
  all_index_ = set.FindIndex(kPropertyAll);
  // Without "all" the bit set stays empty, which is harmless because ShouldWritePropertyAt then
  // accepts every position before looking at it.
  if (all_index_ == -1) return;
  PropertySetEntry all = set.EntryAt(static_cast<uint32_t>(all_index_));
  uint32_t n = set.size();
  for (uint32_t i = 0; i < n; ++i) {
    PropertySetEntry entry = set.EntryAt(i);
    int32_t x = entry.id();
    if (IsAffectedByAll(x)) {
      // The next three tests pass over entries that "all" already covers: normal ones under an
      // important "all", ones placed before it, and ones that repeat its value and importance. A
      // single entry that passes them all forces the expansion, as in "all: inherit; color: red".
      if (all.important() && !entry.important()) continue;
      if (static_cast<int32_t>(i) <= all_index_) continue;
      if (Same(entry.value, all.value) && entry.important() == all.important()) continue;
      expand_all_ = true;
    }
    // The unsigned cast rejects ids below 3 as well as those above 928 in one comparison, before
    // Add could fail its check.
    if (static_cast<uint32_t>(x - kFirstId) > 925) continue;
    own_declaration_ids_.Add(Bit(x));
  }
}

// The meaning of k depends on the mode: an index into the set normally, or an id less kFirstId
// once "all" is expanded.
bool PropertySetSerializer::ShouldWritePropertyAt(uint32_t k) const {
  if (all_index_ == -1) return true;
  if (expand_all_) {
    int32_t id = static_cast<int32_t>(k) + kFirstId;
    // Expanded output consists of longhands, so "all" itself and the shorthand ids are passed
    // over. AsText may still fold the longhands into shorthands afterwards.
    if (ShorthandLonghands(id).count != 0 || id == kPropertyAll) return false;
    // Properties outside the reach of "all" are written only if the set declares them. Those
    // within its reach are always written, with their own value or that of "all".
    if (!IsAffectedByAll(id)) return own_declaration_ids_.Has(k);
    return true;
  }
  int32_t x = set_.EntryAt(k).id();
  if (x == kPropertyAll) return true;
  if (!IsAffectedByAll(x)) return true;
  if (static_cast<uint32_t>(x - kFirstId) > 925) return false;
  // Without expansion no affected id has its bit set, since setting one also turns expansion on.
  // Entries covered by "all" are therefore dropped here and only "all" is written for them.
  return own_declaration_ids_.Has(Bit(x));
}

SerializedProperty PropertySetSerializer::PropertyAt(uint32_t k) const {
  if (expanded()) {
    KILN_CHECK(k < PropertyIdBits::kCount, "property position out of range");
    int32_t id = static_cast<int32_t>(k) + kFirstId;
    // A longhand with a surviving declaration uses the entry from the set. The others get an entry
    // made up here from the value and importance of "all".
    if (own_declaration_ids_.Has(k)) {
      return SerializedProperty::FromEntry(set_.EntryAt(static_cast<uint32_t>(set_.FindIndex(id))));
    }
    PropertySetEntry all = set_.EntryAt(static_cast<uint32_t>(all_index_));
    return SerializedProperty{all.value, static_cast<uint32_t>(id), all.important()};
  }
  return SerializedProperty::FromEntry(set_.EntryAt(k));
}

int32_t PropertySetSerializer::IndexOf(int32_t id) const {
  // Every id has a position in this mode, even with no entry of its own, so the shorthand builders
  // see the value of "all" for longhands the set does not declare.
  if (expanded()) return id - kFirstId;
  return set_.FindIndex(id);
}

const StyleValue* PropertySetSerializer::ValueOf(int32_t id) const {
  int32_t index = IndexOf(id);
  if (index == -1) return nullptr;
  return PropertyAt(static_cast<uint32_t>(index)).value;
}

// With the four margins all at 1px, the first one met builds the margin shorthand, writes "margin:
// 1px;" and marks all four longhands. The other three are then skipped when the walk reaches them.
RefString PropertySetSerializer::AsText() const {
  uint32_t candidates = expanded() ? PropertyIdBits::kCount : set_.size();
  StringAccumulator text;
  uint32_t written = 0;
  // Holds only longhands covered by a written shorthand. One written alone needs no mark, because
  // its foldable shorthands have all been tried by then and are not tried again.
  PropertyIdBits longhand_written;
  PropertyIdBits shorthand_tried;
  for (uint32_t k = 0; k < candidates; ++k) {
    if (!ShouldWritePropertyAt(k)) continue;
    SerializedProperty p = PropertyAt(k);
    bool not_first = written != 0;
    int32_t id = static_cast<int32_t>(p.id);
    if (id == kPropertyApplyAtRule) {
      AppendText(WriteNamedDeclaration(p.value, not_first), &text);
      ++written;
      continue;
    }
    if (id == kPropertyVariable) {
      AppendText(WriteCustomPropertyDeclaration(p, not_first), &text);
      ++written;
      continue;
    }
    if (id == kPropertyAll) {
      AppendText(WriteDeclaration(id, ValueText(p.value), p.important, not_first), &text);
      ++written;
      continue;
    }
    KILN_CHECK(static_cast<uint32_t>(id - kFirstId) < PropertyIdBits::kCount,
               "property id out of range");
    if (longhand_written.Has(Bit(id))) continue;
    InlineVector<LonghandList, 4> shorthands;
    if (id <= kLastLonghandWithShorthands) {
      ShorthandsOfLonghand matching = MatchingShorthandsForLonghand(id);
      for (uint32_t i = 0; i < matching.count; ++i) {
        shorthands.Append(ShorthandLonghands(matching.shorthands[i]));
      }
    }
    bool folded = false;
    for (uint32_t s = 0; s < shorthands.size() && !folded; ++s) {
      const LonghandList& list = shorthands[s];
      int32_t shorthand = static_cast<int32_t>(list.shorthand);
      // Font and shorthands with a single longhand are never folded, so their longhands are left
      // to another shorthand or written alone.
      if (list.count == 1 || shorthand == kPropertyFont || shorthand_tried.Has(Bit(shorthand))) {
        continue;
      }
      // Marked before the outcome is known: the set does not change during the walk, so a
      // shorthand that fails for one longhand would fail for its others too.
      shorthand_tried.Add(Bit(shorthand));
      bool any_written = false;
      for (uint32_t i = 0; i < list.count; ++i) {
        if (longhand_written.Has(Bit(list.longhands[i]))) any_written = true;
      }
      // Shorthands can overlap, such as border and border-width. Writing a second one over a
      // longhand already covered would declare it twice.
      if (any_written) continue;
      RefString value = GetShorthandValue(shorthand);
      if (value.IsEmpty()) continue;
      // The importance of this one longhand serves for the whole shorthand, because
      // CommonShorthandValue gives no text when importance is mixed.
      AppendText(WriteDeclaration(shorthand, value, p.important, not_first), &text);
      ++written;
      for (uint32_t i = 0; i < list.count; ++i) longhand_written.Add(Bit(list.longhands[i]));
      folded = true;
    }
    if (folded) continue;
    AppendText(WriteDeclaration(id, ValueText(p.value), p.important, not_first), &text);
    ++written;
  }
  if (expanded()) {
    // The walk over ids never meets custom properties and named declarations: write them in set
    // order so that the text keeps them.
    uint32_t n = set_.size();
    // The counter carries on from the main walk, so the first declaration here gets its separating
    // space if anything came before it.
    for (uint32_t i = 0; i < n; ++i) {
      PropertySetEntry entry = set_.EntryAt(i);
      bool not_first = written != 0;
      if (entry.id() == kPropertyApplyAtRule) {
        AppendText(WriteNamedDeclaration(entry.value, not_first), &text);
        ++written;
      } else if (entry.id() == kPropertyVariable) {
        AppendText(WriteCustomPropertyDeclaration(SerializedProperty::FromEntry(entry), not_first),
                   &text);
        ++written;
      }
    }
  }
  return TextOf(text);
}

// --- Shorthand texts ---

RefString PropertySetSerializer::GetShorthandValue(int32_t shorthand) const {
  LonghandList longhands = ShorthandLonghands(shorthand);
  if (longhands.count == 0) return NullText();
  RefString common = CommonShorthandValue(longhands);
  // Any non-null text ends the work, including an empty one. The builders below can therefore
  // count on every longhand having a position and on all of them sharing one importance.
  if (!common.IsNull()) return common;
  switch (shorthand) {
    case 42:
    case 45:
    case 52:
    case 193:
    case 303:
    case 364:
    case 375:
    case 378:
      return LayeredShorthandValue(longhands);
    case 55:
      return RepeatLayersValue();
    case 61:
      return SideGroupsValue();
    case 62:
    case 76:
    case 81:
    case 87:
    case 113:
    case 119:
    case 135:
    case 138:
    case 157:
    case 180:
    case 207:
    case 210:
    case 221:
    case 285:
    case 360:
    case 398:
    case 404:
      return JoinedShorthandValue(longhands, kSpace);
    case 149:
    case 153:
    case 158:
      return JoinedShorthandValue(longhands, kSlashText);
    case 80:
      return CornerRadiiValue(longhands);
    case 69:
    case 86:
    case 93:
    case 184:
    case 231:
    case kPropertyInset:
      return FourSidesValue(longhands);
    case 85:
      return PairValue(longhands);
    case 145:
      return FontValue();
    case 147:
      return FontSubsetValue();
    case 189:
      return ValueOf(kPropertyMarkerStart) == nullptr ? NullText()
                                                      : ValueOf(kPropertyMarkerStart)->ToText();
    case 226:
      return CommonLonghandText(longhands);
    case 243:
    case 244:
    case 245:
      return CommonOrJoinedValue(longhands);
    default:
      return NullText();
  }
}

RefString PropertySetSerializer::CommonShorthandValue(const LonghandList& longhands) const {
  KILN_CHECK(longhands.count <= 17, "a shorthand has at most 17 longhands");
  const StyleValue* values[17] = {};
  bool any_important = false;
  bool any_normal = false;
  for (uint32_t i = 0; i < longhands.count; ++i) {
    int32_t index = IndexOf(longhands.longhands[i]);
    // A shorthand sets all its longhands, so it cannot stand for a set that lacks one of them.
    if (index == -1) return EmptyText();
    SerializedProperty p = PropertyAt(static_cast<uint32_t>(index));
    values[i] = p.value;
    (p.important ? any_important : any_normal) = true;
  }
  if (any_important && any_normal) return EmptyText();
  const StyleValue* first = values[0];
  if (IsClass(first, StyleValueClass::kInherit) || IsClass(first, StyleValueClass::kInitial) ||
      IsClass(first, StyleValueClass::kUnset) ||
      IsClass(first, StyleValueClass::kPendingSubstitution)) {
    // CSS-wide keywords and pending substitutions can stand for a shorthand only as its whole
    // value. Four longhands of inherit give "inherit", and longhands split from one shorthand with
    // variables give that shorthand's text once.
    bool all_same = true;
    for (uint32_t i = 1; i < longhands.count; ++i) {
      if (!Same(values[i], first)) all_same = false;
    }
    if (all_same) return ValueText(first);
  }
  bool accepts_initial = AcceptsInitialLonghands(static_cast<int32_t>(longhands.shorthand));
  // This must follow the test for equal values, since it rejects the same classes when they are
  // mixed with others. A margin of inherit on top and 1px elsewhere ends here with empty text.
  for (uint32_t i = 0; i < longhands.count; ++i) {
    const StyleValue* value = values[i];
    if (IsClass(value, StyleValueClass::kInherit) || IsClass(value, StyleValueClass::kUnset) ||
        IsClass(value, StyleValueClass::kPendingSubstitution) ||
        IsClass(value, StyleValueClass::kVariableReference) ||
        (IsClass(value, StyleValueClass::kInitial) && !accepts_initial)) {
      return EmptyText();
    }
  }
  return NullText();
}

RefString PropertySetSerializer::LayeredShorthandValue(const LonghandList& longhands) const {
  uint32_t n = longhands.count;
  InlineVector<const StyleValue*, 17> values;
  // The longest list sets the number of layers, and a value that is not a list counts as one
  // layer.
  uint32_t layers = 1;
  for (uint32_t j = 0; j < n; ++j) {
    const StyleValue* value = ValueOf(longhands.longhands[j]);
    values.Append(value);
    if (IsClass(value, StyleValueClass::kList)) {
      uint32_t length = To<StyleValueList>(*value).size();
      if (length > layers) layers = length;
    }
  }
  StringAccumulator result;
  for (uint32_t i = 0; i < layers; ++i) {
    StringAccumulator layer;
    bool position_written = false;
    for (uint32_t j = 0; j < n; ++j) {
      int32_t d = longhands.longhands[j];
      const StyleValue* value = values[j];
      if (IsClass(value, StyleValueClass::kList)) {
        const auto& list = To<StyleValueList>(*value);
        // Lists are not cycled here: a list that has run out adds nothing to the later layers.
        // With two images and one attachment, the second layer holds only its image.
        value = i < list.size() ? list.item(i) : nullptr;
      } else if (d == kPropertyBackgroundColor) {
        // The colour belongs to the last layer: only there does the text parse back.
        if (i != layers - 1) value = nullptr;
      } else if (i != 0) {
        value = nullptr;
      }
      if (value == nullptr) continue;

      const char* pair_text = nullptr;
      // The vertical repeat must directly follow the horizontal one in the longhand list, since
      // the pair is read as neighbours. Advancing j skips the vertical longhand once one word
      // covers both; for an unmatched pair such as space and round it is written on the next pass.
      if ((d == kPropertyBackgroundRepeatX || d == kPropertyWebkitMaskRepeatX) && j + 1 < n) {
        const StyleValue* next = values[j + 1];
        if (IsListValue(next)) {
          const auto& list = To<StyleValueList>(*next);
          next = i < list.size() ? list.item(i) : nullptr;
        }
        if (next != nullptr) {
          if (!value->IsA(StyleValueClass::kIdentifier) ||
              !next->IsA(StyleValueClass::kIdentifier)) {
            continue;
          }
          int32_t a = To<IdentifierStyleValue>(*value).keyword();
          int32_t b = To<IdentifierStyleValue>(*next).keyword();
          if (a == b) {
            ++j;
          } else if (a == kKeywordRepeat && b == kKeywordNoRepeat) {
            pair_text = kRepeatAcross;
            ++j;
          } else if (a == kKeywordNoRepeat && b == kKeywordRepeat) {
            pair_text = kRepeatDown;
            ++j;
          }
        }
      }
      // An initial component is left out, because the parser resets whatever a shorthand omits.
      if (value->IsA(StyleValueClass::kInitial)) continue;
      if (d == kPropertyBackgroundSize || d == kPropertyWebkitMaskSize) {
        // The grammar allows a size only after a position and a slash, so the position longhands
        // must come before size in the list. When the position was absent or initial, a size of
        // cover is written as "0% 0% / cover".
        if (position_written) {
          layer.AppendCString(kSlashText);
        } else {
          if (layer.length() != 0) layer.AppendByte(' ');
          layer.AppendCString(kDefaultPositionAndSlash);
        }
      } else if (layer.length() != 0) {
        layer.AppendByte(' ');
      }
      if (pair_text != nullptr) {
        layer.AppendCString(pair_text);
      } else {
        AppendText(value->ToText(), &layer);
      }
      if (IsPositionLonghand(d)) position_written = true;
    }
    if (layer.length() == 0) continue;
    if (result.length() != 0) result.AppendCString(kCommaText);
    AppendText(TextOf(layer), &result);
  }
  return TextOf(result);
}

RefString PropertySetSerializer::RepeatLayersValue() const {
  const StyleValue* x = ValueOf(kPropertyBackgroundRepeatX);
  const StyleValue* y = ValueOf(kPropertyBackgroundRepeatY);
  auto length_of = [](const StyleValue* value) -> int64_t {
    if (IsClass(value, StyleValueClass::kIdentifier) || IsClass(value, StyleValueClass::kInitial)) {
      return 1;
    }
    if (IsClass(value, StyleValueClass::kList)) return To<StyleValueList>(*value).size();
    // Marks a value with no layer count, whether absent or of another class, and makes the whole
    // result null.
    return -1;
  };
  int64_t x_length = length_of(x);
  int64_t y_length = length_of(y);
  if (x_length < 0 || y_length < 0) return NullText();
  if (x_length == 0 || y_length == 0) return EmptyText();
  uint32_t a = static_cast<uint32_t>(x_length);
  uint32_t b = static_cast<uint32_t>(y_length);
  // The least common multiple is the point where both lists start over together: lengths 4 and 6
  // give 4 / 2 * 6 = 12 layers. Dividing first and working in 64 bits keeps the product from
  // overflowing.
  uint64_t layers = uint64_t{a} / GreatestCommonDivisor(a, b) * b;
  StringAccumulator text;
  for (uint64_t i = 0; i < layers; ++i) {
    if (i != 0) text.AppendCString(kCommaText);
    AppendRepeatPair(RepeatItem(x, static_cast<uint32_t>(i)),
                     RepeatItem(y, static_cast<uint32_t>(i)), &text);
  }
  return TextOf(text);
}

RefString PropertySetSerializer::SideGroupsValue() const {
  static constexpr int32_t kGroups[3] = {kPropertyBorderWidth, kPropertyBorderStyle,
                                         kPropertyBorderColor};
  RefString texts[3];
  for (int i = 0; i < 3; ++i) {
    // The border shorthand has one value per group, so a group whose four sides differ in text
    // makes the result null.
    texts[i] = CommonLonghandText(ShorthandLonghands(kGroups[i]));
    if (texts[i].IsNull()) return NullText();
  }
  RefString initial_text = StyleValuePool::Instance().CssWideValue(kKeywordInitial)->ToText();
  StringAccumulator text;
  for (int i = 0; i < 3; ++i) {
    // Initial groups are left out: 1px, solid and an initial colour give "1px solid". If all three
    // are initial, the word itself is returned below, as the text would otherwise be empty.
    if (texts[i] == initial_text) continue;
    if (text.length() != 0) text.AppendByte(' ');
    AppendText(texts[i], &text);
  }
  if (text.length() == 0) return texts[2];
  return TextOf(text);
}

RefString PropertySetSerializer::JoinedShorthandValue(const LonghandList& longhands,
                                                      const char* separator) const {
  StringAccumulator text;
  for (uint32_t i = 0; i < longhands.count; ++i) {
    const StyleValue* value = ValueOf(longhands.longhands[i]);
    // Skipping comes before the separator, so an omitted value leaves no stray space or slash
    // behind.
    if (IsClass(value, StyleValueClass::kInitial)) continue;
    if (text.length() != 0) text.AppendCString(separator);
    AppendText(ValueText(value), &text);
  }
  return TextOf(text);
}

RefString PropertySetSerializer::FourSidesValue(const LonghandList& longhands) const {
  const StyleValue* sides[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The longhand list must run top, right, bottom, left, because AppendFourSides compares by
    // position.
    sides[i] = ValueOf(longhands.longhands[i]);
    if (sides[i] == nullptr) return NullText();
  }
  StringAccumulator text;
  AppendFourSides(sides, &text);
  return TextOf(text);
}

RefString PropertySetSerializer::CornerRadiiValue(const LonghandList& longhands) const {
  // Each corner holds a (horizontal, vertical) pair: the horizontal radii collapse like four
  // sides, then, when any corner is elliptical, a slash and the vertical radii likewise. Written
  // as four sides of pairs instead, the text would read back as other radii.
  const StyleValue* horizontal[4] = {};
  const StyleValue* vertical[4] = {};
  bool elliptical = false;
  for (int i = 0; i < 4; ++i) {
    const StyleValue* corner = ValueOf(longhands.longhands[i]);
    if (corner == nullptr) return NullText();
    // A single corner that is not a pair sends the whole shorthand to the plain four-sides form.
    if (!corner->IsA(StyleValueClass::kPair)) return FourSidesValue(longhands);
    const auto& pair = To<StyleValuePair>(*corner);
    horizontal[i] = pair.first();
    vertical[i] = pair.second();
    if (!Same(horizontal[i], vertical[i])) elliptical = true;
  }
  StringAccumulator text;
  AppendFourSides(horizontal, &text);
  // With 10px across and 5px down on every corner this gives "10px / 5px". Where both radii match
  // on each corner, the horizontal part is enough.
  if (elliptical) {
    text.AppendCString(" / ");
    AppendFourSides(vertical, &text);
  }
  return TextOf(text);
}

RefString PropertySetSerializer::PairValue(const LonghandList& longhands) const {
  RefString first = ValueText(ValueOf(longhands.longhands[0]));
  RefString second = ValueText(ValueOf(longhands.longhands[1]));
  // Equal texts collapse to one, so 2px and 2px give "2px", while 2px and 4px give "2px 4px".
  if (TextsEqual(first, second)) return first;
  StringAccumulator text;
  AppendText(first, &text);
  text.AppendByte(' ');
  AppendText(second, &text);
  return TextOf(text);
}

RefString PropertySetSerializer::FontValue() const {
  auto plain_or_normal = [](const StyleValue* value) {
    if (IsKeyword(value, kKeywordNormal)) return true;
    return value != nullptr && !value->IsA(StyleValueClass::kIdentifier) && !IsListValue(value);
  };
  // The font shorthand has no place for ligature or numeric settings, so a keyword other than
  // normal, or a list, in either one rules the shorthand out.
  if (!plain_or_normal(ValueOf(kPropertyFontVariantLigatures)) ||
      !plain_or_normal(ValueOf(kPropertyFontVariantNumeric))) {
    return EmptyText();
  }
  StringAccumulator text;
  auto append = [&text](const StyleValue* value, char before) {
    if (text.length() != 0) text.AppendByte(static_cast<uint8_t>(before));
    AppendText(ValueText(value), &text);
  };
  const StyleValue* style = ValueOf(kPropertyFontStyle);
  if (!IsKeyword(style, kKeywordNormal)) append(style, ' ');
  const StyleValue* caps = ValueOf(kPropertyFontVariantCaps);
  // Small-caps is the only caps keyword besides normal that the shorthand accepts.
  if (IsClass(caps, StyleValueClass::kIdentifier) && !IsKeyword(caps, kKeywordSmallCaps) &&
      !IsKeyword(caps, kKeywordNormal)) {
    return EmptyText();
  }
  // The grammar puts style, caps, weight and stretch before the size and the family last, so the
  // order of these calls matters. Italic, weight 700, size 16px, line height 1.5 and serif give
  // "italic 700 16px/1.5 serif".
  for (int32_t id : {kPropertyFontVariantCaps, kPropertyFontWeight, kPropertyFontStretch}) {
    const StyleValue* value = ValueOf(id);
    if (!IsKeyword(value, kKeywordNormal)) append(value, ' ');
  }
  append(ValueOf(kPropertyFontSize), ' ');
  const StyleValue* line_height = ValueOf(kPropertyLineHeight);
  if (!IsKeyword(line_height, kKeywordNormal)) append(line_height, '/');
  append(ValueOf(kPropertyFontFamily), ' ');
  return TextOf(text);
}

RefString PropertySetSerializer::FontSubsetValue() const {
  StringAccumulator text;
  for (int32_t id :
       {kPropertyFontVariantLigatures, kPropertyFontVariantCaps, kPropertyFontVariantNumeric}) {
    const StyleValue* value = ValueOf(id);
    if (IsKeyword(value, kKeywordNormal)) continue;
    if (text.length() != 0) text.AppendByte(' ');
    if (id == kPropertyFontVariantLigatures && IsKeyword(value, kKeywordNone)) {
      text.AppendCString(kNoLigatures);
    } else {
      AppendText(ValueText(value), &text);
    }
  }
  // Normal parts were skipped above, so an empty text means all three were normal, which one
  // keyword expresses.
  if (text.length() == 0) text.AppendCString(kDefaultVariant);
  return TextOf(text);
}

// Compares texts rather than value objects, and returns null as soon as one longhand differs from
// the first.
RefString PropertySetSerializer::CommonLonghandText(const LonghandList& longhands) const {
  RefString first = ValueText(ValueOf(longhands.longhands[0]));
  for (uint32_t i = 1; i < longhands.count; ++i) {
    if (!TextsEqual(ValueText(ValueOf(longhands.longhands[i])), first)) return NullText();
  }
  return first;
}

RefString PropertySetSerializer::CommonOrJoinedValue(const LonghandList& longhands) const {
  RefString common = CommonLonghandText(longhands);
  // Equal longhands are written once. When they differ, they are joined with spaces in longhand
  // order, leaving out initial ones.
  if (!common.IsEmpty()) return common;
  return JoinedShorthandValue(longhands, kSpace);
}

}  // namespace engine
