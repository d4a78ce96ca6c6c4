#include "engine/animation/interpolation/underlying_slot.h"

#include <utility>
#include <vector>

#include "engine/animation/interpolation/length_mixing.h"
#include "engine/css/values/style_value.h"

namespace engine {

const ConvertedValue& UnderlyingSlot::EmptyValue() {
  static const ConvertedValue* const empty = new ConvertedValue();
  return *empty;
}

const ConvertedValue& UnderlyingSlot::Value(const UnderlyingSlot& slot) {
  if (slot.interpolator_ == nullptr || slot.in_use_ == nullptr) return EmptyValue();
  return *slot.in_use_;
}

void UnderlyingSlot::Replace(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                             const ConvertedValue* value) {
  slot.interpolator_ = interpolator;
  // The value may be the slot's own (a composite that gave up): keep it alive then.
  if (value != &slot.owned_) slot.owned_ = ConvertedValue();
  slot.in_use_ = value;
}

void UnderlyingSlot::ReplaceOwned(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                                  ConvertedValue value) {
  slot.interpolator_ = interpolator;
  slot.owned_ = std::move(value);
  slot.in_use_ = &slot.owned_;
}

ConvertedValue& UnderlyingSlot::MutableValue(UnderlyingSlot& slot) {
  if (slot.owned_.mix == nullptr) {
    slot.owned_ = Value(slot).Clone();
    slot.in_use_ = &slot.owned_;
  }
  return slot.owned_;
}

void UnderlyingSlot::Clear() {
  interpolator_ = nullptr;
  owned_ = ConvertedValue();
  in_use_ = nullptr;
}

ConvertedValue ConvertPositionComponent(const StyleValue& value) {
  switch (value.value_class()) {
    case StyleValueClass::kPair: {
      const auto& pair = static_cast<const StyleValuePair&>(value);
      if (pair.first() == nullptr || pair.second() == nullptr ||
          !pair.first()->IsA(StyleValueClass::kIdentifier)) {
        return {};
      }
      ConvertedValue offset = LengthMixing::ConvertNumeric(*pair.second());
      if (!offset) return {};
      int32_t edge = static_cast<const IdentifierStyleValue*>(pair.first())->keyword();
      if (edge == kKeywordPositionRight || edge == kKeywordPositionBottom) {
        LengthMixing::SubtractFromFull(offset);
      }
      return offset;
    }
    case StyleValueClass::kNumeric:
      return LengthMixing::ConvertNumeric(value);
    case StyleValueClass::kIdentifier:
      switch (static_cast<const IdentifierStyleValue&>(value).keyword()) {
        case kKeywordPositionLeft:
        case kKeywordPositionTop:
          return LengthMixing::CreatePercent(0);
        case kKeywordPositionRight:
        case kKeywordPositionBottom:
          return LengthMixing::CreatePercent(100);
        case kKeywordPositionCenter:
          return LengthMixing::CreatePercent(50);
        default:
          return {};
      }
    default:
      return {};
  }
}

ConvertedValue ConvertPositionList(const StyleValue& value) {
  std::vector<const StyleValue*> items;
  if (value.IsA(StyleValueClass::kList)) {
    const auto& list = static_cast<const StyleValueList&>(value);
    if (list.size() == 0) return {std::make_unique<MixList>(), nullptr};
    for (uint32_t i = 0; i < list.size(); ++i) items.push_back(list.item(i));
  } else {
    items.push_back(&value);
  }
  auto mixes = std::make_unique<MixList>(items.size());
  std::vector<base::RefPtr<FixedPart>> parts(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == nullptr) return {};
    ConvertedValue component = ConvertPositionComponent(*items[i]);
    if (!component) return {};
    mixes->Set(i, std::move(component.mix));
    parts[i] = std::move(component.fixed);
  }
  return {std::move(mixes), FixedPartList::Create(std::move(parts))};
}

}  // namespace engine
