// StyleValue: a parsed style value, a small collected object without a virtual table. Its first
// word carries the value class in bits 10..15 (and class-specific bits below: the unit of
// numbers, the separator kind of lists), and the generic operations (Equals, ToText, Trace,
// finalisation) switch on the class. Every class shares the one collected-heap type record of
// StyleValue, whose finalize operation runs the concrete class's destructor.
//
//   const StyleValue* value = StyleValuePool::Instance().GetIdentifierStyleValue(kKeywordAuto);
//   RefString text = value->ToText();          // "auto"
//   bool same = StyleValue::Equals(*a, *b);
//   auto* list = StyleValueList::Create(kCommaSeparator);
//   list->Append(value);
//
// Values are immutable once built (lists while their builder fills them); shared ones come from
// the per-thread StyleValuePool. They live on the collected heap of the thread that made them and
// are used on that thread only.

#ifndef ENGINE_CSS_VALUES_STYLE_VALUE_H_
#define ENGINE_CSS_VALUES_STYLE_VALUE_H_

#include <stdint.h>

#include <new>
#include <utility>

#include "base/memory/ref_counted_object.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class CalcValue;
class Document;
class TokenSequenceData;

enum class StyleValueClass : uint8_t {
  kNumeric = 0,
  kIdentifier = 1,
  kColor = 2,
  kCounter = 3,
  kQuad = 4,
  kCustomIdent = 5,
  kString = 6,
  kUrl = 7,
  kPair = 8,
  kCircleShape = 9,
  kEllipseShape = 10,
  kPolygonShape = 11,
  kInsetShape = 12,
  kImage = 13,
  kCursorImage = 14,
  kCrossFade = 15,
  kPaintImage = 16,
  kLinearGradient = 17,
  kRadialGradient = 18,
  kConicGradient = 19,
  kCubicBezierTiming = 20,
  kStepsTiming = 21,
  kImageSlice = 22,
  kFontFeature = 23,
  kFontFaceSource = 24,
  kFontFamily = 25,
  kFontVariation = 26,
  kInherit = 27,
  kInitial = 28,
  kUnset = 29,
  kKeywordOffset = 30,
  kShadow = 31,
  kUnicodeRange = 32,
  kGridTemplateAreas = 33,
  kSharedObject = 34,
  kVariableReference = 35,
  kCustomPropertyDeclaration = 36,
  kPendingSubstitution = 37,
  kContentAlignment = 38,
  kList = 39,
  kFunction = 40,
  kImageSet = 41,
  kGridLineNames = 42,
  kGridAutoRepeat = 43,
};

// The separator kinds of list values.
enum ListSeparator : uint32_t {
  kSpaceSeparator = 0,
  kCommaSeparator = 1,
  kSlashSeparator = 2,
  kNoSeparator = 3,
};

class StyleValue {
 public:
  StyleValueClass value_class() const {
    return static_cast<StyleValueClass>((header_ >> 10) & 0x3F);
  }
  bool IsA(StyleValueClass c) const { return value_class() == c; }
  uint32_t header() const { return header_; }

  // Equality of two values (false across classes); class rules in style_value.cc.
  static bool Equals(const StyleValue& a, const StyleValue& b);
  // Equality of two member slots: the same reference, or both non-null and Equals.
  static bool MembersEqual(const StyleValue* a, const StyleValue* b) {
    return a == b || (a != nullptr && b != nullptr && Equals(*a, *b));
  }
  // The CSS text of the value.
  RefString ToText() const;
  void Trace(GcTracer* tracer) const;
  // Whether the value (or a list item) holds a resource whose load failed.
  bool HasFailedResource() const;
  // Whether the value is a url() or url image, or a list holding one at any depth.
  bool MayContainUrl() const;

  // The collector's operations on the shared type record.
  static void TraceValue(GcTracer* tracer, void* value);
  static void FinalizeValue(void* value);

 protected:
  explicit StyleValue(StyleValueClass c, uint32_t low_bits = 0)
      : header_((static_cast<uint32_t>(c) << 10) | (low_bits & 0x3FF)) {}
  ~StyleValue() = default;

  uint32_t header_;
};

// Allocates and constructs a value of class T on the calling thread's collected heap, under the
// shared style value type record.
template <typename T, typename... Arguments>
T* MakeStyleValue(Arguments&&... arguments) {
  void* memory = GcAllocateWithSize<StyleValue>(sizeof(T), false);
  return new (memory) T(std::forward<Arguments>(arguments)...);
}

template <>
struct GcTypeTraits<StyleValue> {
  static constexpr GcTypeInfo kInfo{&StyleValue::TraceValue, &StyleValue::FinalizeValue,
                                    "StyleValue"};
};

