/*
 * Turns an animated property key into an ordered list of interpolators and holds the fallback
 * interpolator that closes each list. A lookup first asks the given registry whether a custom
 * property is registered. If it is, the list hangs on the registration and is built from its
 * syntax; otherwise the list comes from a process-wide cache, filled on a miss from the
 * interpolator table. Order in a list is priority, because conversion takes the first interpolator
 * that gives a result.
 */
#include "engine/animation/interpolation/interpolation_handler_registry.h"

#include <mutex>
#include <utility>

#include "engine/animation/interpolation/color_interpolator.h"
#include "engine/animation/interpolation/length_interpolator.h"
#include "engine/animation/interpolation/number_interpolator.h"
#include "engine/animation/interpolation/style_interpolator_table.h"
#include "engine/animation/interpolation/style_value_fixed_part.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/property_syntax.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value.h"

namespace engine {
namespace {

using InterpolationHandlersCache = AnimatedPropertyKeyMap<std::unique_ptr<OwnedInterpolatorList>>;

// The cache is created once and never deleted, so it still exists while other statics are
// destroyed at process exit.
InterpolationHandlersCache& Cache() {
  static std::once_flag once;
  static InterpolationHandlersCache* cache = nullptr;
  std::call_once(once, [] { cache = new InterpolationHandlersCache(); });
  return *cache;
}

// The rows of the interpolator table, by property id.
const std::vector<const InterpolatorTableRow*>& RowsOf(int32_t property) {
  // Grouped once, on the first call, into one slot per id from 0 to kLastPropertyId, so a lookup
  // is a plain index. The slots keep pointers to the table's rows, so those rows must stay in
  // place for the life of the process. Rows of one property keep their table order, which becomes
  // their priority.
  static const auto* const by_property = [] {
    auto* made = new std::vector<std::vector<const InterpolatorTableRow*>>(kLastPropertyId + 1);
    for (const InterpolatorTableRow& row : InterpolatorTableRows()) {
      if (row.property >= 0 && row.property <= kLastPropertyId) {
        (*made)[static_cast<size_t>(row.property)].push_back(&row);
      }
    }
    return made;
  }();
  // Static because it is returned by reference for ids outside the table.
  static const std::vector<const InterpolatorTableRow*> kNone;
  if (property < 0 || property > kLastPropertyId) return kNone;
  return (*by_property)[static_cast<size_t>(property)];
}

// The list may be made for another key than the one it is cached under. A presentation attribute
// key for opacity yields interpolators made for the opacity style property, yet the caller stores
// the list under the attribute key, so the two keys have separate lists.
std::unique_ptr<OwnedInterpolatorList> BuildList(const AnimatedPropertyKey& key) {
  int32_t id =
      key.kind == AnimatedPropertyKey::kCustomProperty ? kPropertyVariable : key.property_id();
  // Style and custom property keys go to the interpolators as they are; the other kinds as the
  // style property of their id.
  AnimatedPropertyKey made_for = key.kind == AnimatedPropertyKey::kStyleProperty ||
                                         key.kind == AnimatedPropertyKey::kCustomProperty
                                     ? key
                                     : AnimatedPropertyKey::ForProperty(id);
  auto list = std::make_unique<OwnedInterpolatorList>();
  for (const InterpolatorTableRow* row : RowsOf(id)) list->Append(row->make(made_for));
  // Must come last: the fallback converts whole values of whatever type, so placed earlier it
  // would win over the number or length interpolators for a single keyframe.
  list->Append(std::make_unique<FallbackInterpolator>(made_for));
  return list;
}

}  // namespace

void OwnedInterpolatorList::Append(std::unique_ptr<PropertyInterpolator> interpolator) {
  // The raw pointer has to be taken before the move, which leaves `interpolator` null. It stays
  // valid when `owned` grows, since only the unique_ptrs move, not the objects they own.
  list.push_back(interpolator.get());
  owned.push_back(std::move(interpolator));
}

// An empty result counts as no conversion, so the fallback offers nothing for a neutral keyframe.
ConvertedValue FallbackInterpolator::ConvertNeutral(const ConvertedValue&,
                                                    ConversionGuardList&) const {
  return {};
}

ConvertedValue FallbackInterpolator::ConvertInitial(const StyleResolutionState&,
                                                    ConversionGuardList&) const {
  return StyleValueFixedPart::ConvertInitial();
}

ConvertedValue FallbackInterpolator::ConvertInherit(const StyleResolutionState&,
                                                    ConversionGuardList&) const {
  return StyleValueFixedPart::ConvertInherit();
}

ConvertedValue FallbackInterpolator::ConvertValue(const StyleValue& value,
                                                  const StyleResolutionState*,
                                                  ConversionGuardList&) const {
  return StyleValueFixedPart::Convert(&value);
}

// Both sides must carry a StyleValueFixedPart, checked by tag before the downcast pointers are
// used as such. An empty pair here is an ordinary outcome: for two different keywords the pair
// conversion fails, and the caller converts each end on its own and flips between them at one
// half.
ConvertedPair FallbackInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  const auto* a = static_cast<const StyleValueFixedPart*>(start.fixed.get());
  const auto* b = static_cast<const StyleValueFixedPart*>(end.fixed.get());
  if (a == nullptr || b == nullptr || a->KindTag() != StyleValueFixedPart::Tag() ||
      b->KindTag() != StyleValueFixedPart::Tag()) {
    return {};
  }
  // Pointer equality also covers two null values; one null against one non-null value counts as
  // different.
  bool equal = a->value() == b->value() || (a->value() != nullptr && b->value() != nullptr &&
                                            StyleValue::Equals(*a->value(), *b->value()));
  if (!equal) return {};
  return PropertyInterpolator::MergeSingles(std::move(start), std::move(end));
}

