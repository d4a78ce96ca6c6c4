// The appliers of inherited properties that each keep one field: the image orientation, the
// underline position, the hyphen character, the custom highlight name and the vector-graphics
// markers. Initial values come from the initial style and inherited ones from the parent, both
// copied field by field.

#include <string>

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

namespace {

using runtime_base::InheritedExtraData;

template <typename Field>
void SetInheritedField(ComputedStyle& style, Field InheritedExtraData::*field, const Field& value) {
  if (style.inherited_extra().*field == value) return;
  style.MutableInheritedExtra()->*field = value;
}

// Which of the three markers a property sets: start 0, middle 1, end 2; -1 for another property.
int MarkerIndexOf(int32_t id) {
  switch (id) {
    case kPropertyMarkerStart:
      return 0;
    case kPropertyMarkerMid:
      return 1;
    case kPropertyMarkerEnd:
      return 2;
    default:
      return -1;
  }
}

void SetMarker(ComputedStyle& style, int index, const std::string& url) {
  if (style.inherited_extra().markers[index] == url) return;
  style.MutableInheritedExtra()->markers[index] = url;
}

std::u16string Text16(const RefString& text) {
  std::u16string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(text[i]);
  return out;
}

// An underline position: auto (0), or under (bit 0) with or without one of left (bit 1) and
// right (bit 2), as a keyword or a list of them; false for anything else.
bool UnderlinePositionBits(const StyleValue* value, uint8_t* bits) {
  auto bit_of = [](int32_t keyword) -> uint8_t {
    switch (keyword) {
      case kKeywordUnder:
        return 1;
      case kKeywordLeft:
        return 2;
      case kKeywordRight:
        return 4;
      default:
        return 0;
    }
  };
  if (KeywordOf(value) == kKeywordAuto) {
    *bits = 0;
    return true;
  }
  *bits = 0;
  if (value != nullptr && value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) {
      const uint8_t bit = bit_of(KeywordOf(list.item(i)));
      if (bit == 0) return false;
      *bits |= bit;
    }
  } else {
    *bits = bit_of(KeywordOf(value));
  }
  return *bits != 0 && (*bits & 6u) != 6u;
}

// Copies the field of `id` from `from` (the initial style or the parent).
void CopyField(ComputedStyle& style, int32_t id, const ComputedStyle& from) {
  const InheritedExtraData& data = from.inherited_extra();
  switch (id) {
    case kPropertyImageOrientation:
      return SetInheritedField(style, &InheritedExtraData::image_orientation,
                               data.image_orientation);
    case kPropertyTextUnderlinePosition:
      return SetInheritedField(style, &InheritedExtraData::underline_position,
                               data.underline_position);
    case kPropertyWebkitHyphenateCharacter:
      return SetInheritedField(style, &InheritedExtraData::hyphenate_character,
                               data.hyphenate_character);
    case kPropertyWebkitHighlight:
      return SetInheritedField(style, &InheritedExtraData::highlight_name, data.highlight_name);
    default:
      if (MarkerIndexOf(id) >= 0)
        SetMarker(style, MarkerIndexOf(id), data.markers[MarkerIndexOf(id)]);
      return;
  }
}

}  // namespace

void ApplyInitialInheritedExtra(StyleResolutionState& state, int32_t id) {
  CopyField(S(state), id, InitialStyle());
}

void ApplyInheritInheritedExtra(StyleResolutionState& state, int32_t id,
                                const ComputedStyle& parent) {
  CopyField(S(state), id, parent);
}

void ApplyValueInheritedExtra(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  ComputedStyle& style = S(state);
  const int32_t keyword = KeywordOf(value);
  switch (id) {
    case kPropertyImageOrientation:
      if (keyword != kKeywordFromImage && keyword != kKeywordNone) return;
      return SetInheritedField(style, &InheritedExtraData::image_orientation,
                               static_cast<uint8_t>(keyword == kKeywordNone ? 1 : 0));
    case kPropertyTextUnderlinePosition: {
      uint8_t bits = 0;
      if (!UnderlinePositionBits(value, &bits)) return;
      return SetInheritedField(style, &InheritedExtraData::underline_position, bits);
    }
    case kPropertyWebkitHyphenateCharacter:
    case kPropertyWebkitHighlight: {
      // auto (the hyphen character) or none (the highlight) is the empty text.
      std::u16string text;
      if (value != nullptr && value->IsA(StyleValueClass::kString)) {
        text = Text16(To<StringStyleValue>(*value).text());
      } else if (keyword != (id == kPropertyWebkitHighlight ? kKeywordNone : kKeywordAuto)) {
        return;
      }
      return SetInheritedField(style,
                               id == kPropertyWebkitHighlight
                                   ? &InheritedExtraData::highlight_name
                                   : &InheritedExtraData::hyphenate_character,
                               text);
    }
    default: {
      const int index = MarkerIndexOf(id);
      if (index < 0) return;
      if (keyword == kKeywordNone) return SetMarker(style, index, std::string());
      if (value == nullptr || !value->IsA(StyleValueClass::kUrl)) return;
      return SetMarker(style, index, StyleTextUtf8(To<UrlStyleValue>(*value).absolute().string()));
    }
  }
}

}  // namespace style_appliers
}  // namespace engine