// --- Class 1, 2: identifiers and colours (pooled: StyleValuePool) ---
class IdentifierStyleValue : public StyleValue {
 public:
  explicit IdentifierStyleValue(int32_t keyword)
      : StyleValue(StyleValueClass::kIdentifier), keyword_(keyword) {}
  int32_t keyword() const { return keyword_; }

 private:
  int32_t keyword_;
};

class ColorStyleValue : public StyleValue {
 public:
  explicit ColorStyleValue(uint32_t color) : StyleValue(StyleValueClass::kColor), color_(color) {}
  // Alpha in the top byte, then red, green and blue.
  uint32_t color() const { return color_; }

 private:
  uint32_t color_;
};

// --- Classes 27, 28, 29: the CSS-wide keywords (pooled) ---
class CssWideKeywordValue : public StyleValue {
 public:
  explicit CssWideKeywordValue(StyleValueClass c) : StyleValue(c) {}
};

// --- Class 3 ---
class CounterStyleValue : public StyleValue {
 public:
  CounterStyleValue(const StyleValue* name, const StyleValue* list_style,
                    const StyleValue* separator)
      : StyleValue(StyleValueClass::kCounter),
        name_(name),
        list_style_(list_style),
        separator_(separator) {}
  const StyleValue* name() const { return name_; }
  const StyleValue* list_style() const { return list_style_; }
  const StyleValue* separator() const { return separator_; }

 private:
  const StyleValue* name_;
  const StyleValue* list_style_;
  const StyleValue* separator_;
};

// --- Class 4: four sides; kind 0 writes the rect() form, others the shortest box form ---
class QuadStyleValue : public StyleValue {
 public:
  QuadStyleValue(int32_t kind, const StyleValue* top, const StyleValue* right,
                 const StyleValue* bottom, const StyleValue* left)
      : StyleValue(StyleValueClass::kQuad), kind_(kind), sides_{top, right, bottom, left} {}
  int32_t kind() const { return kind_; }
  const StyleValue* side(int i) const { return sides_[i]; }

 private:
  int32_t kind_;
  const StyleValue* sides_[4];
};

// --- Class 5: a custom identifier, or the name of a property ---
class CustomIdentStyleValue : public StyleValue {
 public:
  explicit CustomIdentStyleValue(InternedString text)
      : StyleValue(StyleValueClass::kCustomIdent), text_(std::move(text)) {}
  explicit CustomIdentStyleValue(int32_t property)
      : StyleValue(StyleValueClass::kCustomIdent), property_(property) {}
  const InternedString& text() const { return text_; }
  int32_t property() const { return property_; }

 private:
  InternedString text_;
  int32_t property_ = 0;
};

// --- Class 6 ---
class StringStyleValue : public StyleValue {
 public:
  explicit StringStyleValue(RefString text)
      : StyleValue(StyleValueClass::kString), text_(std::move(text)) {}
  const RefString& text() const { return text_; }

 private:
  RefString text_;
};

// What a url() value names, as the properties that use it receive it: the fragment identifier,
// and the absolute URL unless the reference points into the document itself (then null, with
// `local` set).
class UrlReferenceRecord final : public base::RefCountedObject {
 public:
  UrlReferenceRecord(InternedString fragment, RefString url, bool local)
      : fragment_(std::move(fragment)), url_(std::move(url)), local_(local) {}
  const InternedString& fragment() const { return fragment_; }
  const RefString& url() const { return url_; }
  bool local() const { return local_; }

 private:
  InternedString fragment_;
  RefString url_;
  bool local_;
};

// --- Class 7: url(); the absolute URL is completed against the parser context's base ---
// A text that begins with '#' is a local reference into the document that uses it: it is never
// resolved again. The reference record is made on first request and kept until a base change
// alters the absolute URL.
class UrlStyleValue : public StyleValue {
 public:
  UrlStyleValue(InternedString relative, InternedString absolute);
  const InternedString& relative() const { return relative_; }
  const InternedString& absolute() const { return absolute_; }
  bool fragment_only() const { return fragment_only_; }

  // The text after '#' for a local value, else the fragment of the absolute URL (empty when it
  // has none).
  InternedString FragmentIdentifier() const;
  // The record for `document`: local when the value is, or when the absolute URL is the
  // document's own URL.
  const UrlReferenceRecord* ResolveElementReference(const Document& document) const;
  // Completes the text again against the document's base URL; a changed result replaces the
  // absolute URL and drops the record. Local values are left as they are.
  void ReResolve(const Document& document) const;

 private:
  InternedString relative_;
  bool fragment_only_;
  mutable InternedString absolute_;
  mutable base::RefPtr<UrlReferenceRecord> reference_;
};

