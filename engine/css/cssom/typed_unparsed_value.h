// Typed values for what has no typed form of its own: TypedUnparsedValue, a value with var()
// references kept as a list of segments (pieces of text and variable references, each reference
// with an optional fallback that is itself an unparsed value), and TypedUnsupportedValue, any
// other value kept as its style text.
//
//   UnparsedSegmentList segments = ParseUnparsedSegments(tokens.Range());  // "1px ", var(--x)
//   TypedUnparsedValue* value = CreateTypedUnparsedValue(segments);
//   const StyleValue* back = value->ToStyleValue();     // a value with var() references again
//   TypedUnsupportedValue* other = TypedUnsupportedValue::Create(Text("\"a\""), kPropertyContent);
//
// Both are collected, script-wrappable and immutable once made. Main thread only.

#ifndef ENGINE_CSS_CSSOM_TYPED_UNPARSED_VALUE_H_
#define ENGINE_CSS_CSSOM_TYPED_UNPARSED_VALUE_H_

#include <stdint.h>

#include <vector>

#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/properties/style_token_range.h"

namespace engine {

class TypedVariableReference;
class TypedUnparsedValue;

// One piece of an unparsed value: text (written exactly as its tokens serialise) or a variable
// reference.
struct UnparsedSegment {
  enum Kind : int64_t { kReference = 1, kText = 2 };

  Kind kind = kText;
  TypedVariableReference* reference = nullptr;  // kReference
  RefString text;                               // kText

  static UnparsedSegment Text(RefString text);
  static UnparsedSegment Reference(TypedVariableReference* reference);
  void Trace(GcTracer* tracer) const;
};

// Held on the stack or inside a traced object only.
using UnparsedSegmentList = std::vector<UnparsedSegment>;

// The segments of a token range: every var() function becomes a reference (its first token
// after whitespace is the name, a comma after it starts the fallback), and whatever stands
// between references becomes one text segment. An empty range gives no segments. Fallbacks nest
// 64 deep at most: var() functions deeper than that are kept as text.
UnparsedSegmentList ParseUnparsedSegments(StyleTokenRange range);

class TypedVariableReference final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  TypedVariableReference(RefString name, TypedUnparsedValue* fallback)
      : name_(std::move(name)), fallback_(fallback) {}

  static TypedVariableReference* Create(RefString name, TypedUnparsedValue* fallback);

  const RefString& name() const { return name_; }
  // Null when the reference has none.
  TypedUnparsedValue* fallback() const { return fallback_; }
  void Trace(GcTracer* tracer) const override;

 private:
  RefString name_;
  TypedUnparsedValue* fallback_;
};

class TypedUnparsedValue final : public TypedStyleValue {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit TypedUnparsedValue(UnparsedSegmentList segments) : segments_(std::move(segments)) {}

  const UnparsedSegmentList& segments() const { return segments_; }
  TypedValueKind Kind() const override { return TypedValueKind::kUnparsed; }
  // A value with variable references (class 35) over the tokens of the segments, each reference
  // written as a var() function with its fallback. Segments are joined with an empty comment, so
  // two segments never run together into one token.
  const StyleValue* ToStyleValue() const override;
  // The segments written one after another, references as var() functions.
  RefString ToText() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  UnparsedSegmentList segments_;
};

// A new unparsed value holding a copy of `segments`.
TypedUnparsedValue* CreateTypedUnparsedValue(const UnparsedSegmentList& segments);

// A value kept as its style text, with the property it was read for (0 for none).
class TypedUnsupportedValue final : public TypedStyleValue {
 public:
  TypedUnsupportedValue(RefString text, int32_t property)
      : text_(std::move(text)), property_(property) {}

  static TypedUnsupportedValue* Create(RefString text, int32_t property);

  int32_t property() const { return property_; }
  TypedValueKind Kind() const override { return TypedValueKind::kUnsupported; }
  // The text parsed for `property` in the default parser context; null when it does not parse.
  const StyleValue* ToStyleValueForProperty(int32_t property) const;
  // The text parsed for the property it was read for; null without one.
  const StyleValue* ToStyleValue() const override;
  RefString ToText() const override { return text_; }

 private:
  RefString text_;
  int32_t property_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_TYPED_UNPARSED_VALUE_H_