ConvertedValue FallbackInterpolator::ConvertStyleUnderlying(const ComputedStyle&) const {
  return {};
}

void FallbackInterpolator::ApplyToStyle(const MixValue&, const FixedPart* fixed,
                                        StyleResolutionState& state) const {
  // The mix is ignored because the whole value sits in the fixed part. The tag check guards the
  // downcast below, so a foreign or absent fixed part leaves the style untouched.
  if (fixed == nullptr || fixed->KindTag() != StyleValueFixedPart::Tag()) return;
  static_cast<const StyleValueFixedPart*>(fixed)->Apply(PropertyIdOfKey(), state);
}

// The registration is looked up before the cache, so a registered property never gets the list
// cached for its unregistered state. With a null registry, or a name it does not hold, a custom
// property falls through to the cache and gets the fallback plus whatever rows kPropertyVariable
// has.
const InterpolatorList& GetPropertyInterpolators(const AnimatedPropertyKey& key,
                                                 const PropertyRegistry* custom_properties) {
  InterpolationHandlersCache& cache = Cache();
  if (custom_properties != nullptr && key.kind == AnimatedPropertyKey::kCustomProperty) {
    InternedString name(RefString(key.name_record()));
    if (const PropertyRegistration* registration = custom_properties->Find(name)) {
      // The registration's list replaces one cached while the property was unregistered.
      if (auto* stale = cache.Find(key)) cache.Remove(stale);
      // Built once per registration, so later calls return the same list. The static_cast below is
      // unchecked, which means nothing but an OwnedInterpolatorList may be stored as animation
      // data.
      if (!registration->animation_data()) {
        std::shared_ptr<OwnedInterpolatorList> made =
            BuildRegisteredPropertyTypes(name, registration->syntax(), registration);
        registration->set_animation_data(std::move(made));
      }
      return static_cast<const OwnedInterpolatorList*>(registration->animation_data().get())->list;
    }
  }
  if (const auto* found = cache.Find(key)) return found->value->list;
  // Find has just missed, so this always adds and is_new carries no news. The cache holds
  // unique_ptrs, so references handed out earlier stay valid when adding a key makes it grow.
  auto [bucket, is_new] = cache.Add(key, BuildList(key));
  (void)is_new;
  return bucket->value->list;
}

// Components are taken in syntax order, which becomes the priority. Nothing is merged: "<length> |
// <percentage>" appends two LengthInterpolators.
std::unique_ptr<OwnedInterpolatorList> BuildRegisteredPropertyTypes(
    const InternedString& name, const PropertySyntax& syntax,
    const PropertyRegistration* registration) {
  AnimatedPropertyKey key = AnimatedPropertyKey::ForCustomProperty(name);
  auto list = std::make_unique<OwnedInterpolatorList>();
  for (const PropertySyntaxComponent& component : syntax.components()) {
    // A repeatable component holds a list of values, which these single-value interpolators do not
    // handle. "<length>+ | <number>" therefore gives a number interpolator and the fallback.
    if (component.repeatable) continue;
    switch (component.type) {
      case PropertySyntaxType::kLength:
      case PropertySyntaxType::kPercentage:
      case PropertySyntaxType::kLengthPercentage:
        list->Append(std::make_unique<LengthInterpolator>(key, registration));
        break;
      case PropertySyntaxType::kNumber:
        list->Append(std::make_unique<NumberInterpolator>(key, registration));
        break;
      case PropertySyntaxType::kColor:
        list->Append(std::make_unique<ColorInterpolator>(key, registration));
        break;
      case PropertySyntaxType::kAngle:
        list->Append(std::make_unique<AngleInterpolator>(key, registration));
        break;
      case PropertySyntaxType::kTime:
        list->Append(std::make_unique<TimeInterpolator>(key, registration));
        break;
      // Types without an interpolator of their own, such as custom identifiers, add nothing and
      // are left to the fallback.
      default:
        break;
    }
  }
  list->Append(std::make_unique<FallbackInterpolator>(key, registration));
  return list;
}

// Lists kept by registrations are not counted, so registering a property can lower this number
// once its cached list is dropped.
size_t CachedInterpolatorListCount() { return Cache().size(); }

}  // namespace engine