// --- Class 8: two values; policy 0 prints one text when both print the same ---
class StyleValuePair : public StyleValue {
 public:
  StyleValuePair(const StyleValue* first, const StyleValue* second, int32_t policy)
      : StyleValue(StyleValueClass::kPair), first_(first), second_(second), policy_(policy) {}
  static StyleValuePair* Create(const StyleValue* first, const StyleValue* second, int32_t policy) {
    return MakeStyleValue<StyleValuePair>(first, second, policy);
  }
  const StyleValue* first() const { return first_; }
  const StyleValue* second() const { return second_; }
  int32_t policy() const { return policy_; }

 private:
  const StyleValue* first_;
  const StyleValue* second_;
  int32_t policy_;
};

// --- Class 14: a cursor image with an optional hot spot ---
class CursorImageValue : public StyleValue {
 public:
  CursorImageValue(const StyleValue* image, int32_t x, int32_t y, bool has_hot_spot)
      : StyleValue(StyleValueClass::kCursorImage),
        image_(image),
        x_(x),
        y_(y),
        has_hot_spot_(has_hot_spot) {}
  const StyleValue* image() const { return image_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  bool has_hot_spot() const { return has_hot_spot_ != 0; }

 private:
  const StyleValue* image_;
  int32_t x_;
  int32_t y_;
  uint8_t has_hot_spot_;
};

// --- Classes 20, 21: timing functions ---
class CubicBezierTimingValue : public StyleValue {
 public:
  CubicBezierTimingValue(double x1, double y1, double x2, double y2)
      : StyleValue(StyleValueClass::kCubicBezierTiming), points_{x1, y1, x2, y2} {}
  double point(int i) const { return points_[i]; }

 private:
  double points_[4];
};

class StepsTimingValue : public StyleValue {
 public:
  StepsTimingValue(int32_t steps, int32_t position)
      : StyleValue(StyleValueClass::kStepsTiming), steps_(steps), position_(position) {}
  int32_t steps() const { return steps_; }
  int32_t position() const { return position_; }

 private:
  int32_t steps_;
  int32_t position_;
};

// --- Class 22 ---
class ImageSliceValue : public StyleValue {
 public:
  ImageSliceValue(const StyleValue* slices, bool fill)
      : StyleValue(StyleValueClass::kImageSlice), slices_(slices), fill_(fill) {}
  const StyleValue* slices() const { return slices_; }
  bool fill() const { return fill_; }

 private:
  const StyleValue* slices_;
  bool fill_;
};

// --- Classes 23, 26: font feature and variation tags ---
class FontFeatureValue : public StyleValue {
 public:
  FontFeatureValue(InternedString tag, int32_t value)
      : StyleValue(StyleValueClass::kFontFeature), tag_(std::move(tag)), value_(value) {}
  const InternedString& tag() const { return tag_; }
  int32_t value() const { return value_; }

 private:
  InternedString tag_;
  int32_t value_;
};

class FontVariationValue : public StyleValue {
 public:
  FontVariationValue(InternedString tag, float value)
      : StyleValue(StyleValueClass::kFontVariation), tag_(std::move(tag)), value_(value) {}
  const InternedString& tag() const { return tag_; }
  float value() const { return value_; }

 private:
  InternedString tag_;
  float value_;
};

// --- Class 25: one font family name (pooled by name: FontFamilyNameValue) ---
class FontFamilyValue : public StyleValue {
 public:
  explicit FontFamilyValue(RefString name)
      : StyleValue(StyleValueClass::kFontFamily), name_(std::move(name)) {}
  const RefString& name() const { return name_; }

 private:
  RefString name_;
};

// --- Class 30: three members (a direction keyword, an offset, an optional mask) ---
class KeywordOffsetValue : public StyleValue {
 public:
  KeywordOffsetValue(const StyleValue* keyword, const StyleValue* offset, const StyleValue* mask)
      : StyleValue(StyleValueClass::kKeywordOffset), members_{keyword, offset, mask} {}
  const StyleValue* member(int i) const { return members_[i]; }

 private:
  const StyleValue* members_[3];
};

// --- Class 31 ---
class ShadowStyleValue : public StyleValue {
 public:
  // x, y, blur, spread, style (the inset keyword), colour; each may be null.
  ShadowStyleValue(const StyleValue* x, const StyleValue* y, const StyleValue* blur,
                   const StyleValue* spread, const StyleValue* style, const StyleValue* color)
      : StyleValue(StyleValueClass::kShadow), members_{x, y, blur, spread, style, color} {}
  const StyleValue* member(int i) const { return members_[i]; }

 private:
  const StyleValue* members_[6];
};

// --- Class 32 ---
class UnicodeRangeValue : public StyleValue {
 public:
  UnicodeRangeValue(uint32_t first, uint32_t last)
      : StyleValue(StyleValueClass::kUnicodeRange), first_(first), last_(last) {}
  uint32_t first() const { return first_; }
  uint32_t last() const { return last_; }

