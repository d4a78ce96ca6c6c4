// The animation and transition list longhands: each writes one list of the style's animation or
// transition record (made with its initial entries on the first write).

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/css/resolver/property_applier_groups.h"
#include "runtime_base/style/style_animation_data.h"

namespace engine {
namespace style_appliers {
namespace {

using runtime_base::AnimationStyleData;
using runtime_base::StyleGroupRef;
using runtime_base::StyleTimingFunction;
using runtime_base::TransitionProperty;
using runtime_base::TransitionStyleData;

// Converts the value of one animation or transition longhand into one list of the style's record
// and leaves the record's other lists alone. ApplyAnimationListProperty picks the record by the
// id's range, so the transition ids must stay contiguous and follow the animation ids. ApplyList
// then takes the list from the parent, from a freshly constructed record, or from the declared
// value. A declared value is converted item by item into a scratch record, and its list is copied
// to the style once each item has converted. The per-item converters return false for what they
// can't read and write their output only on success.
bool IsTransitionProperty(int32_t id) {
  return id >= kPropertyTransitionDelay && id <= kPropertyTransitionTimingFunction;
}

// The items of a list value, or the value as one item.
std::vector<const StyleValue*> ItemsOf(const StyleValue* value) {
  // The order of the list is kept, because each entry of the stored list answers to the item at
  // the same position. The pointers are borrowed from `value`, which must outlive the result.
  std::vector<const StyleValue*> items;
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    for (uint32_t i = 0; i < list.size(); ++i) items.push_back(list.item(i));
  } else {
    items.push_back(value);
  }
  return items;
}

// Returns -1 for null and for a value that is no identifier, so the converters can compare the
// result with a keyword or switch on it without a null check of their own.
int32_t KeywordIdOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return -1;
  return To<IdentifierStyleValue>(*value).keyword();
}

// The index of `keyword` in `keywords`, or -1.
int IndexOf(int32_t keyword, std::initializer_list<int32_t> keywords) {
  // The position is the result that gets stored, so the order of the caller's list matters and not
  // just its contents.
  int index = 0;
  for (int32_t candidate : keywords) {
    if (candidate == keyword) return index;
    ++index;
  }
  return -1;
}

// Stores a time in seconds whatever its unit, so 250ms becomes 0.25. An item that is not numeric,
// or whose result is infinite or NaN, is refused. The sign is not looked at here.
bool ToSeconds(const StyleValue* item, double* out) {
  const NumericStyleValue* numeric = NumericOf(item);
  if (numeric == nullptr) return false;
  double seconds = numeric->ComputeSeconds();
  if (!std::isfinite(seconds)) return false;
  *out = seconds;
  return true;
}

// Builds the function in a local and copies it out at the end, so a refused item leaves `out` as
// it was. Curves and steps come as value classes of their own; the remaining forms are keywords.
bool ToTimingFunction(const StyleValue* item, StyleTimingFunction* out) {
  StyleTimingFunction function;
  if (item == nullptr) return false;
  if (item->IsA(StyleValueClass::kCubicBezierTiming)) {
    const auto& curve = To<CubicBezierTimingValue>(*item);
    function.kind = StyleTimingFunction::kCubicBezier;
    // Marks the curve as having no preset keyword, so that its four numbers are what describes it.
    function.preset = StyleTimingFunction::kCustomCurve;
    function.x1 = curve.point(0);
    function.y1 = curve.point(1);
    function.x2 = curve.point(2);
    function.y2 = curve.point(3);
  } else if (item->IsA(StyleValueClass::kStepsTiming)) {
    const auto& steps = To<StepsTimingValue>(*item);
    function.kind = StyleTimingFunction::kSteps;
    function.steps = steps.steps();
    function.step_position = static_cast<uint32_t>(steps.position());
  } else {
    switch (KeywordIdOf(item)) {
      case kKeywordLinear:
        function.kind = StyleTimingFunction::kLinear;
        break;
      // The four ease keywords set the preset and leave the kind at the default of
      // StyleTimingFunction, so a change of that default would change all four.
      case kKeywordEase:
        function.preset = StyleTimingFunction::kEase;
        break;
      case kKeywordEaseIn:
        function.preset = StyleTimingFunction::kEaseIn;
        break;
      case kKeywordEaseOut:
        function.preset = StyleTimingFunction::kEaseOut;
        break;
      case kKeywordEaseInOut:
        function.preset = StyleTimingFunction::kEaseInOut;
        break;
      // The step keywords are stored like a steps() function with a single step, so readers need
      // no separate case for them.
      case kKeywordStepStart:
      case kKeywordStepMiddle:
      case kKeywordStepEnd:
        function.kind = StyleTimingFunction::kSteps;
        function.steps = 1;
        // The distance from kKeywordStepStart is the position: step-start gives 0. This needs the
        // three keyword ids to be consecutive in the order start, middle, end, and that order to
        // match the numbering of steps.position() used above.
        function.step_position = static_cast<uint32_t>(KeywordIdOf(item) - kKeywordStepStart);
        break;
      default:
        return false;
    }
  }
  *out = function;
  return true;
}

// An animation name is either the keyword none, stored as kDefaultAnimationName, or a custom
// identifier, stored as its UTF-8 text. Other items, null included, are refused.
bool ToName(const StyleValue* item, std::string* out) {
  if (KeywordIdOf(item) == kKeywordNone) {
    *out = runtime_base::kDefaultAnimationName;
    return true;
  }
  if (item == nullptr || !item->IsA(StyleValueClass::kCustomIdent)) return false;
  *out = StyleTextUtf8(To<CustomIdentStyleValue>(*item).text().string());
  return true;
}

// An entry is none, all, a known property id, or a name without an id. An id of 0 on the
// identifier means that the name matched no property; its text is then kept, so the list stays as
// long as it was declared.
bool ToTransitionProperty(const StyleValue* item, TransitionProperty* out) {
  TransitionProperty property;
  if (KeywordIdOf(item) == kKeywordNone) {
    property.kind = TransitionProperty::kNone;
  } else if (KeywordIdOf(item) == kKeywordAll) {
    // The kind stays at its default here, as it does for a known property id below; only none and
    // custom names set it.
    property.property = kPropertyAll;
  } else if (item != nullptr && item->IsA(StyleValueClass::kCustomIdent)) {
    const auto& ident = To<CustomIdentStyleValue>(*item);
    if (ident.property() != 0) {
      property.property = ident.property();
    } else {
      property.kind = TransitionProperty::kCustomName;
      property.name = StyleTextUtf8(ident.text().string());
    }
  } else {
    return false;
  }
  *out = property;
  return true;
}

// Converts every item of `value`; false (and `out` untouched) when one does not convert.
template <typename T, typename Convert>
bool ConvertItems(const StyleValue* value, Convert convert, std::vector<T>* out) {
  // Collecting into a local vector is what keeps `out` untouched when a later item fails: in "2s,
  // bad" the 2s is dropped as well.
  std::vector<T> converted;
  for (const StyleValue* item : ItemsOf(value)) {
    T entry{};
    if (!convert(item, &entry)) return false;
    converted.push_back(std::move(entry));
  }
  // An empty list counts as a failure, so a successful conversion stores at least one entry.
  if (converted.empty()) return false;
  *out = std::move(converted);
  return true;
}

// Stores each keyword as its position in `keywords`. With none, forwards, backwards, both, the
// value "both, none" becomes 3, 0. Reordering such a list at a call changes the meaning of the
// stored numbers for whoever reads them.
bool KeywordIndexItems(const StyleValue* value, std::initializer_list<int32_t> keywords,
                       std::vector<uint8_t>* out) {
  return ConvertItems<uint8_t>(
      value,
      [&](const StyleValue* item, uint8_t* entry) {
        int index = IndexOf(KeywordIdOf(item), keywords);
        // The check must come before the cast, which would turn -1 into 255.
        if (index < 0) return false;
        *entry = static_cast<uint8_t>(index);
        return true;
      },
      out);
}

// infinite becomes the infinity of double, so one number type holds every count. Fractions such as
// 2.5 are kept.
bool ToIterationCount(const StyleValue* item, double* out) {
  if (KeywordIdOf(item) == kKeywordInfinite) {
    *out = std::numeric_limits<double>::infinity();
    return true;
  }
  const NumericStyleValue* numeric = NumericOf(item);
  if (numeric == nullptr) return false;
  double count = numeric->DoubleValue();
  // Written as a negated comparison so that NaN is refused together with negative counts; `count <
  // 0` would let NaN through.
  if (!(count >= 0)) return false;
  *out = count;
  return true;
}

// Writes the list of animation longhand `id` from `value` into `data`.
bool WriteAnimationList(int32_t id, const StyleValue* value, AnimationStyleData* data) {
  switch (id) {
    case kPropertyAnimationDelay:
      return ConvertItems<double>(value, ToSeconds, &data->delays);
    case kPropertyAnimationDuration:
      return ConvertItems<double>(value, ToSeconds, &data->durations);
    case kPropertyAnimationTimingFunction:
      return ConvertItems<StyleTimingFunction>(value, ToTimingFunction, &data->timing_functions);
    case kPropertyAnimationName:
      return ConvertItems<std::string>(value, ToName, &data->names);
    case kPropertyAnimationIterationCount:
      return ConvertItems<double>(value, ToIterationCount, &data->iteration_counts);
    case kPropertyAnimationDirection:
      return KeywordIndexItems(
          value, {kKeywordNormal, kKeywordReverse, kKeywordAlternate, kKeywordAlternateReverse},
          &data->directions);
    case kPropertyAnimationFillMode:
      return KeywordIndexItems(value,
                               {kKeywordNone, kKeywordForwards, kKeywordBackwards, kKeywordBoth},
                               &data->fill_modes);
    case kPropertyAnimationPlayState:
      return KeywordIndexItems(value, {kKeywordRunning, kKeywordPaused}, &data->play_states);
    // An id that is not an animation longhand reports failure, which makes ApplyList leave the
    // style unchanged.
    default:
      return false;
  }
}

// The transition counterpart of WriteAnimationList, with the same result rule: true only when the
// whole list was replaced.
bool WriteTransitionList(int32_t id, const StyleValue* value, TransitionStyleData* data) {
  switch (id) {
    case kPropertyTransitionDelay:
      return ConvertItems<double>(value, ToSeconds, &data->delays);
    case kPropertyTransitionDuration:
      return ConvertItems<double>(value, ToSeconds, &data->durations);
    case kPropertyTransitionTimingFunction:
      return ConvertItems<StyleTimingFunction>(value, ToTimingFunction, &data->timing_functions);
    case kPropertyTransitionProperty:
      return ConvertItems<TransitionProperty>(value, ToTransitionProperty, &data->properties);
    default:
      return false;
  }
}

// Copies list `id` of `from` into `to`.
void CopyAnimationList(int32_t id, const AnimationStyleData& from, AnimationStyleData* to) {
  // One list is assigned per call, so a later longhand doesn't undo an earlier one. A new longhand
  // needs a case here as well as in WriteAnimationList, or its converted list never reaches the
  // style.
  switch (id) {
    case kPropertyAnimationDelay:
      to->delays = from.delays;
      return;
    case kPropertyAnimationDuration:
      to->durations = from.durations;
      return;
    case kPropertyAnimationTimingFunction:
      to->timing_functions = from.timing_functions;
      return;
    case kPropertyAnimationName:
      to->names = from.names;
      return;
    case kPropertyAnimationIterationCount:
      to->iteration_counts = from.iteration_counts;
      return;
    case kPropertyAnimationDirection:
      to->directions = from.directions;
      return;
    case kPropertyAnimationFillMode:
      to->fill_modes = from.fill_modes;
      return;
    case kPropertyAnimationPlayState:
      to->play_states = from.play_states;
      return;
  }
}

// Must cover the same ids as WriteTransitionList, since ApplyList pairs the two functions.
void CopyTransitionList(int32_t id, const TransitionStyleData& from, TransitionStyleData* to) {
  switch (id) {
    case kPropertyTransitionDelay:
      to->delays = from.delays;
      return;
    case kPropertyTransitionDuration:
      to->durations = from.durations;
      return;
    case kPropertyTransitionTimingFunction:
      to->timing_functions = from.timing_functions;
      return;
    case kPropertyTransitionProperty:
      to->properties = from.properties;
      return;
  }
}

// The record of `ref` for writing, made with its initial entries when there is none.
template <typename Data>
Data* WritableRecord(StyleGroupRef<Data>* ref) {
  if (!*ref) {
    *ref = StyleGroupRef<Data>::Create();
    // A newly created record must be constructed before use, because the lists that the current
    // longhand doesn't write are read from it too. With only animation-name declared, the duration
    // still reads 0s.
    Data::Construct(Data::MutableAccess(ref));
  }
  return Data::MutableAccess(ref);
}

// Serves both records: `member` selects the field of ExtraData, while `write` and `copy` know the
// lists behind an id. `inherit` is tested before `initial`, and a request for either never looks
// at `value`.
template <typename Data, typename Write, typename Copy>
void ApplyList(int32_t id, StyleGroupRef<Data> runtime_base::ExtraData::*member,
               StyleResolutionState& state, const StyleValue* value, bool initial, bool inherit,
               Write write, Copy copy) {
  ComputedStyle& style = *state.style();
  const StyleGroupRef<Data>& current = style.extra().*member;
  if (inherit) {
    const ComputedStyle* parent = state.parent_style();
    const StyleGroupRef<Data>* from = parent != nullptr ? &(parent->extra().*member) : nullptr;
    if (from == nullptr || !*from) {
      // A missing parent, or a parent without this record, has nothing but initial entries to
      // give, so inherit carries on as initial.
      initial = true;
    } else {
      // Read the parent's list before the style's record may be copied for writing.
      StyleGroupRef<Data> source = *from;
      copy(id, *source, WritableRecord(&(style.MutableExtra()->*member)));
      return;
    }
  }
  if (initial) {
    // Without a record every list is at its initial entry already.
    if (!current) return;
    StyleGroupRef<Data> defaults = StyleGroupRef<Data>::Create();
    Data::Construct(Data::MutableAccess(&defaults));
    // Only list `id` is reset. For "animation-name: initial" the durations already in the record
    // stay.
    copy(id, *defaults, WritableRecord(&(style.MutableExtra()->*member)));
    return;
  }
  // Convert into a scratch record first, so that an item that does not fit changes nothing.
  StyleGroupRef<Data> scratch = StyleGroupRef<Data>::Create();
  Data::Construct(Data::MutableAccess(&scratch));
  // The return comes before MutableExtra() is called, so a refused value neither creates a record
  // nor touches the style's extra data.
  if (!write(id, value, Data::MutableAccess(&scratch))) return;
  copy(id, *scratch, WritableRecord(&(style.MutableExtra()->*member)));
}

}  // namespace

// One range test covers both groups, from the first animation id to the last transition id. It
// holds only while no unrelated property id lies between them.
bool IsAnimationListProperty(int32_t id) {
  return id >= kPropertyAnimationDelay && id <= kPropertyTransitionTimingFunction;
}

void ApplyAnimationListProperty(int32_t id, StyleResolutionState& state, const StyleValue* value,
                                bool initial, bool inherit) {
  if (state.style() == nullptr) return;
  // A value is needed only when neither keyword request is set; with initial or inherit it may be
  // null.
  if (!initial && !inherit && value == nullptr) return;
  // The two branches differ in the record and its pair of functions. The pair must fit the record
  // type, since ApplyList hands them pointers to it.
  if (IsTransitionProperty(id)) {
    ApplyList(id, &runtime_base::ExtraData::transitions, state, value, initial, inherit,
              WriteTransitionList, CopyTransitionList);
  } else {
    ApplyList(id, &runtime_base::ExtraData::animations, state, value, initial, inherit,
              WriteAnimationList, CopyAnimationList);
  }
}

}  // namespace style_appliers
}  // namespace engine
