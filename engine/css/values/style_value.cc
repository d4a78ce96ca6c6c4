/*
 * Compares, serialises, traces and finalises style values by switching on value_class() and
 * casting to the concrete class, so a new class has to be entered in each switch that concerns it.
 * Equals and ToText recurse through members and list items, and hand image, shape, grid and font
 * classes to helpers of their own. TraceValue and FinalizeValue are the entries for a caller that
 * has only untyped memory. URL values cache their resolved URL and element reference, token-backed
 * values own a reference to their tokens, and lists grow from an inline array into a separate
 * buffer.
 */
#include "engine/css/values/style_value.h"

#include <stdio.h>
#include <string.h>

#include "base/check/check.h"
#include "engine/css/properties/style_function_names.h"
#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/byte_stream_style_value.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/grid_template_areas_value.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_resource_creator.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {
// A plain global with no lock, so installing, reading and calling the creator belong on one
// thread. Null is a valid state that CreateStyleResource tests on each call, so a creator
// installed late serves the calls that follow.
StyleResourceCreator g_resource_creator = nullptr;
}  // namespace

void SetStyleResourceCreator(StyleResourceCreator creator) { g_resource_creator = creator; }
StyleResourceCreator GetStyleResourceCreator() { return g_resource_creator; }

StyleResource* CreateStyleResource(const std::string& url, Document& document, uint32_t flags) {
  return g_resource_creator != nullptr ? g_resource_creator(url, document, flags) : nullptr;
}

