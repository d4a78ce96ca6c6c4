#include "engine/css/values/image_style_values.h"

#include "base/check/check.h"
#include "engine/css/cssom/style_serialization.h"
#include "engine/css/style_tables.h"
#include "engine/css/values/generated_image_cache.h"
#include "engine/css/values/gradient_value_text.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_image.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

bool DependsOnFont(const GradientStop& stop) {
  if (stop.color != nullptr && stop.color->IsA(StyleValueClass::kIdentifier)) {
    int32_t keyword = To<IdentifierStyleValue>(*stop.color).keyword();
    if (keyword == kKeywordWebkitLink || keyword == kKeywordWebkitActivelink ||
        keyword == kKeywordCurrentcolor || keyword == kKeywordWebkitText) {
      return true;
    }
  }
  if (stop.offset != nullptr && stop.offset->IsA(StyleValueClass::kNumeric)) {
    int32_t unit = To<NumericStyleValue>(*stop.offset).stored_unit();
    return unit == kUnitEms || unit == kUnitExs || unit == kUnitRems || unit == kUnitChs ||
           unit == kUnitQuirkyEms;
  }
  return false;
}

void AppendValue(const StyleValue* value, StringAccumulator* out) {
  RefString text = value->ToText();
  out->AppendSpan(RefStringSpan::FromRefString(text));
}

}  // namespace

PaintImageValue::~PaintImageValue() {
  for (TokenSequenceData* argument : arguments_) argument->Release();
}

void GradientStyleValue::AppendStop(const GradientStop& stop) {
  KILN_CHECK(stops_.size() < kMaxStops, "too many gradient stops");
  stops_.Append(stop);
  if (DependsOnFont(stop)) header_ &= ~kFontIndependentBit;
}

bool ImageValuesEqual(const StyleValue& a, const StyleValue& b) {
  switch (a.value_class()) {
    case StyleValueClass::kImage:
      return To<ImageStyleValue>(a).absolute() == To<ImageStyleValue>(b).absolute();
    case StyleValueClass::kCrossFade: {
      const auto& x = To<CrossFadeImageValue>(a);
      const auto& y = To<CrossFadeImageValue>(b);
      return StyleValue::MembersEqual(x.from(), y.from()) &&
             StyleValue::MembersEqual(x.to(), y.to()) &&
             StyleValue::MembersEqual(x.amount(), y.amount());
    }
    case StyleValueClass::kPaintImage: {
      const auto& x = To<PaintImageValue>(a);
      const auto& y = To<PaintImageValue>(b);
      if (!(x.name() == y.name()) || x.arguments().size() != y.arguments().size()) return false;
      for (uint32_t i = 0; i < x.arguments().size(); ++i) {
        if (!(x.arguments()[i]->Serialize() == y.arguments()[i]->Serialize())) return false;
      }
      return true;
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      return GradientValuesEqual(To<GradientStyleValue>(a), To<GradientStyleValue>(b));
    case StyleValueClass::kImageSet:
      return StyleValueList::ItemsEqual(To<StyleValueList>(a), To<StyleValueList>(b));
    default:
      return false;
  }
}

void AppendImageValueText(const StyleValue& value, StringAccumulator* out) {
  switch (value.value_class()) {
    case StyleValueClass::kImage: {
      RefString url = SerializeStyleUrl(
          RefStringSpan::FromRefString(To<ImageStyleValue>(value).relative().string()));
      out->AppendSpan(RefStringSpan::FromRefString(url));
      return;
    }
    case StyleValueClass::kCrossFade: {
      const auto& fade = To<CrossFadeImageValue>(value);
      out->AppendCString("-webkit-cross-fade(");
      AppendValue(fade.from(), out);
      out->AppendCString(", ");
      AppendValue(fade.to(), out);
      out->AppendCString(", ");
      AppendValue(fade.amount(), out);
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kPaintImage: {
      const auto& paint = To<PaintImageValue>(value);
      out->AppendCString("paint(");
      out->AppendSpan(RefStringSpan::FromRefString(paint.name().string()));
      for (const TokenSequenceData* argument : paint.arguments()) {
        out->AppendCString(", ");
        RefString text = argument->Serialize();
        out->AppendSpan(RefStringSpan::FromRefString(text));
      }
      out->AppendByte(')');
      return;
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      AppendGradientText(To<GradientStyleValue>(value), out);
      return;
    case StyleValueClass::kImageSet: {
      const auto& set = To<StyleValueList>(value);
      out->AppendCString("-webkit-image-set(");
      for (uint32_t i = 0; i < set.size(); ++i) {
        if (i != 0) out->AppendCString(i % 2 == 0 ? ", " : " ");
        AppendValue(set.item(i), out);
        if (i % 2 == 1) out->AppendByte('x');
      }
      out->AppendByte(')');
      return;
    }
    default:
      return;
  }
}

void TraceImageValue(const StyleValue& value, GcTracer* tracer) {
  switch (value.value_class()) {
    case StyleValueClass::kImage:
      tracer->TraceMember(To<ImageStyleValue>(value).cached_image());
      return;
    case StyleValueClass::kCrossFade: {
      const auto& fade = To<CrossFadeImageValue>(value);
      tracer->TraceMember(fade.from());
      tracer->TraceMember(fade.to());
      tracer->TraceMember(fade.amount());
      return;
    }
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient: {
      const auto& g = To<GradientStyleValue>(value);
      for (int32_t f = 0; f < kGradientFieldCount; ++f) {
        tracer->TraceMember(g.field(static_cast<GradientField>(f)));
      }
      for (const GradientStop& stop : g.stops()) {
        tracer->TraceMember(stop.offset);
        tracer->TraceMember(stop.color);
      }
      return;
    }
    case StyleValueClass::kImageSet:
      To<StyleValueList>(value).TraceItems(tracer);
      return;
    default:
      return;
  }
}

void FinalizeImageValue(StyleValue* value) {
  switch (value->value_class()) {
    case StyleValueClass::kImage:
      static_cast<ImageStyleValue*>(value)->~ImageStyleValue();
      return;
    case StyleValueClass::kPaintImage:
      static_cast<PaintImageValue*>(value)->~PaintImageValue();
      return;
    case StyleValueClass::kLinearGradient:
    case StyleValueClass::kRadialGradient:
    case StyleValueClass::kConicGradient:
      GeneratedImageDispose(*value);
      static_cast<GradientStyleValue*>(value)->~GradientStyleValue();
      return;
    case StyleValueClass::kImageSet:
      static_cast<ImageSetValue*>(value)->~ImageSetValue();
      return;
    default:
      return;
  }
}

}  // namespace engine
