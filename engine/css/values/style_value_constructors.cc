#include "engine/css/values/style_value_constructors.h"

#include <utility>

namespace engine {

const CounterStyleValue* CreateCounterValue(const StyleValue* name, const StyleValue* list_style,
                                            const StyleValue* separator) {
  return MakeStyleValue<CounterStyleValue>(name, list_style, separator);
}

const QuadStyleValue* CreateQuadValue(int32_t kind, const StyleValue* top, const StyleValue* right,
                                      const StyleValue* bottom, const StyleValue* left) {
  return MakeStyleValue<QuadStyleValue>(kind, top, right, bottom, left);
}

const CustomIdentStyleValue* CreateCustomIdentValue(const RefString& text) {
  return MakeStyleValue<CustomIdentStyleValue>(InternedString(text));
}

const CustomIdentStyleValue* CreatePropertyIdValue(int32_t property) {
  return MakeStyleValue<CustomIdentStyleValue>(property);
}

const StringStyleValue* CreateStringValue(RefString text) {
  return MakeStyleValue<StringStyleValue>(std::move(text));
}

const StyleValuePair* CreatePairValue(const StyleValue* first, const StyleValue* second,
                                      int32_t policy) {
  return StyleValuePair::Create(first, second, policy);
}

const FunctionStyleValue* CreateFunctionValue(int32_t function, const StyleValue* argument) {
  FunctionStyleValue* value = FunctionStyleValue::Create(function);
  value->Append(argument);
  return value;
}

const UrlStyleValue* CreateUrlValue(InternedString text) {
  InternedString absolute = text;
  return MakeStyleValue<UrlStyleValue>(std::move(text), std::move(absolute));
}

const CursorImageValue* CreateTaggedValue(const StyleValue* image, int32_t x, int32_t y,
                                          bool has_hot_spot) {
  return MakeStyleValue<CursorImageValue>(image, x, y, has_hot_spot);
}

const CubicBezierTimingValue* CreateCubicBezierValue(double x1, double y1, double x2, double y2) {
  return MakeStyleValue<CubicBezierTimingValue>(x1, y1, x2, y2);
}

const StepsTimingValue* CreateStepsValue(int32_t steps, int32_t position) {
  return MakeStyleValue<StepsTimingValue>(steps, position);
}

const ImageSliceValue* CreateImageSliceValue(const StyleValue* slices, bool fill) {
  return MakeStyleValue<ImageSliceValue>(slices, fill);
}

const FontFeatureValue* CreateFeatureValue(InternedString tag, int32_t value) {
  return MakeStyleValue<FontFeatureValue>(std::move(tag), value);
}

const FontVariationValue* CreateVariationValue(InternedString tag, float value) {
  return MakeStyleValue<FontVariationValue>(std::move(tag), value);
}

const KeywordOffsetValue* CreatePositionedPathValue(const StyleValue* keyword,
                                                    const StyleValue* offset,
                                                    const StyleValue* mask) {
  return MakeStyleValue<KeywordOffsetValue>(keyword, offset, mask);
}

const ShadowStyleValue* CreateShadowValue(const StyleValue* x, const StyleValue* y,
                                          const StyleValue* blur, const StyleValue* spread,
                                          const StyleValue* style, const StyleValue* color) {
  return MakeStyleValue<ShadowStyleValue>(x, y, blur, spread, style, color);
}

const GridTemplateAreasValue* CreateAreasValue(const NamedGridAreaMap& areas, uint64_t rows,
                                               uint64_t columns) {
  return MakeStyleValue<GridTemplateAreasValue>(areas, rows, columns);
}

const CustomPropertyDeclarationValue* CreateCustomPropertyValue(InternedString name,
                                                                TokenSequenceData** data) {
  return MakeStyleValue<CustomPropertyDeclarationValue>(std::move(name),
                                                        std::exchange(*data, nullptr), 0);
}

const ValueWithReferences* CreateVariableReferenceValue(TokenSequenceData** data) {
  return MakeStyleValue<ValueWithReferences>(std::exchange(*data, nullptr));
}

GridLineNamesValue* CreateLineNameList() { return MakeStyleValue<GridLineNamesValue>(); }

const StyleValueList* CreateEdgeImageValue(const StyleValue* image, const StyleValue* slice,
                                           const StyleValue* width, const StyleValue* outset,
                                           const StyleValue* repeat) {
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  if (image != nullptr) list->Append(image);
  if (width != nullptr || outset != nullptr) {
    StyleValueList* sizes = StyleValueList::Create(kSlashSeparator);
    for (const StyleValue* part : {slice, width, outset}) {
      if (part != nullptr) sizes->Append(part);
    }
    list->Append(sizes);
  } else if (slice != nullptr) {
    list->Append(slice);
  }
  if (repeat != nullptr) list->Append(repeat);
  return list;
}

}  // namespace engine