namespace {

RefString Finish(StringAccumulator* text) {
  RefString out;
  text->ToString(&out);
  return out;
}

// A null value adds nothing, so callers can pass optional members without testing them first.
void AppendText(const StyleValue* value, StringAccumulator* out) {
  if (value == nullptr) return;
  RefString text = value->ToText();
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

// Compares serialised text, so values of different classes that print alike count as the same
// here, unlike in StyleValue::Equals. Two nulls match through the pointer test; a null and a value
// do not.
bool SameText(const StyleValue* a, const StyleValue* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->ToText() == b->ToText();
}

// The shortest box form of four sides (top, right, bottom, left).
void AppendBoxForm(const StyleValue* const sides[4], StringAccumulator* out) {
  AppendText(sides[0], out);
  // Each flag says that a side must be written, and a later side forces the earlier ones, because
  // sides are read by position. For 1px 2px 1px 2px only `right` is set, which gives "1px 2px".
  // For 1px 1px 2px 1px `right` and `bottom` are set, which gives "1px 1px 2px", where the second
  // 1px only holds its place.
  bool right = !SameText(sides[1], sides[0]) || !SameText(sides[2], sides[0]) ||
               !SameText(sides[3], sides[0]);
  bool bottom = !SameText(sides[2], sides[0]) || !SameText(sides[3], sides[1]);
  // An omitted left side repeats the right one, not the top, so 1px 2px 3px 2px stops after three
  // sides.
  bool left = !SameText(sides[3], sides[1]);
  if (right || bottom || left) {
    out->AppendByte(' ');
    AppendText(sides[1], out);
  }
  if (bottom || left) {
    out->AppendByte(' ');
    AppendText(sides[2], out);
  }
  if (left) {
    out->AppendByte(' ');
    AppendText(sides[3], out);
  }
}

const char* SeparatorText(ListSeparator separator) {
  switch (separator) {
    case kSpaceSeparator:
      return " ";
    case kCommaSeparator:
      return ", ";
    case kSlashSeparator:
      return " / ";
    case kNoSeparator:
      return "";
  }
  // Reached only by a number that is none of the enumerators; the items are then joined with
  // nothing between them.
  return "";
}

// The name is copied by its length, so nothing here relies on a terminating zero.
void AppendKeyword(int32_t keyword, StringAccumulator* out) {
  StyleNameText name = KeywordNameText(keyword);
  out->AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
}

}  // namespace

// fragment_only_ reads the member relative_ because the parameter has been moved from by then,
// which needs relative_ to be declared before fragment_only_. The length test guards the read of
// the first character: "#clip" is fragment-only, while "page.html#clip" and an empty string are
// not.
UrlStyleValue::UrlStyleValue(InternedString relative, InternedString absolute)
    : StyleValue(StyleValueClass::kUrl),
      relative_(std::move(relative)),
      fragment_only_(relative_.string().Length() > 0 && relative_.string()[0] == '#'),
      absolute_(std::move(absolute)) {}

// A fragment-only value uses its own text, and any other value uses the fragment of the absolute
// URL, so the second result follows the latest ReResolve.
InternedString UrlStyleValue::FragmentIdentifier() const {
  if (fragment_only_) {
    // fragment_only_ guarantees a leading '#', so substr(1) is in range: "#clip" gives "clip" and
    // a lone "#" gives an empty name.
    const std::string rest = RefStringToUtf8(relative_.string()).substr(1);
    RefString fragment;
    MakeRefStringFromUtf8(&fragment, rest.data(), rest.size());
    return InternedString(fragment);
  }
  runtime_base::ParsedUrl url(RefStringToUtf8(absolute_.string()));
  RefString fragment;
  MakeRefStringFromUtf8(&fragment, url.fragment().data(), url.fragment().size());
  return InternedString(fragment);
}

// Builds the record on the first call and keeps it in reference_. Later calls return that record,
// whatever document they pass, until ReResolve changes the absolute URL. The raw pointer returned
// adds no reference, so a caller that needs the record beyond such a change must hold its own.
const UrlReferenceRecord* UrlStyleValue::ResolveElementReference(const Document& document) const {
  if (reference_ != nullptr) return reference_.get();
  bool local = fragment_only_;
  if (!local) {
    // A reference names an element by its fragment, so the fragments of both URLs take no part:
    // "page.html#clip" points into the document at "page.html" (or "page.html#top").
    runtime_base::ParsedUrl url(RefStringToUtf8(absolute_.string()));
    runtime_base::ParsedUrl own(document.url());
    // Both URLs have to parse before their texts are compared; if either does not, the reference
    // counts as pointing outside the document.
    local =
        url.is_valid() && own.is_valid() && url.SpecWithoutFragment() == own.SpecWithoutFragment();
  }
  // A local record gets an empty URL string, so its URL means something only when `local` is
  // false.
  reference_ = base::MakeRefCounted<UrlReferenceRecord>(
      FragmentIdentifier(), local ? RefString() : absolute_.string(), local);
  return reference_.get();
}

// Recomputes the absolute URL for the document's base. It takes the completed URL if valid, else
// the written text parsed by itself, else that text unchanged, so absolute_ ends up with some text
// even for a malformed URL. A fragment-only value is left alone, since its target does not depend
// on the base.
void UrlStyleValue::ReResolve(const Document& document) const {
  if (fragment_only_) return;
  const std::string text = RefStringToUtf8(relative_.string());
  runtime_base::ParsedUrl resolved =
      document.CompleteUrlWithOverride(relative_.string(), document.base_url());
  if (!resolved.is_valid()) resolved = runtime_base::ParsedUrl(text);
  const std::string& completed = resolved.is_valid() ? resolved.text() : text;
  RefString absolute;
  MakeRefStringFromUtf8(&absolute, completed.data(), completed.size());
  InternedString interned(absolute);
  // An unchanged URL keeps reference_, and with it the pointers ResolveElementReference has handed
  // out. A changed one must drop it, or the record with the previous URL and fragment would still
  // be returned.
  if (interned == absolute_) return;
  absolute_ = std::move(interned);
  reference_ = nullptr;
}

// Takes over the caller's reference to `data` without adding one; the destructor gives it back.
ValueWithReferences::ValueWithReferences(TokenSequenceData* data)
    : StyleValue(StyleValueClass::kVariableReference), data_(data) {}

// FinalizeValue calls this when the value is collected. The token data is reference-counted rather
// than collected, so it would leak without the release.
ValueWithReferences::~ValueWithReferences() {
  if (data_ != nullptr) data_->Release();
}

// Holds either tokens or a keyword. For tokens, `data` is a reference taken over from the caller;
// for a keyword it is null, and that null is how ToText tells the two forms apart.
CustomPropertyDeclarationValue::CustomPropertyDeclarationValue(InternedString name,
                                                               TokenSequenceData* data,
                                                               int32_t keyword)
    : StyleValue(StyleValueClass::kCustomPropertyDeclaration),
      name_(std::move(name)),
      data_(data),
      keyword_(keyword) {}

const CustomPropertyDeclarationValue* CustomPropertyDeclarationValue::CreateWithKeyword(
    InternedString name, int32_t keyword) {
  return MakeStyleValue<CustomPropertyDeclarationValue>(std::move(name), nullptr, keyword);
}

CustomPropertyDeclarationValue::~CustomPropertyDeclarationValue() {
  if (data_ != nullptr) data_->Release();
}

// --- Lists ---

StyleValueList::StyleValueList(StyleValueClass c, ListSeparator separator)
    : StyleValue(c, static_cast<uint32_t>(separator) << 8), items_(inline_items_) {}

// items_ points into the object itself until the list outgrows inline_items_, so only a separately
// allocated buffer may be freed.
StyleValueList::~StyleValueList() {
  if (items_ != inline_items_) runtime_base::PartitionedAllocator::FreeBuffer(items_);
}

StyleValueList* StyleValueList::Create(ListSeparator separator) {
  return MakeStyleValue<PlainStyleValueList>(separator);
}

StyleValueList* CreateStyleValueList() { return StyleValueList::Create(kCommaSeparator); }

// The bound is size_ and not capacity_, because slots past size_ hold no item. The result may be
// null, since Append accepts null, and callers have to test for it.
const StyleValue* StyleValueList::item(uint32_t i) const {
  KILN_CHECK(i < size_, "list index out of range");
  return items_[i];
}

// Adds at the end and doubles the storage when it is full, so a long run of appends copies few
// pointers per item. `value` is stored as given, null included, and is not copied.
void StyleValueList::Append(const StyleValue* value) {
  if (size_ == capacity_) {
    uint32_t grown = capacity_ * 2;
    // Doubling to exactly 2^24 slots is still allowed; the next doubling stops here. Checking
    // before the multiplication below keeps the byte count small: 2^24 pointers of 8 bytes are
    // 2^27 bytes.
    KILN_CHECK(grown <= (1u << 24), "style value list too long");
    auto** items = static_cast<const StyleValue**>(
        runtime_base::PartitionedAllocator::AllocateBuffer(grown * sizeof(StyleValue*)));
    // The old array is the source of the copy, so it is freed only afterwards. Only size_ slots
    // are filled, and nothing may read beyond them.
    memcpy(items, items_, size_ * sizeof(StyleValue*));
    if (items_ != inline_items_) runtime_base::PartitionedAllocator::FreeBuffer(items_);
    items_ = items;
    capacity_ = grown;
  }
  items_[size_++] = value;
}

bool StyleValueList::RemoveAll(const StyleValue& value) {
  bool removed = false;
  // Walks from the back so that closing a gap moves only items already examined. Removing a from
  // [a, b, a], i = 2 moves nothing and leaves two items, then i = 0 moves b down and leaves [b].
  // Testing `i-- > 0` also ends the unsigned countdown correctly, at once for an empty list.
  for (uint32_t i = size_; i-- > 0;) {
    // Null items never match and keep their place among the others.
    if (items_[i] == nullptr || !Equals(*items_[i], value)) continue;
    memmove(&items_[i], &items_[i + 1], (size_ - i - 1) * sizeof(StyleValue*));
    // Clears the vacated slot so that no stale pointer stays behind the new end.
    items_[--size_] = nullptr;
    removed = true;
  }
  return removed;
}

// Searches with Equals and not by pointer. Null items are passed over, so a list of nulls contains
// nothing.
bool StyleValueList::Contains(const StyleValue& value) const {
  for (uint32_t i = 0; i < size_; ++i) {
    if (items_[i] != nullptr && Equals(*items_[i], value)) return true;
  }
  return false;
}

// A shallow copy: the array is new but the item values are shared. It is made through Create, so
// copying a function or line-names list gives a plain list with the same separator.
StyleValueList* StyleValueList::Copy() const {
  StyleValueList* copy = Create(separator());
  for (uint32_t i = 0; i < size_; ++i) copy->Append(items_[i]);
  return copy;
}

// Replaces the items and leaves this list's class and separator as they are. Self-assignment
// returns first because memcpy must not get overlapping ranges.
void StyleValueList::AssignItems(const StyleValueList& source) {
  if (this == &source) return;
  // The old items are about to be overwritten, so the old buffer can go before the new one is
  // allocated. The new capacity is exactly the source's size, so the next Append grows the list
  // again.
  if (source.size_ > capacity_) {
    if (items_ != inline_items_) runtime_base::PartitionedAllocator::FreeBuffer(items_);
    items_ = static_cast<const StyleValue**>(
        runtime_base::PartitionedAllocator::AllocateBuffer(source.size_ * sizeof(StyleValue*)));
    capacity_ = source.size_;
  }
  memcpy(items_, source.items_, source.size_ * sizeof(StyleValue*));
  // Clears what a longer previous list leaves behind: going from 5 items to 2 sets slots 2 to 4 to
  // null. After a reallocation the loop does nothing, because source.size_ is then larger than the
  // old size_.
  for (uint32_t i = source.size_; i < size_; ++i) items_[i] = nullptr;
  size_ = source.size_;
}

// Compares position by position, so order matters. Separators and function names are not looked at
// here; StyleValue::Equals checks them before calling.
bool StyleValueList::ItemsEqual(const StyleValueList& a, const StyleValueList& b) {
  if (a.size_ != b.size_) return false;
  for (uint32_t i = 0; i < a.size_; ++i) {
    if (!MembersEqual(a.items_[i], b.items_[i])) return false;
  }
  return true;
}

RefString StyleValueList::ListText() const {
  StringAccumulator text;
  const char* separator = SeparatorText(this->separator());
  for (uint32_t i = 0; i < size_; ++i) {
    // The separator depends on the text written so far and not on the index, so null or empty
    // items at the front add none: [null, a, b] with commas gives "a, b".
    if (text.length() != 0 && separator[0] != '\0') text.AppendCString(separator);
    if (items_[i] == nullptr) continue;
    RefString item = items_[i]->ToText();
    if (!item.IsEmpty()) text.AppendSpan(RefStringSpan::FromRefString(item));
  }
  return Finish(&text);
}

// Reports the items only. The array holding them is either part of the list or a buffer outside
// the collected heap, which the destructor frees.
void StyleValueList::TraceItems(GcTracer* tracer) const {
  for (uint32_t i = 0; i < size_; ++i) tracer->TraceMember(items_[i]);
}

// --- Generic operations ---

namespace {

// Token sequences are equal when they hold equal tokens in the same order.
bool SameTokens(const TokenSequenceData* a, const TokenSequenceData* b) {
  // Shared token data is settled by the pointer test without walking the tokens. Two nulls, as in
  // two keyword declarations, are equal as well.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return TokenSequenceData::TokensEqual(a->tokens(), b->tokens());
}

}  // namespace

// An object equals itself with one exception: a numeric value is still put to
// NumericStyleValue::Equals, which has the last word. A list compared with itself is not opened,
// so a numeric item inside gets no such check. Values of different classes are never equal, even
// when they print the same text.
bool StyleValue::Equals(const StyleValue& a, const StyleValue& b) {
  if (&a == &b)
    return a.value_class() != StyleValueClass::kNumeric ||
           NumericStyleValue::Equals(To<NumericStyleValue>(a), To<NumericStyleValue>(b));
  if (a.value_class() != b.value_class()) return false;
  switch (a.value_class()) {
    case StyleValueClass::kNumeric:
      return NumericStyleValue::Equals(To<NumericStyleValue>(a), To<NumericStyleValue>(b));
    case StyleValueClass::kIdentifier:
      return To<IdentifierStyleValue>(a).keyword() == To<IdentifierStyleValue>(b).keyword();
    case StyleValueClass::kColor:
      return To<ColorStyleValue>(a).color() == To<ColorStyleValue>(b).color();
    case StyleValueClass::kCounter: {
      const auto& x = To<CounterStyleValue>(a);
      const auto& y = To<CounterStyleValue>(b);
      return SameText(x.name(), y.name()) && SameText(x.list_style(), y.list_style()) &&
             SameText(x.separator(), y.separator());
    }
    case StyleValueClass::kQuad: {
      const auto& x = To<QuadStyleValue>(a);
      const auto& y = To<QuadStyleValue>(b);
      for (int i = 0; i < 4; ++i) {
        if (!MembersEqual(x.side(i), y.side(i))) return false;
      }
      return true;
    }
    case StyleValueClass::kCustomIdent: {
      const auto& x = To<CustomIdentStyleValue>(a);
      const auto& y = To<CustomIdentStyleValue>(b);
      // A nonzero property id decides alone. When x has none, y must have none either before the
      // texts count, which keeps the answer the same in both directions.
      if (x.property() != 0) return x.property() == y.property();
      return y.property() == 0 && x.text() == y.text();
    }
    case StyleValueClass::kString:
      return To<StringStyleValue>(a).text() == To<StringStyleValue>(b).text();
    case StyleValueClass::kUrl: {
      const auto& x = To<UrlStyleValue>(a);
      const auto& y = To<UrlStyleValue>(b);
      // Fragment-only values compare as written, since they do not follow the base URL. Others
      // compare by absolute URL, so "a.png" and "../dir/a.png" are equal once both resolve to the
      // same place, although ToText writes them differently.
      if (x.fragment_only() != y.fragment_only()) return false;
      if (x.fragment_only()) return x.relative() == y.relative();
      return x.absolute() == y.absolute();
    }
    case StyleValueClass::kPair:
      return MembersEqual(To<StyleValuePair>(a).first(), To<StyleValuePair>(b).first()) &&
             MembersEqual(To<StyleValuePair>(a).second(), To<StyleValuePair>(b).second());
    case StyleValueClass::kCubicBezierTiming:
      for (int i = 0; i < 4; ++i) {
        if (To<CubicBezierTimingValue>(a).point(i) != To<CubicBezierTimingValue>(b).point(i)) {
          return false;
        }
      }
      return true;
    case StyleValueClass::kStepsTiming:
      return To<StepsTimingValue>(a).steps() == To<StepsTimingValue>(b).steps() &&
             To<StepsTimingValue>(a).position() == To<StepsTimingValue>(b).position();
    case StyleValueClass::kImageSlice:
      return To<ImageSliceValue>(a).fill() == To<ImageSliceValue>(b).fill() &&
             MembersEqual(To<ImageSliceValue>(a).slices(), To<ImageSliceValue>(b).slices());
    case StyleValueClass::kFontFeature:
      return To<FontFeatureValue>(a).tag() == To<FontFeatureValue>(b).tag() &&
             To<FontFeatureValue>(a).value() == To<FontFeatureValue>(b).value();
    case StyleValueClass::kFontFamily:
      return To<FontFamilyValue>(a).name() == To<FontFamilyValue>(b).name();
    case StyleValueClass::kFontVariation:
      return To<FontVariationValue>(a).tag() == To<FontVariationValue>(b).tag() &&
             To<FontVariationValue>(a).value() == To<FontVariationValue>(b).value();
    // The class is the whole value here, and the classes are already known to match.
    case StyleValueClass::kInherit:
    case StyleValueClass::kInitial:
    case StyleValueClass::kUnset:
      return true;
    case StyleValueClass::kKeywordOffset:
      return To<KeywordOffsetValue>(a).member(0) == To<KeywordOffsetValue>(b).member(0) &&
             MembersEqual(To<KeywordOffsetValue>(a).member(1),
                          To<KeywordOffsetValue>(b).member(1)) &&
             MembersEqual(To<KeywordOffsetValue>(a).member(2), To<KeywordOffsetValue>(b).member(2));
    case StyleValueClass::kShadow:
      for (int i = 0; i < 6; ++i) {
        if (!MembersEqual(To<ShadowStyleValue>(a).member(i), To<ShadowStyleValue>(b).member(i))) {
          return false;
        }
      }
      return true;
    case StyleValueClass::kUnicodeRange:
      return To<UnicodeRangeValue>(a).first() == To<UnicodeRangeValue>(b).first() &&
             To<UnicodeRangeValue>(a).last() == To<UnicodeRangeValue>(b).last();
    case StyleValueClass::kVariableReference:
      return SameTokens(To<ValueWithReferences>(a).data(), To<ValueWithReferences>(b).data());
    case StyleValueClass::kCustomPropertyDeclaration: {
      // Equal when written the same: a script setting a custom property to its own value
      // changes nothing.
      const auto& x = To<CustomPropertyDeclarationValue>(a);
      const auto& y = To<CustomPropertyDeclarationValue>(b);
      return x.name() == y.name() && x.keyword() == y.keyword() && SameTokens(x.data(), y.data());
    }
    case StyleValueClass::kPendingSubstitution:
      // Compared by pointer: two pending values are equal only when they refer to the same object.
      return To<PendingSubstitutionValue>(a).value() == To<PendingSubstitutionValue>(b).value();
    case StyleValueClass::kContentAlignment: {
      const auto& x = To<ContentAlignmentValue>(a);
      const auto& y = To<ContentAlignmentValue>(b);
      return x.distribution() == y.distribution() && x.position() == y.position() &&
             x.overflow() == y.overflow();
    }
    case StyleValueClass::kFunction:
      // The function must match first; the case then falls into the list comparison for the
      // separator and the arguments.
      if (To<FunctionStyleValue>(a).function() != To<FunctionStyleValue>(b).function()) {
        return false;
      }
      [[fallthrough]];
    case StyleValueClass::kList:
    case StyleValueClass::kGridLineNames:
      return To<StyleValueList>(a).separator() == To<StyleValueList>(b).separator() &&
             StyleValueList::ItemsEqual(To<StyleValueList>(a), To<StyleValueList>(b));
    case StyleValueClass::kImage:
    case StyleValueClass::kCrossFade:
    case StyleValueClass::kPaintImage:
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
    case StyleValueClass::kImageSet:
      return ImageValuesEqual(a, b);
    case StyleValueClass::kCircleShape:
    case StyleValueClass::kEllipseShape:
    case StyleValueClass::kPolygonShape:
    case StyleValueClass::kInsetShape:
    case StyleValueClass::kGridAutoRepeat:
      return ShapeValuesEqual(a, b);
    case StyleValueClass::kFontFaceSource:
      return FontFaceSourceValue::Equals(To<FontFaceSourceValue>(a), To<FontFaceSourceValue>(b));
    case StyleValueClass::kGridTemplateAreas:
      return GridTemplateAreasValue::Equals(To<GridTemplateAreasValue>(a),
                                            To<GridTemplateAreasValue>(b));
    case StyleValueClass::kSharedObject:
      return To<ByteStreamStyleValue>(a).stream().Equals(To<ByteStreamStyleValue>(b).stream());
    case StyleValueClass::kCursorImage: {
      const auto& x = To<CursorImageValue>(a);
      const auto& y = To<CursorImageValue>(b);
      // The coordinates count only when both cursors have a hot spot. Two cursors without one are
      // equal whatever x and y hold.
      return MembersEqual(x.image(), y.image()) && x.has_hot_spot() == y.has_hot_spot() &&
             (!x.has_hot_spot() || (x.x() == y.x() && x.y() == y.y()));
    }
  }
  // Reached by a class that has no case above; such a value equals only itself.
  return false;
}

// Each case either returns a finished string or writes into `text` and breaks to the shared Finish
// at the end. SameText compares this output, so changing a form here can also change which
// counters are equal and which box sides are left out.
RefString StyleValue::ToText() const {
  StringAccumulator text;
  switch (value_class()) {
    case StyleValueClass::kNumeric:
      return To<NumericStyleValue>(*this).ToText();
    case StyleValueClass::kIdentifier:
      return KeywordNameString(To<IdentifierStyleValue>(*this).keyword());
    case StyleValueClass::kColor: {
      uint32_t c = To<ColorStyleValue>(*this).color();
      char buffer[64];
      // The colour is packed as alpha, red, green and blue from the top byte down. 0x80FF0000 has
      // alpha 128, and 128 / 255 to six significant digits gives "rgba(255, 0, 0, 0.501961)".
      // Alpha 255 takes the shorter rgb() form.
      uint32_t alpha = c >> 24;
      if (alpha == 255) {
        snprintf(buffer, sizeof(buffer), "rgb(%u, %u, %u)", (c >> 16) & 0xFF, (c >> 8) & 0xFF,
                 c & 0xFF);
      } else {
        char number[40];
        snprintf(number, sizeof(number), "%.6g", alpha / 255.0);
        snprintf(buffer, sizeof(buffer), "rgba(%u, %u, %u, %s)", (c >> 16) & 0xFF, (c >> 8) & 0xFF,
                 c & 0xFF, number);
      }
      text.AppendCString(buffer);
      break;
    }
    case StyleValueClass::kCounter: {
      const auto& counter = To<CounterStyleValue>(*this);
      // A null separator string means counter(). Note: an empty one was written as
      // counters(name, "") and joins every level's number with nothing between them, which
      // counter() (the innermost level only) does not draw, so it keeps the plural form.
      bool plural = counter.separator() != nullptr &&
                    !To<StringStyleValue>(*counter.separator()).text().IsNull();
      text.AppendCString(plural ? "counters(" : "counter(");
      AppendText(counter.name(), &text);
      if (plural) {
        text.AppendCString(", ");
        AppendText(counter.separator(), &text);
      }
      // The decimal style is left out, so a counter n with that style is written "counter(n)". A
      // list style that is present is cast without a check of its class, so it must be an
      // identifier value.
      if (counter.list_style() != nullptr &&
          To<IdentifierStyleValue>(*counter.list_style()).keyword() != kKeywordDecimal) {
        text.AppendCString(", ");
        AppendText(counter.list_style(), &text);
      }
      text.AppendByte(')');
      break;
    }
    case StyleValueClass::kQuad: {
      const auto& quad = To<QuadStyleValue>(*this);
      const StyleValue* sides[4] = {quad.side(0), quad.side(1), quad.side(2), quad.side(3)};
      // Kind 0 writes all four sides inside rect(), even when they are equal; other kinds use the
      // shortest box form.
      if (quad.kind() != 0) {
        AppendBoxForm(sides, &text);
      } else {
        text.AppendCString("rect(");
        for (int i = 0; i < 4; ++i) {
          if (i != 0) text.AppendCString(", ");
          AppendText(sides[i], &text);
        }
        text.AppendByte(')');
      }
      break;
    }
    case StyleValueClass::kCustomIdent: {
      const auto& ident = To<CustomIdentStyleValue>(*this);
      if (ident.property() != 0) {
        StyleNameText name = PropertyNameText(ident.property());
        text.AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
      } else {
        SerializeStyleIdentifier(RefStringSpan::FromRefString(ident.text().string()), &text);
      }
      break;
    }
    case StyleValueClass::kString:
      SerializeStyleString(RefStringSpan::FromRefString(To<StringStyleValue>(*this).text()), &text);
      break;
    case StyleValueClass::kUrl:
      // Writes the URL as it was given and not the absolute one, so ReResolve does not change the
      // text.
      return SerializeStyleUrl(
          RefStringSpan::FromRefString(To<UrlStyleValue>(*this).relative().string()));
    case StyleValueClass::kPair: {
      const auto& pair = To<StyleValuePair>(*this);
      RefString first = pair.first() != nullptr ? pair.first()->ToText() : RefString();
      RefString second = pair.second() != nullptr ? pair.second()->ToText() : RefString();
      text.AppendSpan(RefStringSpan::FromRefString(first));
      // With policy 0 a pair whose two texts match is written once: 10px and 10px give "10px". Any
      // other policy keeps both parts.
      if (pair.policy() != 0 || !(first == second)) {
        text.AppendByte(' ');
        text.AppendSpan(RefStringSpan::FromRefString(second));
      }
      break;
    }
    case StyleValueClass::kCubicBezierTiming: {
      text.AppendCString("cubic-bezier(");
      for (int i = 0; i < 4; ++i) {
        if (i != 0) text.AppendCString(", ");
        AppendStyleNumber(To<CubicBezierTimingValue>(*this).point(i), &text);
      }
      text.AppendByte(')');
      break;
    }
    case StyleValueClass::kStepsTiming: {
      const auto& steps = To<StepsTimingValue>(*this);
      char buffer[48];
      static const char* const kPositions[] = {"start", "middle", "end"};
      // A position outside 0 to 2 is written as "end" instead of reading past the table.
      snprintf(buffer, sizeof(buffer), "steps(%d, %s)", steps.steps(),
               kPositions[steps.position() >= 0 && steps.position() <= 2 ? steps.position() : 2]);
      text.AppendCString(buffer);
      break;
    }
    case StyleValueClass::kImageSlice:
      AppendText(To<ImageSliceValue>(*this).slices(), &text);
      if (To<ImageSliceValue>(*this).fill()) text.AppendCString(" fill");
      break;
    case StyleValueClass::kFontFeature: {
      const auto& feature = To<FontFeatureValue>(*this);
      text.AppendByte('\'');
      text.AppendSpan(RefStringSpan::FromRefString(feature.tag().string()));
      char buffer[24];
      snprintf(buffer, sizeof(buffer), "' %d", feature.value());
      text.AppendCString(buffer);
      break;
    }
    case StyleValueClass::kFontFamily:
      SerializeFontFamilyName(RefStringSpan::FromRefString(To<FontFamilyValue>(*this).name()),
                              &text);
      break;
    case StyleValueClass::kFontVariation: {
      const auto& variation = To<FontVariationValue>(*this);
      text.AppendByte('\'');
      text.AppendSpan(RefStringSpan::FromRefString(variation.tag().string()));
      text.AppendCString("' ");
      AppendStyleNumber(variation.value(), &text);
      break;
    }
    case StyleValueClass::kInherit:
      text.AppendCString("inherit");
      break;
    case StyleValueClass::kInitial:
      text.AppendCString("initial");
      break;
    case StyleValueClass::kUnset:
      text.AppendCString("unset");
      break;
    case StyleValueClass::kKeywordOffset:
    case StyleValueClass::kShadow: {
      // Shadows write the colour first, then x, y, blur, spread and style.
      static const int kShadowOrder[] = {5, 0, 1, 2, 3, 4};
      // Both classes are fixed rows of optional members, so one loop serves them. Null members are
      // skipped, and the space depends on text already written, so a missing colour leaves no
      // leading space.
      bool shadow = value_class() == StyleValueClass::kShadow;
      int count = shadow ? 6 : 3;
      for (int i = 0; i < count; ++i) {
        const StyleValue* member = shadow ? To<ShadowStyleValue>(*this).member(kShadowOrder[i])
                                          : To<KeywordOffsetValue>(*this).member(i);
        if (member == nullptr) continue;
        if (text.length() != 0) text.AppendByte(' ');
        AppendText(member, &text);
      }
      break;
    }
    case StyleValueClass::kUnicodeRange: {
      const auto& range = To<UnicodeRangeValue>(*this);
      char buffer[40];
      // A single code point is written without a dash: 0x26 to 0x26 gives "U+26", while 0 to 0xFF
      // gives "U+0-FF".
      if (range.first() == range.last()) {
        snprintf(buffer, sizeof(buffer), "U+%X", range.first());
      } else {
        snprintf(buffer, sizeof(buffer), "U+%X-%X", range.first(), range.last());
      }
      text.AppendCString(buffer);
      break;
    }
    case StyleValueClass::kVariableReference:
      return To<ValueWithReferences>(*this).data()->Serialize();
    case StyleValueClass::kCustomPropertyDeclaration: {
      const auto& custom = To<CustomPropertyDeclarationValue>(*this);
      if (custom.data() == nullptr) return KeywordNameString(custom.keyword());
      return custom.data()->Serialize();
    }
    case StyleValueClass::kPendingSubstitution:
      // Appends nothing, so a pending value serialises to empty text.
      break;
    case StyleValueClass::kContentAlignment: {
      const auto& alignment = To<ContentAlignmentValue>(*this);
      // The slots stand in output order, and 0 means that a part is absent. A baseline position is
      // one keyword in the value but two in the text, which is what the spare third slot is for.
      int32_t keywords[4] = {alignment.distribution(), alignment.position(), 0,
                             alignment.overflow()};
      if (alignment.position() == kKeywordLastBaseline) {
        keywords[1] = kKeywordLast;
        keywords[2] = kKeywordBaseline;
      } else if (alignment.position() == kKeywordFirstBaseline) {
        keywords[1] = kKeywordFirst;
        keywords[2] = kKeywordBaseline;
      }
      for (int32_t keyword : keywords) {
        if (keyword == 0) continue;
        if (text.length() != 0) text.AppendByte(' ');
        AppendKeyword(keyword, &text);
      }
      break;
    }
    case StyleValueClass::kList:
      return To<StyleValueList>(*this).ListText();
    case StyleValueClass::kFunction: {
      // The list text goes between the brackets, so the list's own separator decides how the
      // arguments are joined.
      StyleNameText name = StyleFunctionNameText(To<FunctionStyleValue>(*this).function());
      text.AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
      text.AppendByte('(');
      RefString items = To<StyleValueList>(*this).ListText();
      text.AppendSpan(RefStringSpan::FromRefString(items));
      text.AppendByte(')');
      break;
    }
    case StyleValueClass::kGridLineNames: {
      text.AppendByte('[');
      RefString items = To<StyleValueList>(*this).ListText();
      text.AppendSpan(RefStringSpan::FromRefString(items));
      text.AppendByte(']');
      break;
    }
    case StyleValueClass::kCircleShape:
    case StyleValueClass::kEllipseShape:
    case StyleValueClass::kPolygonShape:
    case StyleValueClass::kInsetShape:
    case StyleValueClass::kGridAutoRepeat:
      AppendShapeValueText(*this, &text);
      break;
    case StyleValueClass::kImage:
    case StyleValueClass::kCrossFade:
    case StyleValueClass::kPaintImage:
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
    case StyleValueClass::kImageSet:
      AppendImageValueText(*this, &text);
      break;
    case StyleValueClass::kFontFaceSource:
      To<FontFaceSourceValue>(*this).AppendText(&text);
      break;
    case StyleValueClass::kGridTemplateAreas:
      To<GridTemplateAreasValue>(*this).AppendText(&text);
      break;
    case StyleValueClass::kSharedObject:
      return To<ByteStreamStyleValue>(*this).Text();
    case StyleValueClass::kCursorImage: {
      const auto& cursor = To<CursorImageValue>(*this);
      AppendText(cursor.image(), &text);
      if (cursor.has_hot_spot()) {
        char hot_spot[32];
        snprintf(hot_spot, sizeof(hot_spot), " %d %d", cursor.x(), cursor.y());
        text.AppendCString(hot_spot);
      }
      break;
    }
  }
  return Finish(&text);
}

// Reports the collected objects this value points to. A member left out could be freed while the
// value still uses it, so a class that gains a collected member needs it added here or in the
// helper that covers the class.
void StyleValue::Trace(GcTracer* tracer) const {
  switch (value_class()) {
    case StyleValueClass::kNumeric:
      To<NumericStyleValue>(*this).TraceMembers(tracer);
      return;
    case StyleValueClass::kCounter: {
      const auto& c = To<CounterStyleValue>(*this);
      tracer->TraceMember(c.name());
      tracer->TraceMember(c.list_style());
      tracer->TraceMember(c.separator());
      return;
    }
    case StyleValueClass::kQuad:
      for (int i = 0; i < 4; ++i) tracer->TraceMember(To<QuadStyleValue>(*this).side(i));
      return;
    case StyleValueClass::kPair:
      tracer->TraceMember(To<StyleValuePair>(*this).first());
      tracer->TraceMember(To<StyleValuePair>(*this).second());
      return;
    case StyleValueClass::kImageSlice:
      tracer->TraceMember(To<ImageSliceValue>(*this).slices());
      return;
    case StyleValueClass::kCursorImage:
      tracer->TraceMember(To<CursorImageValue>(*this).image());
      return;
    case StyleValueClass::kKeywordOffset:
      for (int i = 0; i < 3; ++i) tracer->TraceMember(To<KeywordOffsetValue>(*this).member(i));
      return;
    case StyleValueClass::kShadow:
      for (int i = 0; i < 6; ++i) tracer->TraceMember(To<ShadowStyleValue>(*this).member(i));
      return;
    case StyleValueClass::kPendingSubstitution:
      tracer->TraceMember(
          static_cast<const StyleValue*>(To<PendingSubstitutionValue>(*this).value()));
      return;
    case StyleValueClass::kList:
    case StyleValueClass::kFunction:
    case StyleValueClass::kGridLineNames:
      To<StyleValueList>(*this).TraceItems(tracer);
      return;
    case StyleValueClass::kFontFaceSource:
      To<FontFaceSourceValue>(*this).TraceMembers(tracer);
      return;
    default:
      // Both helpers run for any class not listed above, kIdentifier for one, so each has to
      // ignore classes that are not its own.
      TraceImageValue(*this, tracer);
      TraceShapeValue(*this, tracer);
      return;
  }
}

// The cast from void* holds only if `value` is the address of the StyleValue base itself.
void StyleValue::TraceValue(GcTracer* tracer, void* value) {
  static_cast<const StyleValue*>(value)->Trace(tracer);
}

// Runs the destructor of the concrete class, chosen by value_class(), and does not free the
// memory. A class that owns something outside the collected heap, such as a string, a token
// reference or a list buffer, needs a case here or in a helper, or that would leak.
void StyleValue::FinalizeValue(void* memory) {
  auto* value = static_cast<StyleValue*>(memory);
  switch (value->value_class()) {
    case StyleValueClass::kCustomIdent:
      static_cast<CustomIdentStyleValue*>(value)->~CustomIdentStyleValue();
      return;
    case StyleValueClass::kString:
      static_cast<StringStyleValue*>(value)->~StringStyleValue();
      return;
    case StyleValueClass::kUrl:
      static_cast<UrlStyleValue*>(value)->~UrlStyleValue();
      return;
    case StyleValueClass::kFontFeature:
      static_cast<FontFeatureValue*>(value)->~FontFeatureValue();
      return;
    case StyleValueClass::kFontFamily:
      static_cast<FontFamilyValue*>(value)->~FontFamilyValue();
      return;
    case StyleValueClass::kFontVariation:
      static_cast<FontVariationValue*>(value)->~FontVariationValue();
      return;
    case StyleValueClass::kVariableReference:
      static_cast<ValueWithReferences*>(value)->~ValueWithReferences();
      return;
    case StyleValueClass::kCustomPropertyDeclaration:
      static_cast<CustomPropertyDeclarationValue*>(value)->~CustomPropertyDeclarationValue();
      return;
    case StyleValueClass::kList:
    case StyleValueClass::kFunction:
    case StyleValueClass::kGridLineNames:
      // One destructor serves all three list classes, so a class among them must not add members
      // that need destroying of their own.
      static_cast<StyleValueList*>(value)->~StyleValueList();
      return;
    case StyleValueClass::kFontFaceSource:
      static_cast<FontFaceSourceValue*>(value)->~FontFaceSourceValue();
      return;
    case StyleValueClass::kSharedObject:
      static_cast<ByteStreamStyleValue*>(value)->~ByteStreamStyleValue();
      return;
    case StyleValueClass::kGridTemplateAreas:
      static_cast<GridTemplateAreasValue*>(value)->~GridTemplateAreasValue();
      return;
    default:
      // The others hold nothing outside the collected heap.
      FinalizeImageValue(value);
      FinalizeShapeValue(value);
      return;
  }
}

namespace {

// An image whose fetch gave no content, or whose content failed to load.
bool ImageFailed(const StyleImage* image) {
  // Null means that no image is kept at the moment, as before the first fetch, and that is not a
  // failure.
  if (image == nullptr) return false;
  StyleImageContent* content = image->Content();
  return content == nullptr || content->LoadingState() == StyleImageContent::kLoadFailed;
}

// Null content is no failure here, unlike in ImageFailed, where it marks an image whose fetch gave
// nothing.
bool ContentFailed(const StyleImageContent* content) {
  return content != nullptr && content->LoadingState() == StyleImageContent::kLoadFailed;
}

}  // namespace

// Judges only what the value already holds, so the answer can change as loading goes on. A list
// fails as soon as one of its items does.
bool StyleValue::HasFailedResource() const {
  switch (value_class()) {
    case StyleValueClass::kImage:
      return ImageFailed(To<ImageStyleValue>(*this).cached_image());
    case StyleValueClass::kImageSet:
      // A set is judged by the image it chose, not by its candidates.
      return ImageFailed(To<ImageSetValue>(*this).cached_image());
    case StyleValueClass::kCrossFade: {
      const auto& fade = To<CrossFadeImageValue>(*this);
      return ContentFailed(fade.from_content()) || ContentFailed(fade.to_content());
    }
    case StyleValueClass::kFontFaceSource: {
      const FetchedFontHolder* fetched = To<FontFaceSourceValue>(*this).fetched();
      // A source without a fetched holder, or with a holder that has no resource, has not failed.
      return fetched != nullptr && fetched->resource() != nullptr &&
             fetched->resource()->status() == FontResource::kLoadError;
    }
    default:
      break;
  }
  // Relies on the order of the enumeration: classes from kList on are taken to be lists. A class
  // placed there must derive from StyleValueList or return from the switch above.
  if (value_class() >= StyleValueClass::kList) {
    const auto& list = To<StyleValueList>(*this);
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (list.item(i) != nullptr && list.item(i)->HasFailedResource()) return true;
    }
  }
  return false;
}

// Decides by class alone, so a URL or image value answers true whatever its text holds, empty
// included.
bool StyleValue::MayContainUrl() const {
  if (value_class() == StyleValueClass::kUrl || value_class() == StyleValueClass::kImage) {
    return true;
  }
  // Uses the same enumeration order as HasFailedResource, but with no switch in front, so each
  // class from kList on is cast to a list. Null items are passed over.
  if (value_class() < StyleValueClass::kList) return false;
  const auto& list = To<StyleValueList>(*this);
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list.item(i) != nullptr && list.item(i)->MayContainUrl()) return true;
  }
  return false;
}

}  // namespace engine