 private:
  uint32_t first_;
  uint32_t last_;
};

// --- Class 35: a value with var() references, kept as tokens for substitution ---
class ValueWithReferences : public StyleValue {
 public:
  explicit ValueWithReferences(TokenSequenceData* data);
  ~ValueWithReferences();
  const TokenSequenceData* data() const { return data_; }

 private:
  TokenSequenceData* data_;
};

// --- Class 36: a custom property's value ---
class CustomPropertyDeclarationValue : public StyleValue {
 public:
  // `data` (its reference moved in) or, without tokens, a CSS-wide keyword id.
  CustomPropertyDeclarationValue(InternedString name, TokenSequenceData* data, int32_t keyword);
  // The value of a custom property declared as a lone CSS-wide keyword: no tokens.
  static const CustomPropertyDeclarationValue* CreateWithKeyword(InternedString name,
                                                                 int32_t keyword);
  ~CustomPropertyDeclarationValue();
  const InternedString& name() const { return name_; }
  const TokenSequenceData* data() const { return data_; }
  int32_t keyword() const { return keyword_; }

 private:
  InternedString name_;
  TokenSequenceData* data_;
  int32_t keyword_;
};

// --- Class 37: a longhand's share of a shorthand whose value has var() references ---
class PendingSubstitutionValue : public StyleValue {
 public:
  PendingSubstitutionValue(int32_t shorthand, const ValueWithReferences* value)
      : StyleValue(StyleValueClass::kPendingSubstitution), shorthand_(shorthand), value_(value) {}
  int32_t shorthand() const { return shorthand_; }
  const ValueWithReferences* value() const { return value_; }

 private:
  int32_t shorthand_;
  const ValueWithReferences* value_;
};

// --- Class 38 ---
class ContentAlignmentValue : public StyleValue {
 public:
  ContentAlignmentValue(int32_t distribution, int32_t position, int32_t overflow)
      : StyleValue(StyleValueClass::kContentAlignment),
        distribution_(distribution),
        position_(position),
        overflow_(overflow) {}
  int32_t distribution() const { return distribution_; }
  int32_t position() const { return position_; }
  int32_t overflow() const { return overflow_; }

 private:
  int32_t distribution_;
  int32_t position_;
  int32_t overflow_;
};

// --- Class 39 and the list-shaped classes 40, 42 ---
class StyleValueList : public StyleValue {
 public:
  // An empty list (kind 0 space, 1 comma, 2 slash).
  static StyleValueList* Create(ListSeparator separator);
  ~StyleValueList();

  ListSeparator separator() const { return static_cast<ListSeparator>((header_ >> 8) & 3); }
  uint32_t size() const { return size_; }
  // The items the list holds room for: 4 on its inline slots, then twice the room it outgrew.
  uint32_t capacity() const { return capacity_; }
  bool UsesInlineItems() const { return items_ == inline_items_; }
  const StyleValue* item(uint32_t i) const;
  void Append(const StyleValue* value);
  // Removes every non-null item equal to `value`; whether anything was removed.
  bool RemoveAll(const StyleValue& value);
  bool Contains(const StyleValue& value) const;
  StyleValueList* Copy() const;
  // Makes this list hold the item pointers of `source` in its order (its own separator stays).
  void AssignItems(const StyleValueList& source);
  static bool ItemsEqual(const StyleValueList& a, const StyleValueList& b);
  RefString ListText() const;
  void TraceItems(GcTracer* tracer) const;

 protected:
  StyleValueList(StyleValueClass c, ListSeparator separator);

 private:
  friend class StyleValue;
  const StyleValue** items_;
  uint32_t capacity_ = 4;
  uint32_t size_ = 0;
  const StyleValue* inline_items_[4] = {};
};

// An empty comma-separated list of class 39.
StyleValueList* CreateStyleValueList();

class FunctionStyleValue : public StyleValueList {
 public:
  explicit FunctionStyleValue(int32_t function)
      : StyleValueList(StyleValueClass::kFunction, kCommaSeparator), function_(function) {}
  static FunctionStyleValue* Create(int32_t function) {
    return MakeStyleValue<FunctionStyleValue>(function);
  }
  int32_t function() const { return function_; }

 private:
  int32_t function_;
};

class GridLineNamesValue : public StyleValueList {
 public:
  GridLineNamesValue() : StyleValueList(StyleValueClass::kGridLineNames, kSpaceSeparator) {}
};

// Makes a plain list of class 39 (constructors of StyleValueList go through here).
class PlainStyleValueList : public StyleValueList {
 public:
  explicit PlainStyleValueList(ListSeparator separator)
      : StyleValueList(StyleValueClass::kList, separator) {}
};

template <typename T>
const T& To(const StyleValue& value) {
  return static_cast<const T&>(value);
}

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_STYLE_VALUE_H_
